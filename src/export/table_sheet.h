#pragma once
// TableSheet: the collected cells of the spreadsheet table (species rows by relevé column, header values) and their text.

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "export/export_rows.h"

class Meter;
class TableSpeciesSource;

// How the table is written.
struct TableLayout
{
  std::string delimiter = "\t";
  bool vertical = false;        // header values one character per line
  bool emptyAsPoint = true;     // an empty cell is written as "."
  bool recordedNames = false;
  bool syntaxon = false;
  std::vector<HeaderColumn> header;
  std::vector<int> eco;         // positions among the list's ecological fields
};

class TableSheet
{
public:
  explicit TableSheet(size_t columns);

  size_t columns() const { return m_columns; }
  size_t rows() const { return m_species.size(); }
  // The row of a species and layer, added at the end when new.
  size_t rowFor(int species, int layer);
  // The cell of a row in relevé column `column` (1-based); a later value replaces an earlier one.
  void setCell(size_t row, size_t column, std::string text);
  // The header values (OEM) of relevé column `column`, one per header column, and its remarks.
  void setHeader(size_t column, std::vector<std::string> values, std::string remarks);
  // The position (1-based) of an unmatched name in the list of such names, added when new.
  int unmatched(const std::string& name);

  // The whole table as text (ANSI, CR LF), one progress step per header field and species row.
  std::string text(const TableLayout& layout, TableSpeciesSource& species, Meter& progress) const;

private:
  void headerRows(std::string& out, const TableLayout& layout) const;
  void speciesHeader(std::string& out, const TableLayout& layout, TableSpeciesSource& species) const;
  void speciesRow(std::string& out, size_t row, const TableLayout& layout, TableSpeciesSource& species) const;

  size_t m_columns;
  std::vector<std::pair<int, int>> m_species;  // {species, layer} by row
  std::unordered_map<long long, size_t> m_rowOf;
  // The filled cells of each row, {column, text}, in column order.
  std::vector<std::vector<std::pair<size_t, std::string>>> m_cells;
  std::vector<std::vector<std::string>> m_header;  // by column
  std::vector<std::string> m_remarks;              // by column
  std::vector<std::string> m_unmatched;
};
