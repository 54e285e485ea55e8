/*
 * Loads a text file, dBase table or workbook and brings it to one form: trimmed cells in rows of
 * equal length. Tables and workbooks get there while loading, through setRows. Text stops halfway:
 * the lines as read are kept apart from the lines as shown, a layout derives the shown lines and
 * their column starts, the user may toggle starts, and Cut then makes the rows. So for text, rows
 * and columns mean something only after Cut, and a new layout or changed starts need another Cut.
 */
#include "import/scanned_table.h"

#include <algorithm>

#include "foundation/office/excel_text.h"
#include "foundation/office/sheet_reader.h"
#include "foundation/ui/ui.h"
#include "foundation/text/xbase_text.h"
#include "import/scanned_text.h"
#include "platform/codepage/codepage.h"
#include "platform/codepage/dbase_code_page.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"

namespace {

// `end` must be given in lower case, since only the tail of `text` is lowered.
bool endsWith(const std::string& text, const std::string& end)
{
  return text.size() >= end.size() && codepage::lower(text.substr(text.size() - end.size())) == end;
}

// A row without cells counts as blank too.
bool blankRow(const std::vector<std::string>& row)
{
  return std::all_of(row.begin(), row.end(), [](const std::string& c) { return xbase_text::trim(c).empty(); });
}

} // namespace

// The extension decides first, without a look at the content: a damaged ".dbf" is still Dbase and
// fails later, in readDbase, with its own message.
ScannedTable::Kind ScannedTable::kindOf(const std::string& file)
{
  if (endsWith(file, ".xls") || endsWith(file, ".xlsx"))
    return Kind::Workbook;
  if (endsWith(file, ".dbf"))
    return Kind::Dbase;
  TableStatus status;
  // Only the chosen file itself: a table of the same name beside it is not looked at.
  if (paths::isFile(paths::fromDos(file)) && WorkArea::open(paths::fromDos(file), "scansrc", {true, true}, status))
    return Kind::Dbase;
  return Kind::Text;
}

bool ScannedTable::Open(const std::string& file, size_t maxLineLength, std::string& error)
{
  m_file = file;
  m_kind = kindOf(file);
  switch (m_kind) {
  case Kind::Workbook: return readWorkbook(error);
  case Kind::Dbase: return readDbase(error);
  default: return Load1(maxLineLength, error);
  }
}

// The kind is worked out here only to choose the wait message; Open determines it again and stores
// it.
bool ScannedTable::Read(const std::string& file, size_t maxLineLength, const std::string& textMessage)
{
  std::string error;
  bool ok = false;
  const Kind kind = kindOf(file);
  const std::string message = kind == Kind::Workbook ? "Reading data from Excel sheet..."
                              : kind == Kind::Dbase  ? "Preparing Dbase file..."
                                                     : textMessage;
  if (message.empty())
    ok = Open(file, maxLineLength, error);
  else
    ui().waitMessage(message, "", [&](WaitMessage&) { ok = Open(file, maxLineLength, error); });
  // A workbook that fails with an empty error is one whose sheet choice was cancelled, so it stays
  // silent. Any other failure without a text gets the general message.
  if (!ok && !(kind == Kind::Workbook && error.empty()))
    ui().alert(error.empty() ? "Unable to load the table" : error);
  return ok;
}

// Ends in the fixed layout, so the shown lines and the start at 0 exist as soon as loading
// succeeds. The length check runs on the decoded lines, before any layout is applied.
bool ScannedTable::Load1(size_t maxLineLength, std::string& error)
{
  if (!scanned_text::readLines(m_file, m_original, error))
    return false;
  size_t longest = 0;
  for (const std::string& line : m_original)
    longest = std::max(longest, line.size());
  if (maxLineLength > 0 && longest > maxLineLength) {
    error = "Unable to import the file. The maximum line length exceeds " + std::to_string(maxLineLength) +
            " characters\nPlease try via Excel import";
    return false;
  }
  // Covers a file without lines as well as one that holds only empty lines.
  if (longest == 0) {
    error = "Unable to load the table";
    return false;
  }
  SetLayout(scanned_text::kFixed);
  return true;
}

bool ScannedTable::readDbase(std::string& error)
{
  TableStatus status;
  auto area = WorkArea::open(paths::fromDos(m_file), "scansrc", {true, true}, status);
  if (!area) {
    error = "Error processing Dbase file (" + status.message() + ")";
    return false;
  }
  // Set before the first goTop, so that records marked as deleted do not become rows.
  area->setHideDeleted(true);
  const auto& fields = area->fields();
  m_fieldNames.clear();
  for (const DbfField& f : fields)
    m_fieldNames.push_back(f.name);
  std::vector<std::vector<std::string>> rows;
  for (status = area->goTop(); status.isOk() && !area->eof(); status = area->skip()) {
    std::vector<std::string> row;
    for (size_t i = 0; i < fields.size(); ++i) {
      std::string text;
      // A memo field's text is fetched by its own call, getMemo; the other field types are read
      // with getString.
      if (fields[i].type == 'M')
        area->getMemo(static_cast<int>(i), text);
      else
        text = area->getString(static_cast<int>(i));
      row.push_back(xbase_text::trim(codepage::tableTextToAnsi(text, area->codePage())));
    }
    rows.push_back(std::move(row));
  }
  // The loop ends at the end of the table or on a failed move. This check tells them apart, so a
  // table read only in part is refused rather than imported short.
  if (!status.isOk()) {
    error = "Error processing Dbase file (" + status.message() + ")";
    return false;
  }
  setRows(std::move(rows));
  return true;
}

bool ScannedTable::readWorkbook(std::string& error)
{
  SheetRead read = readSheet(paths::fromDos(m_file));
  if (read.ok && read.sheetNames.size() > 1) {
    const int chosen = ui().chooseFromList(read.sheetNames, "Select a sheet...", "&Select");
    if (chosen < 0)
      return false;  // no choice ends the import without a message
    // Choice 0 is the sheet already read above, so only a later one needs a second read.
    if (chosen > 0)
      read = readSheet(paths::fromDos(m_file), chosen);
  }
  // Tested after the choice, so it covers the first read as well as the read of a chosen sheet.
  if (!read.ok) {
    error = read.error;
    return false;
  }
  // The sheet goes through its tab-separated text, so cells read as a spreadsheet shows them.
  auto rows = excel_text::splitRows(EXCELTOTEXT(read.sheet, read.sheet.rows(), read.sheet.columns()));
  for (auto& row : rows) {
    // Drops the empty cell that a closing tab leaves: with 3 columns, "a", "b", "c" and a tab
    // after each split into 4 cells, the last one empty. An empty cell within the sheet's own
    // columns is kept.
    if (!row.empty() && row.back().empty() && static_cast<int>(row.size()) > read.sheet.columns())
      row.pop_back();
    scanned_text::CleanArray(row);
  }
  setRows(std::move(rows));
  return true;
}

// Makes the table rectangular: blank rows go, and shorter rows are filled with empty cells up to
// the longest. Rows of 3 and 5 cells both end with 5, and m_columns is 5; without rows it is 0.
void ScannedTable::setRows(std::vector<std::vector<std::string>> rows)
{
  rows.erase(std::remove_if(rows.begin(), rows.end(), blankRow), rows.end());
  m_columns = 0;
  for (const auto& row : rows)
    m_columns = std::max(m_columns, static_cast<int>(row.size()));
  for (auto& row : rows)
    row.resize(static_cast<size_t>(m_columns));
  m_rows = std::move(rows);
}

// Works from m_original each time, so layouts can be switched freely, but starts toggled by the
// user are lost.
void ScannedTable::SetLayout(int layout)
{
  m_layout = layout;
  const char delimiter = scanned_text::delimiterOf(layout);
  aColSizes.clear();
  if (delimiter == 0)
    m_lines = m_original;
  else
    Load3(delimiter);
  const std::vector<int> starts = scanned_text::startsOf(aColSizes);
  m_width = 0;
  for (const std::string& line : m_lines)
    m_width = std::max(m_width, static_cast<int>(line.size()));
  // One entry at least, even when no line holds text, so that the write to position 0 below stays
  // in range.
  m_starts.assign(static_cast<size_t>(std::max(m_width, 1)), false);
  for (const int s : starts)
    if (s < static_cast<int>(m_starts.size()))
      m_starts[static_cast<size_t>(s)] = true;
  m_starts[0] = true;
}

// Cells are cleaned before they are measured, so quotes and outer blanks do not widen a column.
// Cells "ab", "c" and "x", "defg" give widths 2 and 4, the lines "abc   " and "x defg", and starts
// 0 and 2.
void ScannedTable::Load3(char delimiter)
{
  std::vector<std::vector<std::string>> cells;
  cells.reserve(m_original.size());
  for (const std::string& line : m_original) {
    if (xbase_text::trim(line).empty())
      continue;
    cells.push_back(scanned_text::splitCells(line, delimiter));
    scanned_text::CleanArray(cells.back());
  }
  aColSizes = scanned_text::columnWidths(cells);
  m_lines = scanned_text::padColumns(cells, aColSizes);
}

bool ScannedTable::isStart(int position) const
{
  return position >= 0 && position < static_cast<int>(m_starts.size()) && m_starts[static_cast<size_t>(position)];
}

// Position 0 is refused because it must remain a start; otherwise Cut would lose the text before
// the first remaining one.
void ScannedTable::ToggleStart(int position)
{
  if (position > 0 && position < static_cast<int>(m_starts.size()))
    m_starts[static_cast<size_t>(position)] = !m_starts[static_cast<size_t>(position)];
}

std::vector<int> ScannedTable::starts() const
{
  std::vector<int> at;
  for (size_t i = 0; i < m_starts.size(); ++i)
    if (m_starts[i])
      at.push_back(static_cast<int>(i));
  return at;
}

// The shown lines and starts are left as they are, so it can run again after a change of starts;
// that replaces the rows and any cell edits made in them.
void ScannedTable::Cut()
{
  if (isTable())
    return;
  const std::vector<int> at = starts();
  std::vector<std::vector<std::string>> rows;
  rows.reserve(m_lines.size());
  for (const std::string& line : m_lines)
    if (!xbase_text::trim(line).empty())
      rows.push_back(scanned_text::cutColumns(line, at));
  setRows(std::move(rows));
}

// The reference points into the row itself, so it must not be kept across a Cut or a change of the
// rows.
const std::string& ScannedTable::cell(size_t row, int column) const
{
  static const std::string kNone;
  if (row >= m_rows.size() || column < 0 || column >= static_cast<int>(m_rows[row].size()))
    return kNone;
  return m_rows[row][static_cast<size_t>(column)];
}

// A position outside the rows is ignored; the table never grows here.
void ScannedTable::setCell(size_t row, int column, const std::string& text)
{
  if (row < m_rows.size() && column >= 0 && column < static_cast<int>(m_rows[row].size()))
    m_rows[row][static_cast<size_t>(column)] = text;
}
