#pragma once
// The run's log: lines about things the program passed over without asking (a list it could not read), for support.

#include <string>
#include <vector>

// Writes one line to the standard error stream, prefixed with the program's
// name, and keeps it for runLogLines.
void runLog(const std::string& line);
// The lines logged so far in this run, oldest first.
const std::vector<std::string>& runLogLines();
// Forgets the kept lines (tests start from an empty log).
void clearRunLog();
