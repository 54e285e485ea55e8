/*
 * Drives the ecological spectrum dialog by keys, mouse and buttons, and checks the table it writes
 * back to, the exported text and the chart it opens. Both tests build the same small table and an
 * options object whose folder is a temporary directory, then construct the dialog on them. The
 * first is one long sequence in which legend texts and row marks carry over from step to step, so
 * moving a step changes later expectations. The second draws the chart again on a canvas that
 * records where texts begin.
 */
#include "analysis/gui/spectra_dialog.h"

#include <cstdlib>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "charts/gui/graph_control.h"
#include "charts/gui/grawnd.h"
#include "charts/gui/qt_canvas.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

// Does nothing unless QD_SCREENSHOT_DIR is set. The folder has to exist beforehand: saving a
// pixmap creates no directories, and a failed save fails the test.
void shot(QWidget* window, const char* name)
{
  if (const char* folder = std::getenv("QD_SCREENSHOT_DIR")) {
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().save(QString::fromLocal8Bit(folder) + "/" + name));
  }
}

// A double click where a user makes it: on the topmost widget over the cell
// (the frozen columns lie over the first two).
void doubleClickCell(QWidget* window, QTableWidget* grid, int row, int column)
{
  const QPoint inWindow = grid->viewport()->mapTo(window, grid->visualRect(grid->model()->index(row, column)).center());
  QWidget* top = window->childAt(inWindow);
  ASSERT_NE(top, nullptr);
  // As the window system delivers it: a click, then a press that is also a double click.
  const QPoint local = top->mapFrom(window, inWindow);
  QTest::mouseClick(top, Qt::LeftButton, {}, local);
  QTest::mousePress(top, Qt::LeftButton, {}, local);
  QTest::mouseDClick(top, Qt::LeftButton, {}, local);
  QTest::mouseRelease(top, Qt::LeftButton, {}, local);
}

SpectrumTable threeReleves()
{
  SpectrumTable table;
  // Classes, legend and the values of a row run parallel, nine of each; the legend starts as
  // blanks.
  table.classes = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
  table.legend.assign(table.classes.size(), std::string(15, ' '));
  table.rows = {{"    11", {0, 1, 2, 5, 3, 1, 0, 0, 0}},
                {"    12", {0, 0, 1, 2, 6, 4, 2, 1, 0}},
                {"    13", {1, 2, 4, 3, 1, 0, 0, 0, 0}}};
  return table;
}

} // namespace

TEST(SpectraDialog, LegendMarksExportAndGraph)
{
  TempDir dir;
  TestUi ui;
  // The dialog writes into this table, so it is declared first and outlives the dialog.
  SpectrumTable table = threeReleves();
  SpectraOptions options;
  options.folder = dir.path();
  options.title = "Moisture of the dune slacks";
  SpectraDialog dialog(table, options);
  QTableWidget* grid = dialog.grid();
  EXPECT_EQ(dialog.windowTitle(), "Ecological spectrum");
  // Grid row 0 is the legend, so table row i sits in grid row i + 1, and class index k in column k
  // + 2. Cell (2, 4) is thus relevé 12, class 3, value 1.
  ASSERT_EQ(grid->rowCount(), 4);
  EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "Releve nr");
  EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), "1");
  EXPECT_EQ(grid->item(2, 4)->text(), "1.00");
  EXPECT_FALSE(grid->item(1, 3)->flags() & Qt::ItemIsEditable) << "only the legend row is edited";
  EXPECT_TRUE(grid->item(0, 3)->flags() & Qt::ItemIsEditable);
  dialog.show();

  // A legend entry is kept and the next class's cell becomes current.
  grid->setCurrentCell(0, 2);
  grid->item(0, 2)->setText("dry");
  EXPECT_EQ(table.legend[0], "dry");
  EXPECT_EQ(grid->currentColumn(), 3);
  // Space marks the row and moves down; a double click does the same.
  grid->setCurrentCell(3, 1);
  QTest::keyClick(grid, Qt::Key_Space);
  // The marks are indexes into the table's rows in the order of marking: grid row 3 gives 2, then
  // row 1 appends 0. Marking a row again takes it out, as happens to grid row 2 below.
  EXPECT_EQ(table.marked, std::vector<size_t>{2});
  EXPECT_FALSE(grid->item(3, 0)->icon().isNull());
  doubleClickCell(&dialog, grid, 1, 1);
  EXPECT_EQ(table.marked, (std::vector<size_t>{2, 0}));
  EXPECT_EQ(grid->currentRow(), 2);
  QTest::keyClick(grid, Qt::Key_Space);
  EXPECT_EQ(table.marked, (std::vector<size_t>{2, 0, 1}));
  doubleClickCell(&dialog, grid, 2, 1);
  EXPECT_EQ(table.marked, (std::vector<size_t>{2, 0}));

  // An incomplete legend: No leaves everything as it is.
  ui.answerNo();
  dialog.findChild<QPushButton*>("c1")->click();
  EXPECT_EQ(ui.texts("yesno").size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "qdexport.del"));
  for (int c = 3; c <= 10; ++c)
    grid->item(0, c)->setText(c < 6 ? "dry" : "wet");
  dialog.findChild<QPushButton*>("c1")->click();
  // Classes with the same legend text are summed. Columns 2 to 5 are dry and 6 to 10 wet, so
  // relevé 11 gives 0+1+2+5 = 8 and 3+1+0+0+0 = 4. Relevé 12 is exported although it is no longer
  // marked.
  EXPECT_EQ(TempDir::read(dir.path() + "qdexport.del"),
            "Releve nr\tdry\twet\r\n11\t8.00\t4.00\r\n12\t3.00\t13.00\r\n13\t10.00\t1.00\r\n");

  dialog.findChild<QPushButton*>("c3")->click();
  GraWnd* chart = dialog.chartWindow();
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->window()->windowTitle(), "Moisture of the dune slacks");
  // One record per distinct legend text, dry and wet; once the legend is cleared below, one per
  // class, so nine.
  EXPECT_EQ(chart->graph().data().RecCount(), 2);
  EXPECT_EQ(chart->graph().nColView, 2);
  shot(chart->window(), "chart_spectra_legend.png");
  for (int c = 2; c <= 10; ++c)
    grid->item(0, c)->setText("");
  dialog.findChild<QPushButton*>("c3")->click();
  ASSERT_NE(dialog.chartWindow(), nullptr);
  EXPECT_EQ(dialog.chartWindow()->graph().data().RecCount(), 9);
  shot(dialog.chartWindow()->window(), "chart_spectra_classes.png");
  shot(&dialog, "dialog_spectra.png");
}

namespace {

// The screen canvas, noting where each text begins.
class NotingCanvas : public QtCanvas
{
public:
  using QtCanvas::QtCanvas;
  void text(double x, double y, const std::string& text, const GraFont& font, GraColor color) override
  {
    if (!text.empty())
      tops.push_back({y, text});
    QtCanvas::text(x, y, text, font, color);
  }
  std::vector<std::pair<double, std::string>> tops;
};

} // namespace

// The spectrum's chart has no title: the label of its top tick stands whole
// inside the window all the same.
TEST(SpectraDialog, AChartWithoutATitleShowsItsTopTickLabelWhole)
{
  TempDir dir;
  TestUi ui;
  SpectrumTable table = threeReleves();
  SpectraOptions options;
  options.folder = dir.path();
  SpectraDialog dialog(table, options);
  dialog.show();
  QTest::mouseClick(dialog.findChild<QPushButton*>("c3"), Qt::LeftButton);
  GraWnd* chart = dialog.chartWindow();
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->window()->windowTitle(), "Ecological spectrum");
  EXPECT_TRUE(chart->graph().oTitle.cText.empty());
  GraphControl& control = chart->control();
  // The picture stays unfilled, as just the noted positions are examined. The painter is declared
  // after it and so is destroyed before the image it draws on.
  QImage picture(control.size(), QImage::Format_RGB32);
  QPainter painter(&picture);
  NotingCanvas canvas(painter);
  chart->graph().Display(canvas, control.paintRect());
  // Without this check the loop below would pass on a chart that drew no text.
  ASSERT_FALSE(canvas.tops.empty());
  for (const auto& [top, text] : canvas.tops)
    EXPECT_GE(top, 0) << "'" << text << "' is cut at the top of the window";
  shot(chart->window(), "chart_spectra_untitled.png");
}
