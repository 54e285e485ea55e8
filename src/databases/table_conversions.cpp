/*
 * Brings tables of older or foreign layouts to a newer field list. Each conversion works out the
 * new fields, has buildReplacement fill a new table through copyRecords, closes the old work area
 * and only then calls swapInTable. A map from old to new field index steers the copy, with -1 for
 * a field that is not copied, and a callback returns true for a field it has dealt with itself.
 * CONVERTALIENDBASE and CONVERTLMF start from the data dictionary and add old fields it lacks,
 * while CONVERTDBASE edits the old lists and treats the species and header tables as a pair. The
 * work areas are shared through Workspace under the fixed aliases hab, abu and rem.
 */
#include "databases/table_conversions.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "foundation/settings/global.h"
#include "foundation/tables/opendbase.h"
#include "platform/table/table_swap.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "databases/checkstruct.h"
#include "databases/table_rebuild.h"
#include "species/flora.h"
#include "species/species_list_table.h"

namespace {

struct TableInfo
{
  const char* file;
  const char* alias;
  int group;
  int core;
};

// The order is fixed: CONVERTALIENDBASE picks a row with tableNr - 1, so 1 is the header, 2 the
// species and 3 the remarks table.
const TableInfo kTables[] = {{"qdhabita", "hab", dict::kHeaderGroup, checkstruct::kHeaderCore},
                             {"qdabund", "abu", dict::kSpeciesGroup, checkstruct::kSpeciesCore},
                             {"remarks", "rem", dict::kRemarksGroup, checkstruct::kRemarksCore}};

// Groups count from 1. Without settings, or for a group outside the dictionary, the result is a
// shared empty group, so callers can loop over it without a check.
const DictGroup& dictGroup(int group)
{
  static const DictGroup none;
  GLOBAL* g = OGLOBAL();
  return g && group >= 1 && group <= static_cast<int>(g->aDict.size()) ? g->aDict[static_cast<size_t>(group - 1)]
                                                                       : none;
}

using table_rebuild::hyphensToUnderscores;
using table_rebuild::isNumber;
using table_rebuild::trimmed;

// Turns a dictionary entry into a table field. The name is put in capitals, which the plain
// comparison with "AUTHOR" in CONVERTLMF relies on; only the first letter of the type counts, and
// an empty type becomes 'C'.
DbfField fieldOfDef(const DictEntry& def)
{
  DbfField f;
  f.name = codepage::upper(trimmed(dict::at(def, dict::kFieldName).asText()));
  const std::string type = dict::at(def, dict::kFieldType).asText();
  f.type = type.empty() ? 'C' : codepage::upper(type[0]);
  f.length = static_cast<int>(dict::at(def, dict::kFieldLen).asNumber());
  f.decimals = static_cast<int>(dict::at(def, dict::kFieldDec).asNumber());
  return f;
}

bool hasField(const std::vector<DbfField>& fields, const std::string& name)
{
  for (const DbfField& f : fields)
    if (codepage::upper(f.name) == codepage::upper(name))
      return true;
  return false;
}

bool openExclusive(const std::string& table, const std::string& alias)
{
  return OPENDBASE(table, alias, true, false, false, false, {}, true);
}

} // namespace

using namespace table_rebuild;

// Returns true only when the table was found alien and its replacement was swapped in. A table
// that cannot be opened exclusively, or that CHECKSTRUCT does not call alien, is closed again and
// gives false.
bool CONVERTALIENDBASE(const DbEntry& database, int tableNr)
{
  if (tableNr < 1 || tableNr > 3)
    return false;
  const TableInfo& info = kTables[tableNr - 1];
  Workspace& ws = Workspace::instance();
  ws.close(info.alias);
  const std::string table = paths::withSlash(database.folder) + info.file + ".dbf";
  const DictGroup& defs = dictGroup(info.group);
  bool ok = false;
  if (openExclusive(table, info.alias) && CHECKSTRUCT(info.alias, defs, info.core) == checkstruct::kAlien) {
    WorkArea& old = *ws.area(info.alias);
    const bool header = tableNr == 1;
    std::vector<DbfField> fields;
    for (const DictEntry& def : defs)
      fields.push_back(fieldOfDef(def));
    for (const DbfField& f : old.fields()) {
      if (hasField(fields, f.name))
        continue;
      DbfField kept = f;
      if (header)
        kept.name = hyphensToUnderscores(kept.name);
      // Checked a second time because the header's renaming can make a name collide with one
      // already listed: A-B turned into A_B is not added when A_B is there.
      if (!hasField(fields, kept.name))
        fields.push_back(kept);
    }
    ok = buildReplacement(table, fields, [&](WorkArea& fresh) { return copyRecords(old, fresh, fieldMap(old, fresh, header), nullptr); });
    // The old area has to stay open until the copy has ended, and has to be closed before its file
    // is replaced.
    ws.close(info.alias);
    ok = ok && swapInTable(table);
  }
  ws.close(info.alias);
  return ok;
}

bool CONVERTLMF(const std::string& folder, Meter* meter)
{
  Workspace& ws = Workspace::instance();
  const std::string table = paths::withSlash(folder) + "qdhabita.dbf";
  ws.close("hab");
  if (!openExclusive(table, "hab"))
    return false;
  WorkArea& old = *ws.area("hab");
  std::vector<DbfField> fields;
  for (const DictEntry& def : dictGroup(dict::kHeaderGroup))
    fields.push_back(fieldOfDef(def));
  const std::vector<DbfField>& oldFields = old.fields();
  // Old fields before position kHeaderCore are not carried over as extras, since the dictionary's
  // list stands in for them. PRO_WAARN is left out as well because its values go to AUTHOR below.
  for (size_t i = checkstruct::kHeaderCore; i < oldFields.size(); ++i)
    if (!hasField(fields, oldFields[i].name) && codepage::upper(oldFields[i].name) != "PRO_WAARN")
      fields.push_back(oldFields[i]);
  const int author = [&] {
    for (size_t i = 0; i < fields.size(); ++i)
      if (fields[i].name == "AUTHOR")
        return static_cast<int>(i);
    return -1;
  }();
  const int proWaarn = old.fieldIndex("PRO_WAARN");
  bool ok = buildReplacement(table, fields, [&](WorkArea& fresh) {
    std::vector<int> map = fieldMap(old, fresh, true);
    // Overrides whatever fieldMap found for PRO_WAARN. When the new list has no AUTHOR, the target
    // is -1.
    if (proWaarn >= 0)
      map[static_cast<size_t>(proWaarn)] = author;
    return copyRecords(old, fresh, map, meter);
  });
  ws.close("hab");
  return ok && swapInTable(table);
}

namespace {

// The current species list when it maps old species numbers, switched to its
// old-number order; nullptr when there is none.
WorkArea* oldNumberList()
{
  // The order set here stays on the shared species list, so CONVERTDBASE sets it back to
  // kNumberOrder when it is done.
  const FLORA* flora = OFLORA();
  if (!flora || !flora->flags().lOldCode)
    return nullptr;
  WorkArea* list = Workspace::instance().area(flora->cAlias);
  return list && list->setOrder(kOldNumberOrder).isOk() ? list : nullptr;
}

// The species table of the oldest layout: its first three fields and LAYER.
// A species number that `oldNumbers` knows as an old number becomes that
// row's valid number (its own number in a list without VALID_NR) and layer.
bool convertSpecies(const std::string& table, Meter* meter, WorkArea* oldNumbers)
{
  // Unlike convertHeader, this opens nothing itself: the species table must already be open as
  // abu. The caller closes it afterwards.
  WorkArea* old = Workspace::instance().area("abu");
  if (!old || old->fields().size() < 3)
    return false;
  std::vector<DbfField> fields(old->fields().begin(), old->fields().begin() + 3);
  fields.push_back({"LAYER", 'N', 1, 0});
  old->closeIndexes();
  const char* valid = oldNumbers && oldNumbers->fieldIndex("VALID_NR") >= 0 ? "VALID_NR" : "SPECIES_NR";
  return buildReplacement(table, fields, [&](WorkArea& fresh) {
    const int oldLayer = old->fieldIndex("LAYER");
    const int species = old->fieldIndex("SPECIES_NR");
    // Starts with no field mapped, so only the four names below are copied, and only where both
    // tables have them.
    std::vector<int> map(old->fields().size(), -1);
    for (const char* name : {"RELEVE_NR", "COVER_CODE", "SPECIES_NR", "LAYER"}) {
      const int from = old->fieldIndex(name);
      if (from >= 0)
        map[static_cast<size_t>(from)] = fresh.fieldIndex(name);
    }
    return copyRecords(*old, fresh, map, meter, [&](int from, int) {
      // Both the species and the layer field are caught, and a match writes both new values on
      // either visit. If only the species field were caught, the plain copy of the old LAYER could
      // overwrite the layer taken from the list.
      if (!oldNumbers || (from != species && from != oldLayer))
        return false;
      // A number the list does not know falls through to the plain copy and keeps its old value
      // and layer.
      if (!oldNumbers->seek(numberKey(static_cast<int>(std::lround(old->getDouble(species))))).isOk() ||
          !oldNumbers->found())
        return false;
      fresh.putDouble("SPECIES_NR", oldNumbers->getDouble(valid));
      fresh.putDouble("LAYER", oldNumbers->getDouble("LAYER"));
      return true;
    });
  });
}

// The header table of the oldest layout: the coordinates move to the end and
// UTM takes their place; exposition in tens of degrees, altitude as text.
bool convertHeader(const std::string& table, Meter* meter)
{
  Workspace& ws = Workspace::instance();
  if (!openExclusive(table, "hab"))
    return false;
  WorkArea& old = *ws.area("hab");
  std::vector<DbfField> fields = old.fields();
  if (fields.size() >= 13 && codepage::upper(fields[11].name) == "LONGITUDE") {
    // Once position 11 is erased, the field that followed it moves there and is overwritten by
    // UTM. Thirteen fields thus become twelve, then fourteen with the two coordinates added at the
    // end.
    fields.erase(fields.begin() + 11);
    fields[11] = {"UTM", 'C', 15, 0};
    fields.push_back({"LONGITUDE", 'C', 7, 0});
    fields.push_back({"LATITUDE", 'C', 6, 0});
  }
  if (fields.size() >= 14)
    fields[13].length = 3;
  const int exposition = old.fieldIndex("EXPOSITION");
  const int altitude = old.fieldIndex("ALTITUDE");
  old.closeIndexes();
  const bool ok = buildReplacement(table, fields, [&](WorkArea& fresh) {
    return copyRecords(old, fresh, fieldMap(old, fresh, false), meter, [&](int from, int to) {
      if (from != exposition && from != altitude)
        return false;
      const std::string text = trimmed(old.getString(from));
      // Nothing is written for an empty value, and true keeps the plain copy away, so the new
      // field stays blank.
      if (text.empty())
        return true;
      const double value = std::strtod(text.c_str(), nullptr);
      char out[32] = "";
      if (from == exposition) {
        // Rounds to the nearest ten, halves upwards: 225 gives 23, and 4 gives 0, which is left
        // blank. Altitude has no such test, so a 0 there is written as a 0.
        const long tens = std::lround(value / 10);
        if (tens > 0)
          std::snprintf(out, sizeof out, "%3ld", tens);
      } else {
        std::snprintf(out, sizeof out, "%4ld", std::lround(value));
      }
      fresh.putString(to, out);
      return true;
    });
  });
  ws.close("hab");
  return ok;
}

} // namespace

// Neither table is swapped until both replacements are built, so a failure while building leaves
// both old tables in use. There is no early return, because the species list's order must be set
// back on each path.
bool CONVERTDBASE(const std::string& folder, bool, Meter* meter)
{
  Workspace& ws = Workspace::instance();
  const std::string base = paths::withSlash(folder);
  WorkArea* oldNumbers = oldNumberList();
  const bool species = convertSpecies(base + "qdabund.dbf", meter, oldNumbers);
  ws.close("abu");
  bool ok = species && convertHeader(base + "qdhabita.dbf", meter);
  if (species && !ok)
    recoverTableSwap(base + "qdabund.dbf");
  // The species table goes first: a header table converted twice would have
  // its exposition divided twice, while a species table without COVER_PERC
  // is never converted again.
  ok = ok && swapInTable(base + "qdabund.dbf") && swapInTable(base + "qdhabita.dbf");
  if (oldNumbers)
    oldNumbers->setOrder(kNumberOrder);
  return ok;
}
