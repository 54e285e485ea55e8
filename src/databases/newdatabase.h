#pragma once
// NEWDATABASE and the database attributes: creating a relevé database from the dictionary, and editing its qdmain.set.

#include <functional>
#include <string>
#include <vector>

#include "foundation/tables/db_entry.h"

// The choices of the creation dialog.
struct NewDatabaseChoice
{
  std::string name;
  std::string folder;        // sub-folder of the area; empty for none
  std::string speciesList;
  std::string dictionary;    // "Default dictionary" or a dictionary folder name
  std::string map;
  long rangeMin = 0;
  long rangeMax = 0;
  int area = 1;              // 1 the local area ("Private"), 2 the remote area ("Common")
  bool extendedHeader = false;
};

// The creation dialog, installed by the GUI: fills the choice and returns
// false when cancelled. It accepts only when newDatabaseAccepts says so.
using NewDatabaseDialog = std::function<bool(NewDatabaseChoice&)>;
NewDatabaseDialog& newDatabaseDialog();

// The dictionary the creation dialog starts with: in the VMH edition the
// dictionary named "Vmh" (as the dictionary list spells it) when there is
// one; empty otherwise, when the dialog starts on its usual choice.
std::string startDictionary();
// The folder of the new database: the area's folder, the sub-folder and the name.
std::string newDatabaseFolder(int area, const std::string& name, const std::string& folder);
// True when the folder already holds the three tables and the user does not agree to overwrite.
bool DBASEEXIST(int area, const std::string& name, const std::string& folder);
// Whether another program or window has the tables of the database in
// `folder` open (their locks tell); says so when it has. A database that is
// overwritten must not be in use.
bool databaseInUse(const std::string& folder);
// Validates the relevé-number range of the creation dialog.
bool RANGEOKE(long minimum, long maximum);
// The checks of "&Create", in order; the first failure shows its message.
bool newDatabaseAccepts(const NewDatabaseChoice& choice);
// Creates the database of an accepted choice and opens it. False when it was not created.
bool createDatabase(NewDatabaseChoice choice);
// The command: permission and open-database checks, the dialog, the creation.
void NEWDATABASE();

// The attributes dialog, installed by the GUI: `rows` are name, folder and
// area of each known database; `fixedRow` the open database's row (-1 none).
// Returns true when something was saved.
using AttributesDialog = std::function<bool(const std::vector<std::vector<std::string>>& rows, int fixedRow, int focus)>;
AttributesDialog& attributesDialog();
// The rows of the attributes dialog: name, folder (first letter upper case), area.
std::vector<std::vector<std::string>> attributeRows();
// The command: permission check, the dialog, and re-opening the open database after a save.
// Without an open database `focus` puts the focus on the species-list (1), map (2) or dictionary (3) box.
bool MODIATTR(int focus = 0);

// Writes qdmain.set of known database `index` (0-based in GLOBAL aDbfNames)
// and updates its entry; minimum and maximum as the dialog's texts.
bool SAVEATTR(size_t index, const std::string& speciesList, const std::string& dictionary, const std::string& map,
              const std::string& minimum, const std::string& maximum);
// The rows of the view of all databases: name, folder, minimum, maximum; sorted by minimum.
std::vector<std::vector<std::string>> VIEWATTR();
