#pragma once
// The Open commands of relevé databases: the selection tree, the Open command and the recently used databases.

#include <functional>
#include <string>
#include <vector>

#include "foundation/db_entry.h"

class MruList;
struct SelectionAction;

// What the commands need from the windows above them, installed by the GUI.
struct DatabaseWindows
{
  // The selection dialog: the chosen known databases (empty when cancelled).
  std::function<std::vector<DbEntry>(bool multiple, const std::string& action, int helpTopic)> select;
  // Its action form: the action's block runs on each database chosen with OK.
  std::function<void(bool multiple, const SelectionAction& action, int helpTopic)> selectAction;
  // Shows the header window of the open databases (a new browse).
  std::function<void()> showBrowse;
  // Ends the header window of the open databases (which closes them).
  std::function<void()> endBrowse;
  // Lets a new browse open the databases of the open-database list together.
  std::function<void()> openMultiple;
};
DatabaseWindows& databaseWindows();

// One node of the selection tree: its caption, depth (0 top), what it
// stands for and the positions in GLOBAL aDbfNames of the databases it
// holds, sorted by name.
struct DbTreeNode
{
  enum class Kind { Area, SpeciesList, Folder };
  std::string caption;
  int depth = 0;
  std::vector<size_t> databases;
  Kind kind = Kind::SpeciesList;
};
// The nodes of the selection tree in display order, from the known databases;
// `includeRemote` keeps the common area in a network.
std::vector<DbTreeNode> DBASETREE(bool includeRemote);

// The text of a database's item in the recently used list.
std::string mruDatabaseItem(const DbEntry& entry);
// The Open command; `multiple` as the toolbar passes it.
void OPENDATABASE(bool multiple = false);
// Opens the database of a recently used item.
void OPENMRUDBASE(const std::string& item, MruList& list);
// Re-opens the single open database and shows its header window again,
// in the first sort order and without filter. False when not exactly one
// database is open or the reopening failed.
bool REOPENDATABASE();
// Registers "OPENDATABASE", "OPENDATABASE:toolbar" and "OPENMRUDBASE:<item>" for the items of the list.
void registerDatabaseCommands();
