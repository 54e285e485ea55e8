/*
 * Reads the mapping table into rows that a dialog edits, and checks those edits. Each load walks
 * the table once and returns either the cover rows or the others; the loader for both calls it
 * twice. The cell functions take a row and a new text and give back what the cell is to keep,
 * empty after an alert. They leave the row itself unchanged, so the caller stores the result. The
 * check before export then looks at the rows as a whole, in table order, and stops at the first
 * problem.
 */
#include "databank/esveg_mapping.h"

#include <algorithm>

#include "databank/databank_values.h"
#include "foundation/tables/opendbase.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "foundation/ui/ui.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"

namespace {

// Opening, finding and closing the table all go by this alias, so the three have to use the same
// one.
const char* const kAlias = "esveg";
const char* const kCoverTable = "COVER";

// Value widths of the types; a varchar gives its own length.
struct TypeWidth
{
  const char* type;
  int width;
};
// Type names stand in capitals because the lookups compare them with the result of upper(). The
// same holds for the ranges below.
const TypeWidth kWidths[] = {{"FLOAT", 20}, {"MEDIUMINT", 8}, {"SMALLINT", 6},
                             {"TINYINT", 4}, {"PROCENT", 5},  {"DATETIME", 8}};
const char* const kVarchar = "VARCHAR_";

// The ranges of the whole-number types, and of percentages.
struct TypeRange
{
  const char* type;
  double lowest, highest;
  bool whole;
};
// FLOAT has no range and is tested by its characters alone in fitsType. Both limits belong to the
// range, so a TINYINT takes -128 and 127 but not 128.
const TypeRange kRanges[] = {{"MEDIUMINT", -8388608, 8388607, true},
                             {"SMALLINT", -32768, 32767, true},
                             {"TINYINT", -128, 127, true},
                             {"PROCENT", 0, 100, false}};

// A column that the table lacks reads as an empty text instead of being asked for by name.
std::string text(const WorkArea& area, const char* field)
{
  return area.fieldIndex(field) < 0 ? std::string() : codepage::oemToAnsi(xbase_text::trim(area.getString(field)));
}

// A missing column counts as false, so a table without IGNORE or MAP_INT keeps its rows.
bool flag(const WorkArea& area, const char* field) { return area.fieldIndex(field) >= 0 && area.getBool(field); }

std::string upper(const std::string& value) { return codepage::upper(xbase_text::trim(value)); }

// Digits with a sign, a point or a comma; `whole` allows neither point nor comma.
bool isNumberText(const std::string& value, bool whole)
{
  // all_of is true for an empty range, so without this test an empty text would pass as a number.
  if (value.empty())
    return false;
  return std::all_of(value.begin(), value.end(), [whole](char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || (!whole && (c == '.' || c == ','));
  });
}

// Whether a default value fits the row's type; types without a test pass.
bool fitsType(const std::string& type, const std::string& value)
{
  const std::string t = upper(type);
  if (t == "FLOAT")
    return isNumberText(value, false);
  for (const TypeRange& r : kRanges)
    if (t == r.type) {
      // The characters are tested before the value is read. For a whole type "12.5" ends here
      // because of the point, while a PROCENT goes on to its range.
      if (!isNumberText(value, r.whole))
        return false;
      // A decimal comma is turned into a point before the conversion: "12,5" is read as 12.5 and
      // fits PROCENT, "100,5" becomes 100.5 and does not.
      const double number = xbase_text::val(xbase_text::replaceAll(value, ",", "."));
      return number >= r.lowest && number <= r.highest;
    }
  // Varchar and datetime values end up here, as does any type without a range.
  return true;
}

} // namespace

bool EsvegMappingRow::mapsField() const { return !xbase_text::trim(mapping).empty(); }

bool EsvegMappingRow::hasDefault() const { return !xbase_text::trim(defaultValue).empty(); }

std::string esvegFolder() { return databank_values::installationFolder("ESVeg"); }

int ESVEGVALUELENGTH(const std::string& type)
{
  const std::string t = upper(type);
  // The width is what follows the prefix: "varchar_50" becomes "VARCHAR_50", and the text after
  // its eight characters gives 50.
  if (t.starts_with(kVarchar))
    return static_cast<int>(xbase_text::val(t.substr(std::char_traits<char>::length(kVarchar))));
  for (const TypeWidth& w : kWidths)
    if (t == w.type)
      return w.width;
  return 0;
}

std::vector<EsvegMappingRow> LOADESVEGMAPPING(std::vector<std::string>& plotNames,
                                              std::vector<std::string>& observationNames, bool plot)
{
  std::vector<EsvegMappingRow> rows;
  // On a failed open the name lists are left as they came in, since nothing has been added yet.
  if (!OPENDBASE(esvegFolder() + "ESVegMapping", kAlias, true, true, false, true))
    return rows;
  WorkArea* table = Workspace::instance().area(kAlias);
  for (table->goTop(); !table->eof(); table->skip()) {
    const std::string kind = upper(text(*table, "TABLE"));
    // The comparison picks the half that is wanted. With plot true a COVER row gives true == true
    // and is skipped; with plot false a PLOT row gives false == false and is skipped.
    if ((kind == kCoverTable) == plot || flag(*table, "IGNORE"))
      continue;
    const std::string element = text(*table, "ESVEG_ELEM");
    // The names are taken before the MAP_INT test below, so the lists also hold elements that get
    // no row in the dialog.
    if (plot && kind == "PLOT")
      plotNames.push_back(element);
    if (plot && kind == "OBSERVATION")
      observationNames.push_back(element);
    if (flag(*table, "MAP_INT"))
      continue;
    EsvegMappingRow row;
    row.element = element;
    row.type = codepage::lower(text(*table, "TYPE"));
    row.kind = codepage::lower(text(*table, "KIND"));
    row.table = text(*table, "TABLE");
    row.description = text(*table, "DESCRIPTIO");
    // A cover row's mapping is chosen in the dialog; plot rows may come with one.
    if (plot) {
      row.mapping = text(*table, "MAPPING");
      row.measure = codepage::lower(text(*table, "MEASURE"));
    }
    // The default starts as blanks to the full width of the type, 20 for a float. hasDefault()
    // trims, so such a cell still counts as empty. The lower limit of 0 keeps a negative length
    // from turning into a huge size_t.
    row.defaultValue = std::string(static_cast<size_t>(std::max(ESVEGVALUELENGTH(row.type), 0)), ' ');
    rows.push_back(std::move(row));
  }
  Workspace::instance().close(kAlias);
  return rows;
}

EsvegMapping loadEsvegMapping()
{
  EsvegMapping mapping;
  mapping.plotRows = LOADESVEGMAPPING(mapping.plotElements, mapping.observationElements, true);
  // The cover load adds no names, so one throwaway list can serve for both parameters.
  std::vector<std::string> unused;
  mapping.coverRows = LOADESVEGMAPPING(unused, unused, false);
  return mapping;
}

bool INPUTESVEGOKE(const std::vector<EsvegMappingRow>& rows, const std::string& projectCode)
{
  if (xbase_text::trim(projectCode).empty()) {
    ui().alert("You must enter a project code");
    return false;
  }
  const EsvegMappingRow* stratumRow = nullptr;
  for (const EsvegMappingRow& row : rows) {
    const std::string field = xbase_text::trim(row.mapping);
    // The stratum row is remembered before the test for a mapping, so an unmapped one also
    // replaces an earlier one. The check on stratum elements below therefore looks at the nearest
    // "st" row above, which makes the order of the rows matter.
    if (row.kind == "st")
      stratumRow = &row;
    if (!row.mapsField())
      continue;
    if (row.kind == "m" && xbase_text::trim(row.measure).empty()) {
      ui().alert("Problem with Quadrell field '" + field + "': select an appropriate value for 'measure'");
      return false;
    }
    // This concerns elements named "stratum..." that are not the stratum choice themselves, such
    // as a measured property of a layer. They need a stratum row above them that has been mapped.
    if (codepage::lower(row.element).starts_with("stratum") && row.kind != "st" &&
        (!stratumRow || !stratumRow->mapsField())) {
      ui().alert("Problem with Quadrell field '" + field + "': also select an appropriate stratum");
      return false;
    }
  }
  return true;
}

namespace esveg_cells {

const std::vector<std::pair<std::string, std::string>>& strata()
{
  // The list is built at the first call and lives until the program ends, so callers may keep the
  // reference.
  static const std::vector<std::pair<std::string, std::string>> kStrata = {
      {"t1", "t1 - Tree layer (high)"},   {"t2", "t2 - Tree layer -middle-"}, {"t3", "t3 - Tree layer -low-"},
      {"s1", "s1 - Shrub layer (high)"},  {"s2", "s2 - Shrub layer -low-"},   {"hl", "hl - Herb layer"},
      {"jl", "jl - Juveniles"},           {"sl", "sl - Seedlings (< 1 year)"}, {"ml", "ml - Moss layer"}};
  return kStrata;
}

const std::vector<std::pair<std::string, std::string>>& measures()
{
  static const std::vector<std::pair<std::string, std::string>> kMeasures = {
      {"mm", "millimeters"}, {"cm", "centimeters"}, {"dm", "decimeters"}, {"m", "meters"}};
  return kMeasures;
}

bool isStratum(const std::string& code)
{
  const auto& s = strata();
  // The code has to match exactly: "t1" is found, "T1" or "t1 " is not. mappingEdit trims before
  // it asks.
  return std::any_of(s.begin(), s.end(), [&](const auto& entry) { return entry.first == code; });
}

std::string mappingEdit(const EsvegMappingRow& row, const std::string& choice)
{
  const std::string value = xbase_text::trim(choice);
  // Emptying the cell is allowed for each kind of row and raises no alert.
  if (value.empty())
    return {};
  // A row holds a mapping or a default value, not both. defaultEdit keeps the same rule from the
  // other side, so the user has to clear one before entering the other.
  if (row.hasDefault()) {
    ui().alert("You have already defined a default value to map with");
    return {};
  }
  if (row.kind == "st" && !isStratum(value)) {
    ui().alert("You must select a stratum for this ESVeg element");
    return {};
  }
  if (row.kind != "st" && isStratum(value)) {
    ui().alert("You must select a Quadrell field for this ESVeg element");
    return {};
  }
  return value;
}

std::string measureEdit(const EsvegMappingRow& row, const std::string& measure)
{
  const std::string value = xbase_text::trim(measure);
  // An empty measure passes for any row; whether a mapped "m" row still lacks one is left to
  // INPUTESVEGOKE.
  if (!value.empty() && row.kind != "m") {
    ui().alert("No need to select a measure for this ESVeg element");
    return {};
  }
  return value;
}

std::string defaultEdit(const EsvegMappingRow& row, const std::string& value)
{
  const std::string trimmed = xbase_text::trim(value);
  if (row.mapsField() && !trimmed.empty()) {
    ui().alert("You have already selected a Quadrell field to map with");
    return {};
  }
  // The trimmed text is what gets tested and kept, so the blanks that pad a loaded default do not
  // count. For a tinyint "200" lies above 127 and is refused.
  if (!trimmed.empty() && !fitsType(row.type, trimmed)) {
    ui().alert("Incorrect value");
    return {};
  }
  return trimmed;
}

} // namespace esveg_cells
