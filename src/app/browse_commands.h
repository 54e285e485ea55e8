#pragma once
// The menu commands of the browse of the open database and its share of the menu state.

// Registers "BROWSE:End", "BROWSE:MarkSel", "BROWSE:Filter",
// "BROWSE:ChangeEditMode", "BROWSE:CopyReleve" and the header maintenance
// commands, installs the browse's replace dialog and grid conversion, and (once)
// the menu-state source that counts the relevés in the header index.
void registerBrowseCommands();
