#pragma once
// SELECTDATABASE: the dialog that chooses one or more known relevé databases from the tree of species lists and folders.

#include <string>
#include <vector>

#include "foundation/tables/db_entry.h"
#include "databases/database_selection.h"

class QIcon;
class QWidget;

// The chosen databases, in list order; empty when nothing was chosen.
std::vector<DbEntry> SELECTDATABASE(bool multiple, const std::string& action, int helpTopic, QWidget* parent);
// The action form: "&OK" (or the action's caption) runs the action's block on
// the chosen database and the dialog stays open until it is cancelled.
// Returns false: the block does the work.
bool SELECTDATABASE(bool multiple, const SelectionAction& action, int helpTopic, QWidget* parent);
// The image of a tree node: "BookClose", "BookOpen", "FoldClose", "FoldOpen" or "_computer".
QIcon treeBitmap(const std::string& name);
