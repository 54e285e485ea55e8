#pragma once
// EXTENDDBASE: adds fields to the header or species table of the open database while it is in use.

#include <vector>

#include "foundation/tables/db_entry.h"
#include "platform/table/dbf_file.h"

class Meter;

// Rebuilds table `table` (1 header, 2 species) of `database` to `fields`
// through a safe table swap: records keep their values, new fields start
// empty. The database is then open again, shared, as the only open one,
// with a new browse when it had one. When the tables cannot be had
// exclusively the user is asked whether to go on without the new fields:
// the answer is returned and nothing is changed.
bool EXTENDDBASE(DbEntry& database, const std::vector<DbfField>& fields, int table = 1);

// Adds to table `table` (1 header, 2 species) of the open database each
// field of `wanted` that it lacks (by name, any case), through EXTENDDBASE.
// True when none was missing or EXTENDDBASE lets the caller go on; the
// caller then writes only the fields the table has.
bool addMissingFields(const std::vector<DbfField>& wanted, int table = 1);

// Rebuilds the header table of `database` to `fields` the same way, with the
// copy shown on `meter` (may be nullptr); the database is open again,
// shared, with a new browse. False, with nothing changed and nothing asked,
// when the database cannot be had exclusively; a failed rebuild says
// "Unable to modify the database " and the table's path.
bool EXTENDDBF(Meter* meter, const std::vector<DbfField>& fields, DbEntry& database);
// Fault injection for tests: the swap of the rebuilt table stops after this
// step as a crash would (-1, the default, runs it whole).
int& extendSwapStop();
