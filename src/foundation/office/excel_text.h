#pragma once
// Sheet cells as tab-separated text, and column letters of the spreadsheet.

#include <string>
#include <vector>

#include "foundation/office/sheet.h"

// The rectangle of `rows` by `columns` from A1, row by row: each value
// followed by a tab, each row by CR LF. Numbers with at most 8 decimals,
// trailing zeros and point removed; dates as dd/mm/yyyy; logicals as
// TRUE/FALSE; texts as they are.
std::string EXCELTOTEXT(const Sheet& sheet, int rows, int columns);
// Column letters: 1 "A", 26 "Z", 27 "AA", 703 "AAA"; empty below 1.
std::string EXCELCOLUMN(int number);

namespace excel_text {
// A number as EXCELTOTEXT writes it.
std::string numberText(double value);
// dd/mm/yyyy of a spreadsheet day number (1 is 1 January 1900; the
// spreadsheet's phantom 29 February 1900 is day 60).
std::string dateText(double serial);
// Tab-separated text with CR LF (or LF) line ends split into rows of cells;
// a last line without line end counts, an empty last line does not.
std::vector<std::vector<std::string>> splitRows(const std::string& text);
}
