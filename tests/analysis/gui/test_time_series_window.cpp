/*
 * Runs the time series window against a small database of twelve yearly relevés and three species.
 * The fixture writes the tables, opens the browse and installs the window; each window test then
 * calls TimeSeriesAnalysis and reaches the window through the browse. Mouse clicks are sent to the
 * widget that lies on top at that point, since frozen columns cover part of the grid. The method
 * dialog is answered by a timer that has to be set before the event that opens it. The last test
 * uses that dialog alone, without a database.
 */
#include "analysis/gui/time_series_window.h"

#include <cstdlib>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include "analysis/gui/pq_analyse_dialog.h"
#include "analysis/gui/time_series_model.h"
#include "charts/gui/grawnd.h"
#include "time_series_fixture.h"

using time_series_fixture::Rel;

namespace {

// Without QD_SCREENSHOT_DIR this does nothing. Events are processed before the grab so that
// pending layout and painting end up in the picture.
void shot(QWidget* window, const char* name)
{
  if (const char* folder = std::getenv("QD_SCREENSHOT_DIR")) {
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().save(QString::fromLocal8Bit(folder) + "/" + name));
  }
}

// Answers the method dialog that opens next: method `method`, then "&Graphics".
void chooseMethod(int method)
{
  // The dialog holds up its caller until it closes, so the answer is scheduled beforehand: the
  // zero timer fires in the next event loop that runs, which is the dialog's own. Calling this
  // after the opening key or click would leave the dialog waiting.
  QTimer::singleShot(0, [method] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<PqAnalyseDialog*>(w); dialog && dialog->isVisible()) {
        dialog->setMethod(method);
        dialog->findChild<QPushButton*>("c1")->click();
      }
  });
}

// The point is in viewport coordinates, so callers pass the grid's viewport as the place along
// with it.
QPoint cellCentre(QTableView* grid, int row, int column)
{
  return grid->visualRect(grid->model()->index(row, column)).center();
}

// The widget a user's mouse meets at `at` of `place` (in `window`): the topmost
// one there, such as the frozen columns laid over the grid.
QWidget* widgetUnder(QWidget* window, QWidget* place, QPoint at, QPoint& local)
{
  const QPoint inWindow = place->mapTo(window, at);
  QWidget* top = window->childAt(inWindow);
  // ASSERT needs a void function, so a miss is recorded with EXPECT, and the caller gets the place
  // itself with the point (0, 0) instead of a null widget.
  EXPECT_NE(top, nullptr);
  local = top ? top->mapFrom(window, inWindow) : QPoint();
  return top ? top : place;
}

void clickAt(QWidget* window, QWidget* place, QPoint at)
{
  QPoint local;
  QWidget* top = widgetUnder(window, place, at, local);
  QTest::mouseClick(top, Qt::LeftButton, {}, local);
}

void doubleClickAt(QWidget* window, QWidget* place, QPoint at)
{
  QPoint local;
  QWidget* top = widgetUnder(window, place, at, local);
  // As the window system delivers it: a click, then a press that is also a double click.
  QTest::mouseClick(top, Qt::LeftButton, {}, local);
  QTest::mousePress(top, Qt::LeftButton, {}, local);
  QTest::mouseDClick(top, Qt::LeftButton, {}, local);
  QTest::mouseRelease(top, Qt::LeftButton, {}, local);
}

class TimeSeriesWindowTest : public TimeSeriesTest
{
protected:
  void SetUp() override
  {
    TimeSeriesTest::SetUp();
    // Two indicator columns with values for species 1 to 3; the indicator chart later offers a
    // choice of these two.
    analysis_fixture::writeEcoTable(folder("Eco"), {{"VOCHT", 'N', 4, 1}, {"ZUUR", 'N', 4, 1}},
                                    {{1, {"4", "6"}}, {2, {"8", "3"}}, {3, {"6", "7"}}});
    // Twelve years of one quadrat: species 1 comes in, species 3 goes out.
    std::vector<Rel> releves;
    // Species 2 is in all twelve, with code c in every third. Species 1 runs from relevé 5 to 12,
    // code g up to 8 and a from 9; species 3 from 1 to 8. Totals rise from 44 to 88, and the dates
    // are 1 July of 2000 to 2011.
    for (long n = 1; n <= 12; ++n) {
      Rel r{n, {{2, n % 3 ? "b" : "c"}}};
      if (n > 4)
        r.records.push_back({1, n > 8 ? "a" : "g"});
      if (n < 9)
        r.records.push_back({3, "f", 1});
      r.total = 40 + static_cast<double>(n) * 4;
      r.date = std::to_string(1999 + n) + "0701";
      releves.push_back(r);
    }
    open(releves);
    browse = WBROWSE();
    browse->New();
    browse->OpenHab();
    installTimeSeriesWindow(nullptr);
  }
  void TearDown() override
  {
    // A test may have closed the browse already; the window pointer is then null and nothing is
    // left to close.
    if (browse && browse->oWndOrg)
      browse->oWndOrg->close();
    OBROWSE(true);
  }

  BROWSE* browse = nullptr;
};

} // namespace

TEST_F(TimeSeriesWindowTest, OpensOnceMarksRowsAndCharts)
{
  browse->TimeSeriesAnalysis();
  auto* window = dynamic_cast<TimeSeriesWindow*>(browse->oWndOrg);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(testUi.texts("wait"), std::vector<std::string>{"Building table..."});
  EXPECT_EQ(window->windowTitle(), "Time series analysis");
  browse->TimeSeriesAnalysis();
  EXPECT_EQ(browse->oWndOrg, window) << "a second call focuses the open window";
  QStringList tips;
  for (QAction* a : window->toolBar()->actions())
    if (!a->isSeparator())
      tips << a->toolTip();
  EXPECT_EQ(tips, (QStringList{"Write table to file", "Analyse table", "Close table"}));

  QTableView* grid = window->grid();
  QAbstractItemModel* model = grid->model();
  ASSERT_EQ(model->rowCount(), 3);
  EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), ".");
  EXPECT_TRUE(grid->isColumnHidden(1));
  EXPECT_TRUE(model->headerData(2, Qt::Horizontal).toString().startsWith("Species names/"));
  // Relevé columns start at 3, after the mark, a hidden column and the names.
  EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), "1");
  EXPECT_EQ(model->headerData(model->columnCount() - 1, Qt::Horizontal).toString(), "Rode Lijst");
  EXPECT_NE(grid->findChild<QTableView*>("frozen"), nullptr) << "the first columns stay in place";
  // Space marks the current row yellow and moves down.
  window->resize(900, 200);
  window->show();
  grid->setFocus();
  grid->setCurrentIndex(model->index(1, 2));
  QTest::keyClick(grid, Qt::Key_Space);
  EXPECT_EQ(model->data(model->index(1, 2), Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 0));
  EXPECT_EQ(grid->currentIndex().row(), 2);
  // A click on the mark column does the same.
  clickAt(window, grid->viewport(), cellCentre(grid, 0, TimeSeriesModel::kMarkColumn));
  // With row 1 marked by Space before, two species are now marked, which the chart below depends
  // on.
  EXPECT_TRUE(window->analysis().aTable[0].marked);
  shot(window, "time_series_window.png");

  // Enter opens the methods; method 2 draws the marked species and their sum.
  chooseMethod(2);
  QTest::keyClick(grid, Qt::Key_Return);
  GraWnd* chart = window->chartWindow();
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->window()->windowTitle(), "PQ-analyse");
  EXPECT_EQ(chart->graph().oTitle.cText, "Bedekking van geselecteerde soorten + sommatie (%) voor ");
  // Two marked species and their sum make three columns; twelve relevés make twelve records.
  EXPECT_EQ(chart->graph().nColView, 3);
  EXPECT_EQ(chart->graph().data().RecCount(), 12);
  shot(chart->window(), "chart_time_series_cover.png");

  // The quantitative similarity has one value per pair of relevés.
  window->Analyse(true, 10, 0);
  ASSERT_NE(window->chartWindow(), nullptr);
  // Twelve relevés in time order give 11 neighbouring pairs; all possible pairs would be 66.
  EXPECT_EQ(window->chartWindow()->graph().data().RecCount(), 11);
  shot(window->chartWindow()->window(), "chart_time_series_similarity.png");

  // QPointer becomes null when the window is destroyed, so the check at the end needs no access
  // through the raw pointer.
  QPointer<TimeSeriesWindow> open = window;
  browse->Close();
  QApplication::processEvents();
  EXPECT_EQ(browse->oWndOrg, nullptr);
  EXPECT_TRUE(open.isNull()) << "closing the browse closes the analysis";
}

// Marks, the double click and the header sort work on the three frozen
// columns as on the others, with the mouse where a user puts it.
TEST_F(TimeSeriesWindowTest, TheFrozenColumnsTakeClicks)
{
  browse->TimeSeriesAnalysis();
  auto* window = dynamic_cast<TimeSeriesWindow*>(browse->oWndOrg);
  ASSERT_NE(window, nullptr);
  window->resize(900, 300);
  window->show();
  QTableView* grid = window->grid();
  QAbstractItemModel* model = grid->model();
  ASSERT_EQ(model->rowCount(), 3);
  const auto names = [model] {
    QStringList n;
    for (int row = 0; row < model->rowCount(); ++row)
      n << model->index(row, TimeSeriesModel::kNameColumn).data().toString();
    return n;
  };

  // A click on a row's mark marks it and moves down.
  clickAt(window, grid->viewport(), cellCentre(grid, 1, TimeSeriesModel::kMarkColumn));
  EXPECT_TRUE(window->analysis().aTable[1].marked);
  EXPECT_EQ(grid->currentIndex().row(), 2);
  shot(window, "time_series_frozen_click.png");

  // A click on the names' header sorts by name.
  QStringList sorted = names();
  sorted.sort();
  const QHeaderView* header = grid->horizontalHeader();
  // Section positions are in the coordinates of the header's viewport, so that viewport is the
  // place passed to clickAt.
  const QPoint onNames(header->sectionViewportPosition(TimeSeriesModel::kNameColumn) +
                           header->sectionSize(TimeSeriesModel::kNameColumn) / 2,
                       header->height() / 2);
  clickAt(window, header->viewport(), onNames);
  EXPECT_EQ(names(), sorted);

  // A double click on a species name opens the methods for that row.
  chooseMethod(1);
  doubleClickAt(window, grid->viewport(), cellCentre(grid, 0, TimeSeriesModel::kNameColumn));
  ASSERT_NE(window->chartWindow(), nullptr) << "the double click on the name opened the methods";
  // rfind from position 0 can match at the start alone, so the rest of the title is left open.
  EXPECT_EQ(window->chartWindow()->graph().oTitle.cText.rfind("Bedekking van geselecteerde soorten", 0), 0u);
}

TEST_F(TimeSeriesWindowTest, IndicatorChartOffersTheIndicators)
{
  browse->TimeSeriesAnalysis();
  auto* window = dynamic_cast<TimeSeriesWindow*>(browse->oWndOrg);
  ASSERT_NE(window, nullptr);
  // Analyse is called directly with method 13, so no dialog opens and chooseMethod is not needed.
  window->Analyse(true, 13, 0);
  GraWnd* chart = window->chartWindow();
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->graph().oTitle.cText, "Gemiddelde qualitatieve indicatiewaarden voor vocht");
  ASSERT_NE(chart->oMethod, nullptr);
  EXPECT_EQ(chart->oMethod->count(), 2);
  // Another choice updates the same chart: its title and graph column have to follow without a new
  // call of Analyse.
  chart->oMethod->setCurrentIndex(1);
  EXPECT_EQ(chart->graph().oTitle.cText, "Gemiddelde qualitatieve indicatiewaarden voor zuur");
  EXPECT_EQ(chart->graph().GetColGraph(1).cTitle, "Zuur");
  shot(chart->window(), "chart_time_series_indicator.png");
}

TEST(PqAnalyseDialog, FourteenMethodsByTheirControlNumbers)
{
  PqAnalyseDialog dialog;
  EXPECT_EQ(dialog.windowTitle(), "Methods for analysing Permanent Plots");
  EXPECT_EQ(dialog.method(), 1);
  // Indexed by method minus 1. The control numbers do not follow the order of the methods: method
  // 2 is c114, method 3 is c102 and method 14 is c110.
  const int controls[] = {101, 114, 102, 103, 104, 105, 107, 108, 111, 113, 115, 116, 109, 110};
  for (int m = 1; m <= 14; ++m) {
    auto* radio = dialog.findChild<QRadioButton*>("c" + QString::number(controls[m - 1]));
    ASSERT_NE(radio, nullptr) << m;
    radio->setChecked(true);
    EXPECT_EQ(dialog.method(), m);
  }
  dialog.findChild<QPushButton*>("c117")->click();
  // The export button accepts the dialog too, so a caller has to ask chart() to tell it from the
  // graphics button.
  EXPECT_FALSE(dialog.chart()) << "Export";
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  shot(&dialog, "pq_analyse.png");
}
