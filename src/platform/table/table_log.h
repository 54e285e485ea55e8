#pragma once
// Where the table engine tells of the repairs it makes on its own (a tag rebuilt, a memo header set right).

#include <functional>
#include <string>

using TableLog = std::function<void(const std::string& line)>;

// The sink of those lines; the program points it at its run log. Empty, a
// line goes to the standard error stream.
TableLog& tableLog();
void logTableRepair(const std::string& line);
