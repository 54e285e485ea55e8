#pragma once
// The hook through which database maintenance adds fields to a table of the open database.

#include <functional>
#include <vector>

#include "foundation/tables/db_entry.h"
#include "platform/table/dbf_file.h"

// Rebuilds table 1 (header) or 2 (species) of the database to the given
// field list: true when the caller may go on (fields added, or the user
// chose to go on without them). The import subsystem installs it at
// start-up; empty while nothing has.
using DatabaseExtender = std::function<bool(DbEntry& database, const std::vector<DbfField>& fields, int table)>;
DatabaseExtender& databaseExtender();
