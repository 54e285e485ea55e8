#pragma once
// The hooks through which database commands reach the windows above them.

#include <functional>
#include <string>
#include <vector>

#include "foundation/tables/db_entry.h"

struct SelectionAction;

// What the commands need from the windows above them, installed by the GUI.
struct DatabaseWindows
{
  // The selection dialog: the chosen known databases (empty when cancelled).
  std::function<std::vector<DbEntry>(bool multiple, const std::string& action, int helpTopic)> select;
  // Its action form: the action's block runs on each database chosen with OK.
  std::function<void(bool multiple, const SelectionAction& action, int helpTopic)> selectAction;
  // Shows the header window of the open databases (a new browse).
  std::function<void()> showBrowse;
  // Ends the header window of the open databases (which closes them).
  std::function<void()> endBrowse;
  // Lets a new browse open the databases of the open-database list together.
  std::function<void()> openMultiple;
  // Empties the list of recently used databases (a database was deleted or renamed).
  std::function<void()> clearRecent;
};
DatabaseWindows& databaseWindows();
