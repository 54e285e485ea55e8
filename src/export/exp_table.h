#pragma once
// EXP_TABLE: the selected relevés as one table, a column per relevé, header rows on top and a row per species, as a spreadsheet or delimited text.

#include <string>
#include <vector>

#include "foundation/dictionary/dictionary_types.h"
#include "platform/table/dbf_file.h"
#include "platform/xbase/xb_value.h"
#include "releves/layer_combination.h"

class Meter;

// The options of the table export, as its dialog fills the option array.
struct TableExportOptions
{
  enum Format { Spreadsheet = 1, Tab = 2, Semicolon = 3, Comma = 4 };
  enum SpeciesData { OriginalCodes = 1, Percentages = 2, Ordinals = 3 };

  std::string folder;                  // slot 1
  std::string file = "qdexport.xls";   // slot 2
  int orientation = 2;                 // slot 4: 1 vertical, 2 horizontal header data
  int speciesData = OriginalCodes;     // slot 5
  std::vector<double> perc2Ord;        // slot 8: ascending upper bounds of the ordinal classes
  LayerCombination combine;            // slot 10
  int coverField = 1;                  // slot 11: 1 the cover code, n > 1 species-table field n + 3
  std::vector<DbfField> cumAbuFlds;    // slot 12
  bool recordedNames = false;          // slot 13
  int format = Spreadsheet;            // slot 14
  int sociabilityField = 1;            // slot 15: 1 none, n > 1 species-table field n + 3

  // The scalar slots; slots 8, 10 and 12 are the caller's (they are not plain values).
  static TableExportOptions fromInfo(const std::vector<XbValue>& info);
  void toInfo(std::vector<XbValue>& info) const;
  // TAB for the spreadsheet and TAB formats, ";" and ",".
  std::string delimiter() const;
};

namespace exp_table {
// The most relevés a run takes: the spreadsheet's column room, and the text formats' limit.
constexpr long kSpreadsheetLimit = 2040;
constexpr long kTextLimit = 2000;
// The ordinal value of a percentage: the position of the first bound not
// below it, minus 1; above the last bound, the last position.
int ordinal(double percentage, const std::vector<double>& bounds);
} // namespace exp_table

// Writes the table of the selected relevés. `pickedHeader` are positions in
// `fields` (1-based), `pickedEco` positions among the species list's
// ecological fields. In `syntaxon` mode there are no header rows, no species
// header line and no name column after the identifier. Returns false when
// nothing was written (a limit, cancel, or a failure the user was told).
bool EXP_TABLE(Meter& progress, const TableExportOptions& options, const DictGroup& fields,
               const std::vector<int>& pickedHeader, const std::vector<int>& pickedEco, bool syntaxon = false);
