/*
 * Exercises the pick list, the reference picker and the message log window as real Qt widgets,
 * found by object name through child() and driven by key events and clicks. Where a call blocks in
 * a modal dialog, onModal() is given a callback first, and that callback ends the dialog. The
 * table and log tests create their files in a TempDir. The log test also installs a view factory
 * shared by all ERRORS objects, which has to be cleared before its QMdiArea goes out of scope.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QKeyEvent>

#include "foundation/log/errors.h"
#include "foundation/log/gui/error_log_window.h"
#include "foundation/dictionary/gui/pick_list_dialog.h"
#include "foundation/dictionary/gui/qt_popup_dialogs.h"
#include "foundation/dictionary/gui/reference_dialog.h"
#include "foundation/tables/workspace.h"
#include "platform/table/work_area.h"
#include "modal.h"
#include "temp_dir.h"

namespace {

// sendEvent() delivers at once and needs no focus, so the effect can be checked on the next line.
// Only the press is sent, no release.
void press(QWidget* w, int key, const QString& text = {})
{
  QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &event);
}

// Qt's key codes for Latin letters are the codes of the capitals, so "o" goes out as key 'O' while
// its text keeps the typed case.
void type(QWidget* w, const QString& text)
{
  for (QChar c : text)
    press(w, c.toUpper().unicode(), QString(c));
}

PopupRow row(const std::string& code, const std::string& description, const std::string& third = "x")
{
  return {XbValue::text(code), XbValue::text(description), XbValue::text(third), XbValue::number(4)};
}

TEST(PickListDialog, GridSearchAndChoice)
{
  // \xe9 is é in the Windows ANSI code page, so the last row also checks the conversion of cell
  // text to Unicode.
  const PopupList list = {row("N", "North"), row("NE", "North-east"), row("E", "East"), row("S", "South \xe9")};
  PickListDialog dialog("Popup list for Aspect", list, 3, 1);
  auto* grid = child<QTableWidget>(&dialog, "c101");
  auto* search = child<QLabel>(&dialog, "c1010");
  auto* description = child<QLabel>(&dialog, "c1020");
  ASSERT_TRUE(grid && search && description);
  EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "Code");
  EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "Description");
  EXPECT_EQ(grid->columnWidth(0), 60);
  EXPECT_EQ(grid->columnWidth(1), 400);
  EXPECT_TRUE(grid->isColumnHidden(2));
  EXPECT_EQ(grid->item(3, 1)->text(), QString::fromUtf8("South \xc3\xa9"));
  // The last constructor argument is the zero-based row that starts selected, here "NE".
  EXPECT_EQ(dialog.chosen(), 1);
  EXPECT_EQ(search->text(), "..........");
  EXPECT_EQ(description->text(), "North-east");
  dialog.show();
  // Two keys narrow the search to "so", which only row 3 matches. The label shows the search in
  // lower case, filled up with dots to ten places: "so" and eight dots.
  type(grid, "So");
  EXPECT_EQ(dialog.chosen(), 3);
  EXPECT_EQ(search->text(), "so........ (Press Space bar to jump to the next matching item)");
  press(grid, Qt::Key_Z, "z");  // nothing continues "soz"
  EXPECT_EQ(search->text().left(10), "so........");
  // One Backspace for each accepted letter; the refused "z" was not added, so two empty the search
  // and "n" starts afresh at row 0.
  press(grid, Qt::Key_Backspace);
  press(grid, Qt::Key_Backspace);
  type(grid, "n");
  EXPECT_EQ(dialog.chosen(), 0);
  // Space moves to the next row matching "n", from "N" in row 0 to "NE" in row 1, instead of being
  // added to the search.
  press(grid, Qt::Key_Space, " ");
  EXPECT_EQ(dialog.chosen(), 1);
  press(grid, Qt::Key_Return);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(QtPopupDialogs, PickListReturnsTheChosenRowOrMinusOne)
{
  const PopupList list = {row("A", "a"), row("B", "b")};
  QtPopupDialogs dialogs;
  // Must be registered before pickList(), which does not return until the dialog is closed. Here
  // c1 accepts the preselected row 1, and c2 below gives -1.
  onModal<PickListDialog>([](PickListDialog* d) { child<QPushButton>(d, "c1")->click(); });
  EXPECT_EQ(dialogs.pickList("t", list, 5, 1), 1);
  onModal<PickListDialog>([](PickListDialog* d) { child<QPushButton>(d, "c2")->click(); });
  EXPECT_EQ(dialogs.pickList("t", list, 5, 1), -1);
}

TEST(ReferenceDialog, TogglesOrderAndPutsTheTableOnTheChoice)
{
  TempDir dir;
  const std::string path = dir.file("qdrefenc.dbf");
  ASSERT_TRUE(WorkArea::create(path, {{"REFERENCE", 'C', 6, 0}, {"AUTHOR", 'C', 20, 0}, {"SHOWN", 'L', 1, 0}}).isOk());
  TableStatus status;
  auto ref = WorkArea::open(path, "ref", {false, false}, status);
  ASSERT_TRUE(ref);
  // The records go in as R2, R1, so record order differs from reference order, while author order
  // puts R2 (Alpha) first. \x82 is é in the DOS code pages, unlike the ANSI \xe9 of the pick list.
  // The logical field stays blank and is expected to show as "N".
  for (auto [code, author] : {std::pair{"R2", "Alpha"}, std::pair{"R1", "Beta \x82"}}) {
    ref->appendBlank();
    ref->putString(0, code);
    ref->putString(1, author);
  }
  ref->commit();
  // The key function returns a key of the length declared for the tag, 6 here and 20 for the
  // author, which are also the field widths. Both tags go into the same index file.
  ASSERT_TRUE(ref->createTag(dir.file("qdrefenc.cdx"), {"reference", "reference", "", 'C', 6}, [](WorkArea& a) {
    return cdxCharKey(a.getString(0), 6);
  }).isOk());
  ASSERT_TRUE(ref->createTag(dir.file("qdrefenc.cdx"), {"author", "author", "", 'C', 20}, [](WorkArea& a) {
    return cdxCharKey(a.getString(1), 20);
  }).isOk());
  // The dialog works on this very work area, so order and record are set first; it then starts on
  // R1.
  ref->setOrder("reference");
  ref->goTop();
  ReferenceDialog dialog(*ref);
  EXPECT_EQ(dialog.windowTitle(), "Select a biblio reference code");
  auto* grid = child<QTableWidget>(&dialog, "c101");
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "Reference");
  EXPECT_EQ(grid->columnWidth(1), 150);
  // Field text keeps its padding: "R1" and four spaces fill the width of 6.
  EXPECT_EQ(grid->item(0, 0)->text(), "R1    ");
  EXPECT_EQ(grid->item(0, 1)->text().trimmed(), QString::fromUtf8("Beta \xc3\xa9"));
  EXPECT_EQ(grid->item(0, 2)->text(), "N");
  // Switches from reference to author order. The selection follows the record and not the row, so
  // R1 moves from row 0 to row 1.
  child<QPushButton>(&dialog, "c102")->click();
  EXPECT_EQ(grid->item(0, 0)->text(), "R2    ");
  EXPECT_EQ(grid->currentRow(), 1);  // still on R1
  grid->setCurrentCell(0, 0);
  // Moves the shared work area to the record of the selected row, which is how the caller learns
  // the choice.
  dialog.applyChoice();
  EXPECT_EQ(ref->getString(0), "R2    ");
}

TEST(ErrorLogWindow, ShowsCountsPrintsAndClosesWithTheLog)
{
  TempDir dir;
  QMdiArea mdi;
  mdi.resize(800, 600);
  mdi.show();
  ERRORS log(dir.path());
  // The factory holds mdi by reference and outlives this test unless it is reset, hence the empty
  // factory set at the end.
  ERRORS::setViewFactory([&mdi](ERRORS& l) { return makeErrorLogView(l, &mdi); });
  log.Open();
  ASSERT_EQ(mdi.subWindowList().size(), 1);
  auto* window = qobject_cast<ErrorLogWindow*>(mdi.subWindowList()[0]->widget());
  ASSERT_TRUE(window);
  EXPECT_EQ(window->windowTitle(), "Message log");
  log.Write("12", "First message");
  log.Write("13", "Second message");
  auto* grid = child<QTableWidget>(window, "grid");
  EXPECT_EQ(grid->rowCount(), 2);
  EXPECT_EQ(grid->item(1, 1)->text(), "Second message");
  // The selection follows the newest message, row 1 after two writes.
  EXPECT_EQ(grid->currentRow(), 1);
  EXPECT_EQ(child<QLabel>(window, "count")->text(), "Messages: 2");
  const std::string pdf = dir.file("log.pdf");
  // Printing to a PDF file needs no real printer and leaves something to check: the size and the
  // "%PDF-" signature.
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf));
  ASSERT_TRUE(window->printTo(printer));
  EXPECT_GT(std::filesystem::file_size(pdf), 500u);
  EXPECT_EQ(TempDir::read(pdf).substr(0, 5), "%PDF-");
  // A log with messages stays; closing the window ends the log's table.
  log.Close();
  EXPECT_EQ(mdi.subWindowList().size(), 1);
  mdi.subWindowList()[0]->close();
  // Runs whatever events the close has queued before the state of the log is checked.
  QApplication::processEvents();
  EXPECT_FALSE(log.lOpen);
  EXPECT_FALSE(std::filesystem::exists(dir.file("errlog.dbf")));
  // An empty log closes its own window.
  log.Open();
  EXPECT_EQ(mdi.subWindowList().size(), 1);
  log.Close();
  QApplication::processEvents();
  EXPECT_TRUE(mdi.subWindowList().empty());
  ERRORS::setViewFactory({});
  Workspace::instance().closeAll();
}

} // namespace
