#pragma once
// EXP_FLOR: the input table of the FLOR program, a dBase table with one row per species occurrence of the selected relevés.

#include <string>

// Writes the table named `file` (its extension replaced by .dbf). It is built
// under a temporary name beside it and renamed when complete. False, after
// the stop box, when it cannot be made.
bool EXP_FLOR(const std::string& file);

// The export's command: asks the file and writes under a wait message.
void runFlorExport();
