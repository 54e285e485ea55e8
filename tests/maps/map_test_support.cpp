/*
 * Runs shell commands through a pipe and rebuilds numbers from the bytes of a file held in a
 * string. The number readers shift bytes together one by one, so the byte order of the machine
 * plays no part. They read through at(), which throws when a position lies past the end.
 */
#include "map_test_support.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

namespace map_test {

std::string run(const std::string& command, int* status)
{
  std::string out;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe)
    return out;
  char buffer[4096];
  while (const size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
    out.append(buffer, n);
  // Waits for the command to end; 0 means success, other values are in the form of a wait status.
  const int rc = pclose(pipe);
  if (status)
    *status = rc;
  return out;
}

std::string ogrinfo(const std::string& path, const std::string& options)
{
  // Starts as a failure, because run() leaves the status alone when no pipe opens.
  int status = -1;
  const std::string out = run("ogrinfo -ro " + options + " '" + path + "'", &status);
  EXPECT_EQ(status, 0) << "ogrinfo " << path << ": " << out;
  return status == 0 ? out : std::string();
}

int32_t bigAt(const std::string& bytes, size_t at)
{
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i)
    v = (v << 8) | static_cast<unsigned char>(bytes.at(at + i));
  return static_cast<int32_t>(v);
}

int32_t littleAt(const std::string& bytes, size_t at)
{
  uint32_t v = 0;
  // Runs from the last byte to the first: 01 02 00 00 gives 0x0201, or 513.
  for (size_t i = 4; i-- > 0;)
    v = (v << 8) | static_cast<unsigned char>(bytes.at(at + i));
  return static_cast<int32_t>(v);
}

double doubleAt(const std::string& bytes, size_t at)
{
  uint64_t bits = 0;
  for (size_t i = 8; i-- > 0;)
    bits = (bits << 8) | static_cast<unsigned char>(bytes.at(at + i));
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

} // namespace map_test
