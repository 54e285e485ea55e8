/*
 * Checks how a database's structure is changed, on two levels. The StructureLines tests work on
 * StructurePage objects in memory: lines are parsed and printed, and entries are checked, added,
 * replaced or deleted while TestUi collects the alerts. The StructureEditing tests build a small
 * database in a temporary folder, put a lambda in the place of the dialog and run the command; the
 * lambda's result picks page 0 (header) or page 1 (species) for the rebuild, or -1 for none. The
 * hooks for dialog, windows, species list and table functions outlive a single test, so they have
 * to be put back afterwards.
 */
#include "databases/modistruct.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "database_test.h"
#include "databases/database_windows.h"
#include "databases/rebuild.h"
#include "foundation/log/errors.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini_file.h"
#include "platform/table/table_io.h"
#include "platform/table/work_area.h"

namespace fs = std::filesystem;

namespace {

// The status is dropped, so a failed open reaches the callers only as a null pointer. As long as
// the returned area lives, the table counts as in use, which one test below relies on; the readers
// let it go before they return.
std::unique_ptr<WorkArea> openPlain(const std::string& path)
{
  TableStatus status;
  return WorkArea::open(path, "look", {true, true}, status);
}

// The stored text of `field` in every record, trimmed.
std::vector<std::string> column(const std::string& table, const std::string& field)
{
  // An empty list means that the table did not open or has no such field, while blank values give
  // one empty string per record. A comparison with three empty strings therefore also proves that
  // the field exists and that no record was lost.
  std::vector<std::string> values;
  auto area = openPlain(table);
  if (!area || area->fieldIndex(field) < 0)
    return values;
  for (area->goTop(); !area->eof(); area->skip())
    values.push_back(xbase_text::trim(area->getString(field)));
  return values;
}

std::vector<std::string> fieldNames(const std::string& table)
{
  std::vector<std::string> names;
  if (auto area = openPlain(table))
    for (const DbfField& f : area->fields())
      names.push_back(f.name);
  return names;
}

// A page over the test dictionary's header with four agreeing extra fields.
StructurePage headerPage(const DbDictionary& dictionary)
{
  const std::vector<DbfField> fields = fieldsOf(dictionary.header);
  return StructurePage(fields, fixedHeaderFields(fields, dictionary.header), kHeaderFieldLimit);
}

// Fixture with a real database, Heide, in the temporary folder. A test passes its edits to run(),
// which installs them as the dialog and starts the command; the test then reads the tables, the
// ini file and the recorded messages. Nothing here opens the database for the command, which has
// to open and close it itself.
class StructureEditing : public DatabaseTest
{
protected:
  StructureEditing() : DatabaseTest(4) {}
  void SetUp() override
  {
    access.cIniFile = dir.path() + "qdmain.ini";
    global.cTempDir = dir.path() + "tmp/";
    fs::create_directories(global.cTempDir);
    // Every species list opens and exists here, so a failing test points at the structure change
    // and not at a missing list.
    speciesListSeam().set = [](const std::string&) { return true; };
    speciesListSeam().exists = [](const std::string&) { return true; };
    speciesListSeam().isLayer = [] { return true; };
    heide.name = "Heide";
    heide.folder = access.cLocQdDir + "Heide/";
    heide.area = "P";
    makeHeide();
  }
  // Three relevés; EXTRA1 holds "12.5", "abc" and nothing.
  void makeHeide()
  {
    // Emptying the folder first allows a second call within one test: fields, types and index
    // files left by the last rebuild are gone before the next case starts.
    fs::remove_all(heide.folder);
    fs::create_directories(heide.folder);
    buildDatabase(heide.folder, dictionary, 3, 2);
    TableStatus status;
    auto fill = WorkArea::open(heide.folder + "qdhabita.dbf", "fill", {false, false}, status);
    const char* texts[] = {"12.5", "abc", ""};
    // recno counts from 1, so record 1 takes texts[0] and record 3 takes texts[2]. The array has
    // to hold as many texts as the relevés requested from buildDatabase above, or the last records
    // would read past its end.
    for (fill->goTop(); !fill->eof(); fill->skip())
      fill->putString("EXTRA1", texts[fill->recno() - 1]);
    fill->close();
    // A stored form entry for Heide, there to show whether the command removes it (after a
    // rebuild) or leaves it (after a failure).
    IniFile(access.cIniFile).set("Forms", "Heide", "6,2,3");
  }
  void TearDown() override
  {
    DatabaseTest::TearDown();
    // These lambdas capture the test object or its locals. Left in place they would be called by
    // the next test, after what they refer to is gone.
    structureDialog() = {};
    databaseWindows() = {};
    speciesListSeam() = {};
  }

  // Runs the command on Heide with `edit` as what the user does in the
  // dialog; returns the page it rebuilds (-1: closed without).
  void run(const std::function<int(std::array<StructurePage, 2>&)>& edit)
  {
    // The edit is captured by value because the hook stays installed after run() returns, until
    // another run or TearDown replaces it.
    structureDialog() = [edit, this](const std::string& caption, std::array<StructurePage, 2>& pages) {
      // Recorded before the edit runs, so inside an edit the size is 1 at the first showing and 2
      // when a failed rebuild brings the dialog back.
      captions.push_back(caption);
      return edit(pages);
    };
    MODISTRUCT_(heide);
  }

  std::string habPath() const { return heide.folder + "qdhabita.dbf"; }

  DbEntry heide;
  std::vector<std::string> captions;
};

} // namespace

TEST(StructureLines, AFieldLineReadsBackAsItsField)
{
  // LONGNAME_1 uses ten characters, the width to which names are padded, and NOTE has a
  // three-digit length, so columns that ran into each other would spoil the way back.
  const DbfField cases[] = {{"AREA", 'N', 7, 1}, {"NOTE", 'C', 120, 0}, {"X", 'L', 1, 0}, {"LONGNAME_1", 'M', 10, 0}};
  for (const DbfField& f : cases) {
    SCOPED_TRACE(f.name);
    const DbfField back = FIELDINFO(fieldLine(f));
    EXPECT_EQ(back.name, f.name);
    EXPECT_EQ(back.type, f.type);
    EXPECT_EQ(back.length, f.length);
    EXPECT_EQ(back.decimals, f.decimals);
  }
  // Blanks before the name, the padding in front of the tab and the blanks at the end must all be
  // dropped for the field to be read correctly.
  const DbfField typed = FIELDINFO("  SOIL      \tC  40 0  ");
  EXPECT_EQ(typed.name, "SOIL");
  EXPECT_EQ(typed.length, 40);
}

TEST(StructureLines, TheFixedHeaderFieldsEndAtTheFirstFieldTheDictionaryDoesNotAgreeWith)
{
  const DbDictionary dictionary = testDictionary(4);
  std::vector<DbfField> table = fieldsOf(dictionary.header);
  table.push_back({"OWN", 'C', 5, 0});
  EXPECT_EQ(fixedHeaderFields(table, dictionary.header), 40) << "37 to 40 agree, 41 has no definition";
  std::vector<DbfField> wider = table;
  // Index 37 is the 38th field. The result counts the agreeing fields from the start and stops at
  // the first difference, so it is 37 even though the 39th and 40th fields still agree.
  wider[37].length = 11;
  EXPECT_EQ(fixedHeaderFields(wider, dictionary.header), 37) << "38 differs in width";
  EXPECT_EQ(fixedHeaderFields(table, testDictionary(2).header), 38) << "the dictionary's list is the shorter";
  // With only 20 fields in the table the count ends there, so the comparison has to stop at the
  // end of whichever list is shorter.
  table.resize(20);
  EXPECT_EQ(fixedHeaderFields(table, dictionary.header), 20);
}

TEST(StructureLines, AddingChecksTheEntriesAndKeepsThemOnAFault)
{
  TestUi ui;
  const DbDictionary dictionary = testDictionary(4);
  // A number needs room for a digit, the point and its decimals: with 2 decimals the length must
  // exceed 3, so 2 and 3 fail and 4 passes. Type N ends at 20, while type C still accepts 21. The
  // lower-case name is accepted as well and stored in capitals.
  const struct
  {
    const char* name;
    const char* type;
    int length, decimals;
    const char* alert;  // empty: accepted
  } cases[] = {
      {"AREA", "N", 2, 2, "Field length must be > 3"},
      {"AREA", "N", 3, 2, "Field length must be > 3"},
      {"AREA", "N", 4, 2, ""},
      {"area", "N", 5, 0, ""},
      {"WIDE", "N", 21, 0, "Field length must be <= 20 with field type 'N'"},
      {"WIDE", "N", 20, 2, ""},
      {"LONG", "C", 21, 0, ""},
      {"NOTE", "C", 10, 1, "Number of decimals must be 0 with field type 'C'"},
      {"NOTE", "C", 0, 0, "Field length must be > 0"},
      {"EXTRA2", "C", 10, 0, "Fieldname EXTRA2 already in use"},
      {"1ST", "C", 10, 0, "The first character can not be a number"},
      {"", "C", 10, 0, "A field name is required"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.type + std::to_string(c.length) + "." + std::to_string(c.decimals));
    ui.clear();
    // Each case gets a new page, because an accepted name is taken from then on: AREA is accepted
    // twice in this list, and on a shared page the second time would fail.
    StructurePage page = headerPage(dictionary);
    const size_t before = page.fields().size();
    page.entry = {c.name, c.type, c.length, c.decimals};
    const bool added = ADDFIELD(page);
    EXPECT_EQ(added, *c.alert == '\0');
    if (added) {
      EXPECT_TRUE(ui.shown().empty());
      ASSERT_EQ(page.fields().size(), before + 1);
      EXPECT_EQ(page.fields().back().name, codepage::upper(c.name));
      EXPECT_EQ(xbase_text::trim(page.entry.name), "") << "the name entry is blanked";
      EXPECT_TRUE(page.addedOrDeleted());
    } else {
      EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{c.alert});
      EXPECT_EQ(page.fields().size(), before);
      EXPECT_EQ(page.entry.name, c.name) << "the entries stay as they were";
    }
  }
}

TEST(StructureLines, EditingReplacesTheSelectedLineAndAcceptsItsOwnName)
{
  TestUi ui;
  StructurePage page = headerPage(testDictionary(4));
  page.entry = {"OWN", "C", 5, 0};
  ASSERT_TRUE(ADDFIELD(page));
  const int own = static_cast<int>(page.fields().size()) - 1;
  // An added line is not selected by itself, so there is nothing to load into the entries yet.
  EXPECT_FALSE(EDITFIELD(page));
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Select a field to edit"});

  page.select(39);
  EXPECT_FALSE(page.editEnabled()) << "a fixed field";
  EXPECT_FALSE(page.deleteEnabled());
  page.select(own);
  EXPECT_TRUE(page.editEnabled());
  // Editing copies the line into the entries, the name padded to ten characters, and switches the
  // page to replacing: the next successful ADDFIELD overwrites this line instead of appending one.
  ASSERT_TRUE(EDITFIELD(page));
  EXPECT_EQ(page.addCaption(), "&Replace");
  EXPECT_FALSE(page.editEnabled());
  EXPECT_EQ(page.entry.name, "OWN       ");
  EXPECT_EQ(page.entry.length, 5);

  // The check for names in use leaves out only the line being replaced. EXTRA3 belongs to another
  // line and is refused, but the page stays in replace mode, so OWN can still be given back its
  // own name in the next step.
  page.entry.name = "EXTRA3";
  EXPECT_FALSE(ADDFIELD(page)) << "another line's name";
  page.entry = {"OWN", "N", 8, 2};
  ASSERT_TRUE(ADDFIELD(page));
  EXPECT_EQ(page.addCaption(), "&Add");
  ASSERT_EQ(page.fields().size(), static_cast<size_t>(own) + 1) << "replaced, not added";
  EXPECT_EQ(fieldLine(page.fields().back()), "OWN\tN   8 2");
  EXPECT_TRUE(page.editEnabled());

  // The replaced line is still selected, so this removes OWN and leaves the 40 lines the page
  // began with.
  page.deleteSelected();
  EXPECT_EQ(page.fields().size(), static_cast<size_t>(own));
  EXPECT_FALSE(validFieldLength(256));
  EXPECT_TRUE(validFieldLength(255));
  EXPECT_EQ(ui.texts("alert").back(), "Value must <= 255");
}

TEST(StructureLines, TheSpeciesPageTakesFifteenFieldsBeyondItsFixedOnes)
{
  TestUi ui;
  // The last argument is the largest number of lines the page may hold, fixed ones included. The
  // Add button goes off exactly when that number is reached, and deleting a single line turns it
  // on again.
  StructurePage page(fieldsOf(testDictionary().species), 4, 4 + kSpeciesExtraFields);
  for (int i = 1; i <= kSpeciesExtraFields; ++i) {
    ASSERT_TRUE(page.addEnabled()) << i;
    page.entry = {"S" + std::to_string(i), "C", 4, 0};
    ASSERT_TRUE(ADDFIELD(page));
  }
  EXPECT_FALSE(page.addEnabled());
  page.select(3);
  EXPECT_FALSE(page.deleteEnabled()) << "LAYER is fixed";
  page.select(4);
  page.deleteSelected();
  EXPECT_TRUE(page.addEnabled());
}

TEST_F(StructureEditing, AddingAFieldRebuildsTheTableWithEveryRecordAndNoIndexOrForm)
{
  const std::vector<std::string> before = column(habPath(), "EXTRA1");
  run([](std::array<StructurePage, 2>& pages) {
    EXPECT_EQ(pages[0].fixedCount(), 40);
    EXPECT_EQ(pages[1].fixedCount(), 4);
    pages[0].entry = {"AREA", "N", 4, 2};
    EXPECT_TRUE(ADDFIELD(pages[0]));
    return 0;
  });
  EXPECT_EQ(captions, std::vector<std::string>{"Modify database structure - HEIDE"});
  EXPECT_TRUE(ui.texts("yesno").empty()) << "a field was added: the copy goes by name";
  const std::vector<std::string> names = fieldNames(habPath());
  ASSERT_EQ(names.size(), 41u);
  EXPECT_EQ(names.back(), "AREA");
  EXPECT_EQ(column(habPath(), "EXTRA1"), before);
  EXPECT_EQ(column(habPath(), "AREA"), (std::vector<std::string>{"", "", ""}));
  // The old index and the stored form belong to the former structure, so a successful rebuild
  // removes both. The index is made again when the database is next opened.
  EXPECT_FALSE(exists(heide.folder + "qdhabita.cdx"));
  EXPECT_EQ(IniFile(access.cIniFile).get("Forms", "Heide", "none"), "none");
  EXPECT_EQ(Workspace::instance().area("hab"), nullptr) << "a database chosen in the dialog is closed again";
  for (const auto& entry : fs::directory_iterator(heide.folder))
    EXPECT_EQ(entry.path().filename().string().find("_new"), std::string::npos) << entry.path();
}

TEST_F(StructureEditing, AChangedTypeConvertsTheValuesAndARenamedFieldKeepsThemOnlyByPosition)
{
  // The answer decides how old and new fields are paired: Yes by position, No by name. Where the
  // name stays EXTRA1 both ways find the values: "12.5" fits N 6.1, "abc" turns into 0.0 and the
  // blank stays blank. SOIL, put in the place of EXTRA1, has no old field of that name and gets
  // values only by position.
  const struct
  {
    const char* name;
    StructureEntry replacement;
    bool answer;
    std::vector<std::string> expected;
  } cases[] = {
      {"C to N, by position", {"EXTRA1", "N", 6, 1}, true, {"12.5", "0.0", ""}},
      {"C to N, by name", {"EXTRA1", "N", 6, 1}, false, {"12.5", "0.0", ""}},
      {"renamed, by position", {"SOIL", "C", 10, 0}, true, {"12.5", "abc", ""}},
      {"renamed, by name", {"SOIL", "C", 10, 0}, false, {"", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui.clear();
    if (c.answer)
      ui.answerYes();
    else
      ui.answerNo();
    // Replacing a line keeps the number of fields the same, and that is why the question appears
    // here but not after a field was added. EDITFIELD is called directly, so EXTRA1 can be changed
    // although it is among the 40 fixed lines.
    run([&c](std::array<StructurePage, 2>& pages) {
      pages[0].select(36);
      EXPECT_TRUE(EDITFIELD(pages[0]));
      pages[0].entry = c.replacement;
      EXPECT_TRUE(ADDFIELD(pages[0]));
      return 0;
    });
    EXPECT_EQ(ui.texts("yesno"),
              std::vector<std::string>{"Only the name, type, width or number of decimals has been changed of some "
                                       "of the fields?"});
    EXPECT_EQ(column(habPath(), c.replacement.name), c.expected);
    makeHeide();
  }
}

TEST_F(StructureEditing, ValuesThatDoNotFitAreLoggedNumbersLeftEmptyTextCut)
{
  ERRORS log(global.cTempDir);
  setOERRORS(&log);
  ui.answerNo();
  run([](std::array<StructurePage, 2>& pages) {
    // ALTITUDE holds 11 to 13: one digit is too few; EXTRA1 "12.5" and "abc" fit three characters.
    pages[0].select(12);
    EXPECT_TRUE(EDITFIELD(pages[0]));
    pages[0].entry = {"ALTITUDE", "N", 1, 0};
    EXPECT_TRUE(ADDFIELD(pages[0]));
    pages[0].select(36);
    EXPECT_TRUE(EDITFIELD(pages[0]));
    // "12.5" has four characters and is stored as "12.", with a line in the log; "abc" fits
    // exactly and is copied without one.
    pages[0].entry = {"EXTRA1", "C", 3, 0};
    EXPECT_TRUE(ADDFIELD(pages[0]));
    return 0;
  });
  EXPECT_EQ(column(habPath(), "ALTITUDE"), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(column(habPath(), "EXTRA1"), (std::vector<std::string>{"12.", "abc", ""}));
  std::vector<std::string> lines;
  for (const ErrorLine& line : log.Lines())
    lines.push_back(line.releveNr + ": " + line.message);
  // The log runs record by record and, within a record, in field order, so ALTITUDE comes before
  // EXTRA1. A number that does not fit is left out whole, because a shortened one would be a
  // different value.
  EXPECT_EQ(lines, (std::vector<std::string>{"     1: Field ALTITUDE not copied (number too wide: 11)",
                                             "     1: Field EXTRA1 cut to 3 characters",
                                             "     2: Field ALTITUDE not copied (number too wide: 12)",
                                             "     3: Field ALTITUDE not copied (number too wide: 13)"}));
  // The log is a local object, so the pointer to it has to be cleared before the test ends.
  setOERRORS(nullptr);
}

TEST_F(StructureEditing, AFailedRenameLeavesTheOldTableWholeAndInPlace)
{
  const std::string before = TempDir::read(habPath());
  // The new table can still be built, but any attempt to move it into place fails. The system
  // functions are put back right after the run, before the results are checked.
  tableIo().rename = [](const char*, const char*) { return -1; };
  // The failed rebuild brings the dialog back with the added field; the user then cancels.
  run([this](std::array<StructurePage, 2>& pages) {
    if (captions.size() > 1) {
      EXPECT_EQ(pages[0].fields().back().name, "AREA") << "the edit is kept";
      return -1;
    }
    pages[0].entry = {"AREA", "N", 4, 2};
    EXPECT_TRUE(ADDFIELD(pages[0]));
    return 0;
  });
  tableIo() = systemTableIo();
  EXPECT_EQ(captions.size(), 2u);
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Unable to modify " + codepage::upper(habPath()) +
                                                        "\r\nThe new table could not take the place of the old one"});
  EXPECT_EQ(TempDir::read(habPath()), before);
  EXPECT_EQ(IniFile(access.cIniFile).get("Forms", "Heide", "none"), "6,2,3") << "nothing was changed";
  for (const auto& entry : fs::directory_iterator(heide.folder)) {
    EXPECT_EQ(entry.path().filename().string().find("qdhabita_"), std::string::npos) << entry.path();
    EXPECT_NE(entry.path().extension(), ".swap") << entry.path();
  }
}

TEST_F(StructureEditing, WithOneOpenDatabaseCancelAndRebuildGiveItBackSharedWithItsWindow)
{
  int shown = 0, ended = 0;
  databaseWindows().showBrowse = [&shown] { ++shown; };
  // Closing the window here also closes the tables, but with true, so that global.aDbfSels keeps
  // the entry of the database that has to come back.
  databaseWindows().endBrowse = [&ended] {
    ++ended;
    CLOSEDATABASE(true);
  };
  // Cancel has to come first. It leaves the table without S_NOTE, so the second round can add that
  // name; after a rebuild it would already be in use.
  for (const int page : {-1, 1}) {
    SCOPED_TRACE(page);
    DbEntry open = heide;
    ASSERT_TRUE(OPENDATABASE_(open));
    global.aDbfSels = {open};
    structureDialog() = [page](const std::string&, std::array<StructurePage, 2>& pages) {
      // While the dialog is up the tables are held exclusively. The checks after MODISTRUCT expect
      // them shared again, whether the dialog was cancelled or led to a rebuild.
      EXPECT_TRUE(Workspace::instance().area("hab") && !Workspace::instance().area("hab")->shared());
      pages[1].entry = {"S_NOTE", "C", 20, 0};
      EXPECT_TRUE(ADDFIELD(pages[1]));
      return page;
    };
    MODISTRUCT();
    ASSERT_NE(Workspace::instance().area("abu"), nullptr);
    EXPECT_TRUE(Workspace::instance().area("abu")->shared());
    EXPECT_EQ(Workspace::instance().area("abu")->fieldIndex("S_NOTE") >= 0, page == 1);
    ASSERT_EQ(global.aDbfSels.size(), 1u);
    EXPECT_EQ(global.aDbfSels[0].name, "Heide");
    CLOSEDATABASE();
  }
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(ended, 2);
}

TEST_F(StructureEditing, NoRightOrATableInUseElsewhereStopsWithNothingChanged)
{
  const std::string before = TempDir::read(habPath());
  bool dialogShown = false;
  structureDialog() = [&dialogShown](const std::string&, std::array<StructurePage, 2>&) {
    dialogShown = true;
    return -1;
  };
  // Level 3 is turned away before any table is touched; with level 0 the second call gets as far
  // as opening the tables.
  access.nLevel = 3;
  MODISTRUCT_(heide);
  access.nLevel = 0;
  {
    // This handle has to live across the call, because it is what makes the table count as in use.
    // The block closes it before the file is compared.
    auto other = openPlain(habPath());
    MODISTRUCT_(heide);
  }
  EXPECT_FALSE(dialogShown);
  EXPECT_EQ(ui.texts("stop"), (std::vector<std::string>{"You have NO permission to modify the database HEIDE",
                                                        "The database is in use by someone else"}));
  EXPECT_EQ(TempDir::read(habPath()), before);
  EXPECT_EQ(Workspace::instance().area("hab"), nullptr);
}
