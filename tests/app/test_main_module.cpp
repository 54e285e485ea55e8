/*
 * Runs the program's start-up, loading and closing sequence on a sample installation copied into a
 * temporary folder, and checks how edition words on the command line set flags and the title
 * suffix. The fixture copies the installation and shuts the program down; the tests call startUp
 * themselves, usually followed by loadingPhase, and read the outcome through global accessors such
 * as OGLOBAL and OACCESS. As that state is global, startUp has to come before its use, and a
 * second start within a test follows a shutDown. Dialog answers are queued in TestUi before the
 * call that asks, and the texts shown are inspected afterwards.
 */
#include "app/main_module.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/files/run_log.h"
#include "foundation/ui/terminate.h"
#include "platform/ini/ini_file.h"
#include "platform/table/table_log.h"
#include "releves/selection.h"
#include "foundation/ui/command_registry.h"
#include "app/menu.h"
#include "app/menu_state.h"
#include "foundation/tables/workspace.h"
#include "releves/browse.h"
#include "platform/table/work_area.h"
#include "app/database_commands.h"
#include "databases/opendatabase.h"
#include "sample_copy.h"
#include "species/flora.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace fs = std::filesystem;

TEST(EditionWords, FlagsAndTitleSuffix)
{
  // Needed for the row that passes the path of a folder that really exists.
  TempDir dir;
  struct Case
  {
    std::string first;
    std::string second;
    std::string suffix;
    bool GLOBAL::*flag;  // nullptr: no flag is set
  };
  const Case cases[] = {
      {"", "", "", nullptr},
      {"/salt", "", "    [SALT]", &GLOBAL::lSaltVersion},
      {"SALT", "", "    [SALT]", &GLOBAL::lSaltVersion},
      {"C:\\QDESKTOP\\", "", "", nullptr},                     // a path with a backslash is no edition word
      {dir.path(), "", "", nullptr},                           // nor an existing folder
      {"C:\\QDESKTOP\\", "vmh", "", nullptr},                  // substring test is case-sensitive
      {"C:\\QDESKTOP\\", "VMH", "    [Velmarhuis]", &GLOBAL::lVmhVersion},
      {"rkq", "", "    [RKQ]", &GLOBAL::lRkqVersion},          // RKQ alone is sought upper-cased
      {"x&k", "", "    [X&K]", &GLOBAL::lX_KVersion},          // exact word after upper-casing
      {"velderhof", "", "    [Velderhof]", &GLOBAL::lVhVersion},
      {"zudidedo", "", "    [Daduvuz]", &GLOBAL::lDaduvuzVersion},
      {"DADUVUZ", "", "    [Daduvuz]", &GLOBAL::lDaduvuzVersion},
      {"daduvuz", "", "", nullptr},
      {"RIDOZIZEZ", "", "    [Rubus]", &GLOBAL::lRubusVersion},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first + " | " + c.second);
    // A new object for each row, since a flag set by one row would otherwise still be set in the
    // next.
    GLOBAL g;
    EXPECT_EQ(applyEditionWords(c.first, c.second, g), c.suffix);
    const bool GLOBAL::*flags[] = {&GLOBAL::lSaltVersion, &GLOBAL::lVmhVersion, &GLOBAL::lRkqVersion,
                                   &GLOBAL::lX_KVersion,  &GLOBAL::lVhVersion,  &GLOBAL::lDaduvuzVersion,
                                   &GLOBAL::lRubusVersion};
    // The whole set is compared, not just the expected flag: for "rkq" lRkqVersion has to be true
    // and the six others false. A null c.flag equals none of the pointers, so such a row demands
    // that all seven are false.
    for (auto f : flags)
      EXPECT_EQ(g.*f, f == c.flag);
  }
}

TEST(EditionWords, LastMatchGivesTheSuffixAndCommandLineIsJoined)
{
  GLOBAL g;
  // Both words stand in the second argument and both flags are set, yet a single suffix comes
  // back, the one for VMH.
  EXPECT_EQ(applyEditionWords("x", "SALT VMH", g), "    [Velmarhuis]");
  EXPECT_TRUE(g.lSaltVersion);
  EXPECT_TRUE(g.lVmhVersion);
  EXPECT_EQ(g.cCommandLine, "x SALT VMH");
}

// Leaves the start to the test, so that a test can first damage or remove files of the
// installation. TearDown runs before the members are destroyed, so the folder still exists when
// the program shuts down. shutDown has to bear being called when startUp returned false, and a
// second time when the test has already called it.
class StartUp : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string error;
    // The tests that open a database repeat this copy with true.
    ASSERT_TRUE(copySampleInstallation(dir.path(), false, error)) << error;
  }
  void TearDown() override { shutDown(); }

  TempDir dir;
  TestUi ui;
};

TEST_F(StartUp, CloseIsRefusedWhileLoadingAndRemovesTheRunMarker)
{
  std::string suffix;
  ASSERT_TRUE(startUp(dir.path(), "", suffix));
  EXPECT_EQ(suffix, "");
  EXPECT_EQ(OACCESS()->nLevel, 0);
  EXPECT_EQ(OACCESS()->cLocQdDir, dir.path() + "DATA/");
  EXPECT_TRUE(OGLOBAL()->lWait);
  // startUp leaves lWait set, and while it is set a close request is refused; loadingPhase clears
  // it at its end.
  EXPECT_FALSE(closeRequest());

  loadingPhase();
  EXPECT_FALSE(OGLOBAL()->lWait);
  EXPECT_FALSE(OACCESS()->lRebuild);
  // The marker exists while the program runs and goes with an accepted close request. One that is
  // still there at the next start sets lRebuild, as a later test shows.
  EXPECT_TRUE(fs::exists(dir.file("DATA/qdmain.log")));

  EXPECT_TRUE(closeRequest());
  EXPECT_FALSE(fs::exists(dir.file("DATA/qdmain.log")));
  EXPECT_TRUE(ui.sawText("Closing Quadrell...           "));
}

// The species-list manager exists from start-up; loading scans the lists and
// the commands of the species-list menu are there.
TEST_F(StartUp, LoadingScansTheSpeciesLists)
{
  std::string suffix;
  ASSERT_TRUE(startUp(dir.path(), "", suffix));
  ASSERT_NE(OFLORA(), nullptr);
  loadingPhase();
  EXPECT_EQ(OFLORA()->aFloras, std::vector<std::string>{"W_europe"});
  EXPECT_EQ(OFLORA()->cAlias, "W_europe");
  EXPECT_TRUE(CommandRegistry::instance().has("FLORA:EnDecryptDlg:2"));
  EXPECT_EQ(currentMenuState().speciesLists, 1);
  // The sample list comes with its indicator values; without them the item is off.
  EXPECT_TRUE(currentMenuState().indicatorFiles);
  // Removed after loading, without a restart: the menu state has to look at the files again when
  // it is asked for.
  std::filesystem::remove(dir.path() + "SPECIES/W_europe/zudidedo.set");
  EXPECT_FALSE(currentMenuState().indicatorFiles);
}

TEST_F(StartUp, AnUnreadableListIsLeftOutAndTheOthersAreOffered)
{
  // Lines logged before this point would spoil the count of two below.
  clearRunLog();
  dir.write("SPECIES/Broken/species.dbf", "no table at all");
  // The escape ends before the g, which is no hex digit, so the file starts with one byte of value
  // 3 followed by plain text. Both damaged lists are written before the start, because
  // loadingPhase scans the folders.
  dir.write("SPECIES/Aaa_first/species.dbf", "\x03garbage");
  std::string suffix;
  ASSERT_TRUE(startUp(dir.path(), "", suffix));
  loadingPhase();
  EXPECT_FALSE(terminating());
  EXPECT_EQ(OFLORA()->aFloras, std::vector<std::string>{"W_europe"});
  EXPECT_FALSE(OGLOBAL()->lWait);
  ASSERT_EQ(runLogLines().size(), 2u);
  // rfind with position 0 tests for a prefix, which leaves the reason after the colon free.
  // Aaa_first is logged before Broken although it was written later, so the order follows the
  // names.
  EXPECT_EQ(runLogLines()[0].rfind("Species list 'Aaa_first' left out: ", 0), 0u);
  EXPECT_EQ(runLogLines()[1].rfind("Species list 'Broken' left out: ", 0), 0u);
  EXPECT_TRUE(ui.texts("stop").empty());
}

TEST_F(StartUp, TerminateDuringLoadingEndsTheProgram)
{
  int ended = 0;
  // The handler refers to the local counter, so it has to be taken out again before the test
  // returns.
  setTerminateHandler([&ended] { ++ended; });
  // Without this folder the scan finds no list, and loading has to ask for another species
  // directory.
  fs::remove_all(dir.file("SPECIES/W_europe"));
  std::string suffix;
  ASSERT_TRUE(startUp(dir.path(), "", suffix));
  // Queued before loadingPhase, which puts the question; cancelling it ends the program.
  ui.answerCancel();
  loadingPhase();
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(ui.sawText("No species lists found. Redefine the species directory"));
  EXPECT_EQ(OSELECT(), nullptr) << "loading stops at the step that ended the program";
  EXPECT_TRUE(OGLOBAL()->lWait);
  // lWait is still set, which made closeRequest refuse in the first test of this fixture. With the
  // program already ending, the same call is accepted and removes the marker.
  EXPECT_TRUE(closeRequest()) << "the close sequence runs although loading never finished";
  EXPECT_FALSE(fs::exists(dir.file("DATA/qdmain.log")));
  // Taking the handler out also resets terminating(), so the ending does not carry over into the
  // next test.
  setTerminateHandler({});
  EXPECT_FALSE(terminating());
}

TEST_F(StartUp, RunMarkerLeftByAnAbortedRunSetsRebuildAndRenewsTheSelectionIndex)
{
  std::string suffix;
  ASSERT_TRUE(startUp(dir.path(), "", suffix));
  loadingPhase();
  ASSERT_NE(OSELECT(), nullptr);
  EXPECT_TRUE(OSELECT()->isOpen());
  EXPECT_TRUE(closeRequest());
  // The first run is closed in the regular way, so that a sound index is on disk before the test
  // damages it.
  shutDown();
  ASSERT_TRUE(fs::exists(dir.file("DATA/selected.cdx")));
  // A run that ended without closing leaves its marker and a damaged index.
  dir.write("DATA/qdmain.log", "");
  dir.write("DATA/selected.cdx", "garbage that is no index");
  ASSERT_TRUE(startUp(dir.path(), "", suffix));
  loadingPhase();
  EXPECT_TRUE(OACCESS()->lRebuild);
  EXPECT_TRUE(OSELECT()->isOpen());
  // The text written over the index is 24 bytes long, so a size above 100 shows that the file was
  // built anew and not just opened.
  EXPECT_GT(fs::file_size(dir.file("DATA/selected.cdx")), 100u);
}

TEST_F(StartUp, AnUnusableTemporaryFolderStopsTheStartUpWithItsReason)
{
  const std::string file = dir.write("tmpfile", "not a folder");
  // The pointers from getenv may become invalid once setenv changes the environment, so the values
  // are copied into keep. After that the pointers serve merely to tell a variable that was set
  // from one that was not.
  const char* saved[] = {std::getenv("TMP"), std::getenv("TEMP")};
  const std::string keep[] = {saved[0] ? saved[0] : "", saved[1] ? saved[1] : ""};
  setenv("TMP", file.c_str(), 1);
  std::string suffix;
  const bool started = startUp(dir.path(), "", suffix);
  // Restored before the first check, as a failing ASSERT would leave the test with TMP still
  // pointing at the file. A variable that was not set is removed again, because an empty value is
  // not the same as none.
  for (int i = 0; i < 2; ++i) {
    const char* name = i == 0 ? "TMP" : "TEMP";
    if (saved[i])
      setenv(name, keep[i].c_str(), 1);
    else
      unsetenv(name);
  }
  EXPECT_FALSE(started);
  ASSERT_EQ(ui.texts("stop").size(), 1u);
  EXPECT_EQ(ui.texts("stop")[0].rfind("Quadrell cannot start: there is no usable temporary folder.\r\n", 0), 0u);
  EXPECT_NE(ui.texts("stop")[0].find(file + " is a file, not a folder"), std::string::npos);
}

TEST_F(StartUp, CleanTempDirErasesOnlyWorkFilesOfThePrivateFolder)
{
  std::string suffix;
  ASSERT_TRUE(startUp(dir.path(), "", suffix));
  GLOBAL& g = *OGLOBAL();
  // Points the cleaning at a folder inside the test's own directory before any file is erased.
  g.cTempDir = dir.path() + "tmp/";
  // The upper-case extension checks that case is ignored. Of the files below, the .xml stays for
  // its extension and sub/inner.dbf because subfolders are not entered.
  dir.write("tmp/work.DBF", "x");
  dir.write("tmp/work.cdx", "x");
  dir.write("tmp/QdGoogleEarth.kml", "x");
  dir.write("tmp/qdgoogleearth.kmz", "x");  // the name the globe-viewer command writes
  dir.write("tmp/releves_1.xml", "x");
  dir.write("tmp/sub/inner.dbf", "x");
  dir.write("outside.dbf", "x");
  g.CleanTempDir();
  EXPECT_FALSE(fs::exists(dir.file("tmp/work.DBF")));
  EXPECT_FALSE(fs::exists(dir.file("tmp/work.cdx")));
  EXPECT_FALSE(fs::exists(dir.file("tmp/QdGoogleEarth.kml")));
  EXPECT_FALSE(fs::exists(dir.file("tmp/qdgoogleearth.kmz")));
  EXPECT_TRUE(fs::exists(dir.file("tmp/releves_1.xml")));
  EXPECT_TRUE(fs::exists(dir.file("tmp/sub/inner.dbf")));
  EXPECT_TRUE(fs::exists(dir.file("outside.dbf")));
  g.cTempDir = "relative/";
  dir.write("relative/x.dbf", "x");
  g.CleanTempDir();
  EXPECT_TRUE(fs::exists(dir.file("relative/x.dbf")));
}

TEST_F(StartUp, HooksAreInstalledBeforeTheFoldersAreChecked)
{
  struct Case
  {
    bool dropLocalKey;
    int dialogs;
  };
  // With the ini file intact the start asks nothing; with an empty LocalDir it calls dirDialog
  // once. A hook installed after the folder check would leave the count at 0 in the second round.
  for (const Case c : {Case{false, 0}, Case{true, 1}}) {
    SCOPED_TRACE(c.dropLocalKey);
    if (c.dropLocalKey)
      IniFile(dir.path() + "qdmain.ini").set("Directories", "LocalDir", "");
    int dialogs = 0;
    std::string suffix;
    // The callback runs inside startUp, when the global objects already exist: the GLOBAL it
    // receives is the one OGLOBAL() returns.
    ASSERT_TRUE(startUp(dir.path(), "", suffix, [&](GLOBAL& global, ACCESS& access) {
      EXPECT_EQ(&global, OGLOBAL());
      access.dirDialog = [&](bool reload) {
        EXPECT_FALSE(reload);
        ++dialogs;
      };
    }));
    EXPECT_EQ(dialogs, c.dialogs);
    // Ends this run before the next round starts one, and before the counter that the hook refers
    // to goes out of scope.
    shutDown();
  }
}

// Repairs the table engine makes on its own reach the run's log, the
// file name in the program's code page.
TEST_F(StartUp, TableRepairsGoToTheRunLog)
{
  std::string suffix;
  ASSERT_TRUE(startUp(dir.path(), "", suffix, {}));
  clearRunLog();
  // C3 A9 are the two UTF-8 bytes of é; the log holds the letter as the single byte E9, as
  // Windows-1252 does.
  logTableRepair("/data/caf\xC3\xA9.cdx: tag NAME rebuilt");
  ASSERT_EQ(runLogLines().size(), 1u);
  EXPECT_EQ(runLogLines()[0], "/data/caf\xE9.cdx: tag NAME rebuilt");
}

// The browse closes the database with its header window, and reopening
// brings the database back with a new browse.
TEST_F(StartUp, ClosingTheBrowseClosesTheDatabaseAndReopeningRestoresIt)
{
  std::string error;
  // Copies over the installation from SetUp, this time with the database.
  ASSERT_TRUE(copySampleInstallation(dir.path(), true, error)) << error;
  std::string suffix;
  ASSERT_TRUE(startUp(dir.path(), "", suffix));
  loadingPhase();
  ASSERT_EQ(OGLOBAL()->aDbfNames.size(), 1u);
  DbEntry demo = OGLOBAL()->aDbfNames.front();
  // As the Open command does: open, list the database as open, show the browse.
  ASSERT_TRUE(OPENDATABASE_(demo));
  OGLOBAL()->aDbfSels = {demo};
  databaseWindows().showBrowse();
  ASSERT_NE(OBROWSE(), nullptr);  // the browse the menu commands reach
  EXPECT_TRUE(Workspace::instance().used("hab"));

  // Forgets the messages of the first opening, so that an empty meter list speaks for the
  // reopening alone.
  ui.clear();
  ASSERT_TRUE(REOPENDATABASE());
  EXPECT_TRUE(ui.texts("meter").empty());  // current indexes are not rebuilt
  EXPECT_TRUE(Workspace::instance().used("hab"));
  EXPECT_EQ(OGLOBAL()->aDbfSels.size(), 1u);
  // Asked for again instead of kept from before, because reopening makes a new browse and an old
  // pointer would not refer to it.
  ASSERT_NE(OBROWSE(), nullptr);

  OBROWSE()->Close();
  EXPECT_TRUE(OGLOBAL()->aDbfSels.empty());
  EXPECT_FALSE(Workspace::instance().used("hab"));
  EXPECT_FALSE(Workspace::instance().used("abu"));
  EXPECT_FALSE(REOPENDATABASE());  // nothing open
}

// Saving the browse state closes the database; restoring opens it again on
// the same relevé, through the host the start-up installed.
TEST_F(StartUp, SavedBrowseStateBringsTheDatabaseBackOnTheSameReleve)
{
  std::string error;
  ASSERT_TRUE(copySampleInstallation(dir.path(), true, error)) << error;
  std::string suffix;
  ASSERT_TRUE(startUp(dir.path(), "", suffix));
  loadingPhase();
  GLOBAL& g = *OGLOBAL();
  ASSERT_NE(g.statusHost, nullptr);
  DbEntry demo = g.aDbfNames.front();
  ASSERT_TRUE(OPENDATABASE_(demo));
  g.aDbfSels = {demo};
  databaseWindows().showBrowse();
  WorkArea* hab = Workspace::instance().area("hab");
  ASSERT_GE(hab->recCount(), 3u);
  // Any record other than the first will do: coming back on record 3 shows that the position was
  // restored and not merely left at the start of a newly opened table.
  hab->goTo(3);
  g.SaveDbStatus();
  EXPECT_FALSE(Workspace::instance().used("hab"));
  EXPECT_EQ(g.aStatus.headerRecno, 3);
  g.RestDbStatus();
  ASSERT_TRUE(Workspace::instance().used("hab"));
  // The area is looked up again, since SaveDbStatus closed the table that hab pointed to.
  EXPECT_EQ(Workspace::instance().area("hab")->recno(), 3u);
  EXPECT_EQ(g.aDbfSels.size(), 1u);
  EXPECT_TRUE(ui.texts("alert").empty());
  // The common field lists follow the reopened tables.
  g.DefComFlds();
  EXPECT_EQ(g.aComHabFlds.size(), Workspace::instance().area("hab")->fields().size());
}
