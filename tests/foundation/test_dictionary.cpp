/*
 * Loads a generated data dictionary and its popup lists from a temporary folder, then checks the
 * arrays in memory, the index files on disk and the messages given on failure. The fixture points
 * the process-wide access and settings objects at its own members, and load() runs the reading
 * steps in order under one meter. makeDictionary writes the tables, so it has to run before
 * load(). The open tables belong to the shared Workspace, so the loops that wipe the folder close
 * them first and create the folder again for the next pass.
 */
#include "foundation/settings/global.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "dictionary_fixture.h"
#include "foundation/settings/access.h"
#include "foundation/dictionary/dictionary_combo.h"
#include "foundation/log/errors.h"
#include "foundation/ui/terminate.h"
#include "foundation/tables/workspace.h"
#include "platform/codepage/codepage.h"
#include "platform/table/cdx_index.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_block.h"
#include "platform/xbase/xb_function_registry.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace fs = std::filesystem;

namespace {

// Takes the place of the dictionary selector and keeps the last list and the last selection it was
// given, so a test can compare them with aDictDirs and cDefDict.
class FakeCombo : public DictionaryCombo
{
public:
  void setItems(const std::vector<std::string>& names) override { items = names; }
  void select(const std::string& name) override { selected = name; }
  void enable(bool) override {}
  std::vector<std::string> items;
  // Starts as a name that is no dictionary in these tests: selecting "", the default dictionary,
  // can then be told from no selection at all.
  std::string selected = "?";
};

// The shared objects are reached through plain pointers to members of this fixture. TearDown
// therefore takes the pointers back before the members are destroyed, or the next user of the
// settings would follow a dangling pointer.
class Dictionary : public ::testing::Test
{
protected:
  void SetUp() override
  {
    access.cPopUpDir = dir.path();
    // Level 0 passes the manager check in DeleteDictionary; tests raise it to get the other
    // messages.
    access.nLevel = 0;
    global.cTempDir = dir.path();
    setOACCESS(&access);
    setOGLOBAL(&global);
    // Ending the program is only counted here, so the code under test returns to the test after a
    // fatal failure and runs on.
    setTerminateHandler([this] { ++terminated; });
  }
  void TearDown() override
  {
    Workspace::instance().closeAll();
    // The handler captured this fixture, so it may not outlive it.
    setTerminateHandler({});
    setOGLOBAL(nullptr);
    setOACCESS(nullptr);
  }
  // Loads the dictionary and the lists as the shell does; false when the program was ended.
  bool load(bool log = false)
  {
    bool ok = false;
    ui().meter("Loading popup lists...", {}, [&](Meter& m) {
      global.DiskArrOpen();
      // The && leaves the lists unread when the dictionary itself failed. The result is stored
      // rather than returned at once, so DiskArrClose also runs after a failure.
      ok = global.ReadDictionary(m) && global.ReadHlpLists(m, log);
      global.DiskArrClose();
    });
    return ok;
  }
  // Gives the first column of a list in display order. The list number counts from 1 while
  // aHelpLst counts from 0, so codes(3) reads aHelpLst[2]; at() throws for a list that does not
  // exist.
  std::vector<std::string> codes(int list) const
  {
    std::vector<std::string> out;
    for (const PopupRow& r : global.aHelpLst.at(static_cast<size_t>(list - 1)))
      out.push_back(r.at(0).asText());
    return out;
  }

  // Declared first and so destroyed last: the folder is still there while the members below are
  // torn down.
  TempDir dir;
  TestUi testUi;
  ACCESS access{"/nonexistent"};
  GLOBAL global;
  int terminated = 0;
};

// Runs the same checks on a wide and a narrow dictionary table, since both must give the same
// entries in memory.
TEST_F(Dictionary, LoadsGroupsInFileNumberOrderAndCompletesTheHeaderEntries)
{
  for (bool full : {true, false}) {
    SCOPED_TRACE(full ? "18 columns" : "15 columns");
    makeDictionary(dir.path(), {.fullColumns = full});
    ASSERT_TRUE(load());
    ASSERT_EQ(global.aDict.size(), 9u);
    EXPECT_EQ(global.aDict[0].size(), 1u);
    // Group numbers index aDict directly, so the header group is at 1 and the species group at 2.
    const DictGroup& header = global.aDict[1];
    ASSERT_EQ(header.size(), 36u);
    for (const DictEntry& e : header) {
      // The table with 15 columns must also yield 18 positions, with a number for the form
      // position and a logical for the hidden flag, so that readers need not care which layout was
      // loaded.
      ASSERT_GE(e.size(), 18u);
      EXPECT_TRUE(dict::at(e, dict::kFormPosition).isNumber());
      EXPECT_TRUE(dict::at(e, dict::kHidden).isLogical());
    }
    // Fix-ups: the remarks field has no list, the cover-scale field is mandatory.
    EXPECT_EQ(dict::at(header[35], dict::kFieldList).asNumber(), 0);
    // Entries count from 0, so this is field 6; field 5 beside it shows that the fix-up touches no
    // neighbour.
    EXPECT_TRUE(dict::at(header[5], dict::kMandatory).asLogical());
    EXPECT_FALSE(dict::at(header[4], dict::kMandatory).asLogical());
    // Captions are trimmed and converted to ANSI.
    EXPECT_EQ(dict::at(header[1], dict::kCaption).asText(), "Date d\xe9part");
    EXPECT_EQ(dict::at(header[0], dict::kFieldName).asText(), "FIELD1");
    const DictGroup& species = global.aDict[2];
    EXPECT_EQ(dict::at(species[0], dict::kCaption).asText(), "Releve");
    EXPECT_EQ(dict::at(species[1], dict::kCaption).asText(), "Species");
    EXPECT_EQ(dict::at(species[2], dict::kCaption).asText(), "Cover");
    EXPECT_EQ(dict::at(species[3], dict::kCaption).asText(), "Layer");
    // Expression positions without text stay nil.
    EXPECT_TRUE(dict::at(header[3], dict::kValidator).isNil());
    Workspace::instance().closeAll();
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
  }
}

TEST_F(Dictionary, FilesRowsGetFullPathsAndTheRecentListIsRebuilt)
{
  makeDictionary(dir.path());
  ASSERT_TRUE(load());
  // The meter runs to the largest list number plus one.
  ui().meter("", {}, [&](Meter& m) { ASSERT_TRUE(global.ReadDictionary(m)); });
  // The largest list number is 4, which gives a total of 5. ReadDictionary alone brings the
  // position to 2, as ReadHlpLists is not called in this pass.
  EXPECT_EQ(testUi.meterTotal(), 5);
  EXPECT_EQ(testUi.meterPosition(), 2);
  ASSERT_EQ(global.aFiles.size(), 9u);
  // The second row keeps its bare name, while the sixth gets the dictionary folder in front.
  EXPECT_EQ(dict::at(global.aFiles[1], 2).asText(), "qdhabita");
  EXPECT_EQ(dict::at(global.aFiles[5], 2).asText(), dir.path() + "qdscale");
  EXPECT_EQ(global.aRecentPopups, (std::vector<std::string>{"Database dictionary", "Countries", "References"}));
}

// Records the arguments a compiled validator passes on.
std::vector<XbValue> g_received;

// A validator text is compiled with its field number as the first argument: "TestValid('x')" in
// field 6 is called as TestValid(6,'x'). Functions registered as impure are refused at compile
// time.
TEST_F(Dictionary, CompileInsertsTheFieldNumberAndRefusesImpureCalls)
{
  // The registry is process-wide and this entry is not removed, so the function stores its
  // arguments in a vector at namespace scope and not in a local one. The closing true marks it as
  // pure; TESTWRITE gets false.
  XbFunctionRegistry::global().add("TESTVALID", 0, -1, [](const XbCall& c, XbValue& out) {
    g_received.clear();
    for (size_t i = 0; i < c.count(); ++i)
      g_received.push_back(c.arg(i));
    out.setLogical(true);
  }, true);
  XbFunctionRegistry::global().add("TESTWRITE", 0, -1, [](const XbCall&, XbValue& out) { out.setLogical(true); },
                                   false);
  // Validators go to fields by position: five empty texts leave fields 1 to 5 without one, and the
  // sixth text belongs to field 6.
  makeDictionary(dir.path(), {.validators = {"", "", "", "", "", "TestValid('x')", "TestValid()",
                                             "TestValid(1, (2))", "TestWrite('/tmp/x')", "CHECK_6()", "CHECK_COORD(3)"}});
  ASSERT_TRUE(load());
  const DictGroup& header = global.aDict[1];
  // Empty parentheses still give a second, nil argument after the number, and the inner
  // parentheses of "(2)" do not end the argument list early.
  struct Case
  {
    int field;
    std::vector<XbValue> args;
  } cases[] = {
      {6, {XbValue::number(6), XbValue::text("x")}},
      {7, {XbValue::number(7), XbValue()}},
      {8, {XbValue::number(8), XbValue::number(1), XbValue::number(2)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const XbValue& block = dict::at(header[static_cast<size_t>(c.field - 1)], dict::kValidator);
    ASSERT_TRUE(block.isBlock());
    // Cleared before each evaluation, so a block that never reaches the function fails on the
    // count instead of passing with the arguments of the previous case.
    g_received.clear();
    EXPECT_TRUE(block.asBlock()->eval().asLogical());
    ASSERT_EQ(g_received.size(), c.args.size());
    for (size_t i = 0; i < c.args.size(); ++i)
      EXPECT_EQ(g_received[i].asNumber(), c.args[i].asNumber()) << i;
  }
  // A text from a file may not reach an impure function.
  EXPECT_TRUE(dict::at(header[8], dict::kValidator).isNil());
  // Only the refused call is listed, with field number 9 already put in. CHECK_COORD(3) compiles
  // without an error and fails later, when its block is evaluated.
  ASSERT_EQ(global.aCompileErrors.size(), 1u);
  EXPECT_NE(global.aCompileErrors[0].find("TestWrite(9,'/tmp/x')"), std::string::npos);
  // Validators with a real body accept; those registered by name only refuse to pretend.
  EXPECT_TRUE(dict::at(header[9], dict::kValidator).asBlock()->eval().asLogical());
  std::string error;
  XbValue out;
  EXPECT_FALSE(dict::at(header[10], dict::kValidator).asBlock()->eval({}, out, &error));
  EXPECT_NE(error.find("CHECK_COORD is not available"), std::string::npos);
}

// With or without number scales in the table, the list must hold "98" and "99" exactly once, in
// code order.
TEST_F(Dictionary, CoverScaleListEndsWithTheNumberScalesInCodeOrder)
{
  for (bool withNumbers : {false, true}) {
    SCOPED_TRACE(withNumbers);
    makeDictionary(dir.path(), {.withNumberScales = withNumbers});
    ASSERT_TRUE(load());
    // A table whose "99" is not its last row gets no second "99".
    EXPECT_EQ(codes(1), (std::vector<std::string>{"00", "01", "98", "99"}));
    const PopupRow& bb = global.aHelpLst[0][1];
    // Three leading columns, then four for each of the three codes: 15 in all.
    EXPECT_EQ(bb.size(), 3u + 3 * 4);  // stops at the first empty code
    // Text columns of the cover-scale list stay as stored.
    EXPECT_EQ(global.aHelpLst[0][3].at(1).asText().substr(0, 17), "Numbers (< 24000)");
    EXPECT_EQ(global.aHelpLst[0][0].at(1).asText(), "Percentage                    ");
    Workspace::instance().closeAll();
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
  }
}

// In the four-field layout a code has its own maximum, in the pair layout only one value. For code
// "2" Code2Max thus gives 25 in the first and falls back to the value 15 in the second. Codes are
// kept padded ("2 ") but are found without the padding.
TEST_F(Dictionary, CoverEngineReadsTheLoadedListInBothLayouts)
{
  for (bool old : {false, true}) {
    SCOPED_TRACE(old ? "pair layout" : "four-field layout");
    makeDictionary(dir.path(), {.oldScaleLayout = old});
    ASSERT_TRUE(load());
    TCOVER cover(global.aCoverScales);
    ASSERT_TRUE(cover.Set("01"));
    EXPECT_EQ(cover.lMinMax(), !old);
    EXPECT_EQ(cover.aCode(), (std::vector<std::string>{"+ ", "1 ", "2 "}));
    EXPECT_DOUBLE_EQ(cover.Code2Num("2"), 15);
    EXPECT_DOUBLE_EQ(cover.Code2Max("2"), old ? 15 : 25);
    EXPECT_EQ(cover.cIdentityCode(), "BB");
    EXPECT_EQ(cover.cIdentityScale(), "B1");
    EXPECT_TRUE(cover.Set("99"));
    EXPECT_TRUE(cover.lNumb());
    Workspace::instance().closeAll();
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
  }
}

// Loading with the log switched on reports a duplicated code but does not drop it: "BE" stays in
// the list twice, and the second row is the one marked "(dup)".
TEST_F(Dictionary, PopupListsSkipEmptyCodesConvertTextAndFollowTheirOrder)
{
  makeDictionary(dir.path());
  ASSERT_TRUE(load(true));
  // Countries are shown by name (order 2); the record without a code is left out.
  EXPECT_EQ(codes(2), (std::vector<std::string>{"BE", "BE", "DE", "NL"}));
  EXPECT_EQ(global.aHelpLst[1][1].at(1).asText(), "Belgi\xe4 (dup)");
  EXPECT_EQ(global.aHelpLst[2][2].at(1).asText(), "Brown");
  // The duplicated code went to the message log, which keeps it on screen.
  ASSERT_EQ(OERRORS()->Lines().size(), 1u);
  EXPECT_EQ(OERRORS()->Lines()[0].message, "Duplicated code 'BE' in popup countries");
  // The log stays open while it holds messages, and it is shared, so it is closed here rather than
  // left to the next test.
  OERRORS()->CloseDatabase();
}

TEST_F(Dictionary, DisplayPictureWithAPointFormatsTheCode)
{
  makeDictionary(dir.path());
  ASSERT_TRUE(load());
  // The constants count from 1, as dict::at does, so direct indexing subtracts one. The picture is
  // set after load() and only the lists are read again, since ReadDictionary would fetch it from
  // the table anew. "0012" then shows as "00.12".
  global.aDict[7][0][dict::kDisplayPicture - 1] = XbValue::text("@R 99.99");
  Workspace::instance().closeAll();
  ui().meter("", {}, [&](Meter& m) { global.ReadHlpLists(m); });
  EXPECT_EQ(codes(3), (std::vector<std::string>{"00.12", "01.23", "02.00"}));
}

TEST_F(Dictionary, MissingOrIncompleteListIndexIsRebuilt)
{
  makeDictionary(dir.path());
  ASSERT_TRUE(load());
  const std::string table = dir.file("authors.dbf");
  const std::string cdx = dir.file("authors.cdx");
  ASSERT_TRUE(fs::exists(cdx));
  // A program that adds a record without the index open erases the index,
  // as whoever writes a table without its index must: the file times say
  // nothing about an index.
  {
    TableStatus status;
    auto area = WorkArea::open(table, "w", {false, false}, status);
    area->appendBlank();
    area->putString(0, "0001");
    area->putString(1, "Adams");
    area->close();
  }
  fs::remove(cdx);
  // The list comes out in code order with the new "0001" in front, which needs an index built from
  // the table as it is now.
  ui().meter("", {}, [&](Meter& m) { global.ReadHlpLists(m); });
  EXPECT_EQ(codes(3), (std::vector<std::string>{"0001", "0012", "0123", "0200"}));
  EXPECT_TRUE(fs::exists(cdx));
  // An index file with one tag only is replaced by one with both.
  Workspace::instance().closeAll();
  {
    // The tables were closed above so that the index file can be changed on its own; removing
    // "name" leaves it with a single tag.
    TableStatus status;
    auto index = CdxIndex::open(cdx, false, status);
    ASSERT_TRUE(index);
    ASSERT_TRUE(index->removeTag("name").isOk());
  }
  ui().meter("", {}, [&](Meter& m) { global.ReadHlpLists(m); });
  TableStatus status;
  auto index = CdxIndex::open(cdx, true, status);
  ASSERT_TRUE(index);
  EXPECT_EQ(index->tags().size(), 2u);
}

// Loading creates the absent table from the field definitions of its dictionary group, so the list
// exists but is empty.
TEST_F(Dictionary, MissingListTableIsCreatedFromItsGroup)
{
  makeDictionary(dir.path());
  ASSERT_TRUE(load());
  TableStatus status;
  auto area = WorkArea::open(dir.file("syntaxa.dbf"), "s", {true, true}, status);
  ASSERT_TRUE(area);
  ASSERT_EQ(area->fields().size(), 2u);
  EXPECT_EQ(area->fields()[1].length, 56);  // a syntaxon name is widened to 56
  EXPECT_TRUE(global.aHelpLst[3].empty());
}

// A popup list that fails is not fatal: load() still returns true, its list stays empty and the
// next list has its three rows.
TEST_F(Dictionary, AListThatCannotLoadGivesItsMessageAndTheRestLoads)
{
  makeDictionary(dir.path());
  fs::remove(dir.file("country.dbf"));
  fs::create_directory(dir.file("country.dbf"));  // neither a table nor creatable
  EXPECT_TRUE(load());
  EXPECT_EQ(terminated, 0);
  EXPECT_TRUE(testUi.sawText("File " + dir.file("country.dbf") + " could not be opened"));
  EXPECT_TRUE(global.aHelpLst[1].empty());
  EXPECT_EQ(codes(3).size(), 3u);
}

TEST_F(Dictionary, MissingTablesTheProgramNeedsEndIt)
{
  struct Case
  {
    const char* erase;
    const char* message;
  } cases[] = {
      {"files.dbf", "files.dbf could not be opened"},
      {"dbasedic.dbf", "dbasedic.dbf not found"},
      {"qdscale.dbf", "qdscale.dbf could not be opened"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.erase);
    makeDictionary(dir.path());
    fs::remove(dir.file(c.erase));
    // Erasing is not enough for a list table, because an absent one can be created from its group;
    // a folder of the same name prevents that.
    if (std::string(c.erase) == "qdscale.dbf")
      fs::create_directory(dir.file(c.erase));
    terminated = 0;
    testUi.clear();
    EXPECT_FALSE(load());
    // Exactly one call, although the handler returns and the loading code runs on after it.
    EXPECT_EQ(terminated, 1);
    EXPECT_TRUE(testUi.sawText("File " + dir.path() + c.message));
    Workspace::instance().closeAll();
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
  }
}

// Names are shown with a capital first letter and the rest of each folder name in lower case where
// the disk has "Moor/North" and "heath". SetDict must find the folder from the shown name, also
// where the file system distinguishes case.
TEST_F(Dictionary, NestedDictionaryIsFoundUnderTheNameTheListShows)
{
  makeDictionary(dir.path());
  fs::create_directories(dir.file("Moor/North"));
  makeDictionary(dir.file("Moor/North/"));
  fs::create_directories(dir.file("heath"));
  makeDictionary(dir.file("heath/"));
  FakeCombo combo;
  global.oComboDict = &combo;
  int reloads = 0;
  global.reloadPopups = [&] { ++reloads; };
  global.ReadDictDirs();
  // "Moor" holds no dictionary of its own, so only the folder below it is listed.
  EXPECT_EQ(global.aDictDirs, (std::vector<std::string>{"", "Moor/north", "Heath"}));
  EXPECT_EQ(combo.items, global.aDictDirs);
  EXPECT_EQ(combo.selected, "");
  for (const std::string& name : global.aDictDirs) {
    SCOPED_TRACE(name);
    testUi.clear();
    global.SetDict(name);
    EXPECT_TRUE(testUi.shown().empty());
    EXPECT_EQ(global.cDefDict, name);
    EXPECT_EQ(combo.selected, name);
  }
  // Three names were set but only two reloads follow, since the first, "", was already the current
  // dictionary. The unknown name further down falls back from "Heath" to the default, which is a
  // change and gives the third.
  EXPECT_EQ(reloads, 2);
  global.SetDict("Missing");
  EXPECT_TRUE(testUi.sawText("Database dictionary 'Missing' not found; Default dictionary will be used"));
  EXPECT_EQ(global.cDefDict, "");
  EXPECT_EQ(reloads, 3);
  EXPECT_EQ(global.DictFolder(), dir.path());
}

// The refusals come in a fixed order: the user level first, then an open database, and only then
// the choice and the question.
TEST_F(Dictionary, DeleteDictionaryAsksAndRemovesTheFolder)
{
  makeDictionary(dir.path());
  fs::create_directories(dir.file("heath"));
  makeDictionary(dir.file("heath/"));
  global.ReadDictDirs();
  access.nLevel = 2;
  global.DeleteDictionary();
  EXPECT_TRUE(testUi.sawText("Only the manager is allowed to delete a dictionary"));
  access.nLevel = 0;
  global.aDbfSels.resize(2);
  global.DeleteDictionary();
  EXPECT_TRUE(testUi.sawText("Close database first"));
  global.aDbfSels.clear();
  // Choice 0 is "Heath" although aDictDirs[0] is "": the default dictionary is not offered for
  // deletion. Each call asks anew, so both answers are queued again for the second one.
  testUi.answerChoice(0);
  testUi.answerNo();
  global.DeleteDictionary();
  EXPECT_TRUE(fs::exists(dir.file("heath/dbasedic.dbf")));
  testUi.answerChoice(0);
  testUi.answerYes();
  global.DeleteDictionary();
  EXPECT_TRUE(testUi.sawText("Do you really want to delete the dictionary 'Heath' and ALL related popup lists?"));
  EXPECT_FALSE(fs::exists(dir.file("heath")));
  EXPECT_EQ(global.aDictDirs, std::vector<std::string>{""});
  EXPECT_TRUE(fs::exists(dir.file("dbasedic.dbf")));
}

// The manager (level 0) is told to restart, another user to ask the manager. The first pass
// already removes the files, so the second also shows that Abort copes with their absence.
TEST_F(Dictionary, AbortRemovesCachedFilesAndEndsTheProgram)
{
  makeDictionary(dir.path());
  ASSERT_TRUE(load());
  ASSERT_TRUE(fs::exists(dir.file("country.cdx")));
  dir.write("hlplists.dbf", "x");
  for (int level : {0, 1}) {
    access.nLevel = level;
    global.Abort();
  }
  EXPECT_FALSE(fs::exists(dir.file("country.cdx")));
  EXPECT_FALSE(fs::exists(dir.file("hlplists.dbf")));
  EXPECT_EQ(terminated, 2);
  const auto stops = testUi.texts("stop");
  ASSERT_EQ(stops.size(), 2u);
  EXPECT_EQ(stops[0], "An error occurred while loading the popup lists. Restart Quadrell to reload these lists");
  EXPECT_NE(stops[1].find("Ask the Quadrell manager"), std::string::npos);
}

} // namespace
