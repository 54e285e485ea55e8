/*
 * Checks the rules that decide which main-menu entries are built and enabled, the list of recently
 * used databases, and some menu actions. The rules take their state as an argument, so the tests
 * fill a MenuState or MenuBuildState, look up a table row by its command and ask for the verdict
 * without starting the program. The list and the coordinate format are tested on an ini file in a
 * temporary folder, which is read back after the calls. The format test also installs its own
 * ACCESS and GLOBAL as the global objects and has to take them out before they are destroyed.
 */
#include <gtest/gtest.h>

#include <set>

#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "platform/ini/ini_file.h"
#include "app/menu.h"
#include "app/menu_table.h"
#include "app/mru_list.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

// A state after loading, with three known databases and the selection open; fields not set here
// keep their defaults. The index count is 60 with exactly one database open and 0 with none or
// two.
MenuState idleWith(int open, long selected)
{
  MenuState s;
  s.idle = true;
  s.knownDatabases = 3;
  s.openDatabases = open;
  s.selectionOpen = true;
  s.selectedReleves = selected;
  s.relevesInIndex = open == 1 ? 60 : 0;
  return s;
}

// Returns the first row with this command, which matters when a command stands in more than one
// menu. An unknown command throws, so a misspelled name fails the test instead of being judged by
// some other row.
const MenuEntry& entry(const std::string& command)
{
  for (const MenuEntry& e : mainMenuEntries())
    if (command == e.command)
      return e;
  throw std::runtime_error("no entry " + command);
}

} // namespace

TEST(MenuTable, EnablingRulesOverTheStatesOfTheRun)
{
  struct Case
  {
    const char* name;
    MenuState state;
    std::set<std::string> enabled;  // commands expected enabled among those checked
  };
  MenuState noneKnown = idleWith(0, 0);
  noneKnown.knownDatabases = 0;
  // A command named in a case's enabled set but missing from this list would go untested.
  const std::vector<std::string> checked = {"OPENDATABASE", "BROWSE:End", "APPENDDBASE", "_EXPORT:25",
                                            "_EXPORT:32",   "MERGERELEVES", "BROWSE:Filter", "ACCESS:DirDialog",
                                            "_QUERY",       "_EXPORT:40",  "SELECTION:DeSelectAll", "NEWDATABASE"};
  const Case cases[] = {
      {"no database known", noneKnown, {"ACCESS:DirDialog", "NEWDATABASE"}},
      {"none open", idleWith(0, 0), {"OPENDATABASE", "ACCESS:DirDialog", "NEWDATABASE"}},
      {"one open, empty selection",
       idleWith(1, 0),
       {"OPENDATABASE", "BROWSE:End", "APPENDDBASE", "_EXPORT:32", "BROWSE:Filter", "_QUERY", "NEWDATABASE"}},
      {"one open, selection",
       idleWith(1, 5),
       {"OPENDATABASE", "BROWSE:End", "APPENDDBASE", "_EXPORT:25", "_EXPORT:32", "MERGERELEVES", "BROWSE:Filter",
        "_QUERY", "_EXPORT:40", "SELECTION:DeSelectAll", "NEWDATABASE"}},
      {"two open, selection", idleWith(2, 5), {"OPENDATABASE", "BROWSE:End", "_EXPORT:25", "_QUERY", "_EXPORT:40",
                                               "NEWDATABASE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& command : checked) {
      SCOPED_TRACE(command);
      // Checks both directions, as a command not listed for the case has to be off.
      // ACCESS:DirDialog, for example, is on with no database open and off with one.
      EXPECT_EQ(isEnabled(entry(command).enable, c.state), c.enabled.count(command) > 0);
    }
  }
  // The remote area without embargo rights takes away the marking commands.
  MenuState remote = idleWith(1, 5);
  remote.openInRemoteArea = true;
  remote.embargo = false;
  EXPECT_FALSE(isEnabled(entry("BROWSE:MarkSel").enable, remote));
  remote.embargo = true;
  EXPECT_TRUE(isEnabled(entry("BROWSE:MarkSel").enable, remote));
  // embargo is still true from the step before, so the user level alone switches both entries off.
  remote.userLevel = 4;
  EXPECT_FALSE(isEnabled(entry("BROWSE:MarkSel").enable, remote));
  EXPECT_FALSE(isEnabled(entry("_QUERY").enable, remote));
  // The dictionary is edited with the right to edit dictionaries, whatever is open.
  MenuState editor = idleWith(0, 0);
  EXPECT_FALSE(isEnabled(entry("MODIDICTIONARY").enable, editor));
  editor.dictionaryRight = true;
  EXPECT_TRUE(isEnabled(entry("MODIDICTIONARY").enable, editor));
}

TEST(MenuTable, TopLevelMenusFollowTheLoadingPhaseAndImportNeedsOneDatabase)
{
  // The default state has idle unset, which stands for the loading phase.
  const MenuState loading;
  for (const std::string& menu : topLevelMenus()) {
    SCOPED_TRACE(menu);
    EXPECT_FALSE(isTopLevelEnabled(menu, loading));
    EXPECT_EQ(isTopLevelEnabled(menu, idleWith(1, 0)), true);
    // With two databases open the Import menu is off while the other menus stay on.
    EXPECT_EQ(isTopLevelEnabled(menu, idleWith(2, 0)), menu != "&Import");
  }
}

TEST(MenuTable, EntriesBuiltOnlyWhenTheirConditionHeld)
{
  // Differs from full in having a user level set, no phylogen file and no developer right; full
  // keeps the default level.
  MenuBuildState plain;
  plain.userLevel = 1;
  MenuBuildState full;
  full.phylogenFile = true;
  full.developer = true;
  EXPECT_FALSE(isBuilt(entry("_EXPORT:26").built, plain));
  EXPECT_TRUE(isBuilt(entry("_EXPORT:26").built, full));
  EXPECT_FALSE(isBuilt(entry("MEANPHYLOGENETICDISTANCE").built, plain));
  EXPECT_FALSE(isBuilt(entry("ACCESS:DirDialog").built, plain));
  EXPECT_TRUE(isBuilt(entry("ACCESS:DirDialog").built, full));
  EXPECT_FALSE(isBuilt(entry("FLORA:EnDecryptDlg:1").built, plain));
  std::set<std::string> commands;
  for (const MenuEntry& e : mainMenuEntries())
    if (e.kind == EntryKind::Item) {
      // insert reports false for a pair it already holds. Path and command are joined, so a
      // command may appear in two menus but not twice in the same one.
      EXPECT_TRUE(commands.insert(std::string(e.path) + "|" + e.command).second) << e.command;
    }
}

TEST(MruList, NewestFirstMovesChosenToTopAndDropsTheOldest)
{
  TempDir dir;
  const std::string ini = dir.write("qdmain.ini", "[Mru databases]\r\n1=Old\r\n");
  MruList list(ini, "Mru databases", 10, "Open database");
  for (int i = 1; i <= 10; ++i)
    list.add("Db" + std::to_string(i));
  std::vector<std::string> items = list.items();
  ASSERT_EQ(items.size(), 10u);
  EXPECT_EQ(items.front(), "Db10");
  EXPECT_EQ(items.back(), "Db1");  // "Old" was pushed out by the eleventh entry
  list.add("db3");                 // choosing one moves it to the top
  items = list.items();
  EXPECT_EQ(items.front(), "db3");
  EXPECT_EQ(items.size(), 10u);
  EXPECT_EQ(IniFile::read(ini, "Mru databases", "1"), "db3");
  // The match ignores case, so db3 replaces Db3 instead of joining it. The order is now db3, Db10
  // down to Db4, Db2, Db1, which leaves Db1 under key 10.
  EXPECT_EQ(IniFile::read(ini, "Mru databases", "10"), "Db1");
  // Nine names remain and are numbered from 1 again, so key 10 has to disappear from the ini file
  // or the last name would be read twice.
  list.remove("DB5");
  EXPECT_EQ(list.items().size(), 9u);
  EXPECT_FALSE(IniFile(ini).has("Mru databases", "10"));
  EXPECT_EQ(MruList::menuText(2, "Heide"), "&2 Heide");
  EXPECT_EQ(MruList::menuText(3, "Braun & T\xFCxen"), "&3 Braun && T\xFCxen") << "a name's & marks no shortcut";
}

TEST(MenuActions, LongLatFormatWritesItsKeysAndAsksForTheFormatString)
{
  TempDir dir;
  TestUi ui;
  ACCESS access(dir.path());
  GLOBAL global;
  // setLongLatFormat and FORMATLONGLAT take no settings object, so they reach these two through
  // the global accessors.
  setOACCESS(&access);
  setOGLOBAL(&global);
  setLongLatFormat(1);
  EXPECT_EQ(global.nFormatLongLat, 1);
  EXPECT_EQ(IniFile::read(access.cIniFile, "User", "Format long/lat"), "1");
  // Format 2 asks for a format string, where format 1 did not. The trailing blanks of the answer
  // are trimmed before it is stored.
  ui.answerText("DD MM SS.S   ");
  setLongLatFormat(2);
  EXPECT_EQ(global.nFormatLongLat, 2);
  EXPECT_EQ(IniFile::read(access.cIniFile, "User", "Format long/lat"), "2");
  EXPECT_EQ(IniFile::read(access.cIniFile, "User", "Formatstring long/lat"), "DD MM SS.S");
  ASSERT_EQ(ui.shown().back().title, "Format for Latitude/Logitude");
  // Cancelling has to leave the stored format string as it was.
  ui.answerCancel();
  FORMATLONGLAT();
  EXPECT_EQ(IniFile::read(access.cIniFile, "User", "Formatstring long/lat"), "DD MM SS.S");
  EXPECT_EQ(aboutText(), "Quadrell for Windows 2.106\r\nInternational single user version");
  // Both point to locals of this test and would dangle after it returns.
  setOACCESS(nullptr);
  setOGLOBAL(nullptr);
}

TEST(MenuActions, HelpLinksOpenOnlyWebAddresses)
{
  TempDir dir;
  struct Case
  {
    const char* content;
    const char* url;
  };
  // The key is found in either case and with either line ending. http and https addresses are
  // returned as they stand; another scheme or a text without an address gives an empty string.
  const Case cases[] = {
      {"[InternetShortcut]\r\nURL=https://example.org/quadrell\r\n", "https://example.org/quadrell"},
      {"[InternetShortcut]\nurl=http://example.org/\n", "http://example.org/"},
      {"[InternetShortcut]\r\nURL=file:///etc/passwd\r\n", ""},
      {"[InternetShortcut]\r\nURL=javascript:alert(1)\r\n", ""},
      {"no address at all", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    EXPECT_EQ(urlFromShortcut(dir.write("link.url", c.content)), c.url);
  }
  // A file that does not exist is treated like one without an address.
  EXPECT_EQ(urlFromShortcut(dir.file("missing.url")), "");
}
