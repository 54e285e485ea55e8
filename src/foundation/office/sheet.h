#pragma once
// One worksheet's cells as a spreadsheet reader hands them over: numbers, texts and logicals by row and column.

#include <map>
#include <string>
#include <utility>

// A cell value. Texts are ANSI bytes; numbers are what the cell stores (a
// date is its serial day number, flagged as a date).
struct SheetCell
{
  enum class Kind { Empty, Number, Text, Logical, Date };
  Kind kind = Kind::Empty;
  double number = 0;
  std::string text;
  bool operator==(const SheetCell&) const = default;
};

class Sheet
{
public:
  // Rows and columns count from 1, as the spreadsheet shows them.
  const SheetCell& cell(int row, int column) const;
  void setCell(int row, int column, SheetCell value);
  void setNumber(int row, int column, double value);
  void setText(int row, int column, std::string value);

  // The last row and column that hold a cell (0 when the sheet is empty).
  int rows() const { return m_rows; }
  int columns() const { return m_columns; }
  const std::string& name() const { return m_name; }
  void setName(std::string name) { m_name = std::move(name); }

private:
  std::map<std::pair<int, int>, SheetCell> m_cells;
  std::string m_name;
  int m_rows = 0;
  int m_columns = 0;
};
