#pragma once
// The path of the program's ini file, set at start-up, for the settings the foundation remembers.

#include <string>

void setProgramIniPath(const std::string& path);
const std::string& programIniPath();
