/*
 * Adds fields to the tables of an open database and checks that the existing records, the open
 * state and the file contents come through. Each test starts from "Heide" with relevés 1 to 3,
 * opened in SetUp. EXTENDDBASE is called directly with the full new field list, or reached through
 * APPENDDBASE_ when a source database has fields that the target lacks. That second path goes
 * through a global hook, databaseExtender(), which the tests install or empty themselves.
 */
#include "import/extenddbase.h"

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "databases/database_extension.h"
#include "databases/maintenance.h"
#include "databases/opendatabase.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "import_fixture.h"
#include "import_front/import.h"
#include "platform/table/work_area.h"

namespace fs = std::filesystem;

namespace {

bool has(const std::vector<std::string>& names, const std::string& name)
{
  return std::find(names.begin(), names.end(), name) != names.end();
}

class ExtendDbase : public ::testing::Test, public ImportFixture
{
protected:
  void SetUp() override
  {
    heide = make("Heide", 3, dictionary);
    ASSERT_TRUE(open(heide));
  }
  // EXTENDDBASE takes the complete field list, so the new field goes behind a copy of the present
  // ones. The area of `alias` must be open.
  std::vector<DbfField> withField(const char* alias, DbfField field)
  {
    std::vector<DbfField> fields = Workspace::instance().area(alias)->fields();
    fields.push_back(field);
    return fields;
  }
  DbEntry heide;
};

TEST_F(ExtendDbase, AddsFieldsToTheChosenTableKeepingEveryRecord)
{
  const struct
  {
    const char* name;
    int table;  // 0: left out (the header table)
    const char* alias;
    const char* file;
    DbfField field;
  } cases[] = {{"table left out", 0, "hab", "qdhabita.dbf", {"DEPTH", 'N', 5, 1}},
               {"header table", 1, "hab", "qdhabita.dbf", {"SOIL", 'C', 12, 0}},
               {"species table", 2, "abu", "qdabund.dbf", {"S_NOTE", 'C', 20, 0}}};
  // The cases run on the same database, so the header table already has DEPTH when SOIL is added;
  // `before` is read anew each round for that reason.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> before = records(heide.folder + c.file);
    const std::vector<DbfField> fields = withField(c.alias, c.field);
    const bool ok = c.table == 0 ? EXTENDDBASE(heide, fields) : EXTENDDBASE(heide, fields, c.table);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(ui.texts("yesno").empty());
    // The database is open again, shared, with the new field, as the only open one.
    ASSERT_NE(Workspace::instance().area(c.alias), nullptr);
    EXPECT_GE(Workspace::instance().area(c.alias)->fieldIndex(c.field.name), 0);
    EXPECT_TRUE(Workspace::instance().area(c.alias)->shared());
    ASSERT_EQ(env.global.aDbfSels.size(), 1u);
    const std::vector<std::string> after = records(heide.folder + c.file);
    ASSERT_EQ(after.size(), before.size());
    // The new field is last and blank: a numeric one reads as "0.000000", SOIL as 12 spaces, each
    // followed by its bar.
    for (size_t i = 0; i < before.size(); ++i)
      EXPECT_EQ(after[i], before[i] + (c.field.type == 'N' ? std::to_string(0.0)
                                                            : std::string(static_cast<size_t>(c.field.length), ' ')) +
                              "|");
    EXPECT_FALSE(fs::exists(heide.folder + std::string(c.file) + ".swap"));
  }
}

TEST_F(ExtendDbase, TablesInUseElsewhereAskAndChangeNothing)
{
  for (const bool goOn : {true, false}) {
    SCOPED_TRACE(goOn ? "continue" : "decline");
    // Another handle keeps the header table: the exclusive opening fails.
    TableStatus status;
    auto other = WorkArea::open(heide.folder + "qdhabita.dbf", "other", {true, true}, status);
    ASSERT_TRUE(other);
    const std::string hab = TempDir::read(heide.folder + "qdhabita.dbf");
    const std::string abu = TempDir::read(heide.folder + "qdabund.dbf");
    // Yes makes the call return true although no field was added, No makes it return false; both
    // leave the files byte for byte the same.
    goOn ? ui.answerYes() : ui.answerNo();
    EXPECT_EQ(EXTENDDBASE(heide, withField("hab", {"DEPTH", 'N', 5, 1})), goOn);
    EXPECT_EQ(ui.texts("yesno"), std::vector<std::string>{"Unable to add fields to the database\r\n"
                                                          "Database is probably in use by someone else. Continue ?"});
    EXPECT_EQ(TempDir::read(heide.folder + "qdhabita.dbf"), hab);
    EXPECT_EQ(TempDir::read(heide.folder + "qdabund.dbf"), abu);
    EXPECT_NE(Workspace::instance().area("hab"), nullptr) << "the database stays open";
    // Clears the recorded question, or the second round would find two.
    ui.clear();
  }
}

TEST_F(ExtendDbase, AppendingAddsTheSourcesExtraFieldsThroughTheInstalledExtension)
{
  // Bron holds relevés 1 and 2 and the field EXTRA2, filled before the append so that its values
  // can be followed into Heide.
  const DbEntry source = make("Bron", 2, testDictionary(2));
  {
    TableStatus status;
    auto hab = WorkArea::open(source.folder + "qdhabita.dbf", "look", {false, false}, status);
    for (hab->goTop(); !hab->eof(); hab->skip())
      hab->putString("EXTRA2", "sand");
    hab->close();
  }
  import_front::installDatabaseExtender();
  ui.answerYes();  // add the fields
  APPENDDBASE_(source);
  // The hook is global and would stay installed for the tests that follow.
  databaseExtender() = {};
  EXPECT_TRUE(ui.texts("alert").empty());
  EXPECT_EQ(ui.texts("info"), std::vector<std::string>{"Ready!\r\nThe database has been appended"});
  CLOSEDATABASE(true);
  ASSERT_TRUE(has(fieldNames(heide.folder + "qdhabita.dbf"), "EXTRA2"));
  TableStatus status;
  auto hab = WorkArea::open(heide.folder + "qdhabita.dbf", "look", {true, true}, status);
  std::vector<std::pair<long, std::string>> rows;
  for (hab->goTop(); !hab->eof(); hab->skip())
    rows.emplace_back(static_cast<long>(hab->getDouble("RELEVE_NR")), xbase_text::trim(hab->getString("EXTRA2")));
  // Heide's own three get a blank EXTRA2; the source's 1 and 2 follow as 4 and 5.
  EXPECT_EQ(rows, (std::vector<std::pair<long, std::string>>{{1, ""}, {2, ""}, {3, ""}, {4, "sand"}, {5, "sand"}}));
}

TEST_F(ExtendDbase, AppendingWithoutAnExtensionStopsBeforeWriting)
{
  const DbEntry source = make("Bron", 2, testDictionary(2));
  // With the hook empty the append stops even after Yes, and the header file stays unchanged.
  databaseExtender() = {};
  const std::string before = TempDir::read(heide.folder + "qdhabita.dbf");
  ui.answerYes();
  APPENDDBASE_(source);
  EXPECT_EQ(ui.texts("alert"),
            std::vector<std::string>{"Adding fields to the database is not available: the database was not appended"});
  EXPECT_EQ(TempDir::read(heide.folder + "qdhabita.dbf"), before);
}

} // namespace
