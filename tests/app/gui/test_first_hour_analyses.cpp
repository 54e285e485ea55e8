// The years of the demo selection charted through the Export menu, and a time series of the demo's heath plots
// from the header grid, as plotdesk starts them.
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

#include "analysis/gui/time_series_window.h"
#include "charts/gra_value.h"
#include "charts/gui/grawnd.h"
#include "export_front/gui/header_chart_dialog.h"
#include "first_hour_frame.h"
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

} // namespace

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
