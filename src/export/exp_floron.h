#pragma once
// EXP_FLORON: the header file kop.txt and the species file srt.txt of a national floristic recording scheme (stored bytes, CR LF).

#include <string>

// Writes both files of the selected relevés into `folder`. Absent fields
// are written as blanks of their width. False when a file could not be
// written (the user was told); nothing is then left behind.
bool EXP_FLORON(const std::string& folder);

// The export's command: asks the folder, writes under a wait message and says where the files are.
void runFloronExport();
