#pragma once
// SpeciesMatrix: the species-by-relevé table that the matrix exports collect before they write, rows in the order species first occur.

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class SpeciesMatrix
{
public:
  struct Row
  {
    std::string key;   // species number in 5 characters, with the layer digit when the list has layers
    int species = 0;
    int layer = 0;
    std::string code;  // the row's label code where the export keeps one
    // Filled cells by relevé column (1-based), in column order.
    std::vector<std::pair<long, std::string>> cells;
  };

  // The row of `key`, added at the end when new (`added` tells).
  Row& row(const std::string& key, int species, int layer, bool* added = nullptr);
  // Sets a cell; the later value of a key within one column replaces the earlier.
  static void set(Row& row, long column, std::string value);
  // The cell of a column; nullptr when blank.
  static const std::string* cell(const Row& row, long column);

  const std::vector<Row>& rows() const { return m_rows; }
  size_t size() const { return m_rows.size(); }

private:
  std::vector<Row> m_rows;
  std::unordered_map<std::string, size_t> m_index;
};
