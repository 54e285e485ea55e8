#pragma once
// OPENDATABASE_: the one way a relevé database is opened (species list, dictionary, checks, conversions, tables), and CLOSEDATABASE.

#include <functional>
#include <optional>
#include <string>

#include "foundation/tables/db_entry.h"

// What the opener needs from the species-list manager, installed at start-up.
// Without `set` the species list in use stays as it is.
struct SpeciesListSeam
{
  std::function<bool(const std::string& list)> set;     // makes the list current
  std::function<bool(const std::string& list)> exists;  // a list of that name is known
  std::function<bool()> isLayer;                        // the current list records layers
};
SpeciesListSeam& speciesListSeam();

// Opens the database of `entry` (whose species list may be renamed on the
// way) under hab, abu and rem with their tags, converting tables of older
// layouts unless read-only. `readOnly` defaults to the negation of the edit
// right. On failure no table of the database stays open.
bool OPENDATABASE_(DbEntry& entry, bool exclusive = false, std::optional<bool> readOnly = std::nullopt);
// Closes the provenance table and hab, abu and rem; unless `keep`, also
// empties the list of open databases.
bool CLOSEDATABASE(bool keep = false);
