/*
 * Turns typed sheet cells into tab-separated text, splits such text into rows of cells, and makes
 * column letters. EXCELTOTEXT walks the rectangle and picks the format by the kind of each cell;
 * numbers and dates share the field `number` and differ only in that kind. A date outside the
 * calendar range is written as a number instead.
 */
#include "foundation/office/excel_text.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "foundation/text/text_functions.h"

namespace excel_text {

std::string numberText(double value)
{
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.8f", value);
  std::string text = buffer;
  // The C locale may print a decimal comma; the text has a point whatever the locale.
  for (char& c : text)
    if (c == ',')
      c = '.';
  if (text.find('.') != std::string::npos) {
    // 1234.5 is printed as "1234.50000000" and cut to "1234.5"; 100 becomes "100." and then "100".
    // The test for a point keeps the zeros of a text without decimals.
    while (!text.empty() && text.back() == '0')
      text.pop_back();
    if (!text.empty() && text.back() == '.')
      text.pop_back();
  }
  const size_t first = text.find_first_not_of(' ');
  text = first == std::string::npos ? std::string() : text.substr(first);
  // A value that rounds to zero at 8 decimals keeps no sign.
  return text == "-0" ? "0" : text;
}

std::string dateText(double serial)
{
  using namespace std::chrono;
  // The fraction is the time of day and is dropped: 45000.75 is day 45000.
  const long day = static_cast<long>(std::floor(serial));
  if (day < 1 || day > 2958465)  // 1 January 1900 to 31 December 9999
    return numberText(serial);
  // The date does not exist in the real calendar, so std::chrono cannot produce it.
  if (day == 60)
    return "29/02/1900";
  // Day 1 is 1900-01-01; from day 61 on the count includes the phantom leap day.
  const sys_days base = sys_days(year(1899) / December / 31);
  // Day 59 is base + 59, 28/02/1900; day 61 is base + 60, 01/03/1900.
  const year_month_day date = base + days(day < 60 ? day : day - 1);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02u/%02u/%04d", static_cast<unsigned>(date.day()),
                static_cast<unsigned>(date.month()), static_cast<int>(date.year()));
  return buffer;
}

std::vector<std::vector<std::string>> splitRows(const std::string& text)
{
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : textLines(text))
    rows.push_back(CDADELIMIT(line, "\t"));
  return rows;
}

}  // namespace excel_text

std::string EXCELTOTEXT(const Sheet& sheet, int rows, int columns)
{
  std::string text;
  // Sheet cells count from 1. With no rows the text is empty; with no columns each row is just its
  // line end.
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const SheetCell& cell = sheet.cell(row, column);
      switch (cell.kind) {
      case SheetCell::Kind::Number: text += excel_text::numberText(cell.number); break;
      case SheetCell::Kind::Date: text += excel_text::dateText(cell.number); break;
      case SheetCell::Kind::Logical: text += cell.number != 0 ? "TRUE" : "FALSE"; break;
      case SheetCell::Kind::Text: text += cell.text; break;
      case SheetCell::Kind::Empty: break;
      }
      // The tab also follows empty cells and the last column, so columns keep their place: "a" and
      // an empty cell give "a", two tabs and the line end.
      text += '\t';
    }
    text += "\r\n";
  }
  return text;
}

std::string EXCELCOLUMN(int number)
{
  // Letters in bijective base 26: A..Z, AA..ZZ, AAA.. up to the sheet's last column.
  std::string letters;
  // No digit stands for zero, hence n - 1 in both places. The last letter comes first: 28 gives B
  // (27 % 26 = 1), then n = 27 / 26 = 1 gives A, so "AB".
  for (long n = number; n > 0; n = (n - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
  return letters;
}
