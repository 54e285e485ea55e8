/*
 * Checks the two windows of an open database: the grid of relevé headers, with its frozen left
 * columns, and the species window that follows its current row. The fixture opens a browse over
 * 150 relevés of four species each, and the tests drive it by keys, toolbar actions, model calls
 * and cell editors. They then compare the grid with the tables, the selection and the browse,
 * which all share the same records. Several parts of a window are settled when it is built, so
 * tests that change the editing mode, the commands or the species list build a new one afterwards.
 */
#include "releves/gui/browse_hab_window.h"

#include <filesystem>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QLineEdit>
#include <QMenu>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "../../foundation/gui/modal.h"
#include "foundation/dictionary/gui/pick_list_dialog.h"
#include "foundation/dictionary/gui/qt_popup_dialogs.h"
#include "foundation/dictionary/popup_dialogs.h"
#include "foundation/tables/workspace.h"
#include "foundation/ui/command_registry.h"
#include "platform/ini/ini_file.h"
#include "platform/table/work_area.h"
#include "releve_fixture.h"
#include "releves/browse.h"
#include "releves/gui/browse_abu_window.h"
#include "releves/gui/header_cell_delegate.h"
#include "releves/gui/multi_view_dialog.h"
#include "foundation/tables/gui/work_area_model.h"
#include "databases/tadmin.h"
#include "species/flora.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

// SetUp runs in a fixed order: tables, then beforeBrowse, then the window hook, then the browse
// that uses both. Closing the database is replaced by a counter, so the tables stay usable and a
// test can see how often it was asked for. A test that reopens the browse must set browse and
// header again, because the old window is gone.
class BrowseWindows : public ::testing::Test
{
protected:
  void SetUp() override
  {
    env = std::make_unique<releve_fixture::Environment>(dir.path(), 150, 4);
    // Called from SetUp and not from the constructor, so that an override in a derived fixture is
    // the one that runs.
    beforeBrowse();
    mdi.resize(1000, 700);
    BrowseHabWindow::install(&mdi);
    BROWSE::closeDatabase = [this] { ++databaseClosed; };
    browse = WBROWSE();
    browse->New();
    ASSERT_TRUE(browse->OpenHab());
    header = mdi.findChild<BrowseHabWindow*>();
    ASSERT_TRUE(header);
  }
  void TearDown() override
  {
    // The windows close first, while the hooks, the browse and the tables they use are still in
    // place.
    for (QMdiSubWindow* sub : mdi.subWindowList())
      sub->close();
    BROWSE::openHabWindow = nullptr;
    BROWSE::openAbuWindow = nullptr;
    BROWSE::closeDatabase = nullptr;
    OBROWSE(true);
    env.reset();
  }
  // Changes the fixture's tables before the browse opens them.
  virtual void beforeBrowse() {}
  // The name must belong to a label of the header window, as the result of findChild is not
  // checked.
  QString label(const char* name) { return header->findChild<QLabel*>(name)->text(); }
  QString cell(int row, int column) { return header->model()->data(header->model()->index(row, column)).toString(); }
  WorkArea& hab() { return *Workspace::instance().area("hab"); }

  TempDir dir;
  TestUi ui;
  std::unique_ptr<releve_fixture::Environment> env;
  QMdiArea mdi;
  BROWSE* browse = nullptr;
  BrowseHabWindow* header = nullptr;
  int databaseClosed = 0;
};

} // namespace

TEST_F(BrowseWindows, HeaderGridShowsTheDictionaryColumnsAndTheSpeciesWindowFollows)
{
  // The tester listens to the model during the whole test and ends the program at the first
  // inconsistent signal or index, including those caused by the key presses further down.
  QAbstractItemModelTester habTester(header->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  BrowseAbuWindow* species = header->speciesWindow();
  ASSERT_TRUE(species);
  QAbstractItemModelTester abuTester(species->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  WorkAreaModel* model = header->model();
  EXPECT_EQ(header->windowTitle(), "Database: Heide");
  EXPECT_EQ(model->rowCount(), 150);
  EXPECT_EQ(label("oRecordHab"), "1/150");
  const int first = BrowseHabWindow::kFirstDataColumn;
  EXPECT_EQ(model->headerData(first, Qt::Horizontal).toString(), "* Releve number");
  EXPECT_EQ(model->headerData(first, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(Qt::darkRed));
  EXPECT_EQ(model->headerData(first + 2, Qt::Horizontal).toString(), "Author");
  EXPECT_TRUE(header->view()->isColumnHidden(BrowseHabWindow::kQualityColumn));
  // The frozen part shows the two mark columns and the relevé number only.
  const QTableView* frozen = header->frozenView();
  for (int c = 0; c < model->columnCount(); ++c) {
    SCOPED_TRACE(c);
    const bool shown = c == BrowseHabWindow::kDeletedColumn || c == BrowseHabWindow::kSelectedColumn || c == first;
    EXPECT_EQ(!frozen->isColumnHidden(c), shown);
  }
  // Sharing one selection model is what keeps the current row the same in the frozen part and in
  // the scrolling part.
  EXPECT_EQ(frozen->selectionModel(), header->view()->selectionModel());
  EXPECT_EQ(cell(1, first + 2), "Author C");
  EXPECT_EQ(cell(1, first + 4), "3.0");
  // The remark shown is put together from the part in the table field and the rest stored
  // elsewhere, so the grid shows it whole.
  EXPECT_EQ(cell(1, first + 5), "First part of the remarks, fifty-six characters long.. and the rest.");
  EXPECT_EQ(header->view()->columnWidth(first + 5), 350);

  EXPECT_EQ(species->windowTitle(), "Releve: 1");
  EXPECT_EQ(species->model()->rowCount(), 4);
  EXPECT_EQ(species->model()->headerData(0, Qt::Horizontal).toString(), "Species");
  EXPECT_EQ(species->model()->headerData(2, Qt::Horizontal).toString(), "Original name");
  EXPECT_EQ(species->model()->data(species->model()->index(0, 0)).toString(), "101");
  // The cover code is the species table's third field, shown through the relevé's scale.
  EXPECT_EQ(species->model()->data(species->model()->index(0, 1)).toString(), "1");
  EXPECT_EQ(species->model()->data(species->model()->index(1, 1)).toString(), "2");
  EXPECT_EQ(species->findChild<QLabel*>("oRecordAbu")->text(), "Rec: 1/4");

  // Ctrl+Page Down: the last relevé, the species window on it.
  QTest::keyClick(header->view(), Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(label("oRecordHab"), "150/150");
  EXPECT_EQ(species->windowTitle(), "Releve: 150");
  EXPECT_EQ(species->model()->rowCount(), 4);
  QTest::keyClick(header->view(), Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(label("oRecordHab"), "1/150");
}

TEST_F(BrowseWindows, MarksColourRowsAndTheFilterItemShowsWhileFiltering)
{
  WorkAreaModel* model = header->model();
  header->goToRow(4);
  // Space marks the current row and steps down. From row 4, relevé 5 is marked and the counter
  // goes to 6; the Delete key below therefore hits relevé 6, in row 5.
  QTest::keyClick(header->view(), Qt::Key_Space);
  EXPECT_EQ(env->selection->count(), 1);
  EXPECT_EQ(label("oRecordHab"), "6/150");  // one row down
  EXPECT_EQ(model->data(model->index(4, 5), Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 0));
  EXPECT_NE(model->data(model->index(5, 5), Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 0));
  EXPECT_FALSE(model->data(model->index(4, BrowseHabWindow::kSelectedColumn), Qt::DecorationRole).isNull());
  QTest::keyClick(header->view(), Qt::Key_Delete);
  EXPECT_TRUE(browse->isDeleted(6));
  EXPECT_FALSE(model->data(model->index(5, BrowseHabWindow::kDeletedColumn), Qt::DecorationRole).isNull());

  QLabel* filter = header->findChild<QLabel*>("oFilter");
  EXPECT_TRUE(filter->isHidden());
  // The same action switches the filter on and off. Only relevé 5 is selected, so one row remains,
  // and the counter counts the filtered rows.
  header->findChild<QAction*>("_filter")->trigger();
  EXPECT_FALSE(filter->isHidden());
  EXPECT_EQ(filter->text(), "Filter");
  EXPECT_EQ(model->rowCount(), 1);
  EXPECT_EQ(label("oRecordHab"), "1/1");
  EXPECT_EQ(cell(0, BrowseHabWindow::kFirstDataColumn), "5");
  header->findChild<QAction*>("_filter")->trigger();
  EXPECT_TRUE(filter->isHidden());
  EXPECT_EQ(model->rowCount(), 150);
  // Selecting all through the selection turns every row yellow, rows read before included.
  EXPECT_NE(model->data(model->index(100, 5), Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 0));
  // The check just before has made the model read row 100 while it was unmarked. The yellow after
  // this call shows that rows already read are coloured anew.
  env->selection->SelectAll(nullptr);
  EXPECT_EQ(model->data(model->index(100, 5), Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 0));
}

TEST_F(BrowseWindows, ClosingTheHeaderWindowClosesTheSpeciesWindowAndTheDatabase)
{
  BrowseAbuWindow* species = header->speciesWindow();
  // The close is followed by a flush of the deferred deletes, so a window that had given way would
  // be missing from the count below.
  species->parentWidget()->close();  // refused while the header window stays
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(mdi.subWindowList().size(), 2);
  header->parentWidget()->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(mdi.subWindowList().isEmpty());
  // Exactly one: the species window closes along with the header window but must not ask for the
  // database to be closed a second time.
  EXPECT_EQ(databaseClosed, 1);
  EXPECT_EQ(OBROWSE(), nullptr);
}

TEST_F(BrowseWindows, TableEditingWritesCellsButNotTheReleveNumber)
{
  QAbstractItemModelTester tester(header->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  WorkAreaModel* model = header->model();
  const int first = BrowseHabWindow::kFirstDataColumn;
  EXPECT_FALSE(model->flags(model->index(2, first + 2)) & Qt::ItemIsEditable);  // table editing off
  // The model looks at this switch each time flags are asked for, so no new window is needed for
  // the data calls here.
  browse->lTableEdit = true;
  EXPECT_FALSE(model->flags(model->index(2, first)) & Qt::ItemIsEditable);
  EXPECT_FALSE(model->flags(model->index(2, first + 5)) & Qt::ItemIsEditable);  // remarks
  ASSERT_TRUE(model->flags(model->index(2, first + 2)) & Qt::ItemIsEditable);
  // The accented letter has to survive the way into the table's encoding and back.
  EXPECT_TRUE(model->setData(model->index(2, first + 2), QString::fromUtf8("Zoë")));
  EXPECT_EQ(cell(2, first + 2), QString::fromUtf8("Zoë"));
  EXPECT_FALSE(model->setData(model->index(2, first), "77"));
  EXPECT_EQ(cell(2, first), "3");

  // While another handle holds the file lock the write is refused and the cell shows the stored value.
  TableStatus status;
  auto other = WorkArea::open(env->folder + "qdhabita.dbf", "other", {true, false}, status);
  // Locks the file through a second handle on the same table, as another user would, so that the
  // model's own write cannot get its lock.
  ASSERT_TRUE(other->lockFile().isOk());
  // The reply is prepared beforehand, because setData does not return until the write has been
  // given up.
  ui.answerNo();
  EXPECT_FALSE(model->setData(model->index(2, first + 3), "999"));
  // The new value must not linger in the grid after a refused write: 111 is what the table still
  // holds.
  EXPECT_EQ(cell(2, first + 3), "111");
  other->close();
}

// An empty number shows empty, with or without a picture, and a real 0 shows
// as 0; a cell editor opened on an empty number and left with Return keeps it empty.
TEST_F(BrowseWindows, EmptyNumbersShowEmptyAndStayEmptyThroughTheCellEditor)
{
  QAbstractItemModelTester tester(header->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  const int first = BrowseHabWindow::kFirstDataColumn;
  const struct
  {
    // The grid row counts from zero and the key position from one, hence the + 1 when the record
    // is looked up.
    int row;
    const char* stored;
    const char* altitude;
    const char* surface;
  } cases[] = {{3, "", "", ""}, {4, "0", "0", "0.0"}, {5, "12", "12", "12.0"}};
  for (const auto& c : cases) {
    hab().goToKeyPosition(static_cast<uint32_t>(c.row + 1));
    ASSERT_TRUE(hab().lockRecord().isOk());
    hab().putString("ALTITUDE", c.stored);
    hab().putString("SURFACE", c.stored);
    hab().commit();
    hab().unlock();
  }
  // The records were changed directly in the table, so the model has to read its rows again.
  header->model()->refreshRows();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(cell(c.row, first + 3), c.altitude);
    EXPECT_EQ(cell(c.row, first + 4), c.surface);
  }

  browse->lTableEdit = true;
  mdi.show();
  // The editor needs an active window to hold the focus; losing it would end the edit before the
  // key press.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&mdi));
  QTableView* view = header->view();
  for (int column : {first + 3, first + 4}) {
    SCOPED_TRACE(column);
    const QModelIndex empty = header->model()->index(3, column);
    view->setCurrentIndex(empty);
    view->edit(empty);
    // The view hands out its open editor as the widget of that index, and null when no edit is
    // going on.
    auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(empty));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), "");
    QTest::keyClick(editor, Qt::Key_Return);
    // Return commits through a queued call, so the events must run before the cell is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(cell(3, column), "");
  }
  hab().goToKeyPosition(4);
  // An empty cell text could also come from the formatting, so the stored fields are tested as
  // well: neither may have turned into a 0.
  EXPECT_TRUE(hab().isBlank("ALTITUDE"));
  EXPECT_TRUE(hab().isBlank("SURFACE"));
}

namespace {

// The species table with a further number field HEIGHT (N 4,1): empty in
// the first species record of each relevé, 0 in the second, 2.5 in the others.
class BrowseWindowsSpeciesHeight : public BrowseWindows
{
protected:
  void beforeBrowse() override
  {
    Workspace::instance().close("abu");
    ASSERT_EQ(releve_fixture::widenTable(env->folder, "qdabund", {"HEIGHT", 'N', 4, 1}, [](WorkArea& fresh) {
      const double species = fresh.getDouble("SPECIES_NR");
      if (species != 101)
        fresh.putDouble("HEIGHT", species == 102 ? 0 : 2.5);
    }), "");
    ASSERT_TRUE(releve_fixture::openTables(env->folder));
  }
};

} // namespace

TEST_F(BrowseWindowsSpeciesHeight, SpeciesWindowShowsAnEmptyNumberEmpty)
{
  BrowseAbuWindow* species = header->speciesWindow();
  ASSERT_TRUE(species);
  const QAbstractItemModel* model = species->model();
  // The column is searched by its caption, because the position of a field outside the dictionary
  // is not known here; -1 remains when it is missing and stops the test.
  int height = -1;
  for (int c = 0; c < model->columnCount(); ++c)
    if (model->headerData(c, Qt::Horizontal).toString().compare("height", Qt::CaseInsensitive) == 0)
      height = c;
  ASSERT_GE(height, 0);
  ASSERT_EQ(model->rowCount(), 4);
  // One text for each of the species 101 to 104, with the field's single decimal: only the blank
  // record shows nothing, while a stored 0 shows as 0.0.
  const char* shown[] = {"", "0.0", "2.5", "2.5"};
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(model->data(model->index(row, 0)).toString(), QString::number(101 + row));
    EXPECT_EQ(model->data(model->index(row, height)).toString(), shown[row]);
  }
}

TEST_F(BrowseWindows, PopupFieldsOpenThePickerFromTheirCellEditor)
{
  // AUTHOR takes its codes from popup list 1.
  env->global.aDict[1][1][dict::kFieldList - 1] = XbValue::number(1);
  // Replaces all the lists with a single one of three entries, each a code followed by its
  // description.
  env->global.aHelpLst = {{{XbValue::text("Author Q"), XbValue::text("Quist")},
                           {XbValue::text("Author R"), XbValue::text("Reed")},
                           {XbValue::text("Author S"), XbValue::text("Smith")}}};
  // Installed as a plain pointer to a local object, which is why the last line of the test takes
  // it out again.
  QtPopupDialogs pickers;
  setPopupDialogs(&pickers);
  browse->lTableEdit = true;
  mdi.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&mdi));
  QTableView* view = header->view();
  const int first = BrowseHabWindow::kFirstDataColumn;
  const QModelIndex author = header->model()->index(3, first + 2);
  view->setCurrentIndex(author);
  view->edit(author);
  auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(author));
  ASSERT_TRUE(editor);
  // Only an editor of a field with a list carries this action; for the altitude below the same
  // call returns null.
  QAction* picker = HeaderCellDelegate::pickerAction(editor);
  ASSERT_TRUE(picker);
  onModal<PickListDialog>([](PickListDialog* d) {
    EXPECT_EQ(d->windowTitle(), "Popup list for ");
    // Row 2 is the third entry, Author S. The other button closes the dialog with that choice.
    d->findChild<QTableWidget*>("c101")->setCurrentCell(2, 0);
    d->findChild<QPushButton*>("c1")->click();
  });
  picker->trigger();
  // The modal picker took the focus, yet the cell edit goes on with the chosen code.
  ASSERT_EQ(view->indexWidget(author), editor);
  EXPECT_EQ(editor->text(), "Author S");
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();  // the delegate commits through a queued call
  EXPECT_EQ(cell(3, first + 2), "Author S");
  hab().goToKeyPosition(4);
  // The field comes back at its full width, so only the eight characters of the code are compared.
  EXPECT_EQ(hab().getString("AUTHOR").substr(0, 8), "Author S");

  // Esc leaves the cell as it was; a field without a list has no picker.
  const QModelIndex altitude = header->model()->index(3, first + 3);
  view->setCurrentIndex(altitude);
  view->edit(altitude);
  editor = qobject_cast<QLineEdit*>(view->indexWidget(altitude));
  ASSERT_TRUE(editor);
  EXPECT_FALSE(HeaderCellDelegate::pickerAction(editor));
  // Typed but not committed: after Esc the editor must be gone and the stored 148 still shown.
  editor->setText("555");
  QTest::keyClick(editor, Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_EQ(view->indexWidget(altitude), nullptr);
  EXPECT_EQ(cell(3, first + 3), "148");
  setPopupDialogs(nullptr);
}

TEST_F(BrowseWindows, MultiViewDialogDisablesTheButtonOfItsOrder)
{
  // Row 1 holds relevé 2, which makes the species records of that relevé current; the lines for
  // the dialog are collected from them.
  header->goToRow(1);
  MultiViewDialog dialog(MultiViewLine::collect(browse->oCover.get()), 2);
  EXPECT_EQ(dialog.windowTitle(), "View species of releve 2");
  auto* list = dialog.findChild<QListWidget*>("c101");
  ASSERT_EQ(list->count(), 4);
  EXPECT_EQ(list->item(0)->text(), "101: code unknown");
  // The button of the order in use is off, so the list starts in the order of c102. A click on
  // another button sorts the list and moves the disabled state to that button.
  EXPECT_FALSE(dialog.findChild<QPushButton*>("c102")->isEnabled());
  dialog.findChild<QPushButton*>("c104")->click();
  EXPECT_TRUE(dialog.findChild<QPushButton*>("c102")->isEnabled());
  EXPECT_FALSE(dialog.findChild<QPushButton*>("c104")->isEnabled());
  EXPECT_EQ(list->item(3)->text(), "103: code unknown");  // species 103 lies in layer 0, counted last
}

TEST_F(BrowseWindows, ToolbarCarriesItsTooltipsAndTheSortListSorts)
{
  const std::pair<const char*, const char*> buttons[] = {
      {"_edit", "Edit header data"},        {"_new", "Add a new releve"},
      {"_browse", "Add a table"},           {"_del", "Delete/recall current releve"},
      {"_gotop", "Go to first releve"},     {"_prev", "Go to previous page"},
      {"_next", "Go to next page"},         {"_gobottom", "Go to last releve"},
      {"_query", "Build query"},            {"_filter", "Filter selected releves"},
      {"_design", "Organise header data"},  {"_printer", "Print releve"},
      {"_copy", "Copy releve to clipboard"}, {"_world", "Show location of current releve"},
      {"_help", "Show help"},               {"_close", "Close database"}};
  // The object name of each action is the name of its bitmap, so one lookup finds both the button
  // and its tooltip.
  for (const auto& [bitmap, tooltip] : buttons) {
    SCOPED_TRACE(bitmap);
    const QAction* action = header->findChild<QAction*>(bitmap);
    ASSERT_TRUE(action);
    EXPECT_EQ(action->toolTip(), tooltip);
  }
  header->findChild<QAction*>("_gobottom")->trigger();
  EXPECT_EQ(label("oRecordHab"), "150/150");

  auto* sort = header->findChild<QComboBox*>("oSort");
  EXPECT_EQ(sort->toolTip(), "Select item on which to sort table");
  ASSERT_EQ(sort->count(), 6);
  EXPECT_EQ(sort->currentText(), "Releve number");
  sort->setCurrentIndex(2);
  // Setting the index by program does not emit textActivated, which Qt sends only for a choice by
  // the user, so the test emits it itself.
  emit sort->textActivated(sort->currentText());
  EXPECT_EQ(browse->cOrder, "Author");
  EXPECT_EQ(cell(0, BrowseHabWindow::kFirstDataColumn + 2), "Author A");
  // After sorting, the grid stands on the first row of the new order and still holds every relevé.
  EXPECT_EQ(label("oRecordHab"), "1/150");
}

TEST_F(BrowseWindows, HiddenQualityColumnShowsTheProvenanceQualityAndItsClickDoesNothing)
{
  env->access.nLevel = 0;  // only the manager sets the quality
  TADMIN admin;
  ASSERT_TRUE(admin.Open(env->global.aDbfSels.front(), true, false));
  // The column takes the quality from this object. It is a local, so the pointer is cleared at the
  // end before the object is closed.
  setOADMIN(&admin);
  const char* const bitmaps[] = {"", "redpoint", "yellowpoint", "greenpoint"};
  for (int quality = 0; quality < 4; ++quality) {
    // Gives the relevés 1 to 4 the qualities 0 to 3, so the row number in the loop below equals
    // the quality.
    hab().goToKeyPosition(static_cast<uint32_t>(quality) + 1);
    admin.nNDFFQual(&quality);
  }
  header->goToRow(0);
  WorkAreaModel* model = header->model();
  model->refreshRows();
  const int column = BrowseHabWindow::kQualityColumn;
  EXPECT_TRUE(header->view()->isColumnHidden(column));
  EXPECT_TRUE(header->frozenView()->isColumnHidden(column));
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    // The accessible text names the bitmap, which allows the right icon to be checked without
    // comparing pixels. Quality 0 has an empty name and no icon.
    EXPECT_EQ(model->data(model->index(row, column), Qt::AccessibleTextRole).toString(), bitmaps[row]);
    EXPECT_EQ(model->data(model->index(row, column), Qt::DecorationRole).isNull(), row == 0);
    EXPECT_EQ(cell(row, BrowseHabWindow::kFirstDataColumn), QString::number(row + 1));
  }
  // Neither a click on the mark nor Shift+Backspace marks or moves anything.
  emit header->frozenView()->clicked(model->index(1, column));
  QTest::keyClick(header->view(), Qt::Key_Backspace, Qt::ShiftModifier);
  EXPECT_TRUE(browse->aDeleted.empty());
  EXPECT_EQ(env->selection->count(), 0);
  EXPECT_EQ(label("oRecordHab"), "1/150");
  setOADMIN(nullptr);
  admin.Close();
}

TEST_F(BrowseWindows, SpeciesWindowShowsTheLayerTextOfTheSpeciesList)
{
  FLORA flora;
  flora.lIsLayer = true;  // as setting the database's species list leaves it
  setOFLORA(&flora);
  // A window of its own, built after the species list is set: the one opened in SetUp was laid out
  // without a layer column. With the layer in column 1, the cover moves to column 2.
  BrowseAbuWindow species(*browse);
  const WorkAreaModel* model = species.model();
  ASSERT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Layer");
  // The fixture's species records lie in layer species number % 3.
  const char* const layers[] = {"-t1", "-t2", "", "-t1"};
  ASSERT_EQ(model->rowCount(), 4);
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(model->data(model->index(row, 1)).toString(), layers[row]);
  }
  EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), "Cover");
  setOFLORA(nullptr);
}

TEST_F(BrowseWindows, EditModeItemRebuildsTheGridInTheOtherMode)
{
  // The opener closes the header window and opens the database and its browse again.
  BROWSE::reopenDatabase = [this] {
    // Closing the window is what raises databaseClosed to 1. The test's own header pointer keeps
    // pointing to the old window until it is fetched again below.
    header->parentWidget()->close();
    browse = WBROWSE();
    browse->New();
    browse->OpenHab();
  };
  auto* mode = header->findChild<QLabel*>("editMode");
  ASSERT_TRUE(mode);
  EXPECT_EQ(mode->text(), "Form edit");
  EXPECT_EQ(mode->toolTip(), "Choose form editing or table editing");
  EXPECT_EQ(header->view()->editTriggers(), QAbstractItemView::NoEditTriggers);
  QTest::mouseClick(mode, Qt::LeftButton);
  // Deletes the old window now; until then findChildren would still find two header windows.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The mode is written to the settings file first, and the browse opened afterwards takes its
  // lTableEdit from there.
  EXPECT_EQ(IniFile::read(env->access.cIniFile, "Browse", "TableEdit", "0"), "1");
  EXPECT_EQ(databaseClosed, 1);
  ASSERT_EQ(mdi.findChildren<BrowseHabWindow*>().size(), 1);
  header = mdi.findChild<BrowseHabWindow*>();
  EXPECT_TRUE(browse->lTableEdit);
  EXPECT_EQ(header->findChild<QLabel*>("editMode")->text(), "Table edit");
  EXPECT_NE(header->view()->editTriggers(), QAbstractItemView::NoEditTriggers);
  // The hook captures this fixture, so it must not outlive the test.
  BROWSE::reopenDatabase = nullptr;
}

// The form editor and the map of the current relevé are other units' commands:
// their buttons run them when they are there and stay off when they are not.
TEST_F(BrowseWindows, FormAndMapButtonsRunTheirCommands)
{
  // The window in SetUp was built before any such command existed, so this shows the state without
  // it.
  EXPECT_FALSE(header->findChild<QAction*>("_design")->isEnabled()) << "no form editor installed yet";
  std::vector<std::string> ran;
  for (const char* command : {"DEFINEFORM", "DRAWMAP:current"})
    CommandRegistry::instance().add(command, [&ran, command] { ran.push_back(command); });
  // Whether a button is enabled is settled when the window is built, so adding the commands needs
  // a new window to have an effect.
  header->parentWidget()->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  browse = WBROWSE();
  browse->New();
  ASSERT_TRUE(browse->OpenHab());
  ASSERT_EQ(mdi.findChildren<BrowseHabWindow*>().size(), 1);
  header = mdi.findChild<BrowseHabWindow*>();
  QAction* design = header->findChild<QAction*>("_design");
  QAction* world = header->findChild<QAction*>("_world");
  ASSERT_TRUE(design->isEnabled());
  ASSERT_TRUE(world->isEnabled());
  design->trigger();
  world->trigger();
  // The list shows both that each button ran its own command and that each click ran it just once.
  EXPECT_EQ(ran, (std::vector<std::string>{"DEFINEFORM", "DRAWMAP:current"}));
  ASSERT_TRUE(world->menu());
  const QList<QAction*> items = world->menu()->actions();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0]->text(), "Draw map");
  EXPECT_EQ(items[1]->text(), "Google Earth");
  EXPECT_FALSE(items[1]->isEnabled()) << "no globe viewer installed";
}

// Scrolled sideways, no column stands half under the frozen ones: the first
// column past them begins at their edge, whatever the scroll asked for.
TEST_F(BrowseWindows, SidewaysScrollStopsAtColumnEdges)
{
  mdi.show();
  // Narrow enough that the columns do not fit, as without a scroll range there would be nothing to
  // test.
  header->parentWidget()->resize(420, 400);
  QTableView* view = header->view();
  QTableView* frozen = header->frozenView();
  ASSERT_TRUE(frozen);
  QScrollBar* across = view->horizontalScrollBar();
  ASSERT_GT(across->maximum(), 10);
  // The frozen columns are those the overlay does not hide; the sum of their widths is the edge at
  // which the scrolling columns must begin.
  int frozenWidth = 0;
  for (int i = 0; i < view->model()->columnCount(); ++i)
    if (!frozen->isColumnHidden(i))
      frozenWidth += view->columnWidth(i);
  // Asked for anywhere before the bar's end (at the end the grid ends where it must).
  for (const int asked : {1, 2, 3, 7, 150, 60, 5}) {
    SCOPED_TRACE(asked);
    across->setValue(asked);
    for (int j = 0; j < view->model()->columnCount(); ++j) {
      // Frozen columns are covered by the overlay and hidden ones have no extent, so neither can
      // stand half under the edge.
      if (!frozen->isColumnHidden(j) || view->isColumnHidden(j))
        continue;
      const int left = view->columnViewportPosition(j), right = left + view->columnWidth(j);
      // A column straddles when it begins before the edge and ends after it. With an edge at 100,
      // one from 80 to 130 would fail, while one from 100 to 150 or from 40 to 100 is fine.
      EXPECT_FALSE(left < frozenWidth && right > frozenWidth) << "column " << j << " straddles the frozen edge";
    }
  }
}

// When the grid grows to numbers of more digits (an import, a rebuild), the
// row selector widens and the frozen columns move with the cells: they cover
// neither the row numbers nor leave a piece of the view's own header beside them.
TEST_F(BrowseWindows, FrozenColumnsFollowTheRowSelectorWhenTheGridGrows)
{
  mdi.show();
  header->parentWidget()->resize(700, 400);
  QTableView* view = header->view();
  QTableView* frozen = header->frozenView();
  QHeaderView* rows = view->verticalHeader();
  // Measured with 150 rows, thus with room for three digits.
  const int before = rows->width();
  WorkArea& h = hab();
  // Adds 1050 records behind the grid's back; ResetAtCurrent below makes it count its rows again.
  for (int n = 151; n <= 1200; ++n) {
    h.appendBlank();
    h.putDouble("RELEVE_NR", n);
  }
  h.commit();
  browse->ResetAtCurrent();
  // Moving to the last row brings the four-digit numbers into view, and the events let the layout
  // settle before anything is measured.
  QTest::keyClick(view, Qt::Key_PageDown, Qt::ControlModifier);
  QApplication::processEvents();
  ASSERT_EQ(label("oRecordHab"), "1200/1200");
  ASSERT_GT(rows->width(), before) << "four-digit numbers need a wider row selector";
  EXPECT_GE(rows->width(), rows->fontMetrics().horizontalAdvance("1200"));
  // The overlay starts where the cells start and is as wide as the frozen columns.
  EXPECT_EQ(frozen->x(), view->viewport()->x());
  // Summed from the main view's widths, since the overlay must match the columns it covers.
  int frozenWidth = 0;
  for (int i = 0; i < view->model()->columnCount(); ++i)
    if (!frozen->isColumnHidden(i))
      frozenWidth += view->columnWidth(i);
  EXPECT_EQ(frozen->width(), frozenWidth);
  // A click on the right end of a row number reaches the row selector, not the overlay.
  const int lastShown = rows->logicalIndexAt(rows->height() - 2);
  // Two pixels inside the right edge of the selector, where an overlay left at its old place would
  // lie on top. The point is in the coordinates of the view, so that childAt can tell which widget
  // is uppermost there.
  const QPoint numberEnd(rows->x() + rows->width() - 2, rows->y() + rows->sectionViewportPosition(lastShown) + 3);
  EXPECT_TRUE(rows->isAncestorOf(view->childAt(numberEnd)) || view->childAt(numberEnd) == rows);
  // The click has to be given in the coordinates of the selector's viewport, hence the mapping.
  // When it arrives, the clicked row becomes the current one.
  QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->viewport()->mapFrom(view, numberEnd));
  EXPECT_EQ(view->currentIndex().row(), lastShown);
}
