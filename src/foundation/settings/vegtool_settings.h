#pragma once
// Where the outside ecotype program VEGTOOL lives and how it is started: section [VEGTOOL] of the program's ini file.

#include <string>
#include <vector>

namespace vegtool_settings {

// The program's own folder, whose drive letter the program sees as C: (key
// Folder; by default the folder that wine shows as c:\vegtool). No trailing separator.
std::string folder();
// The folder beneath it that holds the relevé files (opn) or the results (uitvoer), with a trailing separator.
std::string subfolder(const std::string& name);
// The argument vector that starts the ecotype program: the Launcher key
// (for instance wine) when set, then the Program key (by default Ecotyp7.exe
// in the folder).
std::vector<std::string> ecotypCommand();

} // namespace vegtool_settings
