#pragma once
// The transfer tool fieldsync as the desktop program starts it: its path and one job run to its end.

#include <string>
#include <vector>

#include "foundation/office/myrun.h"

namespace transfer_tool {

// The program started: "fieldsync" in the program folder unless set (tests
// set the tool they built).
std::string& programPath();
// Starts the tool with the single argument `job` ("export" or "import")
// from an argument vector and waits for its end.
ProgramRun run(const std::string& job);
// The file names of the hand-over folder that match `pattern` ("*" and "?",
// without regard to case), sorted.
std::vector<std::string> filesMatching(const std::string& folder, const std::string& pattern);

} // namespace transfer_tool
