#include "releves/gui/add_table_window.h"

#include <cerrno>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTest>
#include <gtest/gtest.h>

#include "foundation/settings/global.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/table/table_io.h"
#include "platform/table/work_area.h"
#include "releve_fixture.h"
#include "releves/gui/add_table_dialog.h"
#include "species/flora.h"
#include "species/species.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

using S = std::string;

class AddTableWindowTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    env = std::make_unique<releve_fixture::Environment>(dir.path(), 3, 1);
    env->global.aCoverScales = {
        CoverScaleRow{S("02"), S("Braun-Blanquet"), S("BB"), S("r "), 0.1, S("+ "), 0.5, S("1 "), 3.0, S("2a"), 8.8,
                      S("3 "), 37.5},
        CoverScaleRow{S("00"), S("Percentage"), S("PC")}};
    env->global.aDbfSels.change(0, [](DbEntry& db) { db.rangeMax = 1000; });
    env->global.nWinWidth = 1000;
    flora.lIsLayer = true;
    setOFLORA(&flora);
    entry = std::make_unique<TableEntry>(env->global.aDbfSels[0]);
    ASSERT_TRUE(entry->Create({3, "02", false}));
    entry->addRows({{101, 0, "Calluna vulgaris"}, {102, 0, "Erica tetralix"}, {103, 6, "Molinia caerulea -hl"}});
    ui.clear();
  }
  void TearDown() override
  {
    entry.reset();
    setOFLORA(nullptr);
    env.reset();
  }
  static WorkArea& tab() { return *Workspace::instance().area("tab"); }
  // The stored cell of row `row` (entry order), relevé column `column`.
  S cell(int row, int column)
  {
    tab().goToKeyPosition(static_cast<uint32_t>(row) + 1);
    return tab().getString(entry->cellField(column));
  }
  // Types `keys` into the grid and ends the entry with `end`.
  static void type(AddTableGrid* grid, const QString& keys, Qt::Key end)
  {
    QTest::keyClicks(grid, keys.left(1));
    auto* editor = grid->findChild<QLineEdit*>("cell");
    ASSERT_NE(editor, nullptr) << "typing opens the cell's editor";
    QTest::keyClicks(editor, keys.mid(1));
    QTest::keyClick(editor, end);
    settle();
  }
  // The delegate ends an edit through the event loop, and the closed editor goes later still.
  static void settle()
  {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  static std::pair<int, int> at(AddTableGrid* grid) { return {grid->currentIndex().row(), grid->currentIndex().column()}; }

  TempDir dir;
  TestUi ui;
  std::unique_ptr<releve_fixture::Environment> env;
  FLORA flora;
  std::unique_ptr<TableEntry> entry;
};

TEST_F(AddTableWindowTest, TheWindowShowsNamesAtBothEndsAndTheRelevesBetween)
{
  AddTableWindow window(*entry);
  EXPECT_EQ(window.objectName(), "Add_Table_Big");
  EXPECT_EQ(window.windowTitle(), "Add table to database HEIDE, coverscale is 'Braun-Blanquet'");
  AddTableGrid* grid = window.grid();
  ASSERT_EQ(grid->objectName(), "c105");
  QAbstractItemModel* model = grid->model();
  ASSERT_EQ(model->columnCount(), 5);
  EXPECT_EQ(model->rowCount(), 3);
  EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), "2");
  EXPECT_EQ(model->index(2, 0).data().toString(), "Molinia caerulea -hl");
  EXPECT_EQ(model->index(2, 4).data().toString(), "Molinia caerulea -hl");
  EXPECT_TRUE(model->index(0, 0).data(Qt::BackgroundRole).isValid());
  EXPECT_FALSE(model->index(0, 1).data(Qt::BackgroundRole).isValid());
  EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
  EXPECT_TRUE(model->flags(model->index(0, 3)) & Qt::ItemIsEditable);
  EXPECT_EQ(grid->columnWidth(1), 25);
  EXPECT_EQ(grid->columnWidth(0), 150);
  EXPECT_EQ(grid->verticalHeader()->defaultSectionSize(), 18);
  for (const auto& [name, tip] : std::vector<std::pair<const char*, const char*>>{
           {"c101", "Add new species"}, {"c102", "Delete species"}, {"c103", "Write table to database"},
           {"c104", "Exit but preserve table"}, {"c106", "Switch Row edit/Column edit "}})
    EXPECT_EQ(window.findChild<QPushButton*>(name)->toolTip(), tip) << name;
  env->global.nWinWidth = 800;
  EXPECT_EQ(AddTableWindow(*entry).objectName(), "Add_Table_Small");
}

TEST_F(AddTableWindowTest, TypedCodesAreStoredAndTheCursorMovesAlongRowsOrColumns)
{
  AddTableWindow window(*entry);
  window.show();
  AddTableGrid* grid = window.grid();
  grid->setFocus();
  grid->setCurrentIndex(grid->model()->index(0, 1));
  type(grid, "1", Qt::Key_Return);
  EXPECT_EQ(cell(0, 1), "1 ");
  EXPECT_EQ(at(grid), std::make_pair(0, 2));
  type(grid, "=", Qt::Key_Return);
  EXPECT_EQ(cell(0, 2), "+ ");
  EXPECT_EQ(at(grid), std::make_pair(0, 3));
  // Esc leaves the cell and the cursor as they were.
  type(grid, "3", Qt::Key_Escape);
  EXPECT_EQ(cell(0, 3), "  ");
  EXPECT_EQ(at(grid), std::make_pair(0, 3));
  // Column editing goes down; the button shows the mode it switches to.
  QPushButton* mode = window.findChild<QPushButton*>("c106");
  mode->click();
  EXPECT_EQ(mode->text(), "R&ow edit");
  grid->setCurrentIndex(grid->model()->index(1, 1));
  type(grid, "2a", Qt::Key_Return);
  EXPECT_EQ(cell(1, 1), "2a");
  EXPECT_EQ(at(grid), std::make_pair(2, 1));
  // An entry already open shows the stored code, trimmed, and typing replaces it.
  grid->setCurrentIndex(grid->model()->index(0, 1));
  QTest::keyClick(grid, Qt::Key_Return);
  auto* editor = grid->findChild<QLineEdit*>("cell");
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), "1");
  QTest::keyClicks(editor, "3");
  QTest::keyClick(editor, Qt::Key_Return);
  settle();
  EXPECT_EQ(cell(0, 1), "3 ");
  EXPECT_TRUE(ui.shown().empty());
}

TEST_F(AddTableWindowTest, TheNameColumnStaysInViewWhileTheRelevesScroll)
{
  entry->discard();
  entry = std::make_unique<TableEntry>(env->global.aDbfSels[0]);
  ASSERT_TRUE(entry->Create({40, "02", false}));
  entry->addRows({{101, 0, "Calluna vulgaris"}, {102, 0, "Erica tetralix"}});
  AddTableWindow window(*entry);
  window.show();
  AddTableGrid* grid = window.grid();
  grid->setFocus();
  grid->setCurrentIndex(grid->model()->index(1, 40));
  grid->scrollTo(grid->currentIndex());
  QApplication::processEvents();
  if (const char* folder = std::getenv("QD_SCREENSHOT_DIR"))
    window.grab().save(QString::fromLocal8Bit(folder) + "/add_table_scrolled.png");
  ASSERT_GT(grid->horizontalScrollBar()->value(), 0);
  QTableView* frozen = grid->frozen();
  EXPECT_TRUE(frozen->isVisible());
  EXPECT_EQ(frozen->x(), grid->verticalHeader()->width() + grid->frameWidth());
  EXPECT_EQ(frozen->columnWidth(0), 150);
  EXPECT_EQ(frozen->model()->index(1, 0).data().toString(), "Erica tetralix");
  // The relevé cell in view lies right of the frozen names.
  EXPECT_GE(grid->visualRect(grid->currentIndex()).left(), frozen->columnWidth(0));
}

TEST_F(AddTableWindowTest, LettersFindSpeciesAndTheNameHeadersSort)
{
  AddTableWindow window(*entry);
  window.show();
  AddTableGrid* grid = window.grid();
  grid->setFocus();
  grid->setCurrentIndex(grid->model()->index(0, 2));
  QTest::keyClicks(grid, "m");
  EXPECT_EQ(at(grid), std::make_pair(2, 2));
  QTest::keyClicks(grid, "e");
  EXPECT_EQ(at(grid), std::make_pair(1, 2));
  EXPECT_EQ(grid->findChild<QLineEdit*>("cell"), nullptr) << "a letter searches, it opens no editor";
  QPushButton* sort = window.findChild<QPushButton*>("c107");
  sort->click();
  EXPECT_EQ(sort->text(), "Unsort");
  EXPECT_TRUE(entry->sorted());
  // A click on the last column's header switches back.
  emit grid->horizontalHeader()->sectionClicked(4);
  EXPECT_EQ(sort->text(), "Sort");
  EXPECT_FALSE(entry->sorted());
}

TEST_F(AddTableWindowTest, CloseKeepsTheTableAndCancelAsksBeforeDroppingIt)
{
  {
    AddTableWindow window(*entry);
    window.show();
    ui.answerNo();
    window.findChild<QPushButton*>("c2")->click();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(ui.texts("yesno"), std::vector<S>{"Are you sure you want to quit without saving"});
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible()) << "only the buttons close the window";
    window.findChild<QPushButton*>("c104")->click();
    EXPECT_FALSE(window.isVisible());
  }
  EXPECT_FALSE(Workspace::instance().used("tab"));
  EXPECT_TRUE(entry->exists());
  ASSERT_TRUE(entry->Reopen());
  EXPECT_EQ(entry->rowCount(), 3);
  AddTableWindow window(*entry);
  window.show();
  ui.answerYes();
  window.findChild<QPushButton*>("c2")->click();
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(entry->exists());
}

TEST_F(AddTableWindowTest, SaveAsksThenWritesTheRelevesAndKeepsThePreviousTable)
{
  AddTableWindow window(*entry);
  window.show();
  AddTableGrid* grid = window.grid();
  grid->setFocus();
  grid->setCurrentIndex(grid->model()->index(1, 2));
  type(grid, "3", Qt::Key_Return);
  if (const char* folder = std::getenv("QD_SCREENSHOT_DIR"))
    window.grab().save(QString::fromLocal8Bit(folder) + "/add_table_big.png");
  ui.answerYes();
  window.findChild<QPushButton*>("c103")->click();
  EXPECT_EQ(ui.texts("yesno"), std::vector<S>{"Are you sure you have finish the data entry and want to save the table?"});
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(entry->previousExists());
  WorkArea& hab = *Workspace::instance().area("hab");
  EXPECT_EQ(hab.recCount(), 6u);
}

ssize_t failedWrite(int, const void*, size_t, off_t)
{
  errno = ENOSPC;
  return -1;
}

// A save that could not write keeps the window and the table: nothing looks saved.
TEST_F(AddTableWindowTest, ASaveThatCouldNotWriteKeepsTheWindowOpen)
{
  AddTableWindow window(*entry);
  window.show();
  AddTableGrid* grid = window.grid();
  grid->setFocus();
  grid->setCurrentIndex(grid->model()->index(0, 1));
  type(grid, "3", Qt::Key_Return);
  ui.answerYes();
  tableIo().pwrite = failedWrite;
  QTest::mouseClick(window.findChild<QPushButton*>("c103"), Qt::LeftButton);
  tableIo() = systemTableIo();
  ASSERT_EQ(ui.texts("alert").size(), 1u);
  EXPECT_EQ(ui.texts("alert")[0].rfind("Unable to write releve 4 (column 1) into the database: ", 0), 0u);
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(entry->exists());
  EXPECT_FALSE(entry->previousExists());
  EXPECT_EQ(cell(0, 1), "3 ") << "the typed code is still there to save";
  window.findChild<QPushButton*>("c104")->click();
}

struct WidestCode
{
  const char* scale;
  const char* typed;
};

void PrintTo(const WidestCode& w, std::ostream* os) { *os << w.scale << " " << w.typed; }

class CoverColumns : public AddTableWindowTest, public ::testing::WithParamInterface<WidestCode>
{
};

// A typed code shows whole in its cover column, however narrow the scale's columns start.
TEST_P(CoverColumns, ShowTheWidestCodeWhole)
{
  env->global.aCoverScales = {
      CoverScaleRow{S("03"), S("Braun-Blanquet (new)"), S("BBN"), S("r "), 0.1, S("+ "), 0.5, S("1 "), 3.0, S("2m"),
                    4.0, S("2a"), 8.8, S("2b"), 18.0, S("3 "), 37.5, S("4 "), 62.5, S("5 "), 87.5},
      CoverScaleRow{S("00"), S("Percentage"), S("PC")}, CoverScaleRow{S("99"), S("Numbers (< 24000)"), S("N")}};
  entry->discard();
  entry = std::make_unique<TableEntry>(env->global.aDbfSels[0]);
  ASSERT_TRUE(entry->Create({3, GetParam().scale, false}));
  entry->addRows({{101, 0, "Calluna vulgaris"}, {102, 0, "Erica tetralix"}});
  AddTableWindow window(*entry);
  window.show();
  AddTableGrid* grid = window.grid();
  grid->setFocus();
  grid->setCurrentIndex(grid->model()->index(0, 1));
  type(grid, GetParam().typed, Qt::Key_Return);
  const QModelIndex shown = grid->model()->index(0, 1);
  ASSERT_EQ(shown.data().toString(), GetParam().typed);
  QStyleOptionViewItem option;
  option.initFrom(grid->viewport());
  option.font = grid->font();
  option.features = QStyleOptionViewItem::HasDisplay;
  const int needed = grid->itemDelegate()->sizeHint(option, shown).width();
  const int grid_line = grid->showGrid() ? 1 : 0;
  for (int column = 1; column <= 3; ++column)
    EXPECT_GE(grid->columnWidth(column) - grid_line, needed) << "column " << column << " cuts \"" << GetParam().typed << "\"";
  if (const char* folder = std::getenv("QD_SCREENSHOT_DIR"))
    window.grab().save(QString::fromLocal8Bit(folder) + "/add_table_scale_" + GetParam().scale + ".png");
  window.findChild<QPushButton*>("c104")->click();
}

INSTANTIATE_TEST_SUITE_P(Scales, CoverColumns,
                         ::testing::Values(WidestCode{"03", "2m"}, WidestCode{"00", "100"},
                                           WidestCode{"99", "24000"}),
                         [](const ::testing::TestParamInfo<WidestCode>& info) {
                           return std::string("Scale") + info.param.scale;
                         });

TEST_F(AddTableWindowTest, TheSetUpNeedsANumberInRangeBeforeCreate)
{
  AddTableDialog dialog({0, "00", false}, false);
  if (const char* folder = std::getenv("QD_SCREENSHOT_DIR")) {
    dialog.show();
    dialog.grab().save(QString::fromLocal8Bit(folder) + "/add_table_dialog.png");
  }
  EXPECT_EQ(dialog.objectName(), "Add_Table_Dialog");
  EXPECT_EQ(dialog.windowTitle(), "Add table");
  EXPECT_EQ(dialog.findChild<QComboBox*>("c102")->currentText(), "Percentage");
  EXPECT_FALSE(dialog.findChild<QCheckBox*>("c103")->isEnabled());
  auto* count = dialog.findChild<QSpinBox*>("c101");
  EXPECT_EQ(count->maximum(), 99);
  dialog.findChild<QPushButton*>("c1")->click();
  EXPECT_EQ(ui.texts("info"), std::vector<S>{"Number of releves must be > than 0"});
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  count->setValue(4);
  dialog.findChild<QPushButton*>("c1")->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  const TableSetup setup = dialog.setup();
  EXPECT_EQ(setup.releves, 4);
  EXPECT_EQ(setup.scaleCode, "00");
  EXPECT_FALSE(setup.copyPrevious);
  EXPECT_TRUE(AddTableDialog({2, "02", true}, true).findChild<QCheckBox*>("c103")->isChecked());
}

} // namespace
