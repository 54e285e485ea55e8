/*
 * Holds the stateless steps of the text import. A file becomes lines; a delimited line becomes
 * cells, which are cleaned, measured and padded into lines of fixed columns, so that delimited and
 * fixed sources can be cut by the same start positions. Separately, dates in a user-chosen layout
 * are broken into year, month and day, checked against the calendar and written in the stored form
 * of eight characters.
 */
#include "import/scanned_text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "foundation/text/xbase_text.h"
#include "platform/paths/paths.h"

namespace scanned_text {

// Kept in the order of Layout, which starts at 1: the text of a layout is at index layout - 1, so
// kTab (3) is at index 2.
const char* const kLayoutTexts[5] = {"Columns at fixed positions", "Columns comma delimited",
                                     "Columns tab delimited", "Columns semi-colon delimited",
                                     "Columns blank delimited"};

char delimiterOf(int layout)
{
  switch (layout) {
  case kComma: return ',';
  case kTab: return '\t';
  case kSemicolon: return ';';
  case kBlank: return ' ';
  default: return 0;
  }
}

bool readLines(const std::string& path, std::vector<std::string>& lines, std::string& error,
               codepage::TextFileEncoding otherwise)
{
  // Binary mode hands the decoder the bytes unaltered; line ends are dealt with below.
  std::ifstream in(paths::resolve(paths::fromDos(path)), std::ios::binary);
  if (!in) {
    error = "Unable to open file '" + path + "'";
    return false;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) {
    error = "Unable to read file '" + path + "'";
    return false;
  }
  const std::string text = codepage::decodeTextFile(bytes.str(), otherwise);
  lines.clear();
  // A final line end adds no empty line, while empty lines in between are kept: "a\n\nb\n" gives
  // "a", "" and "b". An empty file gives no lines and still succeeds.
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return true;
}

// With a comma, the line a,"b,""c""", gives three cells: a, then b,"c" and an empty one. An empty
// line gives one empty cell, and a quote that is never closed takes in the rest of the line.
std::vector<std::string> splitCells(const std::string& line, char delimiter)
{
  std::vector<std::string> cells;
  std::string cell;
  bool quoted = false;
  bool wasQuoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // The doubled quote has to be tested before the single one, which would otherwise end the
      // cell at its first half.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        cell += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cell += c;
      }
    } else if (c == delimiter) {
      cells.push_back(std::move(cell));
      cell.clear();
      wasQuoted = false;
    } else if (c == '"' && !wasQuoted && xbase_text::trim(cell).empty()) {
      // A quote that opens the cell (after blanks at most) starts a quoted cell.
      cell.clear();
      quoted = wasQuoted = true;
    } else {
      cell += c;
    }
  }
  cells.push_back(std::move(cell));
  return cells;
}

void CleanArray(std::vector<std::string>& cells)
{
  for (std::string& cell : cells) {
    cell = xbase_text::trim(cell);
    // The size test keeps a cell that is a lone quote character, which would otherwise match
    // itself as both ends.
    if (cell.size() >= 2 && (cell.front() == '"' || cell.front() == '\'') && cell.back() == cell.front())
      cell = cell.substr(1, cell.size() - 2);
  }
}

std::vector<int> columnWidths(const std::vector<std::vector<std::string>>& rows)
{
  std::vector<int> widths;
  for (const auto& row : rows) {
    // New columns begin at width 1, not 0: a column of empty cells would otherwise share its start
    // with the next one and vanish when the lines are cut.
    if (row.size() > widths.size())
      widths.resize(row.size(), 1);
    for (size_t i = 0; i < row.size(); ++i)
      widths[i] = std::max(widths[i], static_cast<int>(row[i].size()));
  }
  return widths;
}

std::vector<std::string> padColumns(const std::vector<std::vector<std::string>>& rows, const std::vector<int>& widths)
{
  std::vector<std::string> lines;
  lines.reserve(rows.size());
  for (const auto& row : rows) {
    std::string line;
    for (size_t i = 0; i < widths.size(); ++i)
      line += xbase_text::padRight(i < row.size() ? row[i] : std::string(), widths[i]);
    lines.push_back(std::move(line));
  }
  return lines;
}

// Each start is the sum of the widths before it: widths 3, 1 and 5 give 0, 3 and 4. Without widths
// the single start 0 remains.
std::vector<int> startsOf(const std::vector<int>& widths)
{
  std::vector<int> starts;
  int at = 0;
  for (const int width : widths) {
    starts.push_back(at);
    at += width;
  }
  if (starts.empty())
    starts.push_back(0);
  return starts;
}

// The starts must ascend. "ab  cd" cut at 0, 4 and 9 gives "ab", "cd" and an empty cell, as a
// start beyond the line yields an empty cell instead of an out-of-range substr.
std::vector<std::string> cutColumns(const std::string& line, const std::vector<int>& starts)
{
  std::vector<std::string> cells;
  cells.reserve(starts.size());
  for (size_t i = 0; i < starts.size(); ++i) {
    const size_t from = static_cast<size_t>(starts[i]);
    const size_t to = i + 1 < starts.size() ? static_cast<size_t>(starts[i + 1]) : line.size();
    cells.push_back(from < line.size() && to > from ? xbase_text::trim(line.substr(from, to - from)) : std::string());
  }
  return cells;
}

namespace {

bool isSeparator(char c) { return c == '.' || c == '/' || c == '\\' || c == '-' || c == '_' || c == ' '; }

bool allDigits(const std::string& text)
{
  // An empty text is not a number here. The cast matters because isdigit is undefined for negative
  // char values.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// The parts of the value by the layout's letters "y", "m" and "d": split at
// separators when the value has them, else by position.
bool partsByLetters(const std::string& value, const std::string& letters, std::string& y, std::string& m,
                    std::string& d)
{
  // Cleared on entry because dateParts calls this repeatedly with the same strings, and a failed
  // try may leave parts behind.
  y.clear();
  m.clear();
  d.clear();
  if (std::any_of(value.begin(), value.end(), isSeparator)) {
    std::vector<std::string> parts;
    std::string part;
    // The added "/" closes the last part; runs of separators make no empty parts.
    for (const char c : value + "/") {
      if (!isSeparator(c)) {
        part += c;
      } else if (!part.empty()) {
        parts.push_back(part);
        part.clear();
      }
    }
    std::string order;  // the letters, once each, in order
    for (const char c : letters)
      if (order.find(c) == std::string::npos)
        order += c;
    // Only the number and order of parts count here, not their widths: "5/6/2005" with "ddmmyyyy"
    // gives day 5, month 6 and year 2005.
    if (parts.size() != order.size())
      return false;
    for (size_t i = 0; i < order.size(); ++i)
      (order[i] == 'y' ? y : order[i] == 'm' ? m : d) = parts[i];
  } else {
    // Without separators the width must agree exactly, as each character goes to the part named by
    // the letter at its position.
    if (value.size() != letters.size())
      return false;
    for (size_t i = 0; i < letters.size(); ++i)
      (letters[i] == 'y' ? y : letters[i] == 'm' ? m : d) += value[i];
  }
  // A part the letters do not ask for stays empty.
  const auto fits = [&](const std::string& part, char letter) {
    return letters.find(letter) == std::string::npos ? part.empty() : allDigits(part);
  };
  return fits(y, 'y') && fits(m, 'm') && fits(d, 'd') && !y.empty();
}

// The parts of the value by the layout; a date known only to its month or
// its year matches the layout without the day, or without day and month.
bool dateParts(const std::string& value, const std::string& layout, std::string& y, std::string& m, std::string& d)
{
  std::string letters;
  for (const char c : layout)
    if (c == 'y' || c == 'm' || c == 'd')
      letters += c;
  const size_t yearWidth = static_cast<size_t>(std::count(letters.begin(), letters.end(), 'y'));
  if (partsByLetters(value, letters, y, m, d))
    return true;
  // A partial date must give its year in full.
  for (const std::string dropped : {"d", "dm"}) {
    std::string reduced;
    for (const char c : letters)
      if (dropped.find(c) == std::string::npos)
        reduced += c;
    if (partsByLetters(value, reduced, y, m, d))
      return y.size() == yearWidth;
  }
  return false;
}

bool leapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

} // namespace

std::string FORMATDATE(const std::string& value, const std::string& layout, int currentYear)
{
  const std::string text = xbase_text::trim(value);
  if (layout.empty())
    return text;
  std::string y, m, d;
  // The length limits also keep the stoi calls below within the range of int.
  if (!dateParts(text, layout, y, m, d) || y.size() > 4 || m.size() > 2 || d.size() > 2)
    return {};
  int year = std::stoi(y);
  if (y.size() <= 2) {
    const int century = currentYear / 100 * 100;
    // With 2024 as the current year, 24 becomes 2024 and 25 becomes 1925.
    year += year <= currentYear % 100 ? century : century - 100;
  }
  char out[32];
  std::snprintf(out, sizeof out, "%04d", year);
  if (year < 1)
    return {};
  // A part the value does not hold stays blank.
  std::string date = out;
  const int month = m.empty() ? 0 : std::stoi(m);
  const int day = d.empty() ? 0 : std::stoi(d);
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (!m.empty() && (month < 1 || month > 12))
    return {};
  if (!d.empty() && (day < 1 || day > kDays[month - 1] + (month == 2 && leapYear(year) ? 1 : 0)))
    return {};
  // `out` is reused for month and day; the year was already copied into `date`. For a missing part
  // the "00" written here is passed over for two blanks.
  std::snprintf(out, sizeof out, "%02d", month);
  date += m.empty() ? "  " : out;
  std::snprintf(out, sizeof out, "%02d", day);
  date += d.empty() ? "  " : out;
  return date;
}

// Checks the form only, not whether month and day exist in the calendar. The length is tested
// first, so the fixed positions below are in range.
bool storedDate(const std::string& date)
{
  const auto digits = [&](size_t at, size_t n) {
    return date.substr(at, n).find_first_not_of("0123456789") == std::string::npos;
  };
  const auto blank = [&](size_t at) { return date.compare(at, 2, "  ") == 0; };
  if (date.size() != 8 || !digits(0, 4))
    return false;
  // A day without a month is no stored form, so a blank month demands a blank day.
  if (blank(4))
    return blank(6);
  return digits(4, 2) && (digits(6, 2) || blank(6));
}

} // namespace scanned_text
