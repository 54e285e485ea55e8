/*
 * Collects the cells of a species-by-relevé table: row() finds or appends a row by key, set()
 * fills it, and cell() finds a column by binary search, which works only while set() receives
 * columns in increasing order.
 */
#include "export/species_matrix.h"

#include <algorithm>

SpeciesMatrix::Row& SpeciesMatrix::row(const std::string& key, int species, int layer, bool* added)
{
  const auto [it, inserted] = m_index.emplace(key, m_rows.size());
  if (inserted)
    m_rows.push_back({key, species, layer, {}, {}});
  if (added)
    *added = inserted;
  // The reference points into the vector, so adding another row may invalidate it.
  return m_rows[it->second];
}

void SpeciesMatrix::set(Row& row, long column, std::string value)
{
  // Columns are filled in increasing order, so a repeat is always the last cell.
  if (!row.cells.empty() && row.cells.back().first == column) {
    row.cells.back().second = std::move(value);
    return;
  }
  row.cells.emplace_back(column, std::move(value));
}

const std::string* SpeciesMatrix::cell(const Row& row, long column)
{
  const auto it = std::lower_bound(row.cells.begin(), row.cells.end(), column,
                                   [](const std::pair<long, std::string>& c, long n) { return c.first < n; });
  return it != row.cells.end() && it->first == column ? &it->second : nullptr;
}
