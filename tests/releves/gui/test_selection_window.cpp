/*
 * Checks the table model over the "hab" work area and the window that shows a selection of
 * relevés. The fixture writes a header table of 150 records and opens it; each test then makes a
 * SELECTION, which fills the model or window once SelectAll runs. The window refuses to close
 * while the selection is open, so the tests call CloseDbf before they expect it to close.
 */
#include "releves/gui/selection_window.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "foundation/files/control_settings.h"
#include "foundation/files/program_ini.h"
#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/tables/opendbase.h"
#include "foundation/tables/workspace.h"
#include "platform/table/work_area.h"
#include "foundation/tables/gui/work_area_model.h"
#include "releves/selection.h"
#include "installation_test.h"

namespace {

class SelectionWindowTest : public InstallationTest
{
protected:
  // The table is filled through a handle of its own, which is closed before OPENDBASE opens the
  // file again as "hab" with its indexes. A failed ASSERT here keeps the test body from running.
  void SetUp() override
  {
    access.cLocQdDir = dir.path() + "DATA/";
    std::filesystem::create_directories(access.cLocQdDir + "Heide");
    const std::string hab = access.cLocQdDir + "Heide/qdhabita.dbf";
    ASSERT_TRUE(WorkArea::create(hab, {{"RELEVE_NR", 'N', 6, 0}}).isOk());
    TableStatus status;
    auto fill = WorkArea::open(hab, "fill", {false, false}, status);
    // Record n holds relevé number n, so model row r shows number r + 1. The row and position
    // checks in the tests rely on this.
    for (int n = 1; n <= 150; ++n) {
      fill->appendBlank();
      fill->putDouble(0, n);
    }
    fill->close();
    ASSERT_TRUE(OPENDBASE(hab, "hab", true, true, false, false,
                          releveIndexDefs("qdhabita", access.cLocQdDir + "Heide/qdhabita")));
    DbEntry db;
    db.name = "Heide";
    db.folder = access.cLocQdDir + "Heide/";
    global.aDbfSels = {db};
  }
};

} // namespace

TEST_F(SelectionWindowTest, ModelReadsRowsOnDemandAndPassesTheModelTester)
{
  SELECTION selection;
  selection.SelectAll(nullptr);
  WorkAreaModel model("hab", {{"Nr", [](WorkArea& a) { return std::to_string(long(a.getDouble(0))); }, 40}});
  // The tester keeps watching the model's signals for as long as it lives, and in Fatal mode a
  // broken model rule aborts the run instead of being logged.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(model.rowCount(), 150);
  WorkArea* hab = Workspace::instance().area("hab");
  // Record 7 serves as a marker: data() for rows 149 and 0 has to visit other records and come
  // back to it. goToRow(99) is meant to move, and lands on record 100.
  hab->goTo(7);
  EXPECT_EQ(model.data(model.index(149, 0)).toString(), "150");
  EXPECT_EQ(model.data(model.index(0, 0)).toString(), "1");
  EXPECT_EQ(hab->recno(), 7u);  // reading leaves the current record alone
  EXPECT_TRUE(model.goToRow(99));
  EXPECT_EQ(model.currentRow(), 99);
  EXPECT_DOUBLE_EQ(hab->getDouble(0), 100);
}

TEST_F(SelectionWindowTest, WindowShowsTheSelectionAndRefusesToCloseWhileItIsOpen)
{
  SELECTION selection;
  SelectionWindow window(selection);
  window.show();
  EXPECT_EQ(window.windowTitle(), "Selected releves: 0");
  selection.SelectAll(nullptr);  // the window follows through its refresh hook
  EXPECT_EQ(window.windowTitle(), "Selected releves: 150");
  EXPECT_EQ(window.view()->model()->rowCount(), 150);
  EXPECT_EQ(window.view()->model()->headerData(0, Qt::Horizontal).toString(), "Releve nr");
  EXPECT_EQ(window.view()->model()->data(window.view()->model()->index(2, 1)).toString(), "Heide");

  // close() returns false and leaves its reason in the alert log. The same call returns true at
  // the end, after CloseDbf.
  EXPECT_FALSE(window.close());
  EXPECT_EQ(ui.texts("alert"), (std::vector<std::string>{"You can not close this window"}));
  // Rows count from 0 and the position label from 1, so row 4 reads "Rec: 5/150".
  window.view()->setCurrentIndex(window.view()->model()->index(4, 0));
  EXPECT_EQ(window.findChild<QLabel*>("position")->text(), "Rec: 5/150");
  selection.DelRecord();
  EXPECT_EQ(window.windowTitle(), "Selected releves: 149");
  selection.CloseDbf();
  EXPECT_TRUE(window.close());
}

// The right button offers the shared font and colour menu; what the user
// picks is kept under "Selection" and the next window shows it.
TEST_F(SelectionWindowTest, RightClickColourIsKeptAndAppliedToTheNextWindow)
{
  // Must come before the colour is picked, so that the choice is stored in the temporary folder.
  setProgramIniPath(dir.file("qdmain.ini"));
  SELECTION selection;
  {
    SelectionWindow window(selection);
    window.show();
    // Both answers are queued before the signal is emitted, because the menu and the colour choice
    // ask for them while it is handled. Choice 1 counts from 0 in "Select font|Select color".
    ui.answerChoice(1);  // "Select color"
    ui.answerColor(0x0000ff);
    emit window.view()->customContextMenuRequested(QPoint(10, 10));
    EXPECT_EQ(ui.texts("menu"), std::vector<std::string>{"Select font|Select color"});
    EXPECT_EQ(GETCOLOR("Selection"), 0x0000ff);
    selection.CloseDbf();
  }
  selection.OpenDbf();
  SelectionWindow next(selection);
  // The stored number keeps red in its lowest byte, so 0x0000ff comes back as QColor(255, 0, 0).
  EXPECT_EQ(next.view()->palette().color(QPalette::Base), QColor(255, 0, 0));
  selection.CloseDbf();
}

// A long database name is shown whole, and the sub-folder of the database
// area in which the database lies fills the Folder column (a database directly
// in the area has none).
TEST_F(SelectionWindowTest, SourceAndFolderColumnsShowWhatTheyHoldInFull)
{
  const std::string name = "Heidevelden van het Dwingelderveld";
  const struct
  {
    std::string folder;
    QString shown;
  } cases[] = {{access.cLocQdDir + "Drenthe/" + name + "/", "Drenthe"}, {access.cLocQdDir + name + "/", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    // Only the entry in the list changes. The rows still come from the "hab" table opened in
    // SetUp, so the folders named in the cases need not exist on disk.
    DbEntry db = global.aDbfSels.front();
    db.name = name;
    db.folder = c.folder;
    global.aDbfSels = {db};
    SELECTION selection;
    SelectionWindow window(selection);
    window.resize(700, 400);
    // Shown before measuring, since visualRect depends on the laid-out columns and viewport.
    window.show();
    selection.SelectAll(nullptr);
    QTableView* view = window.view();
    const QModelIndex source = view->model()->index(3, 1), folder = view->model()->index(3, 2);
    EXPECT_EQ(view->model()->data(source).toString(), QString::fromStdString(name));
    EXPECT_EQ(view->model()->data(folder).toString(), c.shown);
    for (const QModelIndex& index : {source, folder}) {
      // Width of the text alone in the view's font; the cell must be strictly wider, which leaves
      // some room for its margins.
      const int needed = view->fontMetrics().horizontalAdvance(index.data().toString());
      EXPECT_GT(view->visualRect(index).width(), needed) << "column " << index.column() << " cuts its text";
      const QString caption = view->model()->headerData(index.column(), Qt::Horizontal).toString();
      EXPECT_GT(view->columnWidth(index.column()), view->horizontalHeader()->fontMetrics().horizontalAdvance(caption));
    }
    // A click on the row's Source cell makes it the current row.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(source).center());
    EXPECT_EQ(window.findChild<QLabel*>("position")->text(), "Rec: 4/150");
    // A picture is saved only when the environment variable is set, and only for the case that has
    // a folder to show.
    if (const char* shots = std::getenv("QD_SCREENSHOT_DIR"); shots && !c.shown.isEmpty())
      window.grab().save(QString(shots) + "/selection-window.png");
    selection.CloseDbf();
  }
}
