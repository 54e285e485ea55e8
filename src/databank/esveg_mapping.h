#pragma once
// The mapping of the vegetation-survey XML export: the mapping table ESVegMapping, its rows, and the checks of the dialog's cells.

#include <string>
#include <utility>
#include <vector>

// One row of the mapping table as the dialog edits it and the writer reads
// it. The positions of the rows' cells in the program's arrays are the
// numbers given.
struct EsvegMappingRow
{
  std::string element;       // 1: ESVEG_ELEM, the element name
  std::string type;          // 2: TYPE in lower case ("float", "varchar_50")
  std::string kind;          // 3: KIND, "st" takes a stratum code, "m" a measured value
  std::string table;         // 4: TABLE, "Plot", "Observation" or "Cover"
  std::string description;   // 5: DESCRIPTIO
  std::string mapping;       // 6: the field or stratum code mapped to the element
  std::string measure;       // 7: the unit of the field's values: "mm", "cm", "dm" or "m"
  std::string defaultValue;  // 8: a value written when no field is mapped

  // Whether the row maps a field or stratum, or gives a default value.
  bool mapsField() const;
  bool hasDefault() const;
};

// The mapping the dialog hands to the writer.
struct EsvegMapping
{
  std::vector<EsvegMappingRow> plotRows;     // plot and observation rows that the user maps
  std::vector<EsvegMappingRow> coverRows;    // cover rows
  std::vector<std::string> plotElements;     // every plot element, in the table's order
  std::vector<std::string> observationElements;
};

// The folder ESVeg of the installation, with a trailing "/".
std::string esvegFolder();

// The rows of the mapping table: with `plot` those whose TABLE is not
// "Cover" (also filling the plot and observation element names), otherwise
// the cover rows. Ignored rows are left out, and rows the program maps
// itself (map_int) give only their names. Empty when the table does not open.
std::vector<EsvegMappingRow> LOADESVEGMAPPING(std::vector<std::string>& plotNames,
                                              std::vector<std::string>& observationNames, bool plot);
// Both loads; the plot rows come back empty when the table cannot be read.
EsvegMapping loadEsvegMapping();

// The width of a default value of `type`: the number after "varchar_", 20
// for float, 8 mediumint, 6 smallint, 4 tinyint, 5 procent, 8 datetime, else 0.
int ESVEGVALUELENGTH(const std::string& type);

// The checks of "&Export" over the plot rows: the project code, the
// measures of measured fields and the strata of stratum elements. False
// after the alert that refuses the export.
bool INPUTESVEGOKE(const std::vector<EsvegMappingRow>& rows, const std::string& projectCode);

namespace esveg_cells {

// The stratum codes with their texts, and the measures with theirs.
const std::vector<std::pair<std::string, std::string>>& strata();
const std::vector<std::pair<std::string, std::string>>& measures();
bool isStratum(const std::string& code);

// The value a cell keeps after an edit: the new one, or an empty one after
// the alert that refuses it. `cover` marks a row of the cover browse.
std::string mappingEdit(const EsvegMappingRow& row, const std::string& choice);
std::string measureEdit(const EsvegMappingRow& row, const std::string& measure);
std::string defaultEdit(const EsvegMappingRow& row, const std::string& value);

} // namespace esveg_cells
