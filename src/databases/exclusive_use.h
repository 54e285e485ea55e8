#pragma once
// Taking the open database for exclusive use and giving it back, for commands that rebuild its tables.

#include "foundation/tables/db_entry.h"

// Closes the database, through its header window when it has one.
void closeOpenDatabase(bool hadBrowse);
// Closes the database (through its header window when it has one) and opens
// it again exclusively. False when it cannot be had exclusively: it is then
// open again, shared, as before.
bool takeExclusive(DbEntry& database, bool hadBrowse);
// Opens the database shared as the only open one, with a new browse when it had one.
void giveBackShared(DbEntry& database, bool hadBrowse);
