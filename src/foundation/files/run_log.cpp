#include "foundation/files/run_log.h"

#include <cstdio>

#include "platform/codepage/codepage.h"

namespace {

// At most this many lines are kept in memory; all go to the error stream.
constexpr size_t kKeptLines = 1000;

std::vector<std::string>& lines()
{
  static std::vector<std::string> kept;
  return kept;
}

} // namespace

void runLog(const std::string& line)
{
  std::fprintf(stderr, "plotdesk: %s\n", codepage::ansiToUtf8(line).c_str());
  if (lines().size() < kKeptLines)
    lines().push_back(line);
}

const std::vector<std::string>& runLogLines() { return lines(); }

void clearRunLog() { lines().clear(); }
