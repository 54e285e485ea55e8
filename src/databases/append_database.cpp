/*
 * Appends one database to the open one under new relevé numbers, and registers the database
 * maintenance commands. APPENDDBASE_() opens the source beside the target under aliases of its
 * own, collects a reason to stop, and copies records once no reason is left and the target's
 * tables are locked. The header table is copied first, since that pass assigns the new numbers and
 * fills the map by which the other tables and the provenance rows are renumbered. Once source
 * tables have been opened, every way out goes through closeSource().
 */
#include "databases/maintenance.h"

#include <map>
#include <set>
#include <tuple>

#include "databases/database_extension.h"
#include "databases/database_selection.h"
#include "databases/database_windows.h"
#include "databases/dictionary_editor.h"
#include "databases/modistruct.h"
#include "databases/opendatabase.h"
#include "databases/table_rebuild.h"
#include "databases/tadmin.h"
#include "foundation/settings/access.h"
#include "foundation/ui/command_registry.h"
#include "foundation/log/errors.h"
#include "foundation/ui/get_file.h"
#include "foundation/settings/global.h"
#include "foundation/tables/opendbase.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"

namespace {

constexpr long kHighestReleve = 999999;
// Header fields from this position on are the database's own.
constexpr int kFirstOwnField = 37;

const char* const kSourceAliases[] = {"___hab", "___abu", "___rem"};

// The source's provenance table, beside its three tables.
std::string sourceAdminAlias()
{
  const TADMIN* admin = OADMIN();
  return "___" + (admin ? admin->cAlias : std::string("admin01"));
}

// Also runs after a failed opening, when just some of these aliases exist.
void closeSource()
{
  for (const char* alias : kSourceAliases)
    Workspace::instance().close(alias);
  Workspace::instance().close(sourceAdminAlias());
}

// The provenance rows of the appended relevés under their new numbers: the
// source's rows in physical order, GUIDs kept, and a row of their own for
// relevés the source has none for.
void appendProvenance(const std::map<long, long>& numbers, const std::string& sourceName)
{
  const TADMIN* admin = OADMIN();
  Workspace& ws = Workspace::instance();
  // Provenance is optional: without an open, writable and lockable table the append goes through
  // without these rows.
  WorkArea* target = admin && admin->lOpen && !admin->lReadOnly ? ws.area(admin->cAlias) : nullptr;
  if (!target || !target->lockFile().isOk())
    return;
  std::set<long> carried;
  if (WorkArea* source = ws.area(sourceAdminAlias())) {
    source->setOrder("");
    for (source->goTop(); !source->eof(); source->skip()) {
      const long old = static_cast<long>(source->getDouble("RELEVE_NR"));
      const auto found = numbers.find(old);
      // The first source row of a relevé wins: with 5 mapped to 101, a second row for 5 is
      // dropped, as is a row whose number is not in the map.
      if (found != numbers.end() && carried.insert(old).second)
        TADMIN::CarryRow(*target, found->second, source, sourceName);
    }
  }
  for (const auto& [old, now] : numbers)
    if (!carried.count(old))
      TADMIN::CarryRow(*target, now, nullptr, sourceName);
  target->unlock();
}

std::string lowerTrim(const std::string& s) { return codepage::lower(xbase_text::trim(s)); }

// Header fields of the source from the database's own fields on that the target lacks.
std::vector<DbfField> missingFields(const WorkArea& source, const WorkArea& target)
{
  std::vector<DbfField> missing;
  // The constant counts from 1: position 37 is index 36. Fields are matched by name, so one of the
  // same name but another type does not count as lacking.
  for (size_t i = kFirstOwnField - 1; i < source.fields().size(); ++i)
    if (target.fieldIndex(source.fields()[i].name) < 0)
      missing.push_back(source.fields()[i]);
  return missing;
}

// Adds `missing` to the header table of the open database through the
// installed extender. False when the user declined to go on; without an
// extender the fields cannot be added and the append stops with a message.
bool addFields(DbEntry target, const WorkArea& hab, const std::vector<DbfField>& missing)
{
  if (!databaseExtender()) {
    ui().alert("Adding fields to the database is not available: the database was not appended");
    return false;
  }
  // The new fields go behind the existing ones, so the present fields keep their positions.
  std::vector<DbfField> fields = hab.fields();
  fields.insert(fields.end(), missing.begin(), missing.end());
  return databaseExtender()(target, fields, 1);
}

// Appends every record of `from` whose relevé has a new number; the header
// table assigns the numbers.
void appendTable(WorkArea& from, WorkArea& to, std::map<long, long>& numbers, long& next, bool header,
                 const std::string& sourceName, ERRORS* log)
{
  const std::vector<int> map = table_rebuild::fieldMap(from, to, false);
  // ORIG_DB is kept out of the field copy, because it receives the name of the source database
  // below.
  const int origDb = header ? to.fieldIndex("ORIG_DB") : -1;
  from.setOrder("");
  for (from.goTop(); !from.eof(); from.skip()) {
    const long old = static_cast<long>(from.getDouble("RELEVE_NR"));
    long now = 0;
    if (header) {
      // With 250 as the target's highest number the first header record becomes 251 and the next
      // 252, in physical order.
      now = next++;
      numbers[old] = now;
    } else {
      const auto found = numbers.find(old);
      if (found == numbers.end())
        continue;  // a row of a relevé without header
      now = found->second;
    }
    to.appendBlank();
    to.putDouble("RELEVE_NR", static_cast<double>(now));
    // Field 0 of the source is passed over: the new relevé number has just been stored and the old
    // one must not replace it.
    for (size_t i = 1; i < map.size(); ++i) {
      if (map[i] < 0 || static_cast<int>(map[i]) == origDb)
        continue;
      const TableStatus copied = table_rebuild::copyValue(from, static_cast<int>(i), to, map[i]);
      // A value too wide for its field is logged under the old number, by which the user can find
      // it in the source; copying goes on with the next field.
      if (copied.code() == TableStatus::TooWide && log)
        log->Write(std::to_string(old), "Error writing variable " + to.fields()[static_cast<size_t>(map[i])].name + " (" +
                                            copied.message() + ")");
    }
    if (origDb >= 0 && !to.putString(origDb, sourceName).isOk() && log)
      log->Write(std::to_string(old), "Error writing variable ORIG_DB (value does not fit)");
    to.commit();
  }
}

} // namespace

// Returns false on every path, after a completed append too, so the result does not tell the
// outcome. It needs exactly one open database, which is the target.
bool APPENDDBASE_(const DbEntry& entry)
{
  GLOBAL* g = OGLOBAL();
  Workspace& ws = Workspace::instance();
  if (!g || g->aDbfSels.size() != 1)
    return false;
  const DbEntry target = g->aDbfSels.front();
  if (codepage::lower(paths::withSlash(entry.folder)) == codepage::lower(paths::withSlash(target.folder))) {
    ui().alert("You cannot append database " + codepage::upper(entry.name) + " to it self");
    return false;
  }
  const std::string from = paths::withSlash(entry.folder);
  const char* tables[] = {"qdhabita", "qdabund", "remarks"};
  for (int i = 0; i < 3; ++i)
    if (!OPENDBASE_(from + tables[i] + ".dbf", kSourceAliases[i], true, true, true)) {
      closeSource();
      ui().alert("Unable to open the database '" + entry.name + "'");
      return false;
    }
  // The provenance table is optional, unlike the three above; without it appendProvenance() gives
  // each relevé a row that has no source.
  if (paths::isFile(from + "qdadmin.dbf"))
    OPENDBASE_(from + "qdadmin.dbf", sourceAdminAlias(), true, true, true);
  WorkArea& shab = *ws.area("___hab");
  WorkArea* hab = ws.area("hab");
  WorkArea* abu = ws.area("abu");
  WorkArea* rem = ws.area("rem");
  // Holds the first reason not to go on. While it is still empty after the tests, hab, abu and rem
  // are known to be set, which the code below relies on.
  std::string stop;
  if (lowerTrim(entry.speciesList) != lowerTrim(target.speciesList))
    stop = "You cannot append a database which is connected to a different species list!";
  else if (shab.recCount() == 0)
    stop = "Nothing to append, the database '" + entry.name + "' is empty";
  else if (!hab || !abu || !rem)
    stop = "Open database first";
  const std::vector<DbfField> missing = stop.empty() ? missingFields(shab, *hab) : std::vector<DbfField>{};
  // Answering no goes on with the append: the additional fields have no place in the target and
  // are not copied.
  if (!missing.empty() &&
      ui().yesNo("The database to be appended does have additional fields compared to the target database\r\n"
                 "Would you like to add these fields?")) {
    if (!addFields(g->aDbfSels.front(), *hab, missing)) {
      closeSource();
      return false;
    }
    // The extension reopened the database: its tables are new work areas.
    hab = ws.area("hab");
    abu = ws.area("abu");
    rem = ws.area("rem");
    if (!hab || !abu || !rem)
      stop = "Open database first";
  }
  // The new numbers follow the target's highest; none may pass six digits.
  hab && hab->setOrder("releve_nr").isOk() && hab->goBottom().isOk();
  // An empty target leaves the area at end of file, so numbering starts at 1.
  const long highest = hab && !hab->eof() ? static_cast<long>(hab->getDouble("RELEVE_NR")) : 0;
  // Highest 999990 and nine source records end at 999999 and pass; ten are refused.
  if (stop.empty() && highest + static_cast<long>(shab.recCount()) > kHighestReleve)
    stop = "Releve numbers above 999999 are not possible: the database was not appended";
  if (stop.empty() && !(hab->lockFile().isOk() && abu->lockFile().isOk() && rem->lockFile().isOk()))
    stop = "Unable to lock the currently opened database";
  if (!stop.empty()) {
    for (WorkArea* a : {hab, abu, rem})
      if (a)
        a->unlock();
    closeSource();
    ui().alert(stop);
    return false;
  }
  // The message log is open for the run, so that what a field of the target
  // cannot hold is written in it (and shown when it closes).
  ERRORS* log = OERRORS();
  // A log that was open before stays open afterwards.
  bool openedLog = false;
  if (log && !log->lOpen) {
    log->Open();
    openedLog = log->lOpen;
  }
  std::map<long, long> numbers;
  long next = highest + 1;
  ui().waitMessage("Appending database...", "", [&](WaitMessage&) {
    // The header pass must come first: it fills `numbers`, and rows whose relevé is not in there
    // are dropped by the later passes.
    appendTable(shab, *hab, numbers, next, true, entry.name, log);
    appendTable(*ws.area("___abu"), *abu, numbers, next, false, entry.name, log);
    appendTable(*ws.area("___rem"), *rem, numbers, next, false, entry.name, log);
    appendProvenance(numbers, entry.name);
  });
  if (openedLog)
    log->Close();
  for (WorkArea* a : {hab, abu, rem}) {
    a->commit();
    a->unlock();
  }
  closeSource();
  ui().info("Ready!\r\nThe database has been appended");
  hab->goTop();
  if (databaseWindows().showBrowse)
    databaseWindows().showBrowse();
  return false;
}

void registerMaintenanceCommands()
{
  CommandRegistry& r = CommandRegistry::instance();
  // Makes a handler that hands `block` to the window in which the user selects databases.
  // Everything is captured by value, as the handler runs after this function has returned.
  auto withSelection = [](const std::string& word, int topic, std::function<bool(const DbEntry&)> block) {
    return [word, topic, block] {
      SelectionAction action;
      action.word = word;
      action.block = block;
      if (databaseWindows().selectAction)
        databaseWindows().selectAction(false, action, topic);
    };
  };
  r.add("DELDATABASE", [withSelection] {
    const GLOBAL* g = OGLOBAL();
    if (g && !g->aDbfSels.empty()) {
      ui().alert("Close database(s) first");
      return;
    }
    withSelection("delete", 5, DELDATABASE_)();
  });
  r.add("RENAMEDATABASE", withSelection("rename", 11, RENAMEDATABASE_));
  r.add("COPYTO", withSelection("copy to...", 123, [](const DbEntry& e) { return COPYTO_(e); }));
  r.add("COPYFROM", [] {
    const std::string folder = GETDIR("Select a folder");
    if (!folder.empty())
      COPYFROM_(paths::fromDos(folder));
  });
  // Re-index and renumber work on the open database when exactly one is open.
  for (const auto& [command, word, topic, action] :
       {std::tuple<const char*, const char*, int, bool (*)(const DbEntry&)>{"REINDEXDATABASE", "re-index", 10, REINDEX_},
        {"RENUMDATABASE", "renumber", 12, RENUM_}})
    r.add(command, [word, topic, action, withSelection] {
      // Asked when the command runs, as databases are opened and closed after registration.
      const GLOBAL* g = OGLOBAL();
      if (g && g->aDbfSels.size() == 1)
        action(g->aDbfSels.front());
      else
        withSelection(word, topic, action)();
    });
  r.add("APPENDDBASE", [] {
    if (!ui().yesNo("Warning! The releves of the database to be appended will be renumbered!\r\n"
                    "Do you want to continue?"))
      return;
    // One confirmation covers the whole selection. Each append reads the highest number afresh, so
    // a second database is numbered on from the first.
    if (databaseWindows().select)
      for (const DbEntry& e : databaseWindows().select(false, "append", 131))
        APPENDDBASE_(e);
  });
  r.add("DEFINEFORM", [] { DEFINEFORM(); });
  r.add("MODISTRUCT", [] { MODISTRUCT(); });
  r.add("MODIDICTIONARY", [] { MODIDICTIONARY(); });
}
