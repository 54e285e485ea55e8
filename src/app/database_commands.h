#pragma once
// The Open commands of relevé databases: the selection tree, the Open command and the recently used databases.

#include <functional>
#include <string>
#include <vector>

#include "databases/database_tree.h"
#include "databases/database_windows.h"
#include "foundation/tables/db_entry.h"

class MruList;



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
