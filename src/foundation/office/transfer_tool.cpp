/*
 * Starts the transfer tool as a child process and lists the files of a folder that match a
 * pattern.
 */
#include "foundation/office/transfer_tool.h"

#include <algorithm>
#include <filesystem>

#include <fnmatch.h>

#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"

namespace transfer_tool {

std::string& programPath()
{
  static std::string path;
  return path;
}

ProgramRun run(const std::string& job)
{
  // The path is looked up on each run, so a change made through programPath() counts from the next
  // start.
  const std::string program = programPath().empty() ? paths::exeDir() + "fieldsync" : programPath();
  return runProgram({program, job});
}

std::vector<std::string> filesMatching(const std::string& folder, const std::string& pattern)
{
  std::vector<std::string> names;
  std::error_code error;
  // With the error code a missing folder gives an empty list, not an exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::error_code fileError;
    if (!entry.is_regular_file(fileError))
      continue;
    const std::string name = entry.path().filename().string();
    if (::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0)
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

} // namespace transfer_tool
