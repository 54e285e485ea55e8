/*
 * Runs SELECTION against real table files in a temporary directory and checks which relevés it
 * holds. The fixture opens one header table under the alias "hab", and the tests read the outcome
 * back from the selection's own table, "sel", as "database:number" strings. Opening another
 * database swaps "hab" but leaves the rows of "sel" alone, which is how equal relevé numbers of
 * two databases are told apart. ACCESS and GLOBAL reach the code through global pointers, so SetUp
 * sets them before a SELECTION is made and TearDown withdraws them.
 */
#include "releves/selection.h"

#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/tables/opendbase.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace fs = std::filesystem;

namespace {

class Selection : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Process-wide state, so TearDown puts the default back for the tests that follow.
    retryTiming() = {1, 1, 1, 1};
    access.cLocQdDir = dir.path() + "DATA/";
    access.cRemQdDir = access.cLocQdDir;
    access.cOldSelDir = dir.path() + "OLD_SELS/";
    fs::create_directories(access.cOldSelDir);
    setOACCESS(&access);
    setOGLOBAL(&global);
    openHeader("Heide", {1, 2, 3, 4, 5});
  }
  void TearDown() override
  {
    // The work areas are closed while the settings are still reachable and before the temporary
    // directory with their files goes away.
    Workspace::instance().closeAll();
    setOACCESS(nullptr);
    setOGLOBAL(nullptr);
    retryTiming() = {};
  }

  // Makes `name` the one open database, its header table holding `releves`.
  void openHeader(const std::string& name, const std::vector<int>& releves)
  {
    const std::string folder = dir.path() + "DATA/" + name + "/";
    fs::create_directories(paths::toDisk(folder));
    // The table is made and filled on the first call for a name. A later call reopens the stored
    // file and ignores `releves`, which is why the tests can pass {} to go back to a database.
    if (!paths::isFile(folder + "qdhabita.dbf")) {
      ASSERT_TRUE(WorkArea::create(folder + "qdhabita.dbf", {{"RELEVE_NR", 'N', 6, 0}}).isOk());
      TableStatus status;
      auto fill = WorkArea::open(folder + "qdhabita.dbf", "fill", {false, false}, status);
      for (int n : releves) {
        fill->appendBlank();
        fill->putDouble(0, n);
      }
      // The filling handle is closed before OPENDBASE opens the same file as "hab".
      fill->close();
    }
    ASSERT_TRUE(OPENDBASE(folder + "qdhabita", "hab", true, true, false, false,
                          releveIndexDefs("qdhabita", folder + "qdhabita")));
    DbEntry db;
    db.name = name;
    db.folder = folder;
    // The list is replaced, not extended, so the database just opened is the one at index 0.
    global.aDbfSels = {db};
  }
  // The selection rows as "database:number".
  std::set<std::string> rows()
  {
    // Leaves "sel" at its end, so a test that needs a current row must seek again. A set hides
    // duplicate rows; count() is compared as well where that matters.
    std::set<std::string> out;
    WorkArea* sel = Workspace::instance().area("sel");
    for (sel->goTop(); !sel->eof(); sel->skip())
      out.insert(xbase_text::trim(sel->getString("DATABASE")) + ":" +
                 std::to_string(static_cast<int>(sel->getDouble("RELEVE_NR"))));
    return out;
  }
  void mark(int releve)
  {
    Workspace::instance().area("hab")->seek("     " + std::to_string(releve));
    selection->FlipSelect(nullptr);
  }

  // Stands first because `access` is built from its path, and members are destroyed in reverse
  // order, so the directory outlives the selection.
  TempDir dir;
  TestUi ui;
  ACCESS access{dir.path()};
  GLOBAL global;
  std::unique_ptr<SELECTION> selection;
};

} // namespace

TEST_F(Selection, SelectDeselectAndFlipOverTheOpenDatabase)
{
  selection = std::make_unique<SELECTION>();
  openHeader("Duin", {2, 9});
  selection->SelectAll(nullptr);
  EXPECT_EQ(rows(), (std::set<std::string>{"Duin:2", "Duin:9"}));
  EXPECT_EQ(selection->count(), 2);

  // Selecting all of Heide after Duin leaves only Heide's relevés.
  openHeader("Heide", {});
  selection->SelectAll(nullptr);
  EXPECT_EQ(rows().size(), 5u);
  EXPECT_EQ(rows().count("Duin:2"), 0u);

  // Deselecting all in Duin leaves Heide's row of the same number: it is another relevé.
  openHeader("Duin", {});
  // "sel" holds Heide:1 to Heide:5 here and no row of Duin, so deselecting Duin must change
  // nothing, although both databases have a relevé 2.
  selection->DeSelectAll(nullptr);
  EXPECT_EQ(rows().size(), 5u);
  // The key is RELEVE_NR at its full width of 6: five blanks and one digit.
  Workspace::instance().area("hab")->seek("     2");
  EXPECT_FALSE(selection->SeekSel()) << "Heide's relevé 2 is not Duin's";
  // The flip works on the open database alone: neither Duin:2 nor Duin:9 was selected, so both
  // come in and Heide's 5 rows make 7.
  selection->FlipSelect(nullptr);
  EXPECT_EQ(rows(), (std::set<std::string>{"Heide:1", "Heide:2", "Heide:3", "Heide:4", "Heide:5", "Duin:2",
                                           "Duin:9"}));
  EXPECT_TRUE(selection->SeekSel());
  selection->FlipSelect(nullptr);
  EXPECT_EQ(rows().size(), 5u);

  // Flipping twice gives the selection back.
  openHeader("Heide", {});
  // Relevé 2 was selected by SelectAll, so marking it takes it out and leaves 1, 3, 4 and 5.
  selection->MarkReleve(2);
  const auto before = rows();
  EXPECT_EQ(before, (std::set<std::string>{"Heide:1", "Heide:3", "Heide:4", "Heide:5"}));
  selection->FlipSelect(nullptr);
  EXPECT_EQ(rows(), (std::set<std::string>{"Heide:2"}));
  selection->FlipSelect(nullptr);
  EXPECT_EQ(rows(), before);
  Workspace::instance().area("hab")->seek("     3");
  EXPECT_TRUE(selection->SeekSel());
  Workspace::instance().area("hab")->seek("     2");
  EXPECT_FALSE(selection->SeekSel());
}

TEST_F(Selection, RandomSelectionTakesAtMostEveryReleve)
{
  selection = std::make_unique<SELECTION>();
  // Which three are drawn is left open, so the number of rows is what can be checked.
  selection->RANDOM_(3, nullptr);
  EXPECT_EQ(rows().size(), 3u);
  // 50 is more than the 5 relevés there are; the draw stops at 5 instead of failing or repeating
  // one.
  selection->RANDOM_(50, nullptr);
  EXPECT_EQ(rows(), (std::set<std::string>{"Heide:1", "Heide:2", "Heide:3", "Heide:4", "Heide:5"}));
  selection->RANDOM_(0, nullptr);
  EXPECT_EQ(rows().size(), 5u);  // nothing done
}

TEST_F(Selection, SaveAndRestoreCopies)
{
  selection = std::make_unique<SELECTION>();
  selection->SelectAll(nullptr);
  ASSERT_TRUE(selection->Save("heide5"));
  EXPECT_TRUE(fs::exists(access.cOldSelDir + "heide5.dbf"));
  // Emptied so that the rows seen after Restore must come from the saved file.
  selection->Clear();
  EXPECT_EQ(selection->count(), 0);

  // Restoring is refused while a database is open.
  EXPECT_FALSE(selection->Restore());
  EXPECT_EQ(ui.texts("alert").back(), "Close database(s) first");
  global.aDbfSels.clear();
  ui.answerText(access.cOldSelDir + "heide5.dbf");
  ASSERT_TRUE(selection->Restore());
  // The selection takes the file's name without folder and extension.
  EXPECT_EQ(selection->cSelection, "heide5");
  EXPECT_EQ(rows().size(), 5u);

  // A table of another layout is refused and the selection kept.
  ASSERT_TRUE(WorkArea::create(dir.file("other.dbf"), {{"NAME", 'C', 10, 0}, {"RELEVE_NR", 'N', 6, 0},
                                                      {"FOLDER", 'C', 10, 0}})
                  .isOk());
  // The file has RELEVE_NR and FOLDER, as the selection's table does, but no DATABASE, so a few
  // matching field names are not enough.
  ui.answerText(dir.file("other.dbf"));
  EXPECT_FALSE(selection->Restore());
  EXPECT_EQ(ui.texts("alert").back(), "This is not a correct file");
  EXPECT_EQ(rows().size(), 5u);
}

// A database and a saved selection with accented names: the table keeps the
// names in its own code page, the disk in UTF-8, and the path is made again
// from the table's names.
TEST_F(Selection, AccentedNamesSurviveTheTableSaveAndRetrieve)
{
  Workspace::instance().closeAll();
  openHeader("M\xfc\xdf", {1, 2});
  // The bytes fc and df of the name become the pairs c3 bc and c3 9f in the folder's name on disk.
  EXPECT_TRUE(fs::exists(dir.path() + "DATA/M\xc3\xbc\xc3\x9f/qdhabita.dbf"));
  selection = std::make_unique<SELECTION>();
  selection->SelectAll(nullptr);
  WorkArea* sel = Workspace::instance().area("sel");
  sel->goTop();
  // getString gives the stored bytes, which are in the OEM code page, so the expected name is
  // converted first.
  EXPECT_EQ(xbase_text::trim(sel->getString("DATABASE")), codepage::ansiToOem("M\xfc\xdf"));
  Workspace::instance().area("hab")->seek("     1");
  EXPECT_TRUE(selection->SeekSel());

  const std::string name = "Auswahl m\xfc\xdf 1";
  ASSERT_TRUE(selection->Save(name));
  EXPECT_TRUE(fs::exists(access.cOldSelDir + "Auswahl m\xc3\xbc\xc3\x9f 1.dbf"));
  EXPECT_FALSE(fs::exists(access.cOldSelDir + name + ".dbf")) << "no name in the code page's bytes on disk";
  EXPECT_FALSE(selection->Save("Dvo?\xe1k")) << "a typed character the code page lacks arrives as ?";
  // One alert in total: the refused name raised it and the accepted save before it raised none.
  EXPECT_EQ(ui.texts("alert").size(), 1u);
  selection->Clear();
  global.aDbfSels.clear();
  ui.answerText(access.cOldSelDir + name + ".dbf");
  ASSERT_TRUE(selection->Restore());
  EXPECT_EQ(selection->cSelection, name);
  EXPECT_EQ(rows().size(), 2u);

  // Rows a query adds are stored the same way, and found by the same key.
  selection->AddRows({7}, "M\xfc\xdf", "Gr\xf6nland", "");
  sel = Workspace::instance().area("sel");
  // keyOf takes the folder before the database, AddRows the database before the folder. Both get
  // the names in the ANSI code page, and the seek succeeds only if they convert them alike.
  sel->seek(selection->keyOf(7, "Gr\xf6nland", "M\xfc\xdf", ""));
  ASSERT_TRUE(sel->found());
  EXPECT_EQ(xbase_text::trim(sel->getString("FOLDER")), codepage::ansiToOem("Gr\xf6nland"));
}

TEST_F(Selection, ForeignTableIsReplacedAndRebuildErasesTheIndex)
{
  // A one-field table lies where the selection keeps its own, so the constructor has to replace it
  // before it can open.
  ASSERT_TRUE(WorkArea::create(dir.file("DATA/selected.dbf"), {{"X", 'C', 5, 0}}).isOk());
  selection = std::make_unique<SELECTION>();
  ASSERT_TRUE(selection->isOpen());
  EXPECT_EQ(Workspace::instance().area("sel")->fields()[0].name, "RELEVE_NR");
  selection->SelectAll(nullptr);
  selection->CloseDbf();
  // Taken after CloseDbf, so that writes made by SelectAll do not count as a change of the index.
  const auto indexTime = fs::last_write_time(dir.file("DATA/selected.cdx"));
  access.lRebuild = true;
  ASSERT_TRUE(selection->OpenDbf());
  EXPECT_NE(fs::last_write_time(dir.file("DATA/selected.cdx")), indexTime);
  // The index was made again, but the 5 rows in the table outlast the rebuild.
  EXPECT_EQ(selection->count(), 5);
}
