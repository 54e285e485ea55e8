/*
 * Opens the workbook through libfreexl, refuses protected or empty ones, collects the sheet names
 * and copies one worksheet cell by cell into a Sheet. Every failure after the start goes through
 * one helper that closes the handle and fills the error text. Dates arrive from the library as
 * text and are turned back into serial numbers.
 */
#include "foundation/office/xls_reader.h"

#include <chrono>
#include <cstdio>

#include <freexl.h>

#include "platform/codepage/codepage.h"

namespace {

// Day number of a "YYYY-MM-DD[ hh:mm:ss]" or "hh:mm:ss" text as the
// spreadsheet counts (day 1 is 1 January 1900); the time is the fraction.
bool serialOf(const char* text, double& serial)
{
  using namespace std::chrono;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  double days = 0;
  // A pure time such as "12:30:00" stops at its first colon with one field read, so it falls
  // through to the time pattern.
  if (std::sscanf(text, "%d-%d-%d", &y, &mo, &d) == 3) {
    const year_month_day date{year(y), month(static_cast<unsigned>(mo)), day(static_cast<unsigned>(d))};
    if (!date.ok())
      return false;
    // Counting from 30 December 1899 gives the spreadsheet's number for current dates: "2024-01-01
    // 12:00:00" becomes 45292.5.
    days = (sys_days(date) - sys_days(year(1899) / December / 30)).count();
    // The result is not tested: a date without a time leaves hours, minutes and seconds at 0.
    std::sscanf(text, "%*d-%*d-%*d %d:%d:%d", &h, &mi, &s);
  } else if (std::sscanf(text, "%d:%d:%d", &h, &mi, &s) != 3) {
    return false;
  }
  serial = days + (h * 3600.0 + mi * 60.0 + s) / 86400.0;
  return true;
}

SheetCell cellOf(const FreeXL_CellValue& value)
{
  switch (value.type) {
  case FREEXL_CELL_INT: return {SheetCell::Kind::Number, static_cast<double>(value.value.int_value), {}};
  case FREEXL_CELL_DOUBLE: return {SheetCell::Kind::Number, value.value.double_value, {}};
  case FREEXL_CELL_TEXT:
  case FREEXL_CELL_SST_TEXT:
    return {SheetCell::Kind::Text, 0, codepage::utf8ToAnsi(value.value.text_value ? value.value.text_value : "")};
  case FREEXL_CELL_DATE:
  case FREEXL_CELL_DATETIME:
  case FREEXL_CELL_TIME: {
    double serial = 0;
    // A time alone has no day, so it becomes a plain number, such as 0.5 for noon; a text that
    // cannot be parsed stays a text cell.
    if (value.value.text_value && serialOf(value.value.text_value, serial))
      return {value.type == FREEXL_CELL_TIME ? SheetCell::Kind::Number : SheetCell::Kind::Date, serial, {}};
    return {SheetCell::Kind::Text, 0, value.value.text_value ? value.value.text_value : ""};
  }
  default: return {};
  }
}

}  // namespace

SheetRead readXls(const std::string& path) { return readXls(path, 0); }

SheetRead readXls(const std::string& path, int index)
{
  SheetRead result;
  const void* handle = nullptr;
  // Returns a copy of `result` as filled so far, with `ok` still false, so an early return can
  // still carry the sheet names.
  const auto fail = [&](const std::string& why) {
    if (handle)
      freexl_close(handle);
    result.error = "The workbook " + path + " " + why;
    return result;
  };
  if (freexl_open(path.c_str(), &handle) != FREEXL_OK)
    return fail("is no readable .xls workbook");
  unsigned int info = 0;
  if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
    return fail("is protected by a password");
  if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info == 0)
    return fail("holds no worksheet");
  // The names are gathered before the index is checked, so a caller asking for a wrong sheet still
  // learns which ones exist. An unreadable name becomes an empty entry to keep positions equal to
  // sheet indexes.
  for (unsigned short i = 0; i < info; ++i) {
    const char* name = nullptr;
    result.sheetNames.push_back(freexl_get_worksheet_name(handle, i, &name) == FREEXL_OK && name
                                    ? codepage::utf8ToAnsi(name) : std::string());
  }
  if (index < 0 || index >= static_cast<int>(info))
    return fail("has no worksheet " + std::to_string(index + 1));
  const auto sheetIndex = static_cast<unsigned short>(index);
  unsigned int rows = 0;
  unsigned short columns = 0;
  // The dimensions and cell values below refer to the active worksheet, so the selection must come
  // first.
  if (freexl_select_active_worksheet(handle, sheetIndex) != FREEXL_OK ||
      freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
    return fail("is damaged (the worksheet cannot be read)");
  result.sheet.setName(result.sheetNames[sheetIndex]);
  for (unsigned int r = 0; r < rows; ++r) {
    for (unsigned short c = 0; c < columns; ++c) {
      FreeXL_CellValue value;
      if (freexl_get_cell_value(handle, r, c, &value) != FREEXL_OK)
        return fail("is damaged (cell " + std::to_string(r + 1) + ", " + std::to_string(c + 1) + ")");
      // The library counts from 0 and Sheet from 1. Empty cells pass through here too, but setCell
      // stores none of them.
      result.sheet.setCell(static_cast<int>(r) + 1, c + 1, cellOf(value));
    }
  }
  freexl_close(handle);
  result.ok = true;
  return result;
}
