#pragma once
// EXP_DARWINCORE: the species occurrences of the selected relevés published as a Darwin Core archive.

#include <string>
#include <vector>

#include "databank/darwin_core_options.h"
#include "databank/tdarwincore.h"
#include "foundation/dictionary/dictionary_types.h"

class Meter;

// Only the manager may run it; for anyone else it returns at once. The walk
// goes over the selection with `progress`; relevés without a country are
// named in the message log. `geometry` reads the longitude and latitude
// fields as decimal degrees. Returns the archive's path, empty when none was made.
std::string EXP_DARWINCORE(Meter& progress, const DarwinCoreOptions& options, const DictGroup& aComHabFlds,
                           const TDarwinCore::LongLatReader& geometry,
                           const std::vector<std::string>& mailClient = {"xdg-email"});
