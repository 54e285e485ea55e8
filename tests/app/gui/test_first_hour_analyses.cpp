// The years of the demo selection charted through the Export menu, and a time series of the demo's heath plots
// from the header grid, as plotdesk starts them.
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "analysis/gui/time_series_window.h"
#include "charts/gra_value.h"
#include "charts/gui/grawnd.h"
#include "export_front/gui/header_chart_dialog.h"
#include "first_hour_frame.h"
#include "foundation/tables/gui/work_area_model.h"
#include "foundation/tables/workspace.h"
#include "modal.h"
#include "platform/table/work_area.h"
#include "releves/browse.h"
#include "releves/selection.h"

namespace {

int rowOf(QListWidget* list, const QString& label)
{
  const QList<QListWidgetItem*> found = list->findItems(label, Qt::MatchExactly);
  return found.isEmpty() ? -1 : list->row(found.front());
}

// Right-clicks `on` at `at` as the mouse does (through the frame's window, so
// the context menu opens as for a user) and clicks the menu item `item`.
void chooseFromContextMenu(QWidget* frame, QWidget* on, const QPoint& at, const QString& item)
{
  bool chosen = false;
  QStringList shown;
  onModal<QMenu>([&](QMenu* menu) {
    for (QAction* a : menu->actions()) {
      shown << a->text();
      if (a->text() == item && a->isEnabled()) {
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        chosen = true;
        return;
      }
    }
    menu->close();
  });
  QTest::mouseClick(frame->windowHandle(), Qt::RightButton, {}, on->mapTo(frame, at));
  EXPECT_TRUE(chosen) << "no enabled item " << item.toStdString() << " in " << shown.join(" | ").toStdString();
}

// The grid column headed `caption`; -1 when none is.
int columnOf(BrowseHabWindow* header, const QString& caption)
{
  QAbstractItemModel* model = header->model();
  for (int column = 0; column < model->columnCount(); ++column)
    if (model->headerData(column, Qt::Horizontal).toString() == caption)
      return column;
  return -1;
}

// The relevé numbers the header grid shows, top to bottom.
std::vector<long> shownReleves(BrowseHabWindow* header)
{
  std::vector<long> numbers;
  QAbstractItemModel* model = header->model();
  for (int row = 0; row < model->rowCount(); ++row)
    numbers.push_back(model->index(row, BrowseHabWindow::kFirstDataColumn).data().toString().trimmed().toLong());
  return numbers;
}

} // namespace

// Relevés 3, 5, 6, 12 and 14 of the demo and 1 to 4 of another database are
// selected. The filter chosen from the grid's context menu shows the demo's
// five, and the time series started from there takes those five.
TEST_F(FirstHour, TheFilterAndItsTimeSeriesTakeTheRelevesOfThisDatabaseOnly)
{
  ASSERT_NO_FATAL_FAILURE(open(demo));
  SELECTION* selection = OSELECT();
  selection->AddRows({1, 2, 3, 4}, "Heide2025", OGLOBAL()->SetFolder(demo), demo.area);
  selection->AddRows({3, 5, 6, 12, 14}, demo.name, OGLOBAL()->SetFolder(demo), demo.area);
  ASSERT_EQ(selection->count(), 9);
  settle();
  BrowseHabWindow* grid = header();
  QTableView* view = grid->view();
  const QPoint cell = view->visualRect(grid->model()->index(0, BrowseHabWindow::kFirstDataColumn + 1)).center();
  chooseFromContextMenu(frame.get(), view->viewport(), cell, "Filter selected releves");
  settle();
  BROWSE* browse = OBROWSE();
  ASSERT_TRUE(browse->filterOn());
  EXPECT_EQ(shownReleves(grid), (std::vector<long>{3, 5, 6, 12, 14}));
  screenshot(frame.get(), "filter_of_this_database");
  chooseFromContextMenu(frame.get(), view->viewport(), cell, "Time series analysis");
  settle();
  auto* window = dynamic_cast<TimeSeriesWindow*>(browse->oWndOrg);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->analysis().aLegend.size(), 5u);
  closeDatabase();
}

// A chart drawn from the Export menu leaves the header grid on the filter
// and the sort order it had.
TEST_F(FirstHour, AChartLeavesTheGridFilteredAndSortedAsItWas)
{
  ASSERT_NO_FATAL_FAILURE(open(demo));
  OSELECT()->AddRows({3, 5, 6, 12, 14}, demo.name, OGLOBAL()->SetFolder(demo), demo.area);
  settle();
  BrowseHabWindow* grid = header();
  QTableView* view = grid->view();
  const int altitude = columnOf(grid, "Altitude (m)");
  ASSERT_GE(altitude, 0);
  // The altitude cell of the first row, scrolled into view.
  const auto altitudeCell = [&] {
    view->scrollTo(grid->model()->index(0, altitude));
    settle();
    return view->visualRect(grid->model()->index(0, altitude)).center();
  };
  chooseFromContextMenu(frame.get(), view->viewport(), altitudeCell(), "Filter selected releves");
  settle();
  chooseFromContextMenu(frame.get(), view->viewport(), altitudeCell(), "Sort header data on 'Altitude (m)'");
  settle();
  ASSERT_TRUE(OBROWSE()->filterOn());
  ASSERT_EQ(OBROWSE()->cOrder, "Altitude (m)");
  const std::vector<long> before = shownReleves(grid);
  ASSERT_EQ(before.size(), 5u);
  ASSERT_NE(before, (std::vector<long>{3, 5, 6, 12, 14})) << "altitude sorts the five otherwise than their numbers";
  onModal<HeaderChartDialog>([&](HeaderChartDialog* d) {
    auto* x = child<QListWidget>(d, "c101");
    auto* y = child<QListWidget>(d, "c102");
    x->setCurrentRow(rowOf(x, "Year"));
    y->setCurrentRow(rowOf(y, "Year"));
    child<QPushButton>(d, "c1")->click();
    EXPECT_NE(d->chartWindow(), nullptr);
    child<QPushButton>(d, "c2")->click();
  });
  ASSERT_TRUE(CommandRegistry::instance().run("_EXPORT:17"));
  settle();
  BROWSE* browse = OBROWSE();
  ASSERT_NE(browse, nullptr);
  EXPECT_TRUE(browse->filterOn());
  EXPECT_EQ(browse->cOrder, "Altitude (m)");
  grid = header();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(shownReleves(grid), before);
  EXPECT_EQ(grid->findChild<QComboBox*>("oSort")->currentText().toStdString(), "Altitude (m)");
  EXPECT_FALSE(grid->findChild<QLabel*>("oFilter")->isHidden());
  screenshot(frame.get(), "grid_after_chart");
}

TEST_F(FirstHour, TheYearsOfTheDemoSelectionAreCharted)
{
  ASSERT_NO_FATAL_FAILURE(open(demo));
  ASSERT_TRUE(CommandRegistry::instance().run("SELECTION:SelectAll"));
  settle();
  const long selected = OSELECT()->count();
  ASSERT_GT(selected, 0);
  std::string title;
  double counted = 0;
  onModal<HeaderChartDialog>([&](HeaderChartDialog* d) {
    auto* x = child<QListWidget>(d, "c101");
    auto* y = child<QListWidget>(d, "c102");
    const int year = rowOf(x, "Year");
    ASSERT_GE(year, 0);
    x->setCurrentRow(year);
    y->setCurrentRow(year);
    child<QPushButton>(d, "c1")->click();
    GraWnd* chart = d->chartWindow();
    ASSERT_NE(chart, nullptr);
    title = chart->graph().oTitle.cText;
    for (long r = 1; r <= chart->graph().data().RecCount(); ++r) {
      chart->graph().data().GoTo(r);
      counted += ASNUMBER(chart->graph().data().FieldGet(2));
    }
    screenshot(chart->window(), "first_hour_year_chart");
    child<QPushButton>(d, "c2")->click();
  });
  ASSERT_TRUE(CommandRegistry::instance().run("_EXPORT:17"));
  settle();
  EXPECT_EQ(title, "Frequency 'Year'");
  EXPECT_EQ(counted, selected) << "every selected relevé is counted in its year";
}

TEST_F(FirstHour, TheHeathPlotsMakeATimeSeries)
{
  ASSERT_NO_FATAL_FAILURE(open(demo));
  BROWSE* browse = OBROWSE();
  ASSERT_NE(browse, nullptr);
  // The fifteen dry-heath relevés, filtered and sorted by date.
  WorkArea* hab = Workspace::instance().area("hab");
  for (uint32_t record = 1; record <= 15; ++record) {
    hab->goTo(record);
    browse->MarkSel();
  }
  browse->Filter();
  settle();
  ASSERT_TRUE(browse->filterOn());
  browse->runContextAction(ContextAction::TimeSeries, 0, "");
  settle();
  auto* window = dynamic_cast<TimeSeriesWindow*>(browse->oWndOrg);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->analysis().aLegend.size(), 15u);
  EXPECT_GT(window->grid()->model()->rowCount(), 5);
  screenshot(frame.get(), "first_hour_time_series");
  window->Analyse(true, 4, 0);
  ASSERT_NE(window->chartWindow(), nullptr);
  EXPECT_EQ(window->chartWindow()->graph().data().RecCount(), 15);
  screenshot(window->chartWindow()->window(), "first_hour_time_series_richness");
  closeDatabase();
  EXPECT_EQ(frame->findChild<TimeSeriesWindow*>(), nullptr) << "the analysis closes with the database";
}
