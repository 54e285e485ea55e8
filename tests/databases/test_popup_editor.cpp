/*
 * Runs the popup list editor through whole sessions: a list is opened by name, edited and closed,
 * and the outcome is checked on screen texts, stored values and files. The editor and the tests
 * share the work area with alias "pop", so a test can move to another row or read the raw field
 * value behind a cell. Answers to questions and file prompts are queued in `ui` before the call
 * that asks for them. Access level and version flags in `env` are likewise set before the editor
 * opens, and `reloads` tells whether a session made the program load its lists again.
 */
#include "databases/popup_editor.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "foundation/office/access_database.h"
#include "foundation/office/odbc_connection.h"
#include "foundation/tables/opendbase.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "popup_fixture.h"

namespace fs = std::filesystem;

TEST_F(PopupEditing, TheEditorShowsTheListUnderItsRightAndOnlyKnownNamesOpen)
{
  // The dialog is replaced by a counter, so an unknown name must end the command without a dialog
  // and without a message.
  int shown = 0;
  popupEditorDialog() = [&shown](PopupEditor&) { ++shown; };
  OPENMRUPOPUP("No such list");
  EXPECT_EQ(shown, 0);
  EXPECT_TRUE(ui.shown().empty());

  // The name matches in either case, but the caption repeats it as it was asked for: 'OBSERVERS'
  // here, 'Observers' further down.
  auto editor = PopupEditor::open("OBSERVERS");
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->caption(), "Edit popup list 'OBSERVERS'");
  EXPECT_TRUE(editor->addDeleteEnabled());
  ASSERT_EQ(editor->columns().size(), 3u);
  EXPECT_EQ(editor->columns()[0].caption, "Observer code");
  EXPECT_EQ(editor->columns()[2].caption, "Active") << "beyond the definitions: the field name";
  EXPECT_EQ(editor->columns()[1].chars, 30);
  // The third column is a logical field: the cell shows Yes where the export of this same row
  // writes .T.
  EXPECT_EQ(editor->cellText(2), "Yes");
  EXPECT_FALSE(Workspace::instance().area("pop")->readOnly());
  editor->close();

  // Level 1 turns the next session into a view. The edits are refused by the editor, and the work
  // area underneath is opened read-only as well.
  env.access.nLevel = 1;
  editor = PopupEditor::open("Observers");
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->caption(), "View popup list 'Observers'");
  EXPECT_FALSE(editor->addDeleteEnabled());
  EXPECT_FALSE(editor->writeCell(1, "Changed"));
  EXPECT_FALSE(editor->add());
  EXPECT_TRUE(Workspace::instance().area("pop")->readOnly());
  editor->close();
  // Read from the table after closing, so a refused "Changed" that had still reached the record
  // would show up here.
  EXPECT_EQ(column("wncodes", 1)[0], "Jansen, P.");
  EXPECT_EQ(reloads, 0) << "nothing changed";
}

TEST_F(PopupEditing, ACodeIsStoredPaddedWithZerosAndTextInTheTablesCodePage)
{
  auto editor = PopupEditor::open("Observers");
  ASSERT_TRUE(editor);
  // A code is trimmed before it is padded to three digits, so " 42 " gives "042", while an empty
  // code stays empty instead of becoming "000". Names are typed in the Windows code page and
  // stored in the OEM one.
  const struct
  {
    int column;
    const char* typed;
    std::string stored;
  } cases[] = {{0, "7", "007"}, {0, " 42 ", "042"}, {0, "", ""}, {1, "M\xFCller, J.", codepage::ansiToOem("M\xFCller, J.")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(editor->writeCell(c.column, c.typed));
    // A character field is filled with blanks up to its width, so the right side is trimmed before
    // comparing.
    EXPECT_EQ(xbase_text::trimRight(Workspace::instance().area("pop")->getString(c.column)), c.stored);
  }
  ASSERT_TRUE(editor->writeCell(2, "No"));
  EXPECT_EQ(editor->cellText(2), "No");
  editor->close();
  // Five cells were written in this session, yet the list is loaded again just once.
  EXPECT_EQ(reloads, 1) << "a loaded list that changed is loaded again";
}

// A number stored with a decimal comma keeps its decimals, as one with a point does.
TEST_F(PopupEditing, ANumberTakesACommaAsItsDecimalSign)
{
  auto editor = PopupEditor::open("Cover scales");
  ASSERT_TRUE(editor);
  WorkArea* pop = Workspace::instance().area("pop");
  // Column 4 of a cover scale is the field MEAN1, which is read back as a number. The three values
  // go into the same row one after the other, and the sign must survive too: "-1,5" gives -1.5.
  for (const auto& [typed, stored] : {std::pair{"2,5", 2.5}, std::pair{"0.5", 0.5}, std::pair{"-1,5", -1.5}}) {
    SCOPED_TRACE(typed);
    ASSERT_TRUE(editor->writeCell(4, typed));
    EXPECT_DOUBLE_EQ(pop->getDouble("MEAN1"), stored);
  }
  editor->close();
}

TEST_F(PopupEditing, DeletionsAskThenPackAndDropTheIndexButTheReferenceListKeepsItsIndex)
{
  for (const char* name : {"Observers", "References"}) {
    SCOPED_TRACE(name);
    auto editor = PopupEditor::open(name);
    ASSERT_TRUE(editor);
    const bool references = std::string(name) == "References";
    const char* file = references ? "qdrefenc" : "wncodes";
    // The refused deletion comes first and must leave the row in place, so the first recorded
    // question names the first row of the list.
    ui.answerNo();
    EXPECT_FALSE(editor->deleteCurrent());
    ui.answerYes(2);
    EXPECT_TRUE(editor->deleteCurrent());
    EXPECT_TRUE(editor->deleteCurrent());
    EXPECT_EQ(ui.texts("yesno").front(), references ? "Delete 'Jansen' ?" : "Delete 'Jansen, P.' ?");
    // Forgets the recorded questions, so that front() in the next pass is the question about the
    // other list.
    ui.clear();
    editor->close();
    // Three records less the two confirmed deletions leave one.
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
  // Three records become four. A blank code sorts before "001", so the new row is at the top and
  // is the current one.
  ASSERT_TRUE(editor->add());
  EXPECT_EQ(pop->recCount(), 4u);
  EXPECT_EQ(editor->cellText(0), "") << "the empty row sorts first";
  // Two switches make the full round from code to name and back. lower() keeps the check
  // independent of the case in which the tag name is returned.
  ASSERT_TRUE(editor->changeOrder());
  EXPECT_EQ(codepage::lower(pop->order()), "name");
  ASSERT_TRUE(editor->changeOrder());
  EXPECT_EQ(codepage::lower(pop->order()), "code");
}

TEST_F(PopupEditing, ALockedListIsRefused)
{
  PopupEditor::open("Observers")->close();  // the list's index is made once
  TableStatus status;
  // A second handle holds the file lock during the whole attempt to open the list.
  auto other = WorkArea::open(popup + "wncodes.dbf", "other", {true, false}, status);
  ASSERT_TRUE(other && other->lockFile().isOk());
  // One No ends the attempt: a single question, a single alert, no editor, and no "pop" area left
  // behind.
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
  // cellText reads the current record of "pop", so moving the area is enough to walk through the
  // rows.
  for (pop->goTop(); !pop->eof(); pop->skip())
    shown.push_back(editor->cellText(0) + "|" + editor->cellText(1));
  EXPECT_EQ(shown, (std::vector<std::string>{"Altitude (m)|Alt.", "Soil type|Soil"}));
  EXPECT_EQ(pop->keyCount(), 2u) << "the grid counts the header definitions only";
  // The walk above ended past the last record, so a real row must be current again before a cell
  // is written.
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
    // Starts on the second row, because the export goes through the whole list and must then
    // return to where it began.
    Workspace::instance().area("pop")->skip();
    ui.answerText(scales);
    ASSERT_TRUE(editor->exportList());
    EXPECT_EQ(Workspace::instance().area("pop")->recno(), 2u) << "back on the row it was on";
  }
  // Each scale gets a heading line, one line for each code it has (two for 01, one for 02) and an
  // empty line.
  EXPECT_EQ(TempDir::read(scales), "File: " + codepage::lower(scales) + heading +
                                       "01 Two codes\r\n   r -> 0.1  (min/max: 0/1)\r\n   + -> 0.5  (min/max: 1/2)\r\n\r\n"
                                       "02 One code\r\n   1 -> 2.5  (min/max: 0/5)\r\n\r\n");
  {
    auto editor = PopupEditor::open("Observers");
    ASSERT_TRUE(editor);
    ui.answerText(observers);
    ASSERT_TRUE(editor->exportList());
  }
  // Fields are written at full width with two blanks after each: the ten characters of "Jansen,
  // P." and 20 blanks fill the 30 of the name column.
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
  // The old rows may go only after new ones have been read, so an empty source table leaves all
  // three codes.
  EXPECT_FALSE(editor->importObservers()) << "no rows: the list stays";
  EXPECT_EQ(column("wncodes", 0), (std::vector<std::string>{"001", "002", "003"}));
  {
    OdbcConnection connection;
    ASSERT_TRUE(OPENACCESSDATABASE(connection, database));
    // The first row has blanks around the surname, which must be trimmed before the initials are
    // joined to it. The second has no initials (NULL), which leaves the comma at the end of the
    // name.
    for (const OdbcRow& row : std::vector<OdbcRow>{{"  de Vries ", "H.", "101"}, {"M\xFCller", std::nullopt, "102"}})
      ASSERT_TRUE(connection.execute("INSERT INTO [ADRESSEN VAN WAARNEMERS] VALUES (?, ?, ?)", row));
  }
  ui.answerText(database);
  ASSERT_TRUE(editor->importObservers());
  EXPECT_EQ(column("wncodes", 0), (std::vector<std::string>{"101", "102"}));
  EXPECT_EQ(column("wncodes", 1), (std::vector<std::string>{"de Vries, H.", codepage::ansiToOem("M\xFCller,")}));
  // The area is looked up after the import, since the list has been opened again and an earlier
  // pointer need not be valid.
  WorkArea* pop = Workspace::instance().area("pop");
  ASSERT_NE(pop, nullptr) << "open again for the editor";
  EXPECT_FALSE(pop->readOnly());
  EXPECT_EQ(editor->cellText(0), "101");

  // A database without the table changes nothing either.
  const std::string other = dir.file("other.mdb");
  ASSERT_TRUE(CREATEACCESSDATABASE(other));
  ui.answerText(other);
  EXPECT_FALSE(editor->importObservers());
  // This is the only alert of the whole test, so the import that found no rows gave none.
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"De tabel 'ADRESSEN VAN WAARNEMERS' ontbreekt in de database"});
  EXPECT_EQ(column("wncodes", 0), (std::vector<std::string>{"101", "102"}));
}
