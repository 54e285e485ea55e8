#pragma once
// The text side of the free-format table imports: lines, delimited cells, column widths and starts, dates.

#include <string>
#include <vector>

#include "platform/codepage/text_file.h"

namespace scanned_text {

// The text layouts of the first wizard step, in the order they are offered.
enum Layout { kFixed = 1, kComma, kTab, kSemicolon, kBlank };
extern const char* const kLayoutTexts[5];
// The column delimiter of a layout; 0 for fixed columns.
char delimiterOf(int layout);

// Every line of a text file as program text, CR LF or LF ends removed, lines
// of any length. A file that is UTF-8 (or starts with the byte-order mark) is
// decoded from UTF-8, any other from `otherwise`, the page of its format.
// False with `error` set when the file cannot be read.
bool readLines(const std::string& path, std::vector<std::string>& lines, std::string& error,
               codepage::TextFileEncoding otherwise = codepage::TextFileEncoding::Ansi);

// The cells of one line split at `delimiter`. Cells may be quoted with
// double quotes, as CSV writers do: a delimiter inside quotes belongs to the
// cell and a doubled quote inside is one quote. Every cell keeps its place,
// empty ones included.
std::vector<std::string> splitCells(const std::string& line, char delimiter);
// Trims each cell and removes one pair of enclosing double or single quotes.
void CleanArray(std::vector<std::string>& cells);

// The widest cell of every column (at least 1).
std::vector<int> columnWidths(const std::vector<std::vector<std::string>>& rows);
// Each row as one line of cells padded to the widths, missing cells blank.
std::vector<std::string> padColumns(const std::vector<std::vector<std::string>>& rows, const std::vector<int>& widths);
// The 0-based start positions of columns of these widths.
std::vector<int> startsOf(const std::vector<int>& widths);
// The cells of a fixed-width line cut at the 0-based starts (the first is
// always 0), each trimmed; the last column runs to the end of the line.
std::vector<std::string> cutColumns(const std::string& line, const std::vector<int>& starts);

// A value written in a date layout ("dd/mm/yyyy", "yy/mm/dd" ...) as the
// eight characters yyyymmdd. Values with separators are split at them;
// parts are padded with zeros. A date known only to its year, or its year
// and month ("2005", "2005/06" in "yyyy/mm/dd"), keeps blanks for the parts
// it lacks ("2005    ", "200506  "). A two-digit year is in this century
// when it is not above the current year's last two digits. Empty when the
// value is not a possible date; the value unchanged when `layout` is empty.
std::string FORMATDATE(const std::string& value, const std::string& layout, int currentYear);
// Whether a text is a date as the header table stores it: "yyyymmdd",
// "yyyymm  " or "yyyy    ".
bool storedDate(const std::string& date);

} // namespace scanned_text
