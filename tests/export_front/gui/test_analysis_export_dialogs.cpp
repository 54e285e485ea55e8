/*
 * Drives the header chart dialog and the spectra dialog through their numbered controls, on a
 * scanned database of 40 relevés with dates set to known years. The two chart tests run the
 * registered writer 17, because they check the window it draws. The spectra test only counts its
 * runs and then reads the choices back from the exporter, where the dialog leaves them. Pictures
 * are saved along the way when a folder is named for them.
 */
#include <cstdlib>

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "charts/gui/grawnd.h"
#include "export_front/export.h"
#include "export_front/export_writers.h"
#include "analysis/spectra.h"
#include "export_front/gui/header_chart_dialog.h"
#include "export_front/gui/spectra_export_dialog.h"
#include "platform/table/work_area.h"
#include "dialog_test_support.h"
#include "scan_fixture.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

// Saves a window's picture when QD_SCREENSHOT_DIR names a folder.
void windowShot(QWidget* window, const char* name)
{
  if (const char* folder = std::getenv("QD_SCREENSHOT_DIR")) {
    // Lets pending layout and paint events run first, so that the picture shows the finished
    // chart.
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().save(QString::fromLocal8Bit(folder) + "/" + name));
  }
}

// Gives the position of the first field with this label, or -1. The tests use it as a row of the
// dialog's lists, so they rely on the lists keeping the order of aComHabFlds.
int row(const EXPORT& exporter, const std::string& label)
{
  for (size_t i = 0; i < exporter.aComHabFlds.size(); ++i)
    if (export_front::fieldLabel(exporter.aComHabFlds[i]) == label)
      return static_cast<int>(i);
  return -1;
}

class AnalysisExportDialogs : public ::testing::Test
{
protected:
  // The dates have to be in the table before Scan() runs, and the field list has to be ready
  // before a test constructs its dialog.
  void SetUp() override
  {
    const DbEntry entry = fixture.add("Heide", testDictionary(1), 40, 3);
    // Dates of 40 relevés over the years 1995 to 2010.
    TableStatus status;
    auto hab = WorkArea::open(entry.folder + "qdhabita.dbf", "dates", {false, false}, status);
    // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test runs on undated
    // relevés.
    ASSERT_TRUE(hab) << status.message();
    for (uint32_t n = 1; n <= hab->recCount(); ++n) {
      hab->goTo(n);
      // 7 and 16 have no common factor, so 16 records in a row reach all 16 years: record 1 gives
      // 2002, record 2 gives 2009, record 3 gives 2000. Over 40 records each year occurs two or
      // three times, which is why the year chart must have 16 rows.
      hab->putString("DATE", std::to_string(1995 + (n * 7) % 16) + "0615");
    }
    hab->close();
    exporter.aInfo = {XbValue::text(export_front::padded(dir.path()))};
    SilentMeter meter;
    exporter.Scan(meter);
    exporter.ComHabFlds(true);
  }

  TempDir dir;
  TestUi ui;
  ScanFixture fixture{dir.path()};
  EXPORT exporter;
};

} // namespace

// Covers the life of the chart window: a run opens it and leaves the dialog open, a second run
// replaces it, and Cancel removes it with the dialog.
TEST_F(AnalysisExportDialogs, HeaderChartDrawsAgainAndClosesItsChartOnCancel)
{
  HeaderChartDialog dialog(exporter);
  const ExportWriterEntry* entry = export_writers::find(17);
  ASSERT_TRUE(entry && entry->run);
  dialog.setWriter([&](Meter& progress) { entry->run(exporter, progress); });
  EXPECT_EQ(dialog.windowTitle(), "Define items for X and Y axis");
  EXPECT_TRUE(control<QCheckBox>(dialog, 104)->isChecked());
  EXPECT_TRUE(control<QCheckBox>(dialog, 105)->isChecked());
  EXPECT_EQ(control<QDoubleSpinBox>(dialog, 108)->value(), 0);
  EXPECT_EQ(control<QDoubleSpinBox>(dialog, 108)->singleStep(), 0.5);
  EXPECT_EQ(control<QPushButton>(dialog, 109)->toolTip(), "Save data to file");
  const int year = row(exporter, "Year");
  // Without this check a missing "Year" would pass -1 to setCurrentRow(), which selects nothing,
  // and the test would fail later with a less clear message.
  ASSERT_GE(year, 0);
  control<QListWidget>(dialog, 101)->setCurrentRow(year);
  control<QListWidget>(dialog, 102)->setCurrentRow(year);
  dialog.show();
  screenshot(dialog, "dialog_export_graphics.png");

  ASSERT_TRUE(dialog.runNow(true));
  GraWnd* first = dialog.chartWindow();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->window()->windowTitle(), "Header data analysis");
  EXPECT_EQ(first->graph().oTitle.cText, "Frequency 'Year'");
  EXPECT_EQ(first->graph().oSubTitle.cText, "Number");
  EXPECT_EQ(first->graph().data().RecCount(), 16);
  windowShot(first->window(), "chart_header_years.png");
  EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";

  // A second run replaces the chart: altitude classes of 20 m.
  control<QListWidget>(dialog, 101)->setCurrentRow(row(exporter, "ALTITUDE"));
  control<QDoubleSpinBox>(dialog, 108)->setValue(20);
  // A QPointer turns null when its widget is destroyed. It has to be taken before the second run,
  // since `first` may not be used once its window is gone.
  QPointer<QWidget> firstWindow = first->window();
  ASSERT_TRUE(dialog.runNow(true));
  QApplication::processEvents();
  EXPECT_TRUE(firstWindow.isNull());
  ASSERT_NE(dialog.chartWindow(), nullptr);
  EXPECT_EQ(dialog.chartWindow()->graph().data().RecCount(), 4) << "altitudes 11 to 50 in classes of 20 around 0, 20, 40, 60";
  windowShot(dialog.chartWindow()->window(), "chart_header_altitude.png");

  QPointer<QWidget> second = dialog.chartWindow()->window();
  control<QPushButton>(dialog, 2)->click();
  QApplication::processEvents();
  EXPECT_TRUE(second.isNull());
  EXPECT_FALSE(dialog.isVisible());
}

// A title typed with an accent and an "&" captions the chart window as typed.
TEST_F(AnalysisExportDialogs, TheChartWindowIsCaptionedWithTheTitleAsTyped)
{
  // Uses simulated mouse and key events instead of setters, so the title passes through the same
  // input handling as a user's typing. The dialog is shown first, because the clicks need items
  // that are laid out.
  HeaderChartDialog dialog(exporter);
  const ExportWriterEntry* entry = export_writers::find(17);
  ASSERT_TRUE(entry && entry->run);
  dialog.setWriter([&](Meter& progress) { entry->run(exporter, progress); });
  dialog.show();
  const int year = row(exporter, "Year");
  ASSERT_GE(year, 0);
  for (int list : {101, 102}) {
    auto* items = control<QListWidget>(dialog, list);
    // Item views receive mouse events on their viewport, and visualItemRect() is given in its
    // coordinates.
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualItemRect(items->item(year)).center());
  }
  // The text has both hard cases: a character outside ASCII, and "&", which Qt takes as a shortcut
  // mark in labels and buttons.
  const QString title = QString::fromUtf8("H\u00f6he nach Autor & Jahr");
  auto* titleEntry = control<QLineEdit>(dialog, 103);
  QTest::mouseClick(titleEntry, Qt::LeftButton);
  // Each character as the keyboard sends it; "ö" comes with no key code of its own.
  for (const QChar c : title) {
    // "ö" is 0xF6 and takes the second branch, which sends the character as text; the others, "&"
    // and blanks included, are ASCII and go through keyClick().
    if (c.unicode() < 0x80)
      QTest::keyClick(titleEntry, c.toLatin1());
    else
      QTest::sendKeyEvent(QTest::Click, titleEntry, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
  QTest::mouseClick(control<QPushButton>(dialog, 1), Qt::LeftButton);
  GraWnd* chart = dialog.chartWindow();
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->window()->windowTitle(), title);
  // The typed title captions only the window; the heading inside the chart is still made from the
  // chosen field.
  EXPECT_EQ(chart->graph().oTitle.cText, "Frequency 'Year'");
  windowShot(chart->window(), "chart_header_caption.png");
  control<QPushButton>(dialog, 2)->click();
}

// Follows one session: the initial state, the rules linking the controls, a run, and the state
// after it. The run button needs at least one picked parameter.
TEST_F(AnalysisExportDialogs, SpectraDialogStaysOpenAndHandsOverItsChoices)
{
  SpectraExportDialog dialog(exporter, {"Species number", "Moisture", "Nitrogen", "Life form"});
  EXPECT_EQ(dialog.windowTitle(), "Analysis of ecological parameters");
  EXPECT_EQ(control<QLineEdit>(dialog, 102)->text().trimmed(), "qdexport.del");
  EXPECT_TRUE(control<QRadioButton>(dialog, 122)->isChecked());
  EXPECT_TRUE(control<QRadioButton>(dialog, 131)->isChecked());
  auto* strip = control<QCheckBox>(dialog, 133);
  auto* fields = control<QListWidget>(dialog, 110);
  QPushButton* run = control<QPushButton>(dialog, 1001);
  EXPECT_FALSE(run->isEnabled()) << "nothing picked";
  // Numerical values are always stripped.
  control<QRadioButton>(dialog, 132)->setChecked(true);
  EXPECT_TRUE(strip->isChecked());
  EXPECT_FALSE(strip->isEnabled());
  // Going back to 131 frees the strip box again and is also why `numerical` is expected to be
  // false below.
  control<QRadioButton>(dialog, 131)->setChecked(true);
  EXPECT_TRUE(strip->isEnabled());
  control<QRadioButton>(dialog, 123)->setChecked(true);
  // Rows count from 0 here, while the options count from 1: rows 1 and 2 come back as parameters 2
  // and 3.
  fields->item(1)->setSelected(true);
  fields->item(2)->setSelected(true);
  control<QLineEdit>(dialog, 103)->setText("Dunes");
  EXPECT_TRUE(run->isEnabled());
  int runs = 0;
  dialog.setWriter([&](Meter&) { ++runs; });
  dialog.show();
  screenshot(dialog, "dialog_export_spectra.png");
  ASSERT_TRUE(dialog.exportNow());
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
  // The choices are read from the exporter and not from the controls, because the run has already
  // cleared the picks in the list.
  const SpectraOptions o = SpectraOptions::fromInfo(exporter.aInfo, exporter.aEcoPicks);
  EXPECT_TRUE(o.overall);
  EXPECT_FALSE(o.numerical);
  EXPECT_EQ(o.parameters, (std::vector<int>{2, 3}));
  EXPECT_EQ(o.title, "Dunes");
  EXPECT_EQ(o.path(), fixture.env.global.cExportDir + "qdexport.del");
  // After a run the picks are cleared and the controls are usable again.
  EXPECT_TRUE(fields->selectedItems().isEmpty());
  EXPECT_FALSE(run->isEnabled());
  EXPECT_TRUE(fields->isEnabled());
  EXPECT_TRUE(strip->isEnabled());
  control<QPushButton>(dialog, 1002)->click();
  EXPECT_FALSE(dialog.isVisible());
}
