/*
 * Drives the import dialog through its widgets, found by object name, and checks the choice it
 * gives back. The offered fields go in through the constructor and the result comes out of
 * choice(), which numbers fields from 1 while the combo boxes count from 0. One test sets the
 * boxes directly, one works a shown dialog with mouse and keys, and one starts from preset fields.
 * The helpers that choose a field check the outcome themselves, so a test need only look at what
 * the dialog makes of it.
 */
#include <cstdlib>

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "maps/gui/import_shape_dialog.h"

namespace {

// The number must be that of an existing combo box: findChild() gives null otherwise, and the
// callers use the result directly.
QComboBox* combo(QWidget& dialog, int number) { return dialog.findChild<QComboBox*>("c" + QString::number(number)); }

void screenshot(QWidget& dialog, const char* name)
{
  // Without the variable the dialog is not even resized. The folder must exist already, since
  // save() does not create it.
  if (const char* folder = std::getenv("QD_SCREENSHOT_DIR")) {
    dialog.adjustSize();
    EXPECT_TRUE(dialog.grab().save(QString::fromLocal8Bit(folder) + "/" + name));
  }
}

// Opens the list with the mouse, walks down it from the top with the arrow
// keys and takes `field` with Return.
void chooseInList(QComboBox* box, const QString& field)
{
  QTest::mouseClick(box, Qt::LeftButton);
  QAbstractItemView* list = box->view();
  // A failure here leaves only this helper; the calling test goes on with its next line.
  ASSERT_TRUE(list->isVisible()) << "the list opens";
  QTest::keyClick(list, Qt::Key_Home);
  // The row number is the count of Down presses: X_RD is row 2, so two presses from the top. An
  // unknown field gives -1 and no press, and the comparison at the end then fails.
  for (int row = 0; row < box->findText(field); ++row)
    QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(box->currentText(), field);
}

// The same on the closed combo box with the keyboard alone.
void chooseByKeys(QComboBox* box, const QString& field)
{
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Home);
  // On a closed box each press changes the current field at once, so on the way to Y_RD the dialog
  // also sees RELEVE_NR, DATE and X_RD chosen.
  for (int row = 0; row < box->findText(field); ++row)
    QTest::keyClick(box, Qt::Key_Down);
  EXPECT_EQ(box->currentText(), field);
}

ImportShapeChoice offeredChoice()
{
  ImportShapeChoice offered;
  offered.headerFields = {"RELEVE_NR", "DATE", "X_RD", "Y_RD", "PLOT_ID"};
  offered.attributeFields = {"ID", "PLOT"};
  return offered;
}

TEST(ImportShapeDialog, OffersTheFieldsAndGivesThePositionsChosen)
{
  const ImportShapeChoice offered = offeredChoice();
  ImportShapeDialog dialog(offered);
  EXPECT_EQ(dialog.objectName(), "Import_Shape");
  EXPECT_EQ(dialog.windowTitle(), "Import XY-coordinates from Shape file");
  const QList<QGroupBox*> groups = dialog.findChildren<QGroupBox*>();
  // Stops the test here, as the lines below index both groups.
  ASSERT_EQ(groups.size(), 2);
  EXPECT_EQ(groups[0]->title(), "Quadrell fields to store XY-coordinates");
  EXPECT_EQ(groups[1]->title(), "Connecting fields");
  // These three list the five header fields; 102 lists the attribute fields, and both link boxes
  // start on their first entry.
  for (const int number : {4, 5, 101})
    EXPECT_EQ(combo(dialog, number)->count(), 5) << number;
  EXPECT_EQ(combo(dialog, 101)->currentText(), "RELEVE_NR");
  EXPECT_EQ(combo(dialog, 102)->currentText(), "ID");
  EXPECT_EQ(dialog.findChild<QPushButton*>("c1")->text(), "&Import");
  EXPECT_EQ(dialog.findChild<QPushButton*>("c2")->text(), "&Cancel");
  ASSERT_NE(dialog.findChild<QPushButton*>("c998"), nullptr);
  // Index 2 is X_RD, which choice() reports as position 3; likewise index 4 becomes 5 and index 1
  // becomes 2.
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

// As a user meets it: X and Y start unchosen and Import cannot be pressed;
// the relevé number or one field for both keeps it so, with the reason shown
// above the buttons; two other fields let it import.
TEST(ImportShapeDialog, ImportOnlyForTwoFieldsThatMayTakeCoordinates)
{
  ImportShapeDialog dialog(offeredChoice());
  // The dialog has to be shown, because isVisible() is false for every widget in a hidden window.
  dialog.show();
  QComboBox* x = combo(dialog, 4);
  QComboBox* y = combo(dialog, 5);
  auto* import = dialog.findChild<QPushButton*>("c1");
  auto* refusal = dialog.findChild<QLabel*>("refusal");
  ASSERT_TRUE(import && refusal);
  EXPECT_EQ(x->currentIndex(), -1);
  EXPECT_EQ(y->currentIndex(), -1);
  EXPECT_FALSE(import->isEnabled());
  EXPECT_EQ(refusal->text(), "Choose the Quadrell fields to store the X- and Y-coordinates");
  screenshot(dialog, "import_shape.png");
  // Return goes to the dialog itself, where it would press the default button, so both ways of
  // importing are tried while Import is disabled.
  QTest::mouseClick(import, Qt::LeftButton);
  QTest::keyClick(&dialog, Qt::Key_Return);
  EXPECT_TRUE(dialog.isVisible()) << "neither a click nor Enter imports";

  const struct
  {
    const char* x;
    const char* y;
    const char* refusal;  // empty: Import is enabled
  } steps[] = {
      {"RELEVE_NR", "Y_RD", "RELEVE_NR identifies the releve and cannot store a coordinate"},
      {"X_RD", "X_RD", "You may not select the same field for X and y-coordinate"},
      {"X_RD", "RELEVE_NR", "RELEVE_NR identifies the releve and cannot store a coordinate"},
      {"X_RD", "Y_RD", ""},
  };
  // The steps share one dialog, so while x is being chosen y still has the field of the step
  // before; the checks wait until both are set. The accepted pair must come last, since the import
  // below uses it.
  for (const auto& s : steps) {
    SCOPED_TRACE(std::string(s.x) + " " + s.y);
    chooseInList(x, s.x);
    chooseByKeys(y, s.y);
    EXPECT_EQ(import->isEnabled(), *s.refusal == '\0');
    EXPECT_EQ(refusal->text(), s.refusal);
    EXPECT_EQ(refusal->isVisible(), *s.refusal != '\0');
  }
  screenshot(dialog, "import_shape_chosen.png");
  QTest::mouseClick(import, Qt::LeftButton);
  // Accepted can only come from the click, as result() is Rejected until then. The choice stays
  // readable after the dialog has closed.
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.choice().xField, 3);
  EXPECT_EQ(dialog.choice().yField, 4);
}

// A field named for a coordinate comes preset.
TEST(ImportShapeDialog, PresetFieldsAreShown)
{
  ImportShapeChoice offered = offeredChoice();
  // Positions count from 1 here too: 3 is X_RD and 4 is Y_RD. Both may take coordinates, so Import
  // is enabled without any input.
  offered.xField = 3;
  offered.yField = 4;
  ImportShapeDialog dialog(offered);
  EXPECT_EQ(combo(dialog, 4)->currentText(), "X_RD");
  EXPECT_EQ(combo(dialog, 5)->currentText(), "Y_RD");
  EXPECT_TRUE(dialog.findChild<QPushButton*>("c1")->isEnabled());
}

} // namespace
