#pragma once
// Reading the first worksheet of a spreadsheet file: .xlsx workbooks and old binary .xls workbooks.

#include <string>
#include <vector>

#include "foundation/office/sheet.h"

// What a reader hands back: the sheet, or a clear error text naming the file.
struct SheetRead
{
  bool ok = false;
  Sheet sheet;
  std::string error;
  // The names of every worksheet of the workbook, in workbook order.
  std::vector<std::string> sheetNames;
};

// The formats told apart by their first bytes, whatever the file's extension.
enum class SheetFormat { Unknown, Xlsx, Xls };
SheetFormat identifySheetFormat(const std::string& path);

// Reads worksheet `index` (0-based; the first by default) of an .xlsx or
// .xls file (chosen by content; the readers apart are readXlsx and readXls).
SheetRead readSheet(const std::string& path, int index = 0);
