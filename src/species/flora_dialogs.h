#pragma once
// The dialogs of the species-list commands: they gather a choice and hand it to the manager's worker.

#include <functional>
#include <string>
#include <vector>

#include "species/species_list_import.h"

class Meter;

// Each dialog runs its worker when its action button is pressed and closes
// when the worker returns true; it returns whether it closed that way. A
// worker that refuses (false) leaves the dialog open for another try.
class FloraDialogs
{
public:
  using NameAction = std::function<bool(const std::string& name)>;
  using RenameAction = std::function<bool(const std::string& oldName, const std::string& newName)>;
  using Say = std::function<void(const std::string&)>;
  // Runs an import of the choice on the dialog's progress bar and status
  // text; false (the dialog stays open) when the choice was refused.
  using ImportAction = std::function<bool(const SpeciesListImport& choice, Meter* meter, const Say& say)>;

  // The source and target lists and the lowest species number to copy.
  struct SyncChoice
  {
    std::string source;
    std::string target;
    int lowest = 90000;
  };

  virtual ~FloraDialogs() = default;
  // New_Species_List: entry 101 (the new name), Create (1), Cancel (2), Help (998).
  virtual bool createList(const NameAction& create) = 0;
  // A list box 101 over `lists` (the first selected) and the action button 1:
  // Delete_Species_List, REINDEX_Species_List, decrypt_ and encrypt_species_list.
  // `dialog` is the dialog's resource name; `helpTopic` 0 when it has no Help.
  virtual bool pickList(const std::string& dialog, const std::vector<std::string>& lists, const NameAction& action,
                        int helpTopic) = 0;
  // Rename_Species_List: list box 101 (old name), entry 102 (new name), Rename (1).
  virtual bool renameList(const std::vector<std::string>& lists, const RenameAction& rename) = 0;
  // Synchronise: combos 101 and 102 over `lists`, entry 103; false on Cancel.
  // The same list as source and target is refused in the dialog.
  virtual bool synchronise(const std::vector<std::string>& lists, SyncChoice& choice) = 0;
  // Import_Specieslist over the source table open as "sou", titled `title`,
  // its combo boxes offering `fields`. Import (1) runs `run`, after which the
  // dialog closes when the choice was taken; true when it ran.
  virtual bool importList(const std::string& title, const std::vector<std::string>& fields, const ImportAction& run) = 0;
  // Export_specieslist: the layout chosen (1 "Full list", 2 "Limited list for
  // JUICE", 3 "Limited list for TABWIN"), starting from `layout`; false on Cancel.
  virtual bool exportLayout(int& layout) = 0;
};

// The installed dialogs; before the GUI installs its own, dialogs built from
// the shared dialog functions (list choice and one-line input).
FloraDialogs& floraDialogs();
// Installs `dialogs` (not owned); nullptr restores the built-in ones.
void setFloraDialogs(FloraDialogs* dialogs);
