#include "species/flora_dialogs.h"

#include <cstdlib>

#include "foundation/ui/ui.h"

namespace {

// The list dialogs built from the shared dialog functions: a list choice and
// one-line inputs. They serve until the GUI installs its own.
class SharedFloraDialogs : public FloraDialogs
{
public:
  bool createList(const NameAction& create) override
  {
    std::string name;
    while (ui().getText("New species list", "Name", name))
      if (create(name))
        return true;
    return false;
  }

  bool pickList(const std::string& dialog, const std::vector<std::string>& lists, const NameAction& action,
                int) override
  {
    for (;;) {
      const int chosen = ui().chooseFromList(lists, dialog, "&Ok");
      if (chosen < 0 || chosen >= static_cast<int>(lists.size()))
        return false;
      if (action(lists[static_cast<size_t>(chosen)]))
        return true;
    }
  }

  bool renameList(const std::vector<std::string>& lists, const RenameAction& rename) override
  {
    for (;;) {
      const int chosen = ui().chooseFromList(lists, "Rename species list", "&Ok");
      std::string name;
      if (chosen < 0 || chosen >= static_cast<int>(lists.size()) || !ui().getText("Rename species list", "New name", name))
        return false;
      if (rename(lists[static_cast<size_t>(chosen)], name))
        return true;
    }
  }

  bool synchronise(const std::vector<std::string>& lists, SyncChoice& choice) override
  {
    for (;;) {
      const int source = ui().chooseFromList(lists, "Source species list", "&Ok");
      const int target = source < 0 ? -1 : ui().chooseFromList(lists, "Target species list", "&Ok");
      std::string lowest = std::to_string(choice.lowest);
      if (target < 0 || !ui().getText("Synchronise", "Only copy species numbers >=", lowest))
        return false;
      if (source == target) {
        ui().alert("Source and target species list are the same");
        continue;
      }
      choice.source = lists[static_cast<size_t>(source)];
      choice.target = lists[static_cast<size_t>(target)];
      choice.lowest = std::atoi(lowest.c_str());
      return true;
    }
  }

  // The name by the one-line input and the species names from the first
  // field chosen; nothing else is included.
  bool importList(const std::string& title, const std::vector<std::string>& fields, const ImportAction& run) override
  {
    SpeciesListImport choice;
    for (;;) {
      if (!ui().getText(title, "Name of the new species list", choice.name))
        return false;
      const int field = ui().chooseFromList(fields, "Field with the species names", "&Import");
      if (field < 0 || field >= static_cast<int>(fields.size()))
        return false;
      choice.nameField = fields[static_cast<size_t>(field)];
      if (run(choice, nullptr, {}))
        return true;
    }
  }

  bool exportLayout(int& layout) override
  {
    const int chosen = ui().chooseFromList({"Full list", "Limited list for JUICE", "Limited list for TABWIN"},
                                           "Export species list", "&OK");
    if (chosen < 0)
      return false;
    layout = chosen + 1;
    return true;
  }
};

FloraDialogs* g_installed = nullptr;

} // namespace

FloraDialogs& floraDialogs()
{
  static SharedFloraDialogs shared;
  return g_installed ? *g_installed : shared;
}

void setFloraDialogs(FloraDialogs* dialogs) { g_installed = dialogs; }
