#pragma once
// The folder for work tables and temporary indexes of the run.

#include <string>

// GLOBAL's cTempDir when set, else the private temporary folder.
std::string workTempFolder();
