#pragma once
// EXTENDDBASE: adds fields to the header or species table of the open database while it is in use.

#include <vector>

#include "foundation/db_entry.h"
#include "platform/table/dbf_file.h"

// Rebuilds table `table` (1 header, 2 species) of `database` to `fields`
// through a safe table swap: records keep their values, new fields start
// empty. The database is then open again, shared, as the only open one,
// with a new browse when it had one. When the tables cannot be had
// exclusively the user is asked whether to go on without the new fields:
// the answer is returned and nothing is changed.
bool EXTENDDBASE(DbEntry& database, const std::vector<DbfField>& fields, int table = 1);

namespace open_database {
// Closes the browse windows (which closes the database) or the database itself.
void closeOpenDatabase(bool hadBrowse);
// Opens the database shared as the only open one, with a browse when it had one.
void reopenShared(DbEntry& database, bool hadBrowse);
} // namespace open_database
