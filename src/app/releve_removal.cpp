#include "app/releve_removal.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unordered_set>

#include "app/editable_database.h"
#include "databases/exclusive_use.h"
#include "databases/tadmin.h"
#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_number_format.h"
#include "releves/browse.h"

std::function<bool(long, DeleteChoice&)> deleteRelevesDialog;

namespace {

std::string numberKey(long number)
{
  std::string key;
  xbnum::appendFixed(key, static_cast<double>(number), 6, 0);
  return key;
}

// The identification results kept beside the relevé tables: table and index.
struct ResultTable
{
  const char* table;
  const char* index;
};
const ResultTable kResults[] = {{"associa", "associa.cdx"}, {"syndiat", "syndiat.cdx"}};

// Deletes every record of `releveNr` in `area` (its active tag leads with
// RELEVE_NR). A deleted record leaves the tag, so each is found by a fresh seek.
void deleteRecordsOf(WorkArea& area, long releveNr)
{
  area.clearScope();
  const std::string key = numberKey(releveNr);
  for (area.seek(key); area.found() && !area.eof() && static_cast<long>(area.getDouble("RELEVE_NR")) == releveNr;
       area.seek(key))
    if (!area.deleteRecord().isOk())
      break;
}

// Deletes, in physical order, the rows of relevés in `removed`; true when any went.
bool deleteRows(WorkArea& area, const std::unordered_set<long>& removed)
{
  bool any = false;
  area.setOrder("");
  for (area.goTop(); !area.eof(); area.skip())
    if (!area.deleted() && removed.count(static_cast<long>(area.getDouble("RELEVE_NR")))) {
      area.deleteRecord();
      any = true;
    }
  return any;
}

// Drops the index (rebuilt at the next opening) and packs the table aside.
bool packTable(WorkArea& area, const std::string& index)
{
  area.commit();
  area.closeIndexes();
  std::remove(paths::resolve(paths::join(paths::folderOf(area.path()), index)).c_str());
  return area.pack().isOk();
}

// The identification results of the removed relevés go with them.
void removeResults(const std::string& folder, const std::unordered_set<long>& removed)
{
  for (const ResultTable& r : kResults) {
    const std::string path = paths::join(folder, std::string(r.table) + ".dbf");
    if (!paths::isFile(path))
      continue;
    TableStatus status;
    std::unique_ptr<WorkArea> area = WorkArea::open(path, std::string("_pack_") + r.table, {false, false}, status);
    if (!area)
      continue;
    if (deleteRows(*area, removed))
      packTable(*area, r.index);
    area->close();
    std::remove(paths::resolve(paths::join(folder, r.index)).c_str());
  }
}

bool removeWanted(long number, const std::vector<long>& marked, const DeleteChoice& c)
{
  return std::find(marked.begin(), marked.end(), number) != marked.end() ||
         std::find(c.list.begin(), c.list.end(), number) != c.list.end() ||
         (c.lowest <= number && number <= c.highest);
}

} // namespace

long deleteCount(long marked, const DeleteChoice& choice)
{
  long range = choice.highest - choice.lowest;
  if (choice.lowest > 0 && choice.highest > 0)
    ++range;
  return marked + std::max(0L, range) + static_cast<long>(choice.list.size());
}

std::string deleteCountText(long marked)
{
  return std::to_string(marked) + " releve" + (marked == 1 ? " is" : "s are") + " already marked for deletion ";
}

long PACKDATABASE(const std::vector<long>& marked, const DeleteChoice& choice)
{
  Workspace& ws = Workspace::instance();
  WorkArea* hab = ws.area("hab");
  WorkArea* abu = ws.area("abu");
  WorkArea* rem = ws.area("rem");
  if (!hab || !abu || !rem)
    return 0;
  TADMIN* admin = OADMIN();
  WorkArea* provenance = admin && admin->lOpen ? ws.area(admin->cAlias) : nullptr;
  std::unordered_set<long> removed;
  hab->clearScope();
  hab->setOrder("");
  for (hab->goTop(); !hab->eof(); hab->skip()) {
    const long number = static_cast<long>(hab->getDouble("RELEVE_NR"));
    if (hab->deleted() || !removeWanted(number, marked, choice))
      continue;
    deleteRecordsOf(*abu, number);
    deleteRecordsOf(*rem, number);
    if (provenance)
      deleteRecordsOf(*provenance, number);
    hab->deleteRecord();
    removed.insert(number);
  }
  if (!removed.empty()) {
    const std::pair<WorkArea*, const char*> tables[] = {
        {hab, "qdhabita.cdx"}, {abu, "qdabund.cdx"}, {rem, "remarks.cdx"}};
    for (const auto& [area, index] : tables)
      if (!packTable(*area, index))
        ui().alert("Unable to pack " + paths::fileName(area->path()));
    if (provenance)
      admin->Pack();
    removeResults(paths::folderOf(hab->path()), removed);
  }
  if (BROWSE* browse = OBROWSE())
    browse->aDeleted.clear();
  return static_cast<long>(removed.size());
}

void DELRELEVES()
{
  std::optional<DbEntry> found = editableDatabase("You have NO permission to remove releves from the database ", true);
  if (!found)
    return;
  DbEntry database = *found;
  BROWSE* browse = OBROWSE();
  browse->SetDefOrder();
  const std::vector<long> marked = browse->aDeleted;
  if (!takeExclusive(database, true)) {
    ui().alert("Unable to open the database in EXCLUSIVE mode");
    return;
  }
  DeleteChoice choice;
  const long count = static_cast<long>(marked.size());
  const bool goAhead = deleteRelevesDialog && deleteRelevesDialog(count, choice) && deleteCount(count, choice) > 0 &&
                       ui().yesNo("Do you really want to delete " + std::to_string(deleteCount(count, choice)) +
                                  " releve(s)?",
                                  Preset::No);
  if (goAhead)
    ui().waitMessage("Removing releves from the database...", {},
                     [&](WaitMessage&) { PACKDATABASE(marked, choice); });
  giveBackShared(database, true);
}
