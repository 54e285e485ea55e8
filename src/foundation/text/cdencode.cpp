#include "foundation/text/cdencode.h"

// Both values are fixed for every installation: tables scrambled by one
// installation are read by another only with the same values.
const char* const kScramblerKey = "Q7dr3ll-Veg";

namespace {
const unsigned char kScramblerConstant = 0x5A;
}

std::string CDENCODE(std::string_view text, std::string_view key)
{
  std::string out(text);
  if (key.empty())
    return out;
  // The key sequence repeats with period key.size() + 1: k0 k1 ... kn-1 k0.
  const size_t period = key.size() + 1;
  for (size_t i = 0; i < out.size(); ++i) {
    const size_t k = i % period;
    const unsigned char keyByte = static_cast<unsigned char>(k < key.size() ? key[k] : key[0]);
    out[i] = static_cast<char>(static_cast<unsigned char>(out[i]) ^ keyByte ^ kScramblerConstant);
  }
  return out;
}

std::string CDDECODE(std::string_view text, std::string_view key) { return CDENCODE(text, key); }
