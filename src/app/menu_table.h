#pragma once
// The main menu as data: every entry's text, status message, bitmap, accelerator, enabling rule and command.

#include <string>
#include <vector>

#include "app/menu_state.h"

// Enabling rules, evaluated whenever a menu is shown and again before a command runs.
enum class Enable
{
  Always,
  Known,         // at least one database is known
  Open,          // at least one database is open
  One,           // exactly one database is open
  None,          // no database is open
  Rel,           // one open database whose header index holds a relevé
  Sel,           // the selection table is open and holds a relevé
  Mark,          // one open database, not remote, or level below 4 with embargo rights
  OneAndSel,
  MarkAndSel,
  EditMode,      // one, not the monitoring layout (or the X&K edition), editing allowed
  OneIndicators, // one, and the species list's folder has its indicator files
  Query,         // open with a user level below 4, or mark
  SelLevel0,     // sel, and user level 0
  ManyDicts,     // more than one dictionary folder
  AnySpecies,    // at least one species list
  ManySpecies,   // more than one species list
  DictionaryRight, // the user may edit popup lists and dictionaries
};

// Entries that exist only when a condition held as the menu was built.
enum class Built
{
  Always,
  Phylogen,  // the popup folder holds phylogen.dbf
  Level0,    // the user level is 0
  Developer, // the developer account is logged on
};

enum class EntryKind
{
  Item,
  Separator,
  MruPopups,   // the items of the popup-list MRU list
  MruSpecies,  // the items of the species-list MRU list
};

struct MenuEntry
{
  const char* path;     // top-level menu and sub-menus, joined by ">" ("&Database>Backup/Restore")
  EntryKind kind;
  const char* text;     // with "&" access keys; a tab separates the shortcut shown
  const char* status;   // message-bar text
  const char* bitmap;   // bitmap resource name, empty when none
  const char* accel;    // real accelerator ("Ctrl+O"), empty when none
  Enable enable;
  const char* command;  // command id (see CommandRegistry)
  Built built;
};

// The top-level menus in order.
const std::vector<std::string>& topLevelMenus();
// Every entry, in menu order.
const std::vector<MenuEntry>& mainMenuEntries();

bool isEnabled(Enable rule, const MenuState& state);
bool isBuilt(Built rule, const MenuBuildState& state);
// A top-level menu is enabled when idle; "&Import" also needs one open database.
bool isTopLevelEnabled(const std::string& menu, const MenuState& state);
