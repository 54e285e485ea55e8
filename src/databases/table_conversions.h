#pragma once
// Rebuilding relevé tables of alien and older layouts into the dictionary's layout, each through a safe table swap.

#include <string>

#include "foundation/tables/db_entry.h"

class Meter;

// Rebuilds table 1 (header, alias hab), 2 (species, abu) or 3 (remarks, rem)
// of `database` with the dictionary's fields first, when its check says it is
// alien. True when the rebuilt table took the old one's place. The alias is
// closed afterwards.
bool CONVERTALIENDBASE(const DbEntry& database, int tableNr);
// Reorders the header table of the folder to the dictionary's header fields.
bool CONVERTLMF(const std::string& folder, Meter* meter);
// Converts the species and header tables of the oldest layout, `abu` being
// open. When the current species list maps old species numbers, an old number
// it knows becomes the list's valid number and layer. The flag is unused.
bool CONVERTDBASE(const std::string& folder, bool flag, Meter* meter);
