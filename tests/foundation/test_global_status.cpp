// The settings object's browse state, common field lists, small preferences and the two database searches.

#include "foundation/settings/global.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "foundation/settings/access.h"
#include "foundation/log/errors.h"
#include "foundation/tables/workspace.h"
#include "platform/ini/ini_file.h"
#include "platform/table/work_area.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace fs = std::filesystem;

namespace {

// Builds a small installation and hands its settings objects to the program-wide pointers, which
// the tested code reads. A test then drives global directly and judges it by the recorded user
// messages, the recorded host calls or the files on disk.
class GlobalStatus : public ::testing::Test
{
protected:
  void SetUp() override
  {
    access.cLocQdDir = dir.path() + "DATA/";
    access.cRemQdDir = access.cLocQdDir;
    fs::create_directories(access.cLocQdDir);
    setOACCESS(&access);
    setOGLOBAL(&global);
    // Replaces the real wait, so that a test sees how many seconds were asked for without spending
    // them.
    global.pauseSeconds = [this](int seconds) { paused += seconds; };
  }
  void TearDown() override
  {
    // Tables opened through the shared workspace would otherwise stay open into the next test. The
    // pointers are cleared because the objects they point to end with the fixture.
    Workspace::instance().closeAll();
    setOACCESS(nullptr);
    setOGLOBAL(nullptr);
  }

  // A relevé database's three tables in `folder` (relative to the test folder).
  void makeDatabase(const std::string& folder)
  {
    fs::create_directories(dir.path() + folder);
    // One numeric field is enough, since the searches go by the file names. A failing ASSERT_TRUE
    // leaves this helper but does not stop the calling test.
    for (const char* table : {"qdhabita.dbf", "qdabund.dbf", "remarks.dbf"})
      ASSERT_TRUE(WorkArea::create(dir.path() + folder + table, {{"RELEVE_NR", 'N', 6, 0}}).isOk());
  }

  // Must stay declared before access, whose initialiser uses its path; members are built in order
  // of declaration.
  TempDir dir;
  TestUi ui;
  ACCESS access{dir.path()};
  GLOBAL global;
  int paused = 0;
};

// Records what SaveDbStatus and RestDbStatus ask of the browse and windows.
class RecordingHost : public DbStatusHost
{
public:
  // The questions give fixed, different answers, so a test can tell which value landed in which
  // field of aStatus. They are not logged; calls holds just the actions, in order.
  long selectionRecno() override { return 4; }
  void selectionToTop() override { calls.push_back("selection top"); }
  long headerRecno() override { return header; }
  void goToHeaderRecno(long recno) override { calls.push_back("header " + std::to_string(recno)); }
  bool filterOn() override { return true; }
  int sortPosition() override { return 3; }
  void restoreFilterAndSort(bool filter, int sort) override
  {
    calls.push_back("filter " + std::to_string(filter) + " sort " + std::to_string(sort));
  }
  void minimiseWindows(bool species) override { calls.push_back(species ? "minimise both" : "minimise header"); }
  void restoreWindows(const std::string& title, bool species) override
  {
    calls.push_back("restore [" + title + "]" + (species ? " with species" : ""));
  }
  void endHeaderWindow() override { calls.push_back("end header"); }
  void closeDatabase() override { calls.push_back("close"); }
  bool reopenDatabase(DbEntry& entry) override
  {
    // Logged before the result is known, so a refused reopen shows up in the list as well.
    calls.push_back("reopen " + entry.name);
    return reopens;
  }
  void resetBrowse() override { calls.push_back("reset browse"); }

  std::vector<std::string> calls;
  long header = 17;
  // Set to false to play a database that cannot be opened again.
  bool reopens = true;
};

DbEntry entry(const std::string& name)
{
  DbEntry e;
  e.name = name;
  return e;
}

} // namespace

TEST_F(GlobalStatus, SaveAndRestoreOneDatabaseFollowTheirSteps)
{
  RecordingHost host;
  global.statusHost = &host;
  global.aDbfSels = {entry("Heide")};
  // Without an argument the save also closes the database, after its windows are minimised.
  global.SaveDbStatus();
  EXPECT_EQ(host.calls, (std::vector<std::string>{"minimise both", "close"}));
  EXPECT_EQ(global.aStatus.selectionRecno, 4);
  EXPECT_EQ(global.aStatus.headerRecno, 17);
  EXPECT_TRUE(global.aStatus.filterOn);
  EXPECT_EQ(global.aStatus.sortPosition, 3);

  // The recording host's closeDatabase only logs, so the test must empty the list itself. The
  // restore has to refill it from what was saved.
  global.aDbfSels.clear();  // the close emptied the list
  host.calls.clear();
  global.RestDbStatus();
  // The order matters: the database must be open before the header can go to record 17, and the
  // windows come back last, once record, filter and sort are in place again.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"close", "selection top", "reopen Heide", "header 17",
                                                  "filter 1 sort 3", "restore [Database: Heide] with species"}));
  ASSERT_EQ(global.aDbfSels.size(), 1u);
  EXPECT_TRUE(ui.shown().empty());

  // Without reopening the browse is only moved back and reset.
  host.calls.clear();
  // With false there is no close and no reopen, and the filter, sort and window steps fall away
  // too; the list of open databases is left as it is.
  global.RestDbStatus(false);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"selection top", "header 17", "reset browse"}));
}

TEST_F(GlobalStatus, AFailedReopenEndsTheHeaderWindowAndKeepsTheSavedList)
{
  RecordingHost host;
  host.reopens = false;
  global.statusHost = &host;
  global.aDbfSels = {entry("Heide")};
  // With false the windows are minimised but the database stays open, so no "close" is logged.
  global.SaveDbStatus(false);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"minimise both"}));
  host.calls.clear();
  global.RestDbStatus();
  // The failure cuts the sequence short: the steps for record, filter, sort and windows do not
  // follow, and the header window is ended instead.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"close", "selection top", "reopen Heide", "end header"}));
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Unable to open database HEIDE"});
  // The entry stays listed although the reopen failed.
  EXPECT_EQ(global.aDbfSels.size(), 1u);
}

TEST_F(GlobalStatus, SeveralDatabasesOnlyMinimiseAndRestoreTheHeaderWindow)
{
  RecordingHost host;
  global.statusHost = &host;
  global.aDbfSels = {entry("Heide"), entry("Duin")};
  global.SaveDbStatus();
  // With two databases nothing is closed and the species window is not touched.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"minimise header"}));
  // The host would have answered 17, so 0 shows that the header record was not saved.
  EXPECT_EQ(global.aStatus.headerRecno, 0);
  host.calls.clear();
  global.RestDbStatus();
  // No reopen is asked for, and the title is empty because it names a database only when there is
  // a single one.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"close", "selection top", "restore []"}));
  EXPECT_EQ(global.aDbfSels.size(), 2u);
}

TEST_F(GlobalStatus, CommonFieldListsFollowTheOpenTables)
{
  std::vector<DbfField> fields;
  // Two fields more than the 36 core ones, so that F37 and F38 are the ones compared with the
  // stored list.
  for (int i = 1; i <= 38; ++i)
    fields.push_back({"F" + std::to_string(i), 'C', 10, 0});
  ASSERT_TRUE(WorkArea::create(dir.file("hab.dbf"), fields).isOk());
  ASSERT_TRUE(WorkArea::create(dir.file("abu.dbf"), {{"RELEVE_NR", 'N', 6, 0}, {"SPECIES_NR", 'N', 5, 0},
                                                     {"COVER", 'C', 2, 0}, {"LAYER", 'N', 1, 0},
                                                     {"HEIGHT", 'N', 4, 1}}).isOk());
  TableStatus status;
  ASSERT_TRUE(Workspace::instance().open(dir.file("hab.dbf"), "hab", {true, true}, status));
  ASSERT_TRUE(Workspace::instance().open(dir.file("abu.dbf"), "abu", {true, true}, status));
  // Builds a field-to-entry function that writes its own label in the first cell. The label later
  // tells whether an entry was kept ("old") or made anew ("hab" or "abu"). The pointer is captured
  // by value, which works because string literals last for the whole program.
  const auto made = [](const char* kind) {
    return [kind](const DbfField& f) {
      return DictEntry{XbValue::text(kind), XbValue::text(f.name), XbValue::text(std::string(1, f.type)),
                       XbValue::number(f.length, 3, 0), XbValue::number(f.decimals, 2, 0)};
    };
  };
  global.extendHabDef = made("hab");
  global.extendAbuDef = made("abu");
  // 40 entries: 36 core, then F37 as the table has it and a stale 38th, and two too many.
  for (int i = 1; i <= 40; ++i)
    global.aComHabFlds.push_back(made("old")({"F" + std::to_string(i), 'C', i == 38 ? 12 : 10, 0}));
  // LAYER has length 2 here but 1 in the table, and HEIGHT is absent. The first is the difference
  // that lIsLayer hides or reveals; the second must be added.
  global.aComAbuFlds = {made("old")({"RELEVE_NR", 'N', 6, 0}), made("old")({"SPECIES_NR", 'N', 5, 0}),
                        made("old")({"COVER", 'C', 2, 0}), made("old")({"LAYER", 'N', 2, 0})};
  global.lIsLayer = true;
  global.DefComFlds();
  // The list is cut from 40 entries to the 38 fields the table has.
  ASSERT_EQ(global.aComHabFlds.size(), 38u);
  EXPECT_EQ(global.aComHabFlds[36][0].asText(), "old") << "F37 agrees and is kept";
  EXPECT_EQ(global.aComHabFlds[37][0].asText(), "hab") << "F38 differs in length and is made anew";
  ASSERT_EQ(global.aComAbuFlds.size(), 5u);
  EXPECT_EQ(global.aComAbuFlds[3][0].asText(), "old") << "with layers the comparing starts at field 5";
  EXPECT_EQ(global.aComAbuFlds[4][0].asText(), "abu");
  global.lIsLayer = false;
  // Drops HEIGHT again but keeps the outdated LAYER entry. Comparing now starts one field earlier,
  // so its length of 2 is found to differ from 1.
  global.aComAbuFlds.resize(4);
  global.DefComFlds();
  EXPECT_EQ(global.aComAbuFlds[3][0].asText(), "abu") << "without layers field 4 is compared";
}

TEST_F(GlobalStatus, FoldersBeepAndFont)
{
  global.aFolders = {" ", "noord"};
  // A blank folder name is widened to 255 spaces in the returned list; other names pass unchanged.
  EXPECT_EQ(global.Folders(), (std::vector<std::string>{std::string(255, ' '), "noord"}));
  EXPECT_EQ(global.aFolders.front(), " ") << "a copy is changed";
  global.aFolders = {"noord", "zuid"};
  EXPECT_EQ(global.Folders(), global.aFolders);

  std::vector<int> beeps;
  global.beepSound = [&](int type) { beeps.push_back(type); };
  global.Beep(16);
  EXPECT_TRUE(beeps.empty()) << "lBeep is off";
  IniFile::write(access.cIniFile, "Format", "Beep", ".T.");
  // The ini key has no effect until Defaults reads it, which is why the first Beep was silent and
  // this one is heard.
  global.Defaults();
  global.Beep(48);
  EXPECT_EQ(beeps, std::vector<int>{48});

  EXPECT_EQ(global.oFont, (FontSpec{"Ms Sans Serif", 0, -9}));
}

TEST_F(GlobalStatus, SearchDatabasesOffersEachFoundDatabaseAndCopiesTheAcceptedOnes)
{
  makeDatabase("old/Heide/");
  makeDatabase("old/Duin/");
  dir.write("old/Half/qdhabita.dbf", "");  // no species or remarks table: not offered
  makeDatabase("DATA/Known/");              // already in the local folder
  // The answers are used up in the order of the questions. Duin is offered first although it was
  // made second, so swapping these two lines would copy the wrong database.
  ui.answerYes();  // Duin
  ui.answerNo();   // Heide
  // The search runs on the program's disk; here only the test folder is searched.
  global.cSearchDrive = dir.path();
  global.SearchDatabases();
  const std::vector<std::string> asked = ui.texts("yesno");
  EXPECT_EQ(asked, (std::vector<std::string>{"Would you like to include the database 'DUIN' into the new system?",
                                             "Would you like to include the database 'HEIDE' into the new system?"}));
  // The copy lands directly under the local folder; the parent folder "old" is not carried over.
  for (const char* table : {"qdhabita.dbf", "qdabund.dbf", "remarks.dbf"})
    EXPECT_TRUE(fs::exists(access.cLocQdDir + "Duin/" + table)) << table;
  EXPECT_FALSE(fs::exists(access.cLocQdDir + "Heide"));
  EXPECT_EQ(ui.texts("wait").size(), 1u);
  EXPECT_EQ(ui.texts("wait")[0], "Searching drive " + dir.path() + " for databases...");
}

TEST_F(GlobalStatus, SearchVmhDbfsMovesOldDatabasesIntoAnEmptyLocalFolder)
{
  // Given without a closing slash, unlike the other folders in this fixture.
  global.cVmhDataDir = dir.path() + "APPS/QDESKTOP/DATA";
  makeDatabase("APPS/QDESKTOP/DATA/noord/Heide/");
  dir.write("APPS/QDESKTOP/DATA/noord/Heide/qdmain.set", "x");
  // A database in the old root itself is moved too, and its files go straight into the local
  // folder, as the check on remarks.dbf shows.
  makeDatabase("APPS/QDESKTOP/DATA/");
  global.SearchVmhDbfs();
  EXPECT_EQ(paused, 5);
  // Files beside the three tables come along as well, and here the subfolder "noord" is kept.
  EXPECT_TRUE(fs::exists(access.cLocQdDir + "noord/Heide/qdmain.set"));
  EXPECT_TRUE(fs::exists(access.cLocQdDir + "noord/Heide/qdabund.dbf"));
  EXPECT_TRUE(fs::exists(access.cLocQdDir + "remarks.dbf"));
  EXPECT_TRUE(ui.sawText("Quadrell gaat nu uw persoonlijke databases kopieeren naar de L-schijf..."));
  EXPECT_TRUE(ui.sawText("Database NOORD/HEIDE wordt gekopeeerd..."));
  EXPECT_TRUE(ui.sawText("Bestand QDHABITA.DBF wordt gekopeeerd..."));

  // A local folder that holds anything is left alone.
  ui.clear();
  // The first run has filled the local folder, so the second must do nothing. Messages and pause
  // count are reset so that they show the second run alone.
  paused = 0;
  global.SearchVmhDbfs();
  EXPECT_EQ(paused, 0);
  EXPECT_TRUE(ui.shown().empty());
}
