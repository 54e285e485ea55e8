#include <cstdlib>

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include "maps/gui/import_shape_dialog.h"

namespace {

QComboBox* combo(QWidget& dialog, int number) { return dialog.findChild<QComboBox*>("c" + QString::number(number)); }

TEST(ImportShapeDialog, OffersTheFieldsAndGivesThePositionsChosen)
{
  ImportShapeChoice offered;
  offered.headerFields = {"RELEVE_NR", "DATE", "X_RD", "Y_RD", "PLOT_ID"};
  offered.attributeFields = {"ID", "PLOT"};
  ImportShapeDialog dialog(offered);
  if (const char* folder = std::getenv("QD_SCREENSHOT_DIR")) {
    dialog.adjustSize();
    EXPECT_TRUE(dialog.grab().save(QString::fromLocal8Bit(folder) + "/import_shape.png"));
  }
  EXPECT_EQ(dialog.objectName(), "Import_Shape");
  EXPECT_EQ(dialog.windowTitle(), "Import XY-coordinates from Shape file");
  const QList<QGroupBox*> groups = dialog.findChildren<QGroupBox*>();
  ASSERT_EQ(groups.size(), 2);
  EXPECT_EQ(groups[0]->title(), "Quadrell fields to store XY-coordinates");
  EXPECT_EQ(groups[1]->title(), "Connecting fields");
  for (const int number : {4, 5, 101})
    EXPECT_EQ(combo(dialog, number)->count(), 5) << number;
  EXPECT_EQ(combo(dialog, 101)->currentText(), "RELEVE_NR");
  EXPECT_EQ(combo(dialog, 102)->currentText(), "ID");
  EXPECT_EQ(dialog.findChild<QPushButton*>("c1")->text(), "&Import");
  EXPECT_EQ(dialog.findChild<QPushButton*>("c2")->text(), "&Cancel");
  ASSERT_NE(dialog.findChild<QPushButton*>("c998"), nullptr);
  combo(dialog, 4)->setCurrentIndex(2);
  combo(dialog, 5)->setCurrentIndex(3);
  combo(dialog, 101)->setCurrentIndex(4);
  combo(dialog, 102)->setCurrentIndex(1);
  const ImportShapeChoice chosen = dialog.choice();
  EXPECT_EQ(chosen.xField, 3);
  EXPECT_EQ(chosen.yField, 4);
  EXPECT_EQ(chosen.headerLink, 5);
  EXPECT_EQ(chosen.attributeLink, 2);
  EXPECT_EQ(chosen.headerFields, offered.headerFields);
}

} // namespace
