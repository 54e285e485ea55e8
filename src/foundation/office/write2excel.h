#pragma once
// WRITE2EXCEL: tab-separated text saved as an .xlsx workbook of one sheet, and the spreadsheet availability tests.

#include <string>

// Saves `text` (ANSI, tab-separated, CR LF line ends) as the workbook
// excelFileName(file): one sheet "Quadrell export", column widths fitted.
// With `asText` every cell is a text cell (format "@"); otherwise a cell
// whose whole text is a number becomes a number cell. `unused` is kept for the callers'
// argument order and has no effect. A failure shows the stop box and gives
// false, leaving no file behind.
bool WRITE2EXCEL(const std::string& file, const std::string& text, bool unused = false, bool asText = true);
// The name WRITE2EXCEL saves under: any extension, ".xls" included, becomes
// ".xlsx", since workbooks are written in the .xlsx format only.
std::string excelFileName(const std::string& file);
// Workbooks are written by a library built into the program: always true.
bool ISEXCEL2007INSTALLED();
bool ISEXCEL2010INSTALLED();
