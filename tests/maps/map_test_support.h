#pragma once
// Helpers of the map export tests: outside readers run on what the exports wrote, and the bytes of binary files.

#include <cstdint>
#include <string>

namespace map_test {

// The output of `command` (standard error included); `status` gets its exit status.
std::string run(const std::string& command, int* status = nullptr);
// `ogrinfo -ro -al -q` on a file (or a /vsizip/ path); empty with a failure
// message when ogrinfo is missing or refused it.
std::string ogrinfo(const std::string& path, const std::string& options = "-al -q");
// Integers and doubles of a file image.
int32_t bigAt(const std::string& bytes, size_t at);
int32_t littleAt(const std::string& bytes, size_t at);
double doubleAt(const std::string& bytes, size_t at);

} // namespace map_test
