#pragma once
// The open database of the browse as the header commands take it: only with the user's right to edit it.

#include <optional>
#include <string>
#include <utility>

#include "foundation/tables/db_entry.h"

class BROWSE;

// The open database's entry when it has a browse and the user may edit it;
// otherwise nothing, after `refusal` + the database's name in capitals
// (in a stop box with `stop`, else an alert) when the right is missing.
std::optional<DbEntry> editableDatabase(const std::string& refusal, bool stop = false);
// The range the header commands start with: from the current relevé of
// "hab" to the last one in its order; {0, 0} without relevés.
std::pair<long, long> currentToLast();
