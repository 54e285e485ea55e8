/*
 * Cells sit in a sparse map keyed by row and column: a place never filled, or set to Empty, takes
 * no entry and reads as a blank cell.
 */
#include "foundation/office/sheet.h"

#include <algorithm>

const SheetCell& Sheet::cell(int row, int column) const
{
  // Static because the function returns a reference, which must outlive the call.
  static const SheetCell kEmpty;
  const auto it = m_cells.find({row, column});
  return it == m_cells.end() ? kEmpty : it->second;
}

void Sheet::setCell(int row, int column, SheetCell value)
{
  if (row < 1 || column < 1)
    return;
  if (value.kind == SheetCell::Kind::Empty) {
    m_cells.erase({row, column});
    return;
  }
  m_cells[{row, column}] = std::move(value);
  m_rows = std::max(m_rows, row);
  m_columns = std::max(m_columns, column);
}

void Sheet::setNumber(int row, int column, double value)
{
  setCell(row, column, {SheetCell::Kind::Number, value, {}});
}

void Sheet::setText(int row, int column, std::string value)
{
  setCell(row, column, {SheetCell::Kind::Text, 0, std::move(value)});
}
