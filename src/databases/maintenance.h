#pragma once
// The Database menu's commands on whole databases: delete, rename, copy from and to a folder, re-index, renumber, append.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "databases/backup.h"
#include "foundation/tables/db_entry.h"

class Meter;

// The choices of "Renumber_Releves".
struct RenumberChoice
{
  long start = 1;
  // Dictionary position of the header field that keeps the old number; 0 for none.
  int keepIn = 0;
};

// The dialogs the commands ask through, installed by the GUI.
struct MaintenanceDialogs
{
  // "Rename_database32" and "CopyFrom32": the target name, folder and area.
  std::function<bool(const std::string& title, const std::string& button, backup::Target&)> target;
  // "Renumber_Releves": `fields` are {caption, dictionary position} of the fields that may keep the old number.
  std::function<bool(const std::string& title, const std::vector<std::pair<std::string, int>>& fields,
                     RenumberChoice&)>
      renumber;
  // "Multi_Select": nothing for "default", else the selected list (empty after Cancel).
  std::function<std::optional<std::vector<std::string>>(std::vector<std::string> available,
                                                        std::vector<std::string> selected, const std::string& title)>
      multiSelect;
};
MaintenanceDialogs& maintenanceDialogs();

// Each returns true when the known databases must be read again.
bool DELDATABASE_(const DbEntry& entry);
bool RENAMEDATABASE_(const DbEntry& entry);
bool COPYFROM_(const std::string& sourceFolder);
bool COPYTO_(const DbEntry& entry, const std::string& targetFolder = {});
bool REINDEX_(const DbEntry& entry);
bool RENUM_(const DbEntry& entry);
// Renumbers the open database's tables (hab exclusive) from `start`; keeps
// the old number in header field `keepIn` (dictionary position) when not 0.
bool RENUM__(Meter* meter, long start, int keepIn);
bool APPENDDBASE_(const DbEntry& entry);

// The header form: "Organise header data", and its reset after the header fields changed.
void DEFINEFORM();
void RESETFORM(const DbEntry& entry);
std::optional<std::vector<std::string>> MULTISELECT(std::vector<std::string> available,
                                                    std::vector<std::string> selected,
                                                    const std::string& title = "Multiple select picklist");

// A renumbering that stopped part-way is finished when the database opens next.
bool recoverRenumbering(const std::string& folder);

// Registers the menu commands of these functions.
void registerMaintenanceCommands();
