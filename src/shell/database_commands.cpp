#include "shell/database_commands.h"

#include <algorithm>
#include <map>
#include <set>

#include "foundation/access.h"
#include "foundation/errors.h"
#include "foundation/global.h"
#include "foundation/ui.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "shell/command_registry.h"
#include "shell/menu.h"
#include "shell/mru_list.h"
#include "shell/opendatabase.h"

namespace {

std::string capFirst(const std::string& text)
{
  return text.empty() ? text : codepage::upper(text.substr(0, 1)) + text.substr(1);
}

// The sub-folder of a database below its area: " " directly in the area, the
// folder's name one level down, empty (left out) deeper.
std::string subFolderOf(const DbEntry& entry, const ACCESS& access)
{
  const std::string area = codepage::lower(paths::withSlash(entry.area == "C" ? access.cRemQdDir : access.cLocQdDir));
  std::string path = codepage::lower(paths::withoutSlash(entry.folder));
  if (path.rfind(area, 0) != 0)
    return {};
  path = path.substr(area.size());
  const size_t slash = path.find('/');
  if (slash == std::string::npos)
    return " ";
  return path.find('/', slash + 1) == std::string::npos ? path.substr(0, slash) : std::string();
}

// Opens `entry` as the only open database; alerts and closes on failure when `loud`.
bool openOnly(DbEntry entry, bool loud)
{
  GLOBAL* g = OGLOBAL();
  if (g)
    g->SetFolder(entry);
  if (ERRORS* log = OERRORS())
    log->Close();
  bool ok = false;
  {
    WaitCursor wait;
    ok = OPENDATABASE_(entry);
  }
  if (!ok) {
    if (loud)
      ui().alert("Unable to open database " + codepage::upper(entry.name));
    CLOSEDATABASE();
    return false;
  }
  if (g)
    g->aDbfSels = {entry};
  if (databaseWindows().showBrowse)
    databaseWindows().showBrowse();
  return true;
}

void addMruItem(MruList& list, const std::string& item)
{
  list.add(item);
  CommandRegistry::instance().add("OPENMRUDBASE:" + item, [item] { OPENMRUDBASE(item, OMRUDBASES()); });
}

} // namespace

DatabaseWindows& databaseWindows()
{
  static DatabaseWindows windows;
  return windows;
}

// An area node names where the area lies. A drive letter did that on the
// desktop the layout comes from; here the area folder's own name does.
static std::string areaLabel(const std::string& dir)
{
  std::string d = dir;
  while (d.size() > 1 && d.back() == '/')
    d.pop_back();
  const size_t slash = d.find_last_of('/');
  return slash == std::string::npos ? d : d.substr(slash + 1);
}

std::vector<DbTreeNode> DBASETREE(bool includeRemote)
{
  std::vector<DbTreeNode> nodes;
  const GLOBAL* g = OGLOBAL();
  const ACCESS* access = OACCESS();
  if (!g || !access)
    return nodes;
  const bool network = access->lIsNetwork && includeRemote;
  std::vector<std::string> areas = {"P"};
  if (access->lIsNetwork)
    areas = includeRemote ? std::vector<std::string>{"C", "P"} : std::vector<std::string>{"P"};
  for (const std::string& area : areas) {
    // list -> folder -> databases; " " sorts before every folder name.
    std::map<std::string, std::map<std::string, std::vector<size_t>>> lists;
    std::map<std::string, std::string> listNames;
    for (size_t i = 0; i < g->aDbfNames.size(); ++i) {
      const DbEntry& e = g->aDbfNames[i];
      if (access->lIsNetwork && e.area != area)
        continue;
      const std::string folder = subFolderOf(e, *access);
      if (folder.empty())
        continue;
      const std::string key = codepage::upper(e.speciesList);
      listNames.emplace(key, e.speciesList);
      lists[key][folder].push_back(i);
    }
    if (lists.empty())
      continue;
    const int top = network ? 1 : 0;
    if (network) {
      const std::string dir = area == "C" ? access->cRemQdDir : access->cLocQdDir;
      nodes.push_back({std::string(area == "C" ? "Common (" : "Private (") + areaLabel(dir) + ")", 0, {},
                       DbTreeNode::Kind::Area});
    }
    for (auto& [key, folders] : lists) {
      for (auto& [folder, databases] : folders)
        std::sort(databases.begin(), databases.end(), [&](size_t a, size_t b) {
          return codepage::upper(g->aDbfNames[a].name) < codepage::upper(g->aDbfNames[b].name);
        });
      auto direct = folders.find(" ");
      nodes.push_back({listNames[key], top, direct == folders.end() ? std::vector<size_t>() : direct->second,
                       DbTreeNode::Kind::SpeciesList});
      for (const auto& [folder, databases] : folders)
        if (folder != " ")
          nodes.push_back({capFirst(folder), top + 1, databases, DbTreeNode::Kind::Folder});
    }
  }
  return nodes;
}

std::string mruDatabaseItem(const DbEntry& entry)
{
  std::string item = entry.name;
  if (const ACCESS* access = OACCESS()) {
    const std::string folder = subFolderOf(entry, *access);
    if (!folder.empty() && folder != " ")
      item += " - " + capFirst(folder);
  }
  item += "\t";
  item += entry.area == "P" ? "Private" : entry.area == "C" ? "Common" : "";
  return item;
}

void OPENDATABASE(bool multiple)
{
  const DatabaseWindows& windows = databaseWindows();
  if (!windows.select)
    return;
  const std::vector<DbEntry> chosen = windows.select(multiple, "open", 9);
  GLOBAL* g = OGLOBAL();
  if (chosen.empty() || !g)
    return;
  // The chosen databases replace the open ones, whose browse ends first.
  if (!g->aDbfSels.empty() && windows.endBrowse)
    windows.endBrowse();
  if (chosen.size() == 1) {
    if (openOnly(chosen.front(), true))
      addMruItem(OMRUDBASES(), mruDatabaseItem(chosen.front()));
  } else {
    g->aDbfSels = chosen;
    if (windows.openMultiple)
      windows.openMultiple();
  }
}

void OPENMRUDBASE(const std::string& item, MruList& list)
{
  const size_t tab = item.find('\t');
  std::string name = item.substr(0, tab);
  const std::string area = tab == std::string::npos ? std::string() : item.substr(tab + 1, 1);
  std::string folder;
  const size_t dash = name.find(" - ");
  if (dash != std::string::npos) {
    folder = name.substr(dash + 3);
    name = name.substr(0, dash);
  }
  GLOBAL* g = OGLOBAL();
  const DbEntry* known = g ? g->DbfInfo(name, folder, area) : nullptr;
  if (!known) {
    ui().stop("Unable to open database " + codepage::upper(item));
    return;
  }
  const DbEntry entry = *known;
  if (!g->aDbfSels.empty() && databaseWindows().endBrowse)
    databaseWindows().endBrowse();
  if (openOnly(entry, false))
    addMruItem(list, item);
}

void registerDatabaseCommands()
{
  CommandRegistry& registry = CommandRegistry::instance();
  registry.add("OPENDATABASE", [] { OPENDATABASE(false); });
  registry.add("OPENDATABASE:toolbar", [] { OPENDATABASE(true); });
  for (const std::string& item : OMRUDBASES().items())
    registry.add("OPENMRUDBASE:" + item, [item] { OPENMRUDBASE(item, OMRUDBASES()); });
}

bool REOPENDATABASE()
{
  GLOBAL* g = OGLOBAL();
  if (!g || g->aDbfSels.size() != 1)
    return false;
  DbEntry entry = g->aDbfSels.front();
  DatabaseWindows& windows = databaseWindows();
  if (windows.endBrowse)
    windows.endBrowse();
  else
    CLOSEDATABASE();
  if (!OPENDATABASE_(entry)) {
    CLOSEDATABASE();
    ui().alert("Unable to open database " + codepage::upper(entry.name));
    return false;
  }
  g->aDbfSels = {entry};
  if (windows.showBrowse)
    windows.showBrowse();
  return true;
}
