#include "foundation/office/write2excel.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

#include <xlsxwriter.h>

#include "foundation/office/excel_text.h"
#include "foundation/ui/ui.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"

namespace {

constexpr const char* kSheetName = "Quadrell export";
constexpr const char* kTextFormat = "@";
constexpr double kMaxColumnWidth = 255;  // the sheet's widest column, in characters
constexpr lxw_col_t kLastColumn = LXW_COL_MAX - 1;

// A cell text that is a number as a whole (no blanks, no trailing signs).
bool parseNumber(const std::string& text, double& value)
{
  if (text.empty() || text.front() == ' ' || text.back() == ' ')
    return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return errno == 0 && end == text.c_str() + text.size();
}

// The width that shows the longest UTF-8 text of a column, in characters.
double fittedWidth(size_t characters)
{
  return std::min(kMaxColumnWidth, static_cast<double>(characters) + 1.5);
}

size_t utf8Length(const std::string& text)
{
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Writes the cells; an error of the library comes back as its code.
lxw_error writeCells(lxw_workbook* book, lxw_worksheet* sheet, const std::string& text, bool asText)
{
  lxw_format* textFormat = workbook_add_format(book);
  format_set_num_format(textFormat, kTextFormat);
  std::vector<size_t> widths;
  const std::vector<std::vector<std::string>> rows = excel_text::splitRows(text);
  for (size_t r = 0; r < rows.size(); ++r) {
    if (r >= LXW_ROW_MAX)
      return LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
    for (size_t c = 0; c < rows[r].size(); ++c) {
      if (c > kLastColumn)
        return LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
      const std::string cell = codepage::ansiToUtf8(rows[r][c]);
      if (cell.empty())
        continue;
      double number = 0;
      const lxw_error error = !asText && parseNumber(cell, number)
                                  ? worksheet_write_number(sheet, r, c, number, nullptr)
                                  : worksheet_write_string(sheet, r, c, cell.c_str(), asText ? textFormat : nullptr);
      if (error != LXW_NO_ERROR)
        return error;
      if (widths.size() <= c)
        widths.resize(c + 1);
      widths[c] = std::max(widths[c], utf8Length(cell));
    }
  }
  // The used columns get their fitted width and the text format. Columns
  // beyond them stay as they are: formatting them would stretch the sheet's
  // recorded extent to its last column, which readers take as its size.
  for (size_t c = 0; c < widths.size(); ++c)
    worksheet_set_column(sheet, c, c, widths[c] ? fittedWidth(widths[c]) : LXW_DEF_COL_WIDTH,
                         asText ? textFormat : nullptr);
  worksheet_activate(sheet);
  return LXW_NO_ERROR;
}

}  // namespace

std::string excelFileName(const std::string& file)
{
  return paths::replaceExtension(file, ".xlsx");
}

bool WRITE2EXCEL(const std::string& file, const std::string& text, bool, bool asText)
{
  // The name as the program holds it (ANSI) becomes the name on disk (UTF-8).
  const std::string target = paths::toDisk(excelFileName(file));
  const std::string temporary = target + ".tmp" + std::to_string(getpid());
  // Rows go to the file as they are written, so a large export needs little memory.
  lxw_workbook_options options = {};
  options.constant_memory = LXW_TRUE;
  lxw_workbook* book = workbook_new_opt(temporary.c_str(), &options);
  lxw_worksheet* sheet = book ? workbook_add_worksheet(book, kSheetName) : nullptr;
  if (!sheet) {
    if (book)
      workbook_close(book);
    std::remove(temporary.c_str());
    ui().alert("An error occurred while creating Excel object (out of memory).");
    return false;
  }
  lxw_error error = writeCells(book, sheet, text, asText);
  const lxw_error closeError = workbook_close(book);
  if (error == LXW_NO_ERROR)
    error = closeError;
  if (error == LXW_NO_ERROR && std::rename(temporary.c_str(), target.c_str()) != 0)
    error = LXW_ERROR_CREATING_XLSX_FILE;
  if (error != LXW_NO_ERROR) {
    std::remove(temporary.c_str());
    ui().stop(std::string("Export to Excel file failed (") + lxw_strerror(error) + ")");
    return false;
  }
  return true;
}

bool ISEXCEL2007INSTALLED()
{
  return true;
}

bool ISEXCEL2010INSTALLED()
{
  return true;
}
