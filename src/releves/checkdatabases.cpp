#include "releves/checkdatabases.h"

#include <algorithm>

#include "foundation/dictionary/dictionary_types.h"
#include "foundation/settings/global.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "databases/opendatabase.h"

namespace {

const char* const kOke = "Oke";
const char* const kOpenError = "Open error";

// Opens the database and reads its range and count from the relevé-number
// tag: the first and the last key, and the key count, so no record is walked.
CheckedDatabase checkOne(DbEntry& entry)
{
  CheckedDatabase row;
  row.name = entry.name;
  if (!OPENDATABASE_(entry)) {
    row.status = kOpenError;
    return row;
  }
  row.status = kOke;
  WorkArea* hab = Workspace::instance().area("hab");
  if (!hab)
    return row;
  hab->setOrder("releve_nr");
  row.releves = static_cast<long>(hab->keyCount());
  if (row.releves == 0)
    return row;
  hab->goTop();
  row.lowest = static_cast<long>(hab->getDouble("RELEVE_NR"));
  hab->goBottom();
  row.highest = static_cast<long>(hab->getDouble("RELEVE_NR"));
  return row;
}

bool hasRange(const CheckedDatabase& row) { return row.status == kOke && row.releves > 0; }

// The first database seen so far whose range is not wholly below or above that of `row`.
const CheckedDatabase* overlapping(const std::vector<CheckedDatabase>& seen, const CheckedDatabase& row)
{
  for (const CheckedDatabase& other : seen)
    if (hasRange(other) && !(row.highest < other.lowest || row.lowest > other.highest))
      return &other;
  return nullptr;
}

// Keeps the entries of `common` whose field the next database's `fields` hold
// with the same name and type: what a query may name in every open database.
void keepCommon(DictGroup& common, const DictGroup& fields)
{
  const auto same = [](const DictEntry& a, const DictEntry& b) {
    return codepage::upper(dict::at(a, dict::kFieldName).asText()) ==
               codepage::upper(dict::at(b, dict::kFieldName).asText()) &&
           dict::at(a, dict::kFieldType).asText() == dict::at(b, dict::kFieldType).asText();
  };
  std::erase_if(common, [&](const DictEntry& entry) {
    return std::none_of(fields.begin(), fields.end(), [&](const DictEntry& f) { return same(entry, f); });
  });
}

CheckResult stopped(CheckResult result)
{
  CLOSEDATABASE();
  result.completed = false;
  return result;
}

} // namespace

CheckResult CHECKDATABASES(CheckProgress& progress)
{
  CheckResult result;
  GLOBAL* g = OGLOBAL();
  if (!g)
    return result;
  g->aComHabFlds.clear();
  g->aComAbuFlds.clear();
  bool first = true;
  // Opening may rename an entry's species list, so each entry goes back into the list.
  for (size_t i = 0; i < g->aDbfSels.size(); ++i) {
    if (progress.cancelled())
      return stopped(std::move(result));
    DbEntry entry = g->aDbfSels[i];
    const CheckedDatabase row = checkOne(entry);
    g->aDbfSels.set(i, entry);
    // The fields common to the databases: those of the first, less what a later one lacks.
    if (row.status == kOke) {
      if (first) {
        g->aComHabFlds = g->aDictHab;
        g->aComAbuFlds = g->aDictAbu;
      } else {
        keepCommon(g->aComHabFlds, g->aDictHab);
        keepCommon(g->aComAbuFlds, g->aDictAbu);
      }
      first = false;
    }
    if (hasRange(row))
      if (const CheckedDatabase* other = overlapping(result.databases, row))
        if (!ui().yesNo("Releve numbers of " + codepage::upper(other->name) + " and " + codepage::upper(row.name) +
                        " are possibly overlapping. Continue ?"))
          return stopped(std::move(result));
    result.total += row.releves;
    result.databases.push_back(row);
    CLOSEDATABASE(true);
    progress.checked(row, result.total);
  }
  if (progress.cancelled())
    return stopped(std::move(result));
  result.completed = true;
  return result;
}
