#pragma once
// ScannedTable: the rows and columns of a free-format source (text, dBase table or workbook) as the import wizards cut them.

#include <string>
#include <vector>

// A text source is read as lines; the first wizard step chooses its layout
// and column starts, and Cut turns the lines into rows of cells. A dBase
// table or a workbook is a table already: its rows come as they are. The
// source file itself is only read.
class ScannedTable
{
public:
  enum class Kind { Text, Dbase, Workbook };
  // What the chosen file is: a workbook by its extension, a dBase table by its
  // extension ".dbf" or when the file itself opens as one, else text.
  static Kind kindOf(const std::string& file);

  // Reads the file; `maxLineLength` (0: none) refuses a text with a longer
  // line. False with `error` set when nothing could be read.
  bool Open(const std::string& file, size_t maxLineLength, std::string& error);
  // Open under the wait message of the source's kind (`textMessage` for
  // text, none when empty); a failure is alerted.
  bool Read(const std::string& file, size_t maxLineLength, const std::string& textMessage);
  Kind kind() const { return m_kind; }
  bool isTable() const { return m_kind != Kind::Text; }
  const std::string& file() const { return m_file; }

  // Text sources: the layout (scanned_text::Layout) and the column starts of
  // the lines as shown. Choosing a delimited layout pads every cell to its
  // column's width and sets the starts to the columns.
  void SetLayout(int layout);
  int layout() const { return m_layout; }
  const std::vector<std::string>& lines() const { return m_lines; }
  int lineWidth() const { return m_width; }
  bool isStart(int position) const;
  // Position 0 is always a start.
  void ToggleStart(int position);
  std::vector<int> starts() const;
  // Cuts the lines into rows at the starts; blank lines are left out.
  void Cut();

  const std::vector<std::vector<std::string>>& rows() const { return m_rows; }
  std::vector<std::vector<std::string>>& rows() { return m_rows; }
  int columns() const { return m_columns; }
  // The cell (empty outside the row); 0-based.
  const std::string& cell(size_t row, int column) const;
  void setCell(size_t row, int column, const std::string& text);
  // Field names of a dBase source, in table order (empty for other sources).
  const std::vector<std::string>& fieldNames() const { return m_fieldNames; }

  // The column widths a delimited layout found (empty for fixed columns).
  std::vector<int> aColSizes;

private:
  // The text file's lines, the longest checked.
  bool Load1(size_t maxLineLength, std::string& error);
  // A delimited layout: every cell padded to its column's width.
  void Load3(char delimiter);
  bool readDbase(std::string& error);
  bool readWorkbook(std::string& error);
  void setRows(std::vector<std::vector<std::string>> rows);

  Kind m_kind = Kind::Text;
  std::string m_file;
  int m_layout = 1;
  std::vector<std::string> m_original;  // text lines as read
  std::vector<std::string> m_lines;     // as shown in the first step
  int m_width = 0;
  std::vector<bool> m_starts;
  std::vector<std::vector<std::string>> m_rows;
  int m_columns = 0;
  std::vector<std::string> m_fieldNames;
};
