/*
 * Finds relevés by number or header value, and replaces species numbers by a single pair, a
 * conversion table or the flora's synonyms. A number search tries the open database, then opens in
 * turn the known ones whose range holds the number, and reopens the earlier selection when none
 * has it. The replacements share one path: the species table is taken alone or locked, matching
 * records are collected, then changeRecords writes them and afterSpeciesChange logs doubled
 * species and informs the admin. Collected changes point at conversion rows, which must therefore
 * outlive the writing.
 */
#include "releves/releve_tools.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "databases/database_windows.h"
#include "databases/exclusive_use.h"
#include "databases/opendatabase.h"
#include "databases/tadmin.h"
#include "foundation/settings/access.h"
#include "foundation/tables/area_place.h"
#include "foundation/log/errors.h"
#include "foundation/settings/global.h"
#include "foundation/tables/index_def.h"
#include "foundation/tables/opendbase.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "releves/browse.h"
#include "releves/header_field.h"
#include "releves/releve_species.h"
#include "species/flora.h"
#include "species/species_list_table.h"

namespace {

constexpr const char* kReleveOrder = "releve_nr";
constexpr const char* kSpeciesOrder = "species_nr";

WorkArea* area(const char* alias) { return Workspace::instance().area(alias); }

long releveOf(const WorkArea& a) { return static_cast<long>(a.getDouble("RELEVE_NR")); }

// A field read as a number whatever its type (conversion tables hold numbers or texts).
long numberOf(const WorkArea& a, int field)
{
  // A missing column reads as 0. Text goes through atol, so " 12 " gives 12 and a text without a
  // leading number gives 0; applyConversions passes over a row whose old or new number is 0.
  if (field < 0)
    return 0;
  const char type = a.fields()[static_cast<size_t>(field)].type;
  if (type == 'N' || type == 'F' || type == 'I' || type == 'B' || type == 'Y')
    return static_cast<long>(a.getDouble(field));
  return std::atol(xbase_text::trim(a.getString(field)).c_str());
}

// A layer field as text, empty when blank.
std::string layerOf(const WorkArea& a, int field)
{
  if (field < 0)
    return {};
  const char type = a.fields()[static_cast<size_t>(field)].type;
  // The text is tested before the number, because the number alone could not tell a blank field
  // from a recorded 0.
  const std::string text = xbase_text::trim(a.getString(field));
  if (text.empty())
    return {};
  if (type == 'N' || type == 'F')
    return std::to_string(static_cast<long>(a.getDouble(field)));
  return text;
}

// An empty layer matches every record. Otherwise the comparison is numeric, so "04" matches a
// stored 4.
bool layerMatches(const WorkArea& abu, const std::string& layer)
{
  return layer.empty() || static_cast<long>(abu.getDouble("LAYER")) == std::atol(layer.c_str());
}

// Writes one changed record: -1 deletes it; a new layer is written when given.
bool changeRecord(WorkArea& abu, const SpeciesConversion& row)
{
  // Deletion comes first because -1 must not reach SPECIES_NR. In the other case the layer is
  // written only after the number went in, and the commit follows only when both did.
  if (row.newNr == -1)
    return abu.deleteRecord().isOk();
  bool ok = abu.putDouble("SPECIES_NR", static_cast<double>(row.newNr)).isOk();
  if (ok && !row.newLayer.empty())
    ok = abu.putDouble("LAYER", std::atof(row.newLayer.c_str())).isOk();
  return ok && abu.commit().isOk();
}

void note(std::vector<long>* releves, long releve)
{
  if (releves)
    releves->push_back(releve);
}

// A record found to change, with the row that changes it.
struct SpeciesChange
{
  uint32_t recno;
  // Not owned. It points into the caller's pair, list or map, which has to stay unchanged until
  // changeRecords has returned.
  const SpeciesConversion* row;
};

// Above this share of the table's records a bulk update (records written,
// then one rebuild of the tags) beats keeping the tags current per record.
constexpr size_t kBulkShare = 16;

// Writes the changes found. A table this process holds alone takes many of
// them as a bulk update; a shared one keeps its index current record by
// record, so other users can go on reading it.
long changeRecords(WorkArea& abu, const std::vector<SpeciesChange>& changes, std::vector<long>* releves)
{
  // In a table of 1600 records 100 changes are not enough (100 x 16 = 1600), 101 are. beginBulk
  // stands last so that it runs only when the other two conditions hold.
  const bool bulk = !abu.shared() && changes.size() * kBulkShare > abu.recCount() && abu.beginBulk().isOk();
  // A shared table takes the changes in a run of writes: the index lock
  // once every few milliseconds, the index pages written once a run.
  WorkArea::WriteRun run(abu);
  long count = 0;
  for (const SpeciesChange& change : changes) {
    if (!abu.goTo(change.recno).isOk())
      continue;
    // Read before the change, which may delete the record.
    const long releve = releveOf(abu);
    if (changeRecord(abu, *change.row)) {
      ++count;
      note(releves, releve);
    }
  }
  // The run of writes ends before the bulk update does. endBulk is tested ahead of `written`, so
  // that a failed run does not keep it from being called. A failure here is reported, but the
  // records already changed still count.
  const bool written = run.end().isOk();
  if ((bulk && !abu.endBulk().isOk()) || !written)
    ui().alert("Unable to update the index of " + codepage::upper(abu.path()));
  return count;
}

bool oneDatabaseOpen()
{
  const GLOBAL* g = OGLOBAL();
  return g && g->aDbfSels.size() == 1 && area("hab") && area("abu");
}

std::string openName()
{
  const GLOBAL* g = OGLOBAL();
  return g && !g->aDbfSels.empty() ? codepage::upper(g->aDbfSels.front().name) : std::string();
}

// Looks at the first selected database only, which suffices because both callers use it with a
// single one. Without an access object editing is allowed; without a selection the answer is false
// and no message appears.
bool mayEditOpen(const std::string& refusal)
{
  const GLOBAL* g = OGLOBAL();
  const ACCESS* access = OACCESS();
  if (!g || g->aDbfSels.empty())
    return false;
  const DbEntry& open = g->aDbfSels.front();
  if (!access || access->AllowEdit(open.name, open.area))
    return true;
  ui().alert(refusal + codepage::upper(open.name));
  return false;
}

// Runs `work` with "abu" locked and unscoped in the species order; the
// area's order and scope come back afterwards. False when the lock is refused.
bool withLockedSpecies(const std::function<void(WorkArea& abu)>& work)
{
  Workspace& ws = Workspace::instance();
  WorkArea* abu = ws.area("abu");
  if (!abu)
    return false;
  const WorkArea* previous = ws.current();
  const std::string previousAlias = previous ? previous->alias() : std::string();
  // NETLOCK works without being told an area, so "abu" has to be the selected one while the lock
  // is asked for.
  ws.select("abu");
  const bool locked = NETLOCK(2);
  if (locked) {
    const std::string order = abu->order();
    abu->clearScope();
    work(*abu);
    abu->setOrder(order);
    abu->unlock();
  }
  if (!previousAlias.empty())
    ws.select(previousAlias);
  return locked;
}

// Runs `work` on the species table opened for this process alone, the fast
// way for changes of many records, when nobody else has it open; otherwise
// under a file lock of the shared table. False when neither can be had.
bool withSpeciesForBulk(const std::function<void(WorkArea& abu)>& work)
{
  Workspace& ws = Workspace::instance();
  WorkArea* abu = ws.area("abu");
  if (!abu)
    return false;
  const WorkArea* previous = ws.current();
  // The alias is copied because the area objects are looked up again by name later. "abu" itself
  // is left out, as its area is closed below.
  const std::string previousAlias = previous && previous != abu ? previous->alias() : std::string();
  const std::string table = abu->path();
  // Cuts off a four-character extension: "plots.dbf" becomes "plots".
  const std::string base = table.size() > 4 ? table.substr(0, table.size() - 4) : table;
  const std::vector<IndexDef> tags = releveIndexDefs("qdabund", base);
  // The shared opening held by this process has to end first, or the table could not be had alone.
  // From here on, pointers to the earlier "abu" area must not be used.
  ws.close("abu");
  bool ran = false;
  bool written = true;
  if (!TABLEINUSE(table) && OPENDBASE(base, "abu", true, false, false, false, tags)) {
    WorkArea* own = ws.area("abu");
    work(*own);
    // The result is true only when both the flush and the close succeed. After a failed flush the
    // close beside it is skipped, and the one through the workspace ends the opening.
    written = own->flush().isOk() && own->close().isOk();
    ws.close("abu");
    ran = true;
  }
  // The shared table comes back in both cases, since the rest of the program expects "abu" to be
  // open.
  const bool reopened = OPENDBASE(base, "abu", true, true, false, false, tags);
  if (!previousAlias.empty())
    ws.select(previousAlias);
  // Work done on the table held alone is not repeated under the lock, even if flushing or
  // reopening failed, so `work` runs at most once.
  if (ran)
    return written && reopened;
  return reopened && withLockedSpecies(work);
}

// The open database's header row of a relevé made current; false when absent.
bool seekHeader(WorkArea& hab, long releve)
{
  // Leaves "hab" in the relevé order; a caller that needs the former order has to set it again.
  if (!hab.setOrder(kReleveOrder).isOk())
    return false;
  hab.seek(ReleveSpecies::key(releve));
  return hab.found();
}

// Databases open before a search opened another one, to be opened again.
void reopen(const std::vector<DbEntry>& before)
{
  GLOBAL* g = OGLOBAL();
  if (!g || before.empty())
    return;
  DatabaseWindows& windows = databaseWindows();
  if (before.size() == 1) {
    DbEntry entry = before.front();
    g->SetFolder(entry);
    // A single database that cannot be opened again is closed completely, leaving no half-opened
    // tables behind.
    if (OPENDATABASE_(entry)) {
      g->aDbfSels = {entry};
      if (windows.showBrowse)
        windows.showBrowse();
    } else {
      CLOSEDATABASE();
    }
    return;
  }
  // Several databases are only selected again here; opening them is left to the installed window
  // function.
  g->aDbfSels = before;
  if (windows.openMultiple)
    windows.openMultiple();
}

void closeOpenDatabases()
{
  GLOBAL* g = OGLOBAL();
  if (!g || g->aDbfSels.empty())
    return;
  closeOpenDatabase(OBROWSE() != nullptr);
  g->aDbfSels.clear();
}

bool sameDatabase(const DbEntry& a, const DbEntry& b)
{
  // Names are compared without regard to case, folder and area exactly.
  return codepage::upper(a.name) == codepage::upper(b.name) && a.folder == b.folder && a.area == b.area;
}

// The seek of a relevé number in the open database's header table; the row
// found (or the one before) stays current in the browse's own order.
bool seekInOpen(long releveNr)
{
  WorkArea* hab = area("hab");
  if (!hab)
    return false;
  const std::string order = hab->order();
  const uint32_t before = hab->recno();
  const bool found = seekHeader(*hab, releveNr);
  // A failed seek moves "hab" off its row, so the record number from before is used then. goTo
  // comes after the order is set back, which makes the row current within the browse's own order.
  const uint32_t at = found ? hab->recno() : before;
  if (hab->order() != order)
    hab->setOrder(order);
  hab->goTo(at);
  if (found)
    if (BROWSE* browse = OBROWSE()) {
      browse->rowChanged();
      browse->ResetAtCurrent();
    }
  return found;
}

} // namespace

// ---- Search ------------------------------------------------------------------

SearchRequest& lastSearch()
{
  // Shared by the whole session: the first search starts on field 1 with a blank value 30
  // characters wide, later ones on what was last confirmed.
  static SearchRequest last{1, std::string(30, ' ')};
  return last;
}

std::function<bool(SearchRequest&)>& searchDialog()
{
  static std::function<bool(SearchRequest&)> dialog;
  return dialog;
}

std::vector<std::pair<int, std::string>> searchItems()
{
  std::vector<std::pair<int, std::string>> items;
  WorkArea* hab = area("hab");
  // Without exactly one open database there is no single header table whose fields could be
  // offered, so only the number remains.
  if (!oneDatabaseOpen() || !hab) {
    items.emplace_back(1, "Releve number");
    return items;
  }
  for (int field = 1; field <= static_cast<int>(hab->fields().size()); ++field)
    items.emplace_back(field, HeaderField::of(*hab, field).caption);
  return items;
}

int defaultSearchField()
{
  WorkArea* hab = area("hab");
  const BROWSE* browse = OBROWSE();
  // The field count is checked too, so that 55 is a field which searchItems really lists.
  if (oneDatabaseOpen() && hab && browse && browse->lLmfVersion && hab->fields().size() >= 55)
    return 55;
  return 1;
}

bool searchHeaderValue(int field, const std::string& value)
{
  WorkArea* hab = area("hab");
  if (!hab || field < 1 || field > static_cast<int>(hab->fields().size()))
    return false;
  const HeaderField f = HeaderField::of(*hab, field);
  const bool numeric = f.type == 'N' || f.type == 'F';
  // Typed text is program text; the table holds OEM bytes.
  const std::string wanted = xbase_text::trim(codepage::ansiToOem(xbase_text::trim(value)));
  const double number = std::atof(xbase_text::trim(value).c_str());
  const uint32_t before = hab->recno();
  bool found = false;
  // Goes through the rows in the current order and stops at the first hit, so with duplicate
  // values a repeated search finds the same row again.
  for (hab->goTop(); !hab->eof(); hab->skip()) {
    // Fields count from 1 here but from 0 in the table: field 3 is read at index 2. Numbers must
    // be equal, and texts must agree as a whole and in case once outer blanks are gone.
    if (numeric ? hab->getDouble(field - 1) == number : xbase_text::trim(hab->getString(field - 1)) == wanted) {
      found = true;
      break;
    }
  }
  if (!found) {
    hab->goTo(before);
    return false;
  }
  if (BROWSE* browse = OBROWSE()) {
    browse->rowChanged();
    browse->ResetAtCurrent();
  }
  return true;
}

bool searchReleveNumber(long releveNr)
{
  GLOBAL* g = OGLOBAL();
  if (!g)
    return false;
  if (oneDatabaseOpen() && seekInOpen(releveNr))
    return true;
  // A copy, because closing the databases empties the selection and reopen needs it if the search
  // fails.
  const std::vector<DbEntry> before = g->aDbfSels;
  bool closed = false;
  for (const DbEntry& known : g->aDbfNames) {
    // Both ends of the range belong to it. A number outside every known range never gets to the
    // closing below, so the open databases stay as they are.
    if (releveNr < known.firstReleve || releveNr > known.lastReleve)
      continue;
    // The open database was sought already.
    if (before.size() == 1 && sameDatabase(known, before.front()))
      continue;
    // Closing waits until a candidate turns up and happens once; later candidates find only what
    // this loop opened, which it closes itself.
    if (!closed) {
      closeOpenDatabases();
      closed = true;
    }
    DbEntry entry = known;
    g->SetFolder(entry);
    if (!OPENDATABASE_(entry)) {
      CLOSEDATABASE();
      continue;
    }
    WorkArea* hab = area("hab");
    if (!hab || !seekHeader(*hab, releveNr)) {
      CLOSEDATABASE();
      continue;
    }
    // Showing the browse may move or replace the area, so the record number is kept and "hab" is
    // looked up again afterwards.
    const uint32_t at = hab->recno();
    g->aDbfSels = {entry};
    if (databaseWindows().showBrowse)
      databaseWindows().showBrowse();
    if (WorkArea* shown = area("hab")) {
      shown->goTo(at);
      if (BROWSE* browse = OBROWSE()) {
        browse->rowChanged();
        browse->ResetAtCurrent();
      }
    }
    return true;
  }
  // When nothing was closed the earlier selection is still open and needs no reopening.
  if (closed)
    reopen(before);
  ui().alert("Releve " + std::to_string(releveNr) + " not found");
  return false;
}

void SEARCH(long releveNr)
{
  if (releveNr > 0) {
    searchReleveNumber(releveNr);
    return;
  }
  SearchRequest& last = lastSearch();
  const std::vector<std::pair<int, std::string>> items = searchItems();
  // The field remembered may not exist in the database now open: 55 is no choice in a table of 40
  // fields, and the default takes its place.
  if (std::none_of(items.begin(), items.end(), [&](const auto& item) { return item.first == last.field; }))
    last.field = items.size() > 1 ? defaultSearchField() : 1;
  // The dialog works on a copy, so a cancelled search leaves the remembered one untouched.
  SearchRequest request = last;
  if (!searchDialog() || !searchDialog()(request))
    return;
  last = request;
  last.value = xbase_text::padRight(request.value, 30);
  const std::string value = xbase_text::trim(request.value);
  if (value.empty())
    return;
  // Only a relevé number can lead to another database; the other fields are searched in the open
  // header table alone.
  if (request.field == 1) {
    searchReleveNumber(std::atol(value.c_str()));
    return;
  }
  if (searchHeaderValue(request.field, value))
    return;
  const auto item = std::find_if(items.begin(), items.end(), [&](const auto& i) { return i.first == request.field; });
  ui().alert((item != items.end() ? xbase_text::trim(item->second) : std::string("Value")) + " '" + value +
             "' not found");
}

// ---- Species replacement --------------------------------------------------------

bool PROPERCONVFILE(const std::string& path)
{
  // An empty path is refused without a message, unlike a file that cannot be opened or lacks the
  // two fields.
  if (xbase_text::trim(path).empty())
    return false;
  TableStatus status;
  auto table = WorkArea::open(path, "convcheck", {true, true}, status);
  if (!table) {
    ui().alert(codepage::upper(path) + " is not a proper file!");
    return false;
  }
  if (table->fieldIndex("NEW_NR") < 0 || table->fieldIndex("OLD_NR") < 0) {
    ui().alert("Both field names 'NEW_NR' and 'OLD_NR' are not present in the dbase file!");
    return false;
  }
  return true;
}

std::optional<std::vector<SpeciesConversion>> readConversionTable(const std::string& path)
{
  TableStatus status;
  auto table = WorkArea::open(path, "convread", {true, true}, status);
  // No value means that the table is unusable, which differs from an empty list for a table
  // without rows.
  if (!table || table->fieldIndex("NEW_NR") < 0 || table->fieldIndex("OLD_NR") < 0)
    return std::nullopt;
  const int oldNr = table->fieldIndex("OLD_NR");
  const int newNr = table->fieldIndex("NEW_NR");
  const int oldLayer = table->fieldIndex("OLD_LAYER");
  const int newLayer = table->fieldIndex("NEW_LAYER");
  std::vector<SpeciesConversion> rows;
  // Without the optional layer columns the layers come out empty: the row then fits records of any
  // layer and leaves their layer as it is.
  for (table->goTop(); !table->eof(); table->skip())
    rows.push_back({numberOf(*table, oldNr), numberOf(*table, newNr), layerOf(*table, oldLayer),
                    layerOf(*table, newLayer)});
  return rows;
}

long applyConversions(WorkArea& abu, const std::vector<SpeciesConversion>& rows, std::vector<long>* releves)
{
  // The rows that can change something, by old number in table order: the
  // first row that matches a record as it stands now changes it, once.
  std::unordered_map<long, std::vector<SpeciesConversion>> byOld;
  for (SpeciesConversion row : rows) {
    // With equal numbers and no old layer, only records without a layer are meant. A row 45 to 45
    // with new layer 6 thus fills in layer 6 where 0 is stored and leaves layer 4 alone.
    if (row.oldNr == row.newNr && row.oldLayer.empty())
      row.oldLayer = "0";
    const bool nothing = row.oldNr == row.newNr && (row.newLayer.empty() || row.newLayer == row.oldLayer);
    // A new number of -1 passes this test, since it asks for deletion; 0 stands for no number.
    if (nothing || row.oldNr <= 0 || row.newNr == 0)
      continue;
    byOld[row.oldNr].push_back(std::move(row));
  }
  if (byOld.empty() || !abu.setOrder("").isOk())
    return 0;
  // Found first, changed after, in one pass in record order.
  std::vector<SpeciesChange> changes;
  for (abu.goTop(); !abu.eof(); abu.skip()) {
    if (abu.deleted())
      continue;
    // The number looked up is the stored one, as nothing has been written yet. With rows 1 to 2
    // and 2 to 3, a record of species 1 therefore becomes 2 and not 3.
    const auto it = byOld.find(static_cast<long>(abu.getDouble("SPECIES_NR")));
    if (it == byOld.end())
      continue;
    for (const SpeciesConversion& row : it->second)
      if (layerMatches(abu, row.oldLayer)) {
        // The address stays good because `byOld` is not altered after this pass begins.
        changes.push_back({abu.recno(), &row});
        break;
      }
  }
  return changeRecords(abu, changes, releves);
}

long replacePairInRange(WorkArea& abu, long lowest, long highest, const SpeciesConversion& pair,
                        std::vector<long>* releves)
{
  if (pair.oldNr <= 0 || pair.newNr == 0 || !abu.setOrder(kReleveOrder).isOk())
    return 0;
  // Collecting comes first here as well: the species number is part of the key of the order being
  // walked, so a write would move the record within it.
  std::vector<SpeciesChange> changes;
  // The soft seek lands on the first key at or above `lowest`, so the range may begin at a number
  // that has no records.
  abu.seek(ReleveSpecies::key(lowest), true);
  for (; !abu.eof() && releveOf(abu) <= highest; abu.skip())
    if (static_cast<long>(abu.getDouble("SPECIES_NR")) == pair.oldNr && layerMatches(abu, pair.oldLayer))
      changes.push_back({abu.recno(), &pair});
  return changeRecords(abu, changes, releves);
}

// Relevés among `touched` where two keys of the relevé order are equal: a
// species and layer recorded twice, or layers the one-digit key cannot tell
// apart. Read from the index alone, in one pass.
std::set<long> doubledReleves(WorkArea& abu, const std::set<long>& touched)
{
  // Equal keys are neighbours in the index, so comparing each with the one before finds them. The
  // caller must have set the relevé order, because the scan reads the keys of the current one.
  std::set<long> doubled;
  std::string previous;
  abu.scanKeys("", [&](std::string_view key) {
    if (key == previous) {
      const long releve = std::atol(std::string(key.substr(0, 6)).c_str());
      if (touched.count(releve))
        doubled.insert(releve);
    }
    previous.assign(key);
  });
  return doubled;
}

void afterSpeciesChange(WorkArea& abu, const std::vector<long>& releves, bool provenance)
{
  // A relevé with five changed records is listed five times in `releves` but handled once.
  std::set<long> touched(releves.begin(), releves.end());
  if (touched.empty())
    return;
  ERRORS* log = OERRORS();
  if (log && abu.setOrder(kReleveOrder).isOk()) {
    for (long releve : doubledReleves(abu, touched)) {
      // Equal keys are only a hint, as different layers may share one. Counting the real pairs of
      // species and layer decides.
      std::map<std::pair<long, long>, int> seen;
      const std::string key = ReleveSpecies::key(releve);
      for (abu.seek(key); abu.found() && !abu.eof() && releveOf(abu) == releve; abu.skip()) {
        const long species = static_cast<long>(abu.getDouble("SPECIES_NR"));
        const long layer = static_cast<long>(abu.getDouble("LAYER"));
        // Reports at the second occurrence only, so three equal records give one message.
        if (++seen[{species, layer}] != 2)
          continue;
        // Opened at the first message, so a log that is still closed afterwards means that nothing
        // was found.
        if (!log->lOpen)
          log->Open();
        const std::string name = OFLORA() ? xbase_text::trim(OFLORA()->GetSpeciesName(static_cast<int>(species)))
                                          : std::to_string(species);
        log->Write(key, "Species " + (name.empty() ? std::to_string(species) : name) + " (layer " +
                            std::to_string(layer) + ") recorded more than once");
      }
    }
  }
  TADMIN* admin = OADMIN();
  if (provenance && admin && admin->lOpen)
    admin->UpdateMany(std::vector<long>(touched.begin(), touched.end()));
}

std::function<bool(ReplaceRequest&, int)>& replaceSpeciesDialog()
{
  static std::function<bool(ReplaceRequest&, int)> dialog;
  return dialog;
}

long REPLACESPECIES_(bool single, long lowest, long highest, long oldNr, long newNr, const std::string& convFile,
                     const std::string& oldLayer, const std::string& newLayer)
{
  GLOBAL* g = OGLOBAL();
  if (!g)
    return 0;
  std::vector<SpeciesConversion> rows;
  // A conversion table takes precedence: the pair and the relevé range are then not used, and the
  // whole species table is converted.
  const bool table = !xbase_text::trim(convFile).empty();
  if (table) {
    std::optional<std::vector<SpeciesConversion>> read = readConversionTable(xbase_text::trim(convFile));
    if (!read)
      return 0;
    rows = std::move(*read);
  }
  const SpeciesConversion pair{oldNr, newNr, xbase_text::trim(oldLayer), xbase_text::trim(newLayer)};
  long count = 0;
  auto replaceIn = [&](bool inRange) {
    std::vector<long> releves;
    withSpeciesForBulk([&](WorkArea& abu) {
      // Without a range the walk covers 1 to 999999, the largest number that fits the
      // six-character key. `count` grows over all databases, while `releves` starts empty for
      // each.
      if (table)
        count += applyConversions(abu, rows, &releves);
      else if (inRange)
        count += replacePairInRange(abu, lowest, highest, pair, &releves);
      else
        count += replacePairInRange(abu, 1, 999999, pair, &releves);
      afterSpeciesChange(abu, releves, true);
    });
  };
  if (single) {
    WorkArea* hab = area("hab");
    const uint32_t at = hab ? hab->recno() : 0;
    replaceIn(true);
    if (hab)
      hab->goTo(at);
    if (BROWSE* browse = OBROWSE()) {
      // The species table was closed and opened again during the replacement, so the browse's
      // species are refreshed before "hab" moves to the top.
      browse->RefreshAbu();
      if (hab)
        hab->goTop();
      browse->rowChanged();
      browse->Reset();
    }
    return count;
  }
  // A copy to walk over and to restore, as opening and closing databases may alter the selection.
  const std::vector<DbEntry> open = g->aDbfSels;
  for (DbEntry entry : open) {
    g->SetFolder(entry);
    if (!OPENDATABASE_(entry)) {
      // A database that cannot be opened is passed over, and the others are still done.
      CLOSEDATABASE(true);
      continue;
    }
    replaceIn(false);
    CLOSEDATABASE(true);
  }
  g->aDbfSels = open;
  return count;
}

void REPLACESPECIES()
{
  GLOBAL* g = OGLOBAL();
  const ACCESS* access = OACCESS();
  if (!g || g->aDbfSels.empty())
    return;
  const int databases = static_cast<int>(g->aDbfSels.size());
  ReplaceRequest request;
  request.single = databases == 1;
  if (request.single) {
    if (!mayEditOpen("You have NO permission to replace species in the database "))
      return;
    if (BROWSE* browse = OBROWSE())
      browse->Order(browse->sortCaptions().empty() ? std::string() : browse->sortCaptions().front());
    // The range offered starts at the current relevé and ends at the highest one in the table. The
    // entry's last number, or else 999999, serves only when the table cannot tell.
    if (WorkArea* hab = area("hab"); hab && !hab->eof())
      request.lowest = releveOf(*hab);
    request.highest = g->aDbfSels.front().lastReleve > 0 ? g->aDbfSels.front().lastReleve : 999999;
    if (WorkArea* hab = area("hab")) {
      AreaPlace keep(*hab);
      if (hab->setOrder(kReleveOrder).isOk() && hab->goBottom().isOk() && !hab->eof())
        request.highest = releveOf(*hab);
    }
  } else if (access && access->nLevel > 0) {
    // Replacement in several databases depends on the access level alone: 0 passes, and so does a
    // missing access object.
    ui().alert("Only the Manager is allowed to replace species in multiple databases");
    return;
  }
  if (!replaceSpeciesDialog() || !replaceSpeciesDialog()(request, databases))
    return;
  // The new number must be positive unless a table is given, so from the dialog a deletion by -1
  // is possible only through a conversion table.
  if (request.convFile.empty() && request.newNr <= 0)
    return;
  const std::string what = request.single ? "database " + openName() : std::to_string(databases) + " databases";
  long count = 0;
  // Closed beforehand so that, after the run, an open log shows that this replacement wrote to it.
  if (ERRORS* log = OERRORS())
    log->Close(true);
  ui().waitMessage("Replacing species in " + what + "...", "Replace species", [&](WaitMessage&) {
    count = REPLACESPECIES_(request.single, request.lowest, request.highest, request.oldNr, request.newNr,
                            request.convFile, request.oldLayer, request.newLayer);
  });
  ui().info(std::to_string(count) + (count == 1 ? " species number has been replaced!" : " species numbers have been replaced!"));
  if (ERRORS* log = OERRORS(); log && log->lOpen)
    log->Close();
}

long REPLACESYNONYMS_()
{
  FLORA* flora = OFLORA();
  if (!flora)
    return 0;
  long count = 0;
  std::vector<long> releves;
  const bool locked = withSpeciesForBulk([&](WorkArea& abu) {
    abu.setOrder("");
    // Synonym number -> its accepted number as a row to apply; none when not a synonym.
    std::map<int, std::optional<SpeciesConversion>> accepted;
    std::vector<SpeciesChange> changes;
    // Held in an optional so that the reading run can be ended before the first write.
    std::optional<WorkArea::ReadRun> run(std::in_place, abu);
    for (abu.goTop(); !abu.eof(); abu.skip()) {
      const int species = static_cast<int>(abu.getDouble("SPECIES_NR"));
      auto it = accepted.find(species);
      if (it == accepted.end()) {
        // IsSynonym takes `n` and leaves the accepted number in it, hence the copy; `species` is
        // still needed as the old number and as the key.
        int n = species;
        const bool synonym = flora->IsSynonym(n);
        std::optional<SpeciesConversion> row;
        if (synonym && n != species && n > 0)
          row = SpeciesConversion{species, n, {}, {}};
        it = accepted.emplace(species, row).first;
      }
      // Pointing into the map is sound while it grows, because std::map does not move its elements
      // on insertion. An unordered map of values in a vector would not do.
      if (it->second)
        changes.push_back({abu.recno(), &*it->second});
    }
    run.reset();
    count = changeRecords(abu, changes, &releves);
    afterSpeciesChange(abu, releves, true);
  });
  // -1 tells a table that could not be had from a run that found no synonyms, which gives 0.
  return locked ? count : -1;
}

void REPLACESYNONYMS()
{
  if (!oneDatabaseOpen() || !mayEditOpen("You have NO permission to replace species in the database "))
    return;
  if (!ui().yesNo("Are you sure you want to replace all synonyms?\nConsider to make a backup first!"))
    return;
  if (ERRORS* log = OERRORS())
    log->Close(true);
  long count = 0;
  ui().waitMessage("Replacing synonyms with accepted names...", "Replace synonyms",
                   [&](WaitMessage&) { count = REPLACESYNONYMS_(); });
  if (count < 0) {
    ui().stop("Unable to lock the database");
    return;
  }
  // Accepted numbers may change what the browse shows, so it starts again from the first row.
  if (BROWSE* browse = OBROWSE()) {
    if (WorkArea* hab = area("hab"))
      hab->goTop();
    browse->rowChanged();
    browse->Reset();
  }
  ui().info(std::to_string(count) + " species records have been replaced");
  if (ERRORS* log = OERRORS(); log && log->lOpen)
    log->Close();
}

// ---- Identification entry ----------------------------------------------------------

std::function<void()>& identifyHook()
{
  static std::function<void()> hook;
  return hook;
}

void CLASSIFY()
{
  GLOBAL* g = OGLOBAL();
  const ACCESS* access = OACCESS();
  if (!g || g->aDbfSels.empty())
    return;
  // Identification writes its results into every database it reads.
  for (const DbEntry& entry : g->aDbfSels) {
    // Every selected database is checked before the hook runs, so one refusal stops the whole
    // identification and leaves none half done.
    if (access && !access->AllowEdit(entry.name, entry.area)) {
      ui().alert("You have NO permission to identify releves from database " + codepage::upper(entry.name));
      return;
    }
  }
  if (!identifyHook()) {
    ui().alert("The identification of releves is not available in this version of the program.");
    return;
  }
  // The first pair of brackets fetches the installed function, the second calls it.
  identifyHook()();
}
