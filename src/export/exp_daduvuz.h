#pragma once
// EXP_DADUVUZ: the selected relevés as a water-board exchange workbook, one row per species and per layer cover, every cell text.

#include <string>
#include <vector>

namespace exp_daduvuz {
// The 30 column names of the sheet's header row.
const std::vector<std::string>& columnNames();
// The cover-scale name of column 14 for a scale code.
std::string scaleName(const std::string& code);
// The date of column 3 from DATE (yyyymmdd, parts may be missing).
std::string dateText(const std::string& date);
// The cover class of a percentage in one character; "*" when it needs more.
std::string classText(double percentage);
// The cover table daduvuz_bedekkingschalen.dbf of the popup folder.
std::string coverTablePath();
} // namespace exp_daduvuz

// Export 30: asks for the target file and writes the workbook; whether it was written.
bool EXP_DADUVUZ();
