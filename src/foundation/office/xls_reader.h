#pragma once
// Reader of old binary .xls workbooks over libfreexl: the first worksheet's values.

#include <string>

#include "foundation/office/sheet_reader.h"

SheetRead readXls(const std::string& path);
// Worksheet `index` (0-based) of the workbook.
SheetRead readXls(const std::string& path, int index);
