#pragma once
// Reader of .xlsx workbooks over libzip and libxml2: the first worksheet's values.

#include <string>

#include "foundation/office/sheet_reader.h"

// Cells come as stored: shared and inline strings, numbers (dates by their
// cell format), logicals, cached formula results. Texts are converted to
// ANSI. A damaged archive or XML part gives an error, never a partial sheet.
SheetRead readXlsx(const std::string& path);
// Worksheet `index` (0-based) of the workbook.
SheetRead readXlsx(const std::string& path, int index);
