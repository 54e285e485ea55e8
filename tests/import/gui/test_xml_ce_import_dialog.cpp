/*
 * Opens the import options dialog with given defaults and checks how its boxes start and what
 * choice() returns after they are ticked; the boxes are found by object name, "c" plus a number.
 */
#include "import/gui/xml_ce_import_dialog.h"

#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

QCheckBox* box(XmlCeImportDialog& dialog, int number)
{
  return dialog.findChild<QCheckBox*>("c" + QString::number(number));
}

TEST(XmlCeImportDialog, EmptyHeaderTableFixesOverwrite)
{
  XmlCeImportChoice fixed;
  // With overwriting fixed, box 101 is ticked and locked, yet choice() still reports it as chosen:
  // a disabled box counts by its tick.
  fixed.overwriteFixed = true;
  XmlCeImportDialog dialog(fixed);
  EXPECT_EQ(dialog.windowTitle(), "Import QuadrellCE XML file");
  EXPECT_TRUE(box(dialog, 101)->isChecked());
  EXPECT_FALSE(box(dialog, 101)->isEnabled());
  EXPECT_TRUE(box(dialog, 102)->isChecked());
  EXPECT_FALSE(box(dialog, 103)->isChecked());
  EXPECT_FALSE(box(dialog, 103)->isEnabled());
  EXPECT_TRUE(dialog.choice().overwrite);
}

TEST(XmlCeImportDialog, ChoicesComeBackAsTicked)
{
  XmlCeImportDialog dialog(XmlCeImportChoice{});
  EXPECT_FALSE(box(dialog, 101)->isChecked());
  EXPECT_TRUE(box(dialog, 101)->isEnabled());
  box(dialog, 101)->setChecked(true);
  box(dialog, 102)->setChecked(false);
  const XmlCeImportChoice choice = dialog.choice();
  EXPECT_TRUE(choice.overwrite);
  EXPECT_FALSE(choice.scanDevice);
  EXPECT_FALSE(choice.dutchCoordinates);
  EXPECT_NE(dialog.findChild<QPushButton*>("c1"), nullptr);
  EXPECT_NE(dialog.findChild<QPushButton*>("c2"), nullptr);
}

} // namespace
