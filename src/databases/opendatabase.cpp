/*
 * Opens and closes a relevé database as three tables, each under a fixed alias in the one
 * workspace. OPENDATABASE_ closes what was open, binds the species list and the dictionary, lets
 * firstCheck examine the header and species tables, and then runs openTable over kPlans. The order
 * matters: the structure checks take their definitions from GLOBAL, so the dictionary is set
 * before them. A failure on the way ends with the three tables closed; success hands the entry to
 * GLOBAL and TADMIN.
 */
#include "databases/opendatabase.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>

#include "foundation/settings/access.h"
#include "foundation/tables/db_settings.h"
#include "foundation/settings/global.h"
#include "foundation/tables/opendbase.h"
#include "foundation/ui/state_changes.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "databases/checkstruct.h"
#include "databases/maintenance.h"
#include "databases/table_conversions.h"
#include "databases/tadmin.h"

namespace {

const char* const kAliases[] = {"hab", "abu", "rem"};

struct TablePlan
{
  const char* file;
  const char* alias;
  // 1-based position of the table's definitions in GLOBAL aDict, as group() counts.
  int group;
  // Tells the converter which table to rebuild and openTable where the definitions go: 1 to
  // aDictHab, 2 to aDictAbu. Table 3 fills neither and is left out of the alien report.
  int tableNr;
};

const TablePlan kPlans[] = {{"qdhabita", "hab", dict::kHeaderGroup, 1},
                            {"qdabund", "abu", dict::kSpeciesGroup, 2},
                            {"remarks", "rem", dict::kRemarksGroup, 3}};

// Takes a 1-based number, so group 1 is aDict[0]. Without GLOBAL or with a number outside the
// dictionary it gives an empty group instead of failing.
const DictGroup& group(int nr)
{
  // Static because the function returns a reference, which has to outlive the call.
  static const DictGroup none;
  GLOBAL* g = OGLOBAL();
  return g && nr >= 1 && nr <= static_cast<int>(g->aDict.size()) ? g->aDict[static_cast<size_t>(nr - 1)] : none;
}

std::string upperName(const DbEntry& entry) { return codepage::upper(entry.name); }

// Also serves after a half-finished opening: an alias that is not open has no area and skips the
// commit.
void closeTables()
{
  Workspace& ws = Workspace::instance();
  for (const char* alias : kAliases) {
    if (WorkArea* area = ws.area(alias))
      area->commit();
    ws.close(alias);
  }
}

// Leaves `size` as it was on failure; firstCheck starts from 0, so a file that cannot be examined
// counts as empty there.
bool fileSizeOf(const std::string& path, long long& size)
{
  struct stat st {};
  if (::stat(paths::resolve(path).c_str(), &st) != 0)
    return false;
  size = st.st_size;
  return true;
}

// Free blocks open to ordinary users times the fragment size: 1000 blocks of 4096 bytes give
// 4096000. On failure it gives 0, so that a conversion of non-empty tables is refused rather than
// tried.
long long freeSpace(const std::string& folder)
{
  struct statvfs fs {};
  if (::statvfs(folder.c_str(), &fs) != 0)
    return 0;
  return static_cast<long long>(fs.f_bavail) * static_cast<long long>(fs.f_frsize);
}

// Makes the database's species list current. A list that cannot be opened
// is reported and the user may choose another one, which goes into qdmain.set;
// the settings file is never erased.
bool bindSpeciesList(DbEntry& entry, bool readOnly)
{
  const SpeciesListSeam& seam = speciesListSeam();
  if (!seam.set || seam.set(entry.speciesList))
    return true;
  const std::string lower = codepage::lower(entry.speciesList);
  // The national list goes by two names, and the other one is tried when the first fails: an entry
  // with "NEDERLND" tries "Floraned" and keeps that name in the entry, while qdmain.set is not
  // written.
  const std::string other = lower == "nederlnd" ? "Floraned" : lower == "floraned" ? "Nederlnd" : "";
  if (!other.empty() && seam.set(other)) {
    entry.speciesList = other;
    return true;
  }
  // The two names of the national list go on with the list in use when the
  // combined list exists.
  if ((lower == "nederlnd" || lower == "floraned") && seam.exists && seam.exists("Floranld"))
    return true;
  ui().alert("Unable to open the associated species list '" + codepage::upper(entry.speciesList) + "'");
  GLOBAL* g = OGLOBAL();
  DbSettings settings;
  if (readOnly || !g || !g->defFloraDialog || !readDbSettings(entry.folder, settings))
    return false;
  // Working copies: the entry changes only after the new list could be set and the settings were
  // written, so a refusal leaves it as it was.
  std::string list = entry.speciesList, dictionary = entry.dictionary, map = entry.map;
  if (!g->DefFlora(entry.name, list, dictionary, map) || !seam.set(list))
    return false;
  // The settings were read from the folder first, so replacing these three keeps the other values
  // in the file.
  settings.speciesList = list;
  settings.dictionary = dictionary;
  settings.map = map;
  if (!writeDbSettings(entry.folder, settings))
    return false;
  entry.speciesList = list;
  entry.dictionary = dictionary;
  entry.map = map;
  return true;
}

// The first look at the tables as they are: header reorder and the oldest layout.
// Returns false when a table cannot be opened or the disk is too full.
bool firstCheck(const DbEntry& entry, bool shared, bool readOnly, bool& headerAlien)
{
  Workspace& ws = Workspace::instance();
  const std::string base = paths::withSlash(entry.folder);
  const bool abu = OPENDBASE(base + "qdabund", "abu", true, shared, false, readOnly);
  const bool hab = OPENDBASE(base + "qdhabita", "hab", true, shared, false, readOnly);
  int result = checkstruct::kAlien;
  if (hab)
    result = CHECKSTRUCT("hab", group(dict::kHeaderGroup), checkstruct::kHeaderCore);
  // `result` starts as alien, so `hab` is tested too: a header table that did not open must not
  // pass for one with a foreign structure.
  headerAlien = hab && result == checkstruct::kAlien;
  ws.close("hab");
  bool ok = abu && hab;
  const std::string title = "Converting database " + upperName(entry) + "...";
  if (ok && !headerAlien && result == checkstruct::kLaterDiffers && !readOnly)
    ui().meter(title, "", [&](Meter& meter) { CONVERTLMF(entry.folder, &meter); });
  // A COVER_PERC field in the species table marks the oldest layout. An alien header skips this
  // step, as openTable rebuilds that table later.
  if (ok && !headerAlien && ws.area("abu")->fieldIndex("COVER_PERC") >= 0) {
    long long abuSize = 0, habSize = 0;
    fileSizeOf(base + "qdabund.dbf", abuSize);
    fileSizeOf(base + "qdhabita.dbf", habSize);
    if (readOnly) {
      ui().alert("Database " + upperName(entry) + " needs to be converted and is opened read-only");
      ok = false;
    } else if (std::max(abuSize, habSize) > freeSpace(base)) {
      ui().stop("There is not enough diskspace to convert the database " + upperName(entry));
      ok = false;
    } else {
      bool converted = false;
      ui().meter(title, "", [&](Meter& meter) { converted = CONVERTDBASE(entry.folder, false, &meter); });
      if (!converted)
        ui().alert("Unable to convert database " + upperName(entry));
    }
  }
  ws.close("abu");
  return ok;
}

// Opens one table with its tags, rebuilding it first when it is alien.
// `alien` tells whether the last check of it still found it alien.
bool openTable(const DbEntry& entry, const TablePlan& plan, bool shared, bool readOnly, int core, bool& alien)
{
  Workspace& ws = Workspace::instance();
  const std::string table = paths::withSlash(entry.folder) + plan.file;
  const DictGroup& defs = group(plan.group);
  alien = false;
  if (!OPENDBASE(table, plan.alias, true, shared, false, readOnly))
    return false;
  int result = CHECKSTRUCT(plan.alias, defs, core);
  // Closed again before any conversion, which replaces the table; the tags wait for the second
  // opening, when the structure has been dealt with.
  ws.close(plan.alias);
  if (result == checkstruct::kAlien) {
    if (readOnly) {
      ui().alert("Database " + upperName(entry) + " needs to be converted and is opened read-only");
      alien = plan.tableNr != 3;
      return false;
    }
    bool converted = false;
    ui().waitMessage("Converting database...", {}, [&](WaitMessage&) { converted = CONVERTALIENDBASE(entry, plan.tableNr); });
    if (!converted)
      return false;
  }
  // The second opening brings the tags, and the check is repeated because a conversion may have
  // changed the structure since the first one.
  if (!OPENDBASE(table, plan.alias, true, shared, false, readOnly, releveIndexDefs(plan.file, table)))
    return false;
  result = CHECKSTRUCT(plan.alias, defs, core);
  alien = result == checkstruct::kAlien && plan.tableNr != 3;
  if (result == checkstruct::kAlien)
    return false;
  if (GLOBAL* g = OGLOBAL()) {
    if (plan.tableNr == 1)
      g->aDictHab = ADJUSTSTRUCT(plan.alias, result, defs, core);
    else if (plan.tableNr == 2)
      g->aDictAbu = ADJUSTSTRUCT(plan.alias, result, defs, core);
  }
  return true;
}

} // namespace

SpeciesListSeam& speciesListSeam()
{
  static SpeciesListSeam seam;
  return seam;
}

// With `keep` the list of open databases stays and no change is announced, which suits a caller
// that opens another database next.
bool CLOSEDATABASE(bool keep)
{
  if (TADMIN* admin = OADMIN())
    admin->Close();
  closeTables();
  if (!keep) {
    if (GLOBAL* g = OGLOBAL())
      g->aDbfSels.clear();
    // Announced after the list is emptied, so that listeners find the new state.
    announceStateChange(StateChange::Databases);
  }
  return true;
}

bool OPENDATABASE_(DbEntry& entry, bool exclusive, std::optional<bool> readOnlyFlag)
{
  // The previous database is closed before anything is checked, so a failed opening does not bring
  // it back.
  CLOSEDATABASE(true);
  // A renumbering that a crash interrupted is finished (or undone) before any table opens.
  recoverRenumbering(entry.folder);
  const ACCESS* access = OACCESS();
  // Without an ACCESS object there is no edit right to ask for, and the database opens read-only.
  bool readOnly = readOnlyFlag ? *readOnlyFlag : !(access && access->AllowEdit(entry.name, entry.area));
  if (!bindSpeciesList(entry, readOnly))
    return false;
  // Follows bindSpeciesList, which may have put another dictionary into the entry.
  GLOBAL* g = OGLOBAL();
  if (g)
    g->SetDict(entry.dictionary);
  const bool shared = !exclusive;
  bool headerAlien = false;
  bool ok = firstCheck(entry, shared, readOnly, headerAlien);
  bool lastAlien = headerAlien;
  // An alien header goes on even when firstCheck failed, because openTable can rebuild it.
  if (ok || headerAlien) {
    const SpeciesListSeam& seam = speciesListSeam();
    const bool layers = seam.isLayer ? seam.isLayer() : (g && g->lIsLayer);
    // The number of core fields per table, in the order of kPlans; the species table has a
    // different core when the list records layers.
    const int cores[] = {checkstruct::kHeaderCore, layers ? checkstruct::kSpeciesCore : 3, checkstruct::kRemarksCore};
    ok = true;
    for (int i = 0; ok && i < 3; ++i) {
      bool alien = false;
      ok = openTable(entry, kPlans[i], shared, readOnly, cores[i], alien);
      // The remarks table does not count here, so its failure does not bring up the message about
      // a changed structure.
      if (i < 2)
        lastAlien = alien;
    }
  }
  if (!ok) {
    closeTables();
    if (lastAlien)
      ui().alert("Database structure has been changed");
    return false;
  }
  if (g)
    g->SetFolder(entry);
  // An explicit read-only open (the export walk) stays read-only for the provenance table too.
  if (access && access->nLevel == 0 && !readOnlyFlag)
    readOnly = false;
  // `readOnly` may differ here from what the three tables got: at level 0 without an explicit flag
  // the provenance table opens writable.
  if (TADMIN* admin = OADMIN())
    admin->Open(entry, shared, readOnly);
  return true;
}
