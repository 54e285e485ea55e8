#include "databases/popup_editor.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "db_builder.h"
#include "foundation/office/access_database.h"
#include "foundation/office/odbc_connection.h"
#include "foundation/tables/opendbase.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_value.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace fs = std::filesystem;

namespace {

// A definition with its edit picture (6), check (8) and caption (12).
DictEntry definition(int table, const std::string& name, char type, int length, int decimals,
                     const std::string& caption, const std::string& check = {})
{
  DictEntry e = makeDef(table, name, type, length, decimals);
  e.resize(12);
  e[5] = XbValue::text("");
  if (!check.empty())
    e[7] = XbValue::text(check);
  e[11] = XbValue::text(caption);
  return e;
}

struct ListTable
{
  int tableNr;
  const char* file;
  const char* title;
  bool loaded;
  std::vector<DbfField> fields;
  std::vector<std::vector<std::string>> rows;
};

class PopupEditing : public ::testing::Test
{
protected:
  PopupEditing() : env(dir.path(), testDictionary())
  {
    retryTiming() = {1, 1, 1, 1};
    popup = env.access.cPopUpDir;
    // Rows 1 to 4 of the popup files describe the relevé tables.
    for (int i = 1; i <= 4; ++i) {
      env.global.aFiles.push_back(fileRow(i, popup + "table" + std::to_string(i), "Table", false));
      env.global.aDict.resize(static_cast<size_t>(i));
    }
    add({5, "qdrefenc", "References", false, {{"REFERENCE", 'C', 6, 0}, {"AUTHOR", 'C', 20, 0}},
         {{"R1", "Jansen"}, {"R2", "Bakker"}, {"R3", "Visser"}}});
    add({6, "qdscale", "Cover scales", true,
         {{"SCALE", 'C', 2, 0}, {"NAME", 'C', 20, 0}, {"IDENTITY", 'C', 5, 0}, {"SCH1", 'C', 2, 0},
          {"MEAN1", 'N', 4, 1}, {"MIN1", 'N', 3, 0}, {"MAX1", 'N', 3, 0}, {"SCH2", 'C', 2, 0},
          {"MEAN2", 'N', 4, 1}, {"MIN2", 'N', 3, 0}, {"MAX2", 'N', 3, 0}},
         {{"01", "Two codes", "", "r", "0.1", "0", "1", "+", "0.5", "1", "2"},
          {"02", "One code", "", "1", "2.5", "0", "5", "", "", "", ""}}});
    add({7, "wncodes", "Observers", true, {{"CODE", 'C', 3, 0}, {"NAME", 'C', 30, 0}, {"ACTIVE", 'L', 1, 0}},
         {{"001", "Jansen, P.", "T"}, {"002", "Bakker, A.", "F"}, {"003", "Visser, K.", "T"}}});
    env.global.aDict[6] = {definition(7, "CODE", 'C', 3, 0, "Observer code", "CHECK_CODE()"),
                           definition(7, "NAME", 'C', 30, 0, "Observer")};
    env.global.reloadPopups = [this] { ++reloads; };
    makeDictionary();
  }
  ~PopupEditing() override
  {
    popupEditorDialog() = {};
    Workspace::instance().closeAll();
  }

  static PopupRow fileRow(int nr, const std::string& path, const std::string& title, bool loaded)
  {
    return {XbValue::number(nr), XbValue::text(path), XbValue::text(title), XbValue::number(1),
            XbValue::logical(true), XbValue::number(loaded ? 1 : 0), XbValue::logical(true)};
  }

  void add(const ListTable& t)
  {
    const std::string base = popup + t.file;
    auto area = createAndOpen(base + ".dbf", t.fields);
    for (const auto& row : t.rows) {
      area->appendBlank();
      for (size_t i = 0; i < row.size(); ++i)
        area->putString(static_cast<int>(i), row[i]);
    }
    area->close();
    env.global.aFiles.push_back(fileRow(t.tableNr, base, t.title, t.loaded));
    env.global.aDict.resize(static_cast<size_t>(t.tableNr));
  }

  // dbasedic with two header definitions and one of another table.
  void makeDictionary()
  {
    std::vector<DbfField> fields = {{"FILE_NR", 'N', 2, 0},  {"FIELD_NAME", 'C', 10, 0}, {"FIELD_TYPE", 'C', 1, 0},
                                    {"FIELD_LEN", 'N', 3, 0}, {"FIELD_DEC", 'N', 2, 0},  {"FIELD_PICT", 'C', 20, 0},
                                    {"FIELD_DPIC", 'C', 20, 0}, {"FIELD_VALI", 'C', 80, 0}, {"FIELD_WHEN", 'C', 60, 0},
                                    {"FIELD_DEF", 'C', 60, 0},  {"FIELD_CALC", 'C', 60, 0}, {"FIELD_DESC", 'C', 40, 0},
                                    {"FIELD_MENU", 'C', 14, 0}};
    fs::remove(popup + "dbasedic.dbf");
    auto dic = createAndOpen(popup + "dbasedic.dbf", fields);
    for (const auto& [nr, name, desc, menu] :
         {std::tuple<int, const char*, const char*, const char*>{1, "RELEVE_NR", "Releve number", "Rel.nr"},
          {2, "ALTITUDE", "Altitude (m)", "Alt."},
          {2, "SOIL", "Soil type", "Soil"}}) {
      dic->appendBlank();
      dic->putDouble("FILE_NR", nr);
      dic->putString("FIELD_NAME", name);
      dic->putString("FIELD_DESC", desc);
      dic->putString("FIELD_MENU", menu);
    }
    dic->close();
  }

  std::vector<std::string> column(const std::string& file, int field)
  {
    std::vector<std::string> values;
    TableStatus status;
    auto area = WorkArea::open(popup + file + ".dbf", "look", {true, true}, status);
    for (area->goTop(); !area->eof(); area->skip())
      values.push_back(xbase_text::trimRight(area->getString(field)));
    return values;
  }

  TempDir dir;
  TestUi ui;
  DbEnvironment env;
  std::string popup;
  int reloads = 0;
};

} // namespace

TEST_F(PopupEditing, TheEditorShowsTheListUnderItsRightAndOnlyKnownNamesOpen)
{
  int shown = 0;
  popupEditorDialog() = [&shown](PopupEditor&) { ++shown; };
  OPENMRUPOPUP("No such list");
  EXPECT_EQ(shown, 0);
  EXPECT_TRUE(ui.shown().empty());

  auto editor = PopupEditor::open("OBSERVERS");
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->caption(), "Edit popup list 'OBSERVERS'");
  EXPECT_TRUE(editor->addDeleteEnabled());
  ASSERT_EQ(editor->columns().size(), 3u);
  EXPECT_EQ(editor->columns()[0].caption, "Observer code");
  EXPECT_EQ(editor->columns()[2].caption, "Active") << "beyond the definitions: the field name";
  EXPECT_EQ(editor->columns()[1].chars, 30);
  EXPECT_EQ(editor->cellText(2), "Yes");
  EXPECT_FALSE(Workspace::instance().area("pop")->readOnly());
  editor->close();

  env.access.nLevel = 1;
  editor = PopupEditor::open("Observers");
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->caption(), "View popup list 'Observers'");
  EXPECT_FALSE(editor->addDeleteEnabled());
  EXPECT_FALSE(editor->writeCell(1, "Changed"));
  EXPECT_FALSE(editor->add());
  EXPECT_TRUE(Workspace::instance().area("pop")->readOnly());
  editor->close();
  EXPECT_EQ(column("wncodes", 1)[0], "Jansen, P.");
  EXPECT_EQ(reloads, 0) << "nothing changed";
}

TEST_F(PopupEditing, ACodeIsStoredPaddedWithZerosAndTextInTheTablesCodePage)
{
  auto editor = PopupEditor::open("Observers");
  ASSERT_TRUE(editor);
  const struct
  {
    int column;
    const char* typed;
    std::string stored;
  } cases[] = {{0, "7", "007"}, {0, " 42 ", "042"}, {0, "", ""}, {1, "M\xFCller, J.", codepage::ansiToOem("M\xFCller, J.")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(editor->writeCell(c.column, c.typed));
    EXPECT_EQ(xbase_text::trimRight(Workspace::instance().area("pop")->getString(c.column)), c.stored);
  }
  ASSERT_TRUE(editor->writeCell(2, "No"));
  EXPECT_EQ(editor->cellText(2), "No");
  editor->close();
  EXPECT_EQ(reloads, 1) << "a loaded list that changed is loaded again";
}

TEST_F(PopupEditing, DeletionsAskThenPackAndDropTheIndexButTheReferenceListKeepsItsIndex)
{
  for (const char* name : {"Observers", "References"}) {
    SCOPED_TRACE(name);
    auto editor = PopupEditor::open(name);
    ASSERT_TRUE(editor);
    const bool references = std::string(name) == "References";
    const char* file = references ? "qdrefenc" : "wncodes";
    ui.answerNo();
    EXPECT_FALSE(editor->deleteCurrent());
    ui.answerYes(2);
    EXPECT_TRUE(editor->deleteCurrent());
    EXPECT_TRUE(editor->deleteCurrent());
    EXPECT_EQ(ui.texts("yesno").front(), references ? "Delete 'Jansen' ?" : "Delete 'Jansen, P.' ?");
    ui.clear();
    editor->close();
    EXPECT_EQ(column(file, 0).size(), 1u) << "packed";
    EXPECT_EQ(fs::exists(popup + file + ".cdx"), references);
  }
  // The next opening builds the index again.
  auto editor = PopupEditor::open("Observers");
  ASSERT_TRUE(editor);
  EXPECT_TRUE(editor->orderEnabled());
  EXPECT_EQ(Workspace::instance().area("pop")->keyCount(), 1u);
}

TEST_F(PopupEditing, AddingGoesToTheFirstRowAndTheOrderSwitchesBetweenTheTwoTags)
{
  auto editor = PopupEditor::open("Observers");
  ASSERT_TRUE(editor);
  WorkArea* pop = Workspace::instance().area("pop");
  ASSERT_TRUE(editor->add());
  EXPECT_EQ(pop->recCount(), 4u);
  EXPECT_EQ(editor->cellText(0), "") << "the empty row sorts first";
  ASSERT_TRUE(editor->changeOrder());
  EXPECT_EQ(codepage::lower(pop->order()), "name");
  ASSERT_TRUE(editor->changeOrder());
  EXPECT_EQ(codepage::lower(pop->order()), "code");
}

TEST_F(PopupEditing, ALockedListIsRefused)
{
  PopupEditor::open("Observers")->close();  // the list's index is made once
  TableStatus status;
  auto other = WorkArea::open(popup + "wncodes.dbf", "other", {true, false}, status);
  ASSERT_TRUE(other && other->lockFile().isOk());
  ui.answerNo();
  EXPECT_FALSE(PopupEditor::open("Observers"));
  EXPECT_EQ(ui.texts("yesno"), std::vector<std::string>{"Can not lock file. Retry ?"});
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Unable to lock " + codepage::upper(popup + "wncodes")});
  EXPECT_EQ(Workspace::instance().area("pop"), nullptr);
}

TEST_F(PopupEditing, TheDictionaryShowsTheHeaderDescriptions)
{
  auto editor = PopupEditor::open("database dictionary");
  ASSERT_TRUE(editor);
  EXPECT_TRUE(editor->isDictionary());
  EXPECT_FALSE(editor->addDeleteEnabled());
  ASSERT_EQ(editor->columns().size(), 2u);
  EXPECT_EQ(editor->columns()[0].caption, "Long description");
  EXPECT_EQ(editor->columns()[1].fixedWidth, 350);
  WorkArea* pop = Workspace::instance().area("pop");
  std::vector<std::string> shown;
  for (pop->goTop(); !pop->eof(); pop->skip())
    shown.push_back(editor->cellText(0) + "|" + editor->cellText(1));
  EXPECT_EQ(shown, (std::vector<std::string>{"Altitude (m)|Alt.", "Soil type|Soil"}));
  pop->goTop();
  ASSERT_TRUE(editor->writeCell(1, "Height"));
  editor->close();
  EXPECT_EQ(reloads, 1);
}

TEST_F(PopupEditing, TheExportWritesCodeLinesForCoverScalesAndFieldsForOtherLists)
{
  const std::string scales = dir.file("scales.txt");
  const std::string observers = dir.file("observers.txt");
  const std::string heading = "\r\nDate: " + XDate::today().text() + "\r\n\r\n";
  {
    auto editor = PopupEditor::open("Cover scales");
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->columns()[3].caption, "Code 1");
    EXPECT_EQ(editor->columns()[4].caption, "Mean 1");
    EXPECT_TRUE(editor->columns()[3].grey);
    EXPECT_FALSE(editor->columns()[4].grey);
    Workspace::instance().area("pop")->skip();
    ui.answerText(scales);
    ASSERT_TRUE(editor->exportList());
    EXPECT_EQ(Workspace::instance().area("pop")->recno(), 2u) << "back on the row it was on";
  }
  EXPECT_EQ(TempDir::read(scales), "File: " + codepage::lower(scales) + heading +
                                       "01 Two codes\r\n   r -> 0.1  (min/max: 0/1)\r\n   + -> 0.5  (min/max: 1/2)\r\n\r\n"
                                       "02 One code\r\n   1 -> 2.5  (min/max: 0/5)\r\n\r\n");
  {
    auto editor = PopupEditor::open("Observers");
    ASSERT_TRUE(editor);
    ui.answerText(observers);
    ASSERT_TRUE(editor->exportList());
  }
  EXPECT_EQ(TempDir::read(observers),
            "File: " + codepage::lower(observers) + heading + "001  Jansen, P." + std::string(20, ' ') + "  .T.  \r\n" +
                "002  Bakker, A." + std::string(20, ' ') + "  .F.  \r\n" + "003  Visser, K." + std::string(20, ' ') +
                "  .T.  \r\n");
}

TEST_F(PopupEditing, TheObserverImportReplacesTheListOnlyWhenItReadRows)
{
  env.global.lRkqVersion = true;
  const std::string database = dir.file("adressen.mdb");
  ASSERT_TRUE(CREATEACCESSDATABASE(database));
  {
    OdbcConnection connection;
    ASSERT_TRUE(OPENACCESSDATABASE(connection, database));
    ASSERT_TRUE(connection.execute(
        "CREATE TABLE [ADRESSEN VAN WAARNEMERS] (achternaam TEXT, initialen TEXT, waarnemerscode TEXT)"));
  }
  auto editor = PopupEditor::open("Observers");
  ASSERT_TRUE(editor);
  ASSERT_TRUE(editor->importEnabled());
  ui.answerText(database);
  EXPECT_FALSE(editor->importObservers()) << "no rows: the list stays";
  EXPECT_EQ(column("wncodes", 0), (std::vector<std::string>{"001", "002", "003"}));
  {
    OdbcConnection connection;
    ASSERT_TRUE(OPENACCESSDATABASE(connection, database));
    for (const OdbcRow& row : std::vector<OdbcRow>{{"  de Vries ", "H.", "101"}, {"M\xFCller", std::nullopt, "102"}})
      ASSERT_TRUE(connection.execute("INSERT INTO [ADRESSEN VAN WAARNEMERS] VALUES (?, ?, ?)", row));
  }
  ui.answerText(database);
  ASSERT_TRUE(editor->importObservers());
  EXPECT_EQ(column("wncodes", 0), (std::vector<std::string>{"101", "102"}));
  EXPECT_EQ(column("wncodes", 1), (std::vector<std::string>{"de Vries, H.", codepage::ansiToOem("M\xFCller,")}));
  WorkArea* pop = Workspace::instance().area("pop");
  ASSERT_NE(pop, nullptr) << "open again for the editor";
  EXPECT_FALSE(pop->readOnly());
  EXPECT_EQ(editor->cellText(0), "101");

  // A database without the table changes nothing either.
  const std::string other = dir.file("other.mdb");
  ASSERT_TRUE(CREATEACCESSDATABASE(other));
  ui.answerText(other);
  EXPECT_FALSE(editor->importObservers());
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"De tabel 'ADRESSEN VAN WAARNEMERS' ontbreekt in de database"});
  EXPECT_EQ(column("wncodes", 0), (std::vector<std::string>{"101", "102"}));
}
