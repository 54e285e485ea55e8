/*
 * Creates databases and maintains their attributes: species list, dictionary, map and releve
 * number range. A new database goes from the dialog's choice through createDatabase, which checks
 * names, builds the folder path, makes the tables and settings file, reads the known databases
 * again and opens the new one. SAVEATTR writes changed attributes to the settings file first and
 * then to the entries in memory, while MODIATTR runs the attributes dialog and reopens the one
 * open database afterwards. GLOBAL's aDbfNames (known) and aDbfSels (open) are the shared state,
 * matched by folder.
 */
#include "databases/newdatabase.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <chrono>

#include "foundation/settings/access.h"
#include "foundation/tables/db_settings.h"
#include "foundation/files/file_functions.h"
#include "foundation/settings/global.h"
#include "foundation/ui/name_checks.h"
#include "foundation/tables/opendbase.h"
#include "foundation/ui/program_clock.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "databases/database_windows.h"
#include "databases/opendatabase.h"
#include "databases/tadmin.h"

namespace {

// A caption for the user, not a stored value: createDatabase and SAVEATTR turn it into an empty
// dictionary name.
constexpr const char* kDefaultDictionary = "Default dictionary";

// Removes blanks but no tabs. Text of blanks alone becomes empty: the first erase clears it, and
// in the second npos + 1 wraps to 0.
std::string trimmed(std::string text)
{
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// A folder counts as a database only when all three tables are there. The folder must end in a
// slash, since the file names are appended directly.
bool hasTables(const std::string& folder)
{
  return paths::isFile(folder + "qdhabita.dbf") && paths::isFile(folder + "qdabund.dbf") &&
         paths::isFile(folder + "remarks.dbf");
}

// The result is ignored, so a file that doesn't exist is no error.
void eraseFile(const std::string& path) { std::remove(paths::resolve(path).c_str()); }

const DictGroup& group(const GLOBAL& g, int nr)
{
  static const DictGroup none;
  return nr >= 1 && nr <= static_cast<int>(g.aDict.size()) ? g.aDict[static_cast<size_t>(nr - 1)] : none;
}

// Steps 8 to 11: the tables from the dictionary (no index files), the
// provenance table, and the settings file.
bool makeTables(GLOBAL& g, const std::string& folder, const NewDatabaseChoice& choice)
{
  // The calls are chained, so the first table that can't be made stops the others.
  const bool made = g.MakeDbf(folder + "qdhabita", group(g, dict::kHeaderGroup), choice.extendedHeader ? -1 : 36) &&
                    g.MakeDbf(folder + "qdabund", group(g, dict::kSpeciesGroup), 4) &&
                    g.MakeDbf(folder + "remarks", group(g, dict::kRemarksGroup));
  // Index files left from an overwritten database would not match the new tables. They go even
  // when making the tables failed.
  for (const char* file : {"qdhabita.cdx", "qdabund.cdx", "remarks.cdx"})
    eraseFile(folder + file);
  if (!made)
    return false;
  if (TADMIN* admin = OADMIN())
    admin->CreateTable(folder, false);
  for (const char* file : {"associa.dbf", "associa.cdx", "syndiat.dbf", "syndiat.cdx"})
    eraseFile(folder + file);
  // The name stored is the one currentFlora reports, with the chosen name as the fallback when it
  // reports none. The two zeros are the first and last releve, as the new tables hold none.
  const std::string list = g.currentFlora ? g.currentFlora() : choice.speciesList;
  return writeDbSettings(folder, {list.empty() ? choice.speciesList : list, choice.rangeMin, choice.rangeMax, 0, 0,
                                  choice.map, choice.dictionary});
}

// The sub-folder of a database below its area (first letter upper case), empty when directly in it.
std::string subFolder(const DbEntry& e)
{
  const ACCESS* access = OACCESS();
  if (!access)
    return {};
  // With the area "/data/" and the folder "/data/forest/db1" the rest is "forest/db1", which gives
  // "Forest". For "/data/db1" the rest has no slash, so the result is empty.
  const std::string area = codepage::lower(paths::withSlash(e.area == "C" ? access->cRemQdDir : access->cLocQdDir));
  std::string path = codepage::lower(paths::withoutSlash(e.folder));
  if (path.rfind(area, 0) != 0)
    return {};
  path = path.substr(area.size());
  const size_t slash = path.find('/');
  return slash == std::string::npos || slash == 0 ? std::string()
                                                  : codepage::upper(path.substr(0, 1)) + path.substr(1, slash - 1);
}

} // namespace

NewDatabaseDialog& newDatabaseDialog()
{
  static NewDatabaseDialog dialog;
  return dialog;
}

std::string startDictionary()
{
  const GLOBAL* g = OGLOBAL();
  if (!g || !g->lVmhVersion)
    return {};
  // The first entry of the list is the default dictionary.
  for (size_t i = 1; i < g->aDictDirs.size(); ++i)
    if (codepage::upper(g->aDictDirs[i]) == "VMH")
      return g->aDictDirs[i];
  return {};
}

// Area 2 takes the common data folder, other values the local one. With "/data", name "Test" and
// folder "Sub" the result is "/data/Sub/Test/"; an empty name and folder give "/data//", which
// createDatabase allows for.
std::string newDatabaseFolder(int area, const std::string& name, const std::string& folder)
{
  const ACCESS* access = OACCESS();
  std::string path = access ? paths::withSlash(area == 2 ? access->cRemQdDir : access->cLocQdDir) : std::string();
  if (!trimmed(folder).empty())
    path += trimmed(folder) + "/";
  return path + trimmed(name) + "/";
}

// True means the creation must not go on: the tables exist and the user declined to overwrite
// them. An existing database the user agrees to overwrite gives false.
bool DBASEEXIST(int area, const std::string& name, const std::string& folder)
{
  if (!hasTables(newDatabaseFolder(area, name, folder)))
    return false;
  return !ui().yesNo("Database " + trimmed(name) + " already exists. Overwrite ?", Preset::No);
}

bool databaseInUse(const std::string& folder)
{
  // Overwriting a database that another program or window has open would
  // pull its tables from under it.
  const std::string dir = paths::withSlash(folder);
  if (!TABLEINUSE(dir + "qdhabita.dbf") && !TABLEINUSE(dir + "qdabund.dbf"))
    return false;
  ui().stop("Database currently in use by someone else");
  return true;
}

bool RANGEOKE(long minimum, long maximum)
{
  // A zero maximum is tested first, so that an untouched 0 to 0 range asks for a range instead of
  // complaining about the minimum.
  if (maximum == 0) {
    ui().alert("Define a range (min/max) for releve numbers");
    return false;
  }
  if (minimum > maximum) {
    ui().alert("Max. releve number must be > then min. releve number");
    return false;
  }
  if (minimum == 0) {
    ui().alert("Min. releve number must be > than 0");
    return false;
  }
  return true;
}

bool newDatabaseAccepts(const NewDatabaseChoice& choice)
{
  // The order matters: the path is looked up only with valid names, and the first refusal ends the
  // chain, so the user gets no further question or alert after it.
  return VALIDDBFNAME(trimmed(choice.name)) && VALIDFOLDERNAME(choice.folder) &&
         !DBASEEXIST(choice.area, choice.name, choice.folder) &&
         RANGEOKE(choice.rangeMin, choice.rangeMax);
}

bool createDatabase(NewDatabaseChoice choice)
{
  GLOBAL* g = OGLOBAL();
  if (!g)
    return false;
  if (choice.dictionary == kDefaultDictionary)
    choice.dictionary.clear();
  choice.name = trimmed(choice.name);
  choice.folder = trimmed(choice.folder);
  // The tables go inside the data area, whatever the dialog handed over.
  if (!VALIDDBFNAME(choice.name) || !VALIDFOLDERNAME(choice.folder))
    return false;
  // The database's own part of the path is lower case; the area folder is
  // kept as configured, since this file system tells case apart.
  const std::string areaFolder = newDatabaseFolder(choice.area, "", "");
  // The area folder comes back as "/data//", so dropping one character leaves "/data/". The full
  // path is cut at the same length, and of "/data/Sub/Test/" only "Sub/Test/" is put in lower
  // case.
  const std::string folder =
      areaFolder.substr(0, areaFolder.size() - 1) +
      codepage::lower(newDatabaseFolder(choice.area, choice.name, choice.folder).substr(areaFolder.size() - 1));
  const bool known = std::any_of(g->aDbfNames.begin(), g->aDbfNames.end(), [&](const DbEntry& e) {
    return codepage::lower(paths::withSlash(e.folder)) == codepage::lower(folder);
  });
  // The program's own tables are closed before databaseInUse looks, or they would count as in use
  // themselves.
  CLOSEDATABASE();
  if (known && databaseInUse(folder))
    return false;
  WaitCursor wait;
  if (!VALIDDIR(folder, false))
    return false;
  const SpeciesListSeam& seam = speciesListSeam();
  // The list has to be switched before makeTables, which asks currentFlora for the name to store.
  if (seam.set)
    seam.set(choice.speciesList);
  if (!makeTables(*g, folder, choice))
    return false;
  // The new database gets its entry only by reading the list again; it is then found by its
  // folder.
  g->ReadDatabases();
  for (DbEntry& entry : g->aDbfNames) {
    if (codepage::lower(paths::withSlash(entry.folder)) != codepage::lower(folder))
      continue;
    DbEntry opened = entry;
    if (OPENDATABASE_(opened)) {
      g->aDbfSels.push_back(opened);
      if (databaseWindows().showBrowse)
        databaseWindows().showBrowse();
    }
    break;
  }
  // The database exists by now, so the result is true even when it could not be opened.
  return true;
}

void NEWDATABASE()
{
  const ACCESS* access = OACCESS();
  GLOBAL* g = OGLOBAL();
  if (access && !access->lIsNetwork && access->nLevel >= 1) {
    ui().stop("You have no permission to create a new database");
    return;
  }
  if (!g || !g->Closed())
    return;
  NewDatabaseChoice choice;
  if (!newDatabaseDialog() || !newDatabaseDialog()(choice))
    return;
  createDatabase(choice);
}

bool SAVEATTR(size_t index, const std::string& speciesList, const std::string& dictionary, const std::string& map,
              const std::string& minimum, const std::string& maximum)
{
  GLOBAL* g = OGLOBAL();
  if (!g || index >= g->aDbfNames.size())
    return false;
  // Text that isn't a number gives 0, so it is handled like an empty box.
  const long low = std::atol(trimmed(minimum).c_str());
  const long high = std::atol(trimmed(maximum).c_str());
  if (low > high) {
    ui().alert("Max. releve number must be > than min. releve number");
    return false;
  }
  // Both bounds at zero mean no range and are accepted after a question. A range of 0 to 10 is
  // refused here, while 5 to 0 has already failed the comparison above.
  if (low == 0 && high == 0) {
    if (!ui().yesNo("Empty value for Min. and/or Max. Accept ?"))
      return false;
  } else if (low == 0 || high == 0) {
    ui().alert("Empty value for Min. and/or Max.");
    return false;
  }
  DbEntry& entry = g->aDbfNames[index];
  const std::string dict = dictionary == kDefaultDictionary ? std::string() : dictionary;
  // An empty species-list box is no choice: the stored name stays, since a
  // database without its list never opens again.
  const std::string list = trimmed(speciesList).empty() ? entry.speciesList : speciesList;
  // The file is written before the entry changes, so a failed write leaves memory and file in
  // agreement.
  if (!writeDbSettings(entry.folder, {list, low, high, entry.firstReleve, entry.lastReleve, map, dict}))
    return false;
  entry.speciesList = list;
  entry.rangeMin = low;
  entry.rangeMax = high;
  entry.map = map;
  entry.dictionary = dict;
  // Open copies of the entry get just the new range here; MODIATTR replaces the selection with a
  // freshly read entry later.
  for (size_t i = 0; i < g->aDbfSels.size(); ++i)
    g->aDbfSels.change(i, [&](DbEntry& open) {
      if (open.name == entry.name && open.folder == entry.folder) {
        open.rangeMin = low;
        open.rangeMax = high;
      }
    });
  // Everything is saved at this point; the pause only keeps the message visible for a second.
  ui().waitMessage("Saving attributes...", {}, [](WaitMessage&) { programClock().pause(std::chrono::seconds(1)); });
  return true;
}

std::vector<std::vector<std::string>> VIEWATTR()
{
  std::vector<std::pair<long, std::vector<std::string>>> rows;
  const GLOBAL* g = OGLOBAL();
  if (!g)
    return {};
  for (const DbEntry& e : g->aDbfNames)
    rows.push_back({e.rangeMin, {e.name, subFolder(e), std::to_string(e.rangeMin), std::to_string(e.rangeMax)}});
  // Sorting uses the number kept beside each row, since as text "1000" would come before "900".
  // Equal minimums keep the order of the known databases.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::vector<std::string>> out;
  for (auto& row : rows)
    out.push_back(std::move(row.second));
  return out;
}

AttributesDialog& attributesDialog()
{
  static AttributesDialog dialog;
  return dialog;
}

// Row i belongs to aDbfNames[i]. MODIATTR's fixedRow counts in the same order, so rows must not be
// sorted or left out here.
std::vector<std::vector<std::string>> attributeRows()
{
  std::vector<std::vector<std::string>> rows;
  if (const GLOBAL* g = OGLOBAL())
    for (const DbEntry& e : g->aDbfNames)
      rows.push_back({e.name, subFolder(e), e.area == "C" ? "Common" : e.area == "P" ? "Private" : " "});
  return rows;
}

bool MODIATTR(int focus)
{
  const ACCESS* access = OACCESS();
  GLOBAL* g = OGLOBAL();
  if (access && !access->lIsNetwork && access->nLevel > 0) {
    ui().stop("You have no permission to modify database attributes");
    return false;
  }
  if (!g)
    return false;
  if (g->aDbfSels.size() != 1)
    g->ReadDatabases();
  // Stays -1 unless exactly one database is open and its folder is among the known ones; the
  // dialog receives it with the rows.
  int fixedRow = -1;
  if (g->aDbfSels.size() == 1) {
    const std::string open = codepage::lower(paths::withSlash(g->aDbfSels[0].folder));
    for (size_t i = 0; i < g->aDbfNames.size(); ++i)
      if (codepage::lower(paths::withSlash(g->aDbfNames[i].folder)) == open)
        fixedRow = static_cast<int>(i);
  }
  if (!attributesDialog() || !attributesDialog()(attributeRows(), fixedRow, focus))
    return true;
  // The folder is noted before ReadDatabases renews the list, so the open database can be found
  // among the new entries.
  const std::string open = g->aDbfSels.size() == 1 ? codepage::lower(paths::withSlash(g->aDbfSels[0].folder)) : "";
  g->ReadDatabases();
  if (open.empty())
    return true;
  for (const DbEntry& entry : g->aDbfNames) {
    if (codepage::lower(paths::withSlash(entry.folder)) != open)
      continue;
    // The windows are ended before the database is opened again and shown only after both openings
    // worked.
    if (databaseWindows().endBrowse)
      databaseWindows().endBrowse();
    DbEntry fresh = entry;
    g->aDbfSels = {fresh};
    // Once exclusively, so that conversions may run, then as usual.
    if (OPENDATABASE_(fresh, true) && OPENDATABASE_(fresh)) {
      g->aDbfSels = {fresh};
      if (databaseWindows().showBrowse)
        databaseWindows().showBrowse();
    }
    break;
  }
  return true;
}
