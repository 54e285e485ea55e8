#include "foundation/settings/password_hash.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "platform/codepage/codepage.h"

namespace {

const char* const kPrefix = "pbkdf2$";
const int kIterations = 100000;
int g_iterations = kIterations;
const size_t kSaltBytes = 16;
const size_t kHashBytes = 32;

std::string normalised(std::string_view password)
{
  size_t b = 0, e = password.size();
  while (b < e && password[b] == ' ')
    ++b;
  while (e > b && password[e - 1] == ' ')
    --e;
  return codepage::lower(password.substr(b, e - b));
}

std::string toHex(const unsigned char* data, size_t n)
{
  std::string out;
  char buf[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof(buf), "%02x", data[i]);
    out += buf;
  }
  return out;
}

bool fromHex(std::string_view hex, std::vector<unsigned char>& out)
{
  if (hex.size() % 2)
    return false;
  out.clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    const std::string byte(hex.substr(i, 2));
    char* end = nullptr;
    const long v = std::strtol(byte.c_str(), &end, 16);
    if (end != byte.c_str() + 2)
      return false;
    out.push_back(static_cast<unsigned char>(v));
  }
  return true;
}

bool derive(const std::string& password, const unsigned char* salt, size_t saltLen, int iterations,
            unsigned char* out)
{
  return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt, static_cast<int>(saltLen),
                           iterations, EVP_sha256(), static_cast<int>(kHashBytes), out) == 1;
}

} // namespace

std::string hashPassword(std::string_view password)
{
  unsigned char salt[kSaltBytes];
  unsigned char hash[kHashBytes];
  if (RAND_bytes(salt, sizeof(salt)) != 1 || !derive(normalised(password), salt, sizeof(salt), g_iterations, hash))
    return {};
  return std::string(kPrefix) + std::to_string(g_iterations) + "$" + toHex(salt, sizeof(salt)) + "$" +
         toHex(hash, sizeof(hash));
}

void setPasswordHashIterations(int iterations) { g_iterations = iterations > 0 ? iterations : kIterations; }

bool isPasswordHash(std::string_view stored) { return stored.substr(0, 7) == kPrefix; }

bool verifyPassword(std::string_view password, std::string_view stored)
{
  if (!isPasswordHash(stored))
    return false;
  const std::string_view rest = stored.substr(7);
  const size_t d1 = rest.find('$');
  const size_t d2 = d1 == std::string_view::npos ? d1 : rest.find('$', d1 + 1);
  if (d2 == std::string_view::npos)
    return false;
  const int iterations = std::atoi(std::string(rest.substr(0, d1)).c_str());
  std::vector<unsigned char> salt, expected;
  if (iterations < 1 || iterations > 10000000 || !fromHex(rest.substr(d1 + 1, d2 - d1 - 1), salt) ||
      !fromHex(rest.substr(d2 + 1), expected) || expected.size() != kHashBytes)
    return false;
  unsigned char hash[kHashBytes];
  if (!derive(normalised(password), salt.data(), salt.size(), iterations, hash))
    return false;
  return CRYPTO_memcmp(hash, expected.data(), kHashBytes) == 0;
}
