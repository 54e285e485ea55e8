#include "foundation/settings/global.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "foundation/settings/access.h"
#include "foundation/files/fcopy.h"
#include "foundation/files/file_functions.h"
#include "foundation/tables/opendbase.h"
#include "foundation/text/text_functions.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini_file.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"

namespace {

// The scan reads header tables under an alias of its own, so that an open
// database's "hab" is never closed by it.
const char* const kScanAlias = "hab_scan";

bool hasTables(const std::string& folder)
{
  for (const char* table : {"qdhabita.dbf", "qdabund.dbf", "remarks.dbf"})
    if (!paths::isFile(folder + table))
      return false;
  return true;
}

std::vector<int> formOf(const std::string& text)
{
  std::vector<int> form;
  size_t start = 0;
  while (start < text.size()) {
    const size_t comma = text.find(',', start);
    form.push_back(std::atoi(text.substr(start, comma - start).c_str()));
    if (comma == std::string::npos)
      break;
    start = comma + 1;
  }
  return form;
}

// Adds every database below one area folder to `entries` and its group folder to `folders`.
void scanArea(const std::string& areaDir, const std::string& area, std::vector<DbEntry>& entries,
              std::vector<std::string>& folders)
{
  WaitCursor wait;
  std::vector<std::string> found = AFINDFILE("qdhabita.dbf", areaDir);
  std::sort(found.begin(), found.end());
  // The found paths come in the program's code page, whatever form the area folder was given in.
  const std::string root = paths::withSlash(paths::fromDisk(paths::resolve(areaDir)));
  for (const std::string& path : found) {
    if (path.size() <= root.size() + 13)
      continue;
    const std::string part = path.substr(root.size(), path.size() - root.size() - 13);  // "/qdhabita.dbf"
    const size_t slash = part.find('/');
    const std::string folder = slash == std::string::npos ? " " : part.substr(0, slash);
    const std::string name = slash == std::string::npos ? part : part.substr(slash + 1);
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
    DbEntry e;
    e.name = STRCAPFIRST(name);
    e.folder = root + part + "/";
    e.area = area;
    entries.push_back(e);
  }
  std::sort(folders.begin(), folders.end());
}

} // namespace

void GLOBAL::ReadDatabases()
{
  aDbfNames.clear();
  aFolders.clear();
  const ACCESS* access = OACCESS();
  if (!access)
    return;
  if (access->lIsNetwork && paths::withSlash(access->cRemQdDir) != paths::withSlash(access->cLocQdDir))
    scanArea(access->cRemQdDir, "C", aDbfNames, aFolders);
  scanArea(access->cLocQdDir, access->lIsNetwork ? "P" : "", aDbfNames, aFolders);
  const std::string current = currentFlora ? currentFlora() : std::string();
  ui().meter("Scanning databases...", "Please, wait",
             [&](Meter& meter) { ScanDirs(aDbfNames, current, cDefDict, cDefMap, &meter); });
}

bool GLOBAL::DefFlora(const std::string& name, std::string& list, std::string& dict, std::string& map)
{
  return defFloraDialog ? defFloraDialog(name, list, dict, map) : true;
}

void GLOBAL::ScanDirs(std::vector<DbEntry>& entries, const std::string& defList, const std::string& defDict,
                      const std::string& defMap, Meter* meter)
{
  const ACCESS* access = OACCESS();
  const std::vector<std::string> lists = floraNames ? floraNames() : std::vector<std::string>();
  if (meter)
    meter->setTotal(static_cast<long>(entries.size()));
  size_t i = 0;
  while (i < entries.size()) {
    DbEntry& e = entries[i];
    if (meter)
      meter->set(static_cast<long>(i + 1));
    bool keep = hasTables(e.folder);
    bool save = false;
    DbSettings settings;
    if (keep && paths::isFile(e.folder + "qdmain.set")) {
      if (!readDbSettings(e.folder, settings)) {
        settings = {defList, 0, 0, 0, 0, defMap, defDict};
        if (lists.size() > 1 || !aDictDirs.empty())
          DefFlora(e.name, settings.speciesList, settings.dictionary, settings.map);
        save = true;
      }
      save = save || RECENTER(e.folder + "qdhabita.dbf", e.folder + "qdmain.set");
    } else if (keep && IsProperDbase(e.folder, e.name)) {
      settings = {defList, 0, 0, 0, 0, defMap, defDict};
      if (lists.size() > 1 || aDictDirs.size() > 1 || aMaps.size() > 1)
        DefFlora(e.name, settings.speciesList, settings.dictionary, settings.map);
      if (codepage::lower(settings.speciesList) == "floranld")
        settings.speciesList = "Floraned";
      save = true;
    } else {
      keep = false;
    }
    if (keep && save) {
      keep = IsProperDbase(e.folder, e.name, &settings);
      const bool restricted = access && access->nLevel > 2 && e.area == "C";
      if (keep && !restricted)
        writeDbSettings(e.folder, settings);
    }
    if (!keep) {
      entries.erase(entries.begin() + static_cast<long>(i));
      if (meter)
        meter->setTotal(static_cast<long>(entries.size()));
      continue;
    }
    e.speciesList = settings.speciesList;
    e.rangeMin = settings.rangeMin;
    e.rangeMax = settings.rangeMax;
    e.firstReleve = settings.firstReleve;
    e.lastReleve = settings.lastReleve;
    e.map = settings.map;
    e.dictionary = settings.dictionary;
    const std::string form = access ? IniFile(access->cIniFile).get("Forms", e.name) : std::string();
    e.form = form.empty() ? std::vector<int>() : formOf(form);
    ++i;
  }
}

bool GLOBAL::IsProperDbase(const std::string& folder, const std::string& name, DbSettings* settings)
{
  Workspace& ws = Workspace::instance();
  if (!OPENDBASE(paths::join(folder, "qdhabita"), kScanAlias, true, true, false, true))
    return false;
  WorkArea* hab = ws.area(kScanAlias);
  const bool proper = hab->fieldIndex("RELEVE_NR") >= 0;
  if (proper && settings) {
    hab->goTop();
    settings->firstReleve = hab->eof() ? 0 : static_cast<long>(hab->getDouble("RELEVE_NR"));
    hab->goBottom();
    settings->lastReleve = hab->eof() ? 0 : static_cast<long>(hab->getDouble("RELEVE_NR"));
  }
  ws.close(kScanAlias);
  if (!proper) {
    std::string parent = paths::asOnDisk(paths::withoutSlash(folder));
    parent = parent.substr(0, parent.rfind('/') + 1);
    ui().alert("Database " + codepage::upper(name) + " does not have the proper format.\r\n" +
               "It is recommended to remove this database from the\r\nQuadrell-data directory " + parent);
  }
  return proper;
}

namespace {

// The three tables of a relevé database.
constexpr const char* kDatabaseTables[] = {"qdhabita.dbf", "qdabund.dbf", "remarks.dbf"};

// Copies the three tables of `from` into `to`; a failed copy erases the copies made.
bool copyTables(const std::string& from, const std::string& to)
{
  std::vector<std::string> made;
  for (const char* table : kDatabaseTables) {
    if (!FCOPY(from + table, to + table)) {
      for (const std::string& copy : made)
        FERASE_(copy);
      return false;
    }
    made.push_back(to + table);
  }
  return true;
}

// True when the folder holds nothing but "." and "..".
bool emptyFolder(const std::string& folder)
{
  std::error_code ec;
  return std::filesystem::is_directory(paths::toDisk(folder), ec) &&
         std::filesystem::is_empty(paths::toDisk(folder), ec);
}

} // namespace

void GLOBAL::SearchDatabases()
{
  const ACCESS* access = OACCESS();
  if (!access)
    return;
  // A drive here is the mounted file system that holds the program.
  const std::string drive = cSearchDrive.empty() ? mountPointOf(cProgDir) : cSearchDrive;
  std::vector<std::string> found;
  ui().waitMessage("Searching drive " + drive + " for databases...", {},
                   [&](WaitMessage&) { found = AFINDFILE("qdhabita.dbf", drive); });
  const std::string local = paths::withSlash(access->cLocQdDir);
  for (const std::string& table : found) {
    const std::string folder = paths::folderOf(table);
    // The databases already in the local folder are part of the system.
    if (codepage::lower(folder).rfind(codepage::lower(local), 0) == 0 || !hasTables(folder))
      continue;
    const std::string name = paths::fileName(paths::withoutSlash(folder));
    if (!ui().yesNo("Would you like to include the database '" + codepage::upper(name) + "' into the new system?"))
      continue;
    const std::string target = local + name + "/";
    if (VALIDDIR(target, false))
      copyTables(folder, target);
  }
}

void GLOBAL::SearchVmhDbfs()
{
  const ACCESS* access = OACCESS();
  if (!access || !emptyFolder(access->cLocQdDir) || !paths::isDir(cVmhDataDir))
    return;
  const std::string source = paths::withSlash(paths::fromDisk(paths::resolve(cVmhDataDir)));
  const std::vector<std::string> found = AFINDFILE("qdhabita.dbf", source);
  if (found.empty())
    return;
  ui().waitMessage("Quadrell gaat nu uw persoonlijke databases kopieeren naar de L-schijf...", {},
                   [this](WaitMessage&) {
                     if (pauseSeconds)
                       pauseSeconds(5);
                   });
  const std::string local = paths::withSlash(access->cLocQdDir);
  for (const std::string& table : found) {
    const std::string folder = paths::folderOf(table);
    const std::string relative = folder.substr(source.size());
    const std::string target = local + relative;
    if (!VALIDDIR(target, false))
      continue;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(paths::toDisk(folder), ec)) {
      std::error_code fileEc;
      if (!entry.is_regular_file(fileEc))
        continue;
      const std::string file = paths::fromDisk(entry.path().filename().string());
      const std::string text = relative.empty() ? "Bestand " + codepage::upper(file) + " wordt gekopeeerd..."
                                                : "Database " + codepage::upper(paths::withoutSlash(relative)) +
                                                      " wordt gekopeeerd...";
      ui().waitMessage(text, {}, [&](WaitMessage&) { FCOPY(folder + file, target + file); });
    }
  }
  ReadDatabases();
}
