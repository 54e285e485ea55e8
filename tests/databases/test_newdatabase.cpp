/*
 * Checks how a database is created and how its attributes are changed. A NewDatabaseChoice holds
 * what the user would enter; newDatabaseAccepts judges it, and createDatabase writes the tables
 * and the settings file, lists the database in global.aDbfNames and then tries to open it. That
 * last step depends on the species list, which the fixture controls through its available member.
 * SAVEATTR and MODIATTR later change the settings on disk together with the entries in memory, and
 * the tests compare both.
 */
#include "databases/newdatabase.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "db_builder.h"
#include "foundation/settings/access.h"
#include "foundation/tables/db_settings.h"
#include "foundation/settings/global.h"
#include "foundation/tables/opendbase.h"
#include "foundation/tables/workspace.h"
#include "platform/table/work_area.h"
#include "databases/database_windows.h"
#include "databases/opendatabase.h"
#include "databases/tadmin.h"
#include "database_test.h"

namespace {

// The base class gets 2 extra header fields, which is why an extended header has 38 fields and a
// standard one 36. A test that changes available makes the species list of the choice unknown, and
// with it the opening fail, without touching the creation.
class NewDatabase : public DatabaseTest
{
protected:
  NewDatabase() : DatabaseTest(2) {}
  void SetUp() override
  {
    // The hook reads available at each call, so a test can change the answer halfway.
    speciesListSeam().set = [this](const std::string& list) { return list == available; };
    global.currentFlora = [] { return std::string("Floraned"); };
    // The blank after the name is deliberate input: the database must be listed as Heide and its
    // folder must be called heide, without it.
    choice = {"Heide ", "noord", "Floraned", "Default dictionary", "Nl", 1, 500, 1, false};
  }
  std::unique_ptr<WorkArea> openPlain(const std::string& path)
  {
    TableStatus status;
    return WorkArea::open(path, "look", {true, true}, status);
  }

  NewDatabaseChoice choice;
  std::string available = "Floraned";
};

TEST_F(NewDatabase, VmhEditionStartsOnTheVmhDictionary)
{
  // The first entry of the list stands for the default dictionary and is skipped, so a lone Vmh
  // there gives no result. Others must match as a whole name, which rules out Vmh2, and the result
  // keeps the spelling of the list.
  const struct
  {
    const char* name;
    bool vmh;
    std::vector<std::string> dictionaries;
    std::string start;
  } cases[] = {
      {"the VMH edition with a dictionary Vmh", true, {"", "Kust", "Vmh"}, "Vmh"},
      {"its name compared without regard to case", true, {"", "VMH"}, "VMH"},
      {"the VMH edition without it", true, {"", "Kust", "Vmh2"}, ""},
      {"another edition", false, {"", "Vmh"}, ""},
      {"the default dictionary is never it", true, {"Vmh"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    global.lVmhVersion = c.vmh;
    global.aDictDirs = c.dictionaries;
    EXPECT_EQ(startDictionary(), c.start);
  }
}

TEST_F(NewDatabase, RangeChecksInTheirOrder)
{
  struct Case
  {
    long min, max;
    const char* message;
  };
  // The order shows where two rules are broken at once. 5-0 also has its maximum below its minimum
  // and 0-0 also has a minimum of 0, yet both report the missing range first. Equal ends, as in
  // 1-1, are a valid range.
  const Case cases[] = {{1, 1, nullptr},
                        {5, 0, "Define a range (min/max) for releve numbers"},
                        {0, 0, "Define a range (min/max) for releve numbers"},
                        {7, 3, "Max. releve number must be > then min. releve number"},
                        {0, 100, "Min. releve number must be > than 0"},
                        {1, 999999, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.min) + "-" + std::to_string(c.max));
    ui.clear();
    EXPECT_EQ(RANGEOKE(c.min, c.max), c.message == nullptr);
    EXPECT_EQ(ui.texts("alert"), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
  }
}

TEST_F(NewDatabase, ExistingDatabaseIsOverwrittenOnlyWhenTheUserAgrees)
{
  const std::string folder = newDatabaseFolder(1, "Heide", "noord");
  EXPECT_EQ(folder, dir.path() + "Local/noord/Heide/");
  dir.write("Local/noord/Heide/qdhabita.dbf", "");
  dir.write("Local/noord/Heide/qdabund.dbf", "");
  // All three tables must be there before a folder counts as a database; with two of them the
  // answer is false without a question.
  EXPECT_FALSE(DBASEEXIST(1, "Heide", "noord")) << "without remarks.dbf nothing is asked";
  EXPECT_TRUE(ui.shown().empty());
  dir.write("Local/noord/Heide/remarks.dbf", "");
  ui.answerNo();
  // True means that the existing database stays and creation must stop. False covers two cases,
  // nothing there to overwrite and a user who agreed, as the Yes below shows.
  EXPECT_TRUE(DBASEEXIST(1, "Heide", "noord"));
  EXPECT_EQ(ui.texts("yesno"), std::vector<std::string>{"Database Heide already exists. Overwrite ?"});
  EXPECT_EQ(ui.presetOf("Database Heide already exists. Overwrite ?"), Preset::No) << "Enter must not run it";
  ui.answerYes();
  EXPECT_FALSE(DBASEEXIST(1, "Heide", "noord"));
  choice.name = "bad/name";
  EXPECT_FALSE(newDatabaseAccepts(choice));
}

// The folder box names one folder inside the data area, never a path out of it.
TEST_F(NewDatabase, AFolderThatLeavesTheDataAreaIsRefused)
{
  for (const char* folder : {"../../x", "..", "a/b", "/tmp"}) {
    SCOPED_TRACE(folder);
    choice.folder = folder;
    ui.clear();
    EXPECT_FALSE(newDatabaseAccepts(choice));
    EXPECT_EQ(ui.texts("alert").size(), 1u);
    // createDatabase refuses the folder by itself too, so a caller that skips newDatabaseAccepts
    // still cannot write outside the data area.
    EXPECT_FALSE(createDatabase(choice));
  }
  EXPECT_FALSE(exists(dir.path() + "x"));
  // Joined to the data area Local/, the folder ".." would put the new database directly in the
  // temporary folder, as Heide or in lower case as heide. Neither may appear.
  EXPECT_FALSE(exists(dir.path() + "Heide"));
  EXPECT_FALSE(exists(dir.path() + "heide"));
  EXPECT_TRUE(global.aDbfNames.empty());
}

// Another handle on the tables (another window or program) keeps the database from being overwritten.
TEST_F(NewDatabase, ADatabaseOpenElsewhereIsNotOverwritten)
{
  ASSERT_TRUE(createDatabase(choice));
  // createDatabase leaves the new database open, so it is closed first; otherwise the refusal
  // below could come from this program's own tables.
  CLOSEDATABASE();
  global.aDbfSels.clear();
  const std::string folder = dir.path() + "Local/noord/heide/";
  {
    // The open handle alone causes the refusal. Once the block has closed it, the same call
    // overwrites the database.
    auto elsewhere = openPlain(folder + "qdhabita.dbf");
    ASSERT_TRUE(elsewhere);
    EXPECT_FALSE(createDatabase(choice));
    EXPECT_EQ(ui.texts("stop"), std::vector<std::string>{"Database currently in use by someone else"});
  }
  ui.clear();
  EXPECT_TRUE(createDatabase(choice));
  EXPECT_TRUE(ui.texts("stop").empty());
}

// Accented database and folder names are UTF-8 on disk and the database is
// listed and opened under the names the user typed.
TEST_F(NewDatabase, AccentedNamesAreCreatedListedAndOpened)
{
  installDictionary(global, testDictionary());
  // In memory the names are single-byte text: \xfc is a u with umlaut and \xdf a sharp s. On disk
  // each becomes two UTF-8 bytes, \xc3\xbc and \xc3\x9f, and the path is in lower case.
  choice.name = "M\xfc\xdf";
  choice.folder = "Gr\xf6nland";
  ASSERT_TRUE(newDatabaseAccepts(choice));
  ASSERT_TRUE(createDatabase(choice));
  EXPECT_TRUE(exists(dir.path() + "Local/gr\xc3\xb6nland/m\xc3\xbc\xc3\x9f/qdhabita.dbf"));
  ASSERT_EQ(global.aDbfNames.size(), 1u);
  EXPECT_EQ(global.aDbfNames[0].name, "M\xfc\xdf");
  EXPECT_EQ(global.aFolders, std::vector<std::string>{"gr\xf6nland"});
  ASSERT_EQ(global.aDbfSels.size(), 1u);
  EXPECT_TRUE(Workspace::instance().used("hab"));
  // The lookup uses the folder as typed, with a capital, while global.aFolders holds it in lower
  // case, so the comparison has to ignore case.
  EXPECT_NE(global.DbfInfo("M\xfc\xdf", "Gr\xf6nland", ""), nullptr);
  EXPECT_EQ(global.SetFolder(global.aDbfNames[0]), "gr\xf6nland");
  EXPECT_EQ(global.cFolder, "Gr\xf6nland");
}

TEST_F(NewDatabase, CreationMakesTablesFromTheDictionaryAndOpensIt)
{
  installDictionary(global, testDictionary());
  ASSERT_TRUE(newDatabaseAccepts(choice));
  ASSERT_TRUE(createDatabase(choice));
  const std::string folder = dir.path() + "Local/noord/heide/";
  auto hab = openPlain(folder + "qdhabita.dbf");
  ASSERT_TRUE(hab);
  // The choice leaves extendedHeader off, so only the 36 standard fields are made although the
  // fixture's dictionary can have more.
  EXPECT_EQ(hab->fields().size(), 36u) << "the standard header table";
  EXPECT_EQ(openPlain(folder + "qdabund.dbf")->fields().size(), 4u);
  EXPECT_EQ(openPlain(folder + "remarks.dbf")->fields().size(), 2u);
  DbSettings settings;
  ASSERT_TRUE(readDbSettings(folder, settings));
  EXPECT_EQ(settings.speciesList, "Floraned");
  EXPECT_EQ(settings.rangeMin, 1);
  EXPECT_EQ(settings.rangeMax, 500);
  EXPECT_EQ(settings.firstReleve, 0);
  EXPECT_EQ(settings.map, "Nl");
  EXPECT_EQ(settings.dictionary, "") << "the default dictionary is stored as empty text";
  ASSERT_EQ(global.aDbfSels.size(), 1u);
  EXPECT_EQ(global.aDbfSels[0].name, "Heide");
  EXPECT_TRUE(Workspace::instance().used("hab"));
  // This table is not part of the creation itself; it appears because the database was opened at
  // the end.
  EXPECT_TRUE(exists(folder + "QdAdmin.dbf"));
}

TEST_F(NewDatabase, IndexesWaitForTheFirstOpen)
{
  const std::string folder = dir.path() + "Local/noord/heide/";
  // Leftovers in the folder: an index and a result table that belong to an older database.
  // Creation has to delete them, as neither fits the new, empty tables.
  dir.write("Local/noord/heide/qdhabita.cdx", "stale");
  dir.write("Local/noord/heide/associa.dbf", "old result");
  choice.extendedHeader = true;
  available = "none";  // the open at the end fails, so the tables stay as created
  // Creation still reports success when only the opening at the end fails. The database is listed
  // in global.aDbfNames but not in global.aDbfSels, and can be opened later from that entry.
  ASSERT_TRUE(createDatabase(choice));
  EXPECT_TRUE(global.aDbfSels.empty());
  for (const char* file : {"qdhabita.cdx", "qdabund.cdx", "remarks.cdx", "associa.dbf"})
    EXPECT_FALSE(exists(folder + file)) << file;
  EXPECT_TRUE(exists(folder + "qdmain.set"));
  EXPECT_EQ(openPlain(folder + "qdhabita.dbf")->fields().size(), 38u) << "the extended header table";
  available = "Floraned";
  DbEntry entry = global.aDbfNames.at(0);
  ASSERT_TRUE(OPENDATABASE_(entry));
  EXPECT_TRUE(exists(folder + "qdhabita.cdx"));
}

TEST_F(NewDatabase, CommandRefusesWithoutRightsOrWithOpenDatabases)
{
  int dialogs = 0;
  newDatabaseDialog() = [&](NewDatabaseChoice&) {
    ++dialogs;
    return false;
  };
  access.nLevel = 1;
  NEWDATABASE();
  EXPECT_EQ(ui.texts("stop"), std::vector<std::string>{"You have no permission to create a new database"});
  access.nLevel = 0;
  // An empty entry is enough, because the command only looks at whether a database is listed as
  // open.
  global.aDbfSels.push_back({});
  NEWDATABASE();
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Close database(s) first"});
  EXPECT_EQ(dialogs, 0);
  global.aDbfSels.clear();
  NEWDATABASE();
  EXPECT_EQ(dialogs, 1);
  // The lambda refers to the local counter, so it must not stay installed after the test.
  newDatabaseDialog() = {};
}

TEST_F(NewDatabase, SavingAttributesChecksTheRangeAndWritesTheSettings)
{
  ASSERT_TRUE(createDatabase(choice));
  const std::string folder = global.aDbfNames.at(0).folder;
  struct Case
  {
    const char* min;
    const char* max;
    int answer;  // -1 none, 0 No, 1 Yes
    bool saved;
    const char* message;
  };
  // One missing end is refused outright, but two missing ends may be accepted by the user, so the
  // same input is saved or not depending on the answer. Blanks around numbers are ignored. The
  // last case has to stay last: the checks after the loop expect its range, 10 to 20.
  const Case cases[] = {
      {"200", "100", -1, false, "Max. releve number must be > than min. releve number"},
      {"0", "100", -1, false, "Empty value for Min. and/or Max."},
      {"", "", 0, false, "Empty value for Min. and/or Max. Accept ?"},
      {"", "", 1, true, "Empty value for Min. and/or Max. Accept ?"},
      {" 10", "20 ", -1, true, "Saving attributes..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.min) + "/" + c.max);
    ui.clear();
    if (c.answer == 0)
      ui.answerNo();
    if (c.answer == 1)
      ui.answerYes();
    EXPECT_EQ(SAVEATTR(0, "Other", "Default dictionary", "Be", c.min, c.max), c.saved);
    EXPECT_TRUE(ui.sawText(c.message));
  }
  DbSettings settings;
  ASSERT_TRUE(readDbSettings(folder, settings));
  EXPECT_EQ(settings.speciesList, "Other");
  EXPECT_EQ(settings.rangeMin, 10);
  EXPECT_EQ(settings.rangeMax, 20);
  EXPECT_EQ(settings.map, "Be");
  EXPECT_EQ(global.aDbfNames[0].rangeMax, 20);
  EXPECT_EQ(global.aDbfSels.at(0).rangeMax, 20) << "the open database's range follows";
}

// An empty species-list box is no choice: the stored list stays, or the
// database would never open again.
TEST_F(NewDatabase, SavingAttributesNeverEmptiesTheSpeciesList)
{
  ASSERT_TRUE(createDatabase(choice));
  const std::string folder = global.aDbfNames.at(0).folder;
  DbSettings before;
  ASSERT_TRUE(readDbSettings(folder, before));
  ASSERT_FALSE(before.speciesList.empty());
  // A box with only blanks counts as empty too. The call still succeeds and saves the range, so
  // leaving the list out is no reason to refuse the rest.
  for (const char* empty : {"", "   "}) {
    SCOPED_TRACE(std::string("'") + empty + "'");
    EXPECT_TRUE(SAVEATTR(0, empty, "Default dictionary", "", "1", "50"));
    DbSettings after;
    ASSERT_TRUE(readDbSettings(folder, after));
    EXPECT_EQ(after.speciesList, before.speciesList);
    EXPECT_EQ(after.rangeMax, 50) << "the rest is saved";
    EXPECT_EQ(global.aDbfNames[0].speciesList, before.speciesList);
  }
}

TEST_F(NewDatabase, AttributesDialogFixesTheOpenDatabaseAndReopensItAfterASave)
{
  access.nLevel = 1;
  EXPECT_FALSE(MODIATTR());
  EXPECT_EQ(ui.texts("stop"), std::vector<std::string>{"You have no permission to modify database attributes"});
  access.nLevel = 0;
  ASSERT_TRUE(createDatabase(choice));
  choice.name = "Duin";
  // With no folder name the database goes directly into the data area, which shows as an empty
  // second column in the dialog's rows.
  choice.folder = "";
  CLOSEDATABASE();
  ASSERT_TRUE(createDatabase(choice));
  std::vector<std::vector<std::string>> shownRows;
  // Starts at a value that cannot be a row, so the later check for 0 or more also proves that the
  // dialog was shown.
  int shownFixed = -2;
  attributesDialog() = [&](const std::vector<std::vector<std::string>>& rows, int fixed, int) {
    shownRows = rows;
    shownFixed = fixed;
    // The fixed row's number is passed on as the index of the database, so the rows must be in the
    // same order as global.aDbfNames.
    return SAVEATTR(static_cast<size_t>(fixed), "Floraned", "", "", "1", "77");
  };
  int browses = 0, ends = 0;
  databaseWindows().showBrowse = [&] { ++browses; };
  databaseWindows().endBrowse = [&] { ++ends; };
  EXPECT_TRUE(MODIATTR());
  ASSERT_EQ(shownRows.size(), 2u);
  ASSERT_GE(shownFixed, 0);
  EXPECT_EQ(shownRows[static_cast<size_t>(shownFixed)], (std::vector<std::string>{"Duin", "", " "}));
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(browses, 1);
  ASSERT_EQ(global.aDbfSels.size(), 1u);
  // The entry held before the dialog had 500 as its maximum. Finding 77 shows that the reopening
  // used the entry as saved and not an old copy.
  EXPECT_EQ(global.aDbfSels[0].rangeMax, 77) << "the fresh entry is the open database";
  EXPECT_TRUE(Workspace::instance().used("hab"));
  attributesDialog() = {};
  databaseWindows() = {};
}

TEST_F(NewDatabase, ViewListsEveryDatabaseByItsMinimum)
{
  // Entered with the higher minimum first, so the result shows the sorting: 20 comes before 500.
  // The folder column comes from the path, noord with a capital added, and is empty for a database
  // directly under Local.
  global.aDbfNames = {{"Heide", dir.path() + "Local/noord/heide/", "", "", 500, 900},
                      {"Duin", dir.path() + "Local/duin/", "", "", 20, 30}};
  EXPECT_EQ(VIEWATTR(), (std::vector<std::vector<std::string>>{{"Duin", "", "20", "30"},
                                                              {"Heide", "Noord", "500", "900"}}));
}

} // namespace
