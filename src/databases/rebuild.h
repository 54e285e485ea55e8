#pragma once
// REBUILD: rebuilds the header or species table of an open database to a new field list, every record copied across by REBUILD_.

#include <string>
#include <vector>

#include "foundation/tables/db_entry.h"
#include "platform/table/dbf_file.h"

class Meter;
class WorkArea;

// How REBUILD_ finds each old field's new field.
enum class RebuildCopy
{
  Ask,       // by position when the user says only names, types, widths or decimals changed
  ByName,
  ByPosition
};

// Copies every record of `old`, in natural order and deleted ones with their
// mark, into `fresh`. With `Ask` and as many fields in both tables the user
// is asked whether only names, types, widths or decimals were changed; Yes
// copies field by position, anything else by name. A value of the same type
// goes over as it is, a value for a number field as the number its text
// reads as, any other as its text. A number too wide for its new field is
// logged (with the old record's RELEVE_NR) and left empty; text cut to its
// new field is logged. False when a record cannot be written.
bool REBUILD_(WorkArea& old, WorkArea& fresh, Meter* meter, RebuildCopy copy = RebuildCopy::Ask);

// Rebuilds table `table` (1 header, 2 species) of the database open
// exclusively under hab and abu to `fields` (character fields get 0
// decimals), the copy shown on `meter` when given: the new table is built
// beside the old one, the database's tables are closed and the new table is
// swapped in. Nothing is shown; false when it failed, with `reason` (when
// given) saying why.
bool rebuildTable(int table, std::vector<DbfField> fields, RebuildCopy copy, Meter* meter,
                  std::string* reason = nullptr);

// Rebuilds table `table` (1 header, 2 species) of `entry` through
// rebuildTable, under the progress meter "Rebuilding database..." unless
// `meter` is given. The old table and memo go only once the new ones are in
// place; the table's index is then gone (the next opening builds it) and
// the form layout is reset. False, after the alert "Unable to modify " and
// the table's path in capitals, followed on a line of its own by the
// reason, when it failed: the old table stays.
bool REBUILD(const DbEntry& entry, int table, std::vector<DbfField> fields, RebuildCopy copy = RebuildCopy::Ask,
             Meter* meter = nullptr);

// Fault injection for tests: the swap of the rebuilt table stops after this
// step as a crash would (-1, the default, runs it whole).
int& rebuildSwapStop();
