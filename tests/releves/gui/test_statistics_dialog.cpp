/*
 * Runs the statistics dialog on a fixture of five relevés and compares whole grid rows with
 * figures worked out by hand. It first groups altitudes by the start of the author's name, then
 * species counts by altitude. Grouping is switched on again before the second calculation because
 * calculate() clears it.
 */
#include "releves/gui/statistics_dialog.h"

#include <cstdlib>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "foundation/tables/workspace.h"
#include "platform/table/work_area.h"
#include "releve_fixture.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

// Gives null when no child has that name and type, which is why the test asserts all five pointers
// before using them.
template <class T>
T* control(QWidget& dialog, int number)
{
  return dialog.findChild<T*>("c" + QString::number(number));
}

// A cell that was never filled has a null item and is returned as an empty string, so the list has
// one entry per column.
QStringList row(QTableWidget* grid, int r)
{
  QStringList cells;
  for (int c = 0; c < grid->columnCount(); ++c)
    cells << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
  return cells;
}

} // namespace

TEST(StatisticsDialog, ClassesFillTheGridAndTheGroupChoiceResets)
{
  TempDir dir;
  TestUi ui;
  releve_fixture::Environment env(dir.path(), 5, 2);
  // Authors of relevés 1..5: "Author B", "Author C", "Author D", "Author E", "Author A".
  StatisticsDialog dialog;
  EXPECT_EQ(dialog.windowTitle(), "Calculating simple statistics");
  auto* item = control<QComboBox>(dialog, 104);
  auto* group = control<QCheckBox>(dialog, 109);
  auto* classItem = control<QComboBox>(dialog, 105);
  auto* leading = control<QSpinBox>(dialog, 106);
  auto* grid = control<QTableWidget>(dialog, 102);
  ASSERT_TRUE(item && group && classItem && leading && grid);
  EXPECT_EQ(item->currentText(), "Altitude");
  EXPECT_EQ(item->itemText(item->count() - 1), "Number of species");
  EXPECT_FALSE(classItem->isEnabled());
  EXPECT_FALSE(leading->isEnabled());
  EXPECT_EQ(grid->horizontalHeaderItem(6)->text(), "Stand. dev.");

  group->setChecked(true);
  classItem->setCurrentText("Author");
  EXPECT_TRUE(leading->isEnabled()) << "a character field can be read by its first characters";
  // Six characters cut "Author B" and the others to "Author", so the five relevés fall into one
  // class.
  leading->setValue(6);
  dialog.calculate();
  // The deviation divides by n - 1: the squares of -74, -37, 0, 37 and 74 add up to 13690, a
  // quarter of that is 3422.5, and its root is 58.50.
  ASSERT_EQ(grid->rowCount(), 1) << "every author begins with \"Author\"";
  // Altitudes (n * 37) % 1000: 37, 74, 111, 148, 185; sum 555.
  EXPECT_EQ(row(grid, 0), (QStringList{"Author", "5", "37,00", "185,00", "555,00", "111,00", "58,50"}));
  EXPECT_EQ(grid->item(0, 1)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
  EXPECT_FALSE(group->isChecked());
  EXPECT_FALSE(leading->isEnabled());

  group->setChecked(true);
  classItem->setCurrentText("Altitude");
  EXPECT_EQ(leading->value(), 0);
  EXPECT_FALSE(leading->isEnabled()) << "a numeric class is read whole";
  item->setCurrentText("Number of species");
  dialog.calculate();
  // The five altitudes all differ, so each class holds one relevé with 2 species, and the
  // deviation of a single value is shown as 0,00.
  ASSERT_EQ(grid->rowCount(), 5);
  EXPECT_EQ(row(grid, 0), (QStringList{"37", "1", "2,00", "2,00", "2,00", "2,00", "0,00"}));
  if (const char* folder = std::getenv("QD_SCREENSHOT_DIR")) {
    EXPECT_TRUE(dialog.grab().save(QString::fromLocal8Bit(folder) + "/statistics.png"));
  }
}
