#pragma once
// XlsxEditor: the first worksheet of an .xlsx workbook edited as data: cell texts changed, a row deleted, the workbook saved under another name.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/office/sheet.h"

struct _xmlDoc;
struct _xmlNode;

// Everything the edit does not touch (styles, column widths, merged cells,
// page setup, other sheets, pictures) is saved as it was read. Nothing of
// the workbook is ever run: formulas keep their text, macros their bytes.
class XlsxEditor
{
public:
  XlsxEditor();
  ~XlsxEditor();
  XlsxEditor(const XlsxEditor&) = delete;
  XlsxEditor& operator=(const XlsxEditor&) = delete;

  // Reads the workbook; false with error() set when it is no readable .xlsx
  // workbook (a damaged archive or part is refused whole).
  bool open(const std::string& path);
  const std::string& error() const { return m_error; }

  // The last row and column of the first worksheet that hold a cell (0 when none).
  int rows() const { return m_rows; }
  int columns() const { return m_columns; }
  // A cell's value; texts are ANSI.
  SheetCell cell(int row, int column) const;
  // Makes the cell hold `text` (ANSI) as a text; the cell keeps its style.
  void setText(int row, int column, const std::string& text);
  // Deletes row `row`: the rows below move up one, with their cells, merged
  // ranges, hyperlinks, page breaks, conditional formats, validations and the
  // sheet's print ranges.
  void deleteRow(int row);
  // Writes the workbook to `path` under a temporary name beside it and
  // renames it into place; false with error() set when that fails.
  bool save(const std::string& path);

private:
  _xmlNode* cellNode(int row, int column) const;
  _xmlNode* makeCell(int row, int column);
  void indexCells();
  void shiftRanges(int row);
  void shiftDefinedNames(int row);

  std::vector<std::pair<std::string, std::string>> m_members;  // name, bytes, in archive order
  std::string m_sheetPart;
  std::string m_sheetName;
  std::unique_ptr<_xmlDoc, void (*)(_xmlDoc*)> m_sheet;
  std::unique_ptr<_xmlDoc, void (*)(_xmlDoc*)> m_workbook;
  bool m_workbookChanged = false;
  std::vector<std::string> m_strings;
  std::vector<bool> m_dateStyles;
  std::map<std::pair<int, int>, _xmlNode*> m_cells;
  int m_rows = 0;
  int m_columns = 0;
  std::string m_error;
};
