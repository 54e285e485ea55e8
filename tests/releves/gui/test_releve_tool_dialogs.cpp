/*
 * Builds the search, replace and subplot dialogs in memory and drives their controls directly,
 * without running a modal loop. Controls are found by object names such as "c101", so renaming one
 * makes findChild return null. Each test sets texts or indexes, then checks the button state and
 * what request() reports.
 */
#include "releves/gui/releve_tool_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include "test_ui.h"

namespace {

QPushButton* okButton(QDialog& d) { return d.findChild<QPushButton*>("c1"); }

} // namespace

TEST(ReleveToolDialogs, SearchOffersTheItemsAndKeepsTheRequest)
{
  TestUi ui;
  SearchReleveDialog one({{1, "Releve number"}}, {1, "  1234"});
  EXPECT_FALSE(one.findChild<QComboBox*>("c101")->isEnabled()) << "one item: nothing to choose";
  EXPECT_EQ(one.request().value, "  1234");

  // The starting request picks its item by field number, not list position: 9 selects "Blok",
  // which is third in the list. Index 0 later gives field 1 in the same way.
  SearchReleveDialog several({{1, "Releve number"}, {2, "Author"}, {9, "Blok"}}, {9, "K\xe4rnten"});
  auto* item = several.findChild<QComboBox*>("c101");
  auto* value = several.findChild<QLineEdit*>("c102");
  EXPECT_TRUE(item->isEnabled());
  EXPECT_EQ(item->currentText(), "Blok");
  EXPECT_EQ(several.request().field, 9);
  EXPECT_EQ(several.request().value, "K\xe4rnten");
  item->setCurrentIndex(0);
  EXPECT_TRUE(value->text().isEmpty()) << "another item empties the value";
  value->setText("77");
  EXPECT_EQ(several.request().field, 1);
  EXPECT_EQ(several.request().value, "77");
}

TEST(ReleveToolDialogs, ReplaceIsEnabledOnlyForARealChange)
{
  TestUi ui;
  ReplaceRequest start;
  start.lowest = 5;
  start.highest = 80;
  ReplaceSpeciesDialog dialog(start, 1);
  EXPECT_EQ(dialog.objectName(), "Renumber_Species_OneDbf");
  EXPECT_EQ(dialog.findChild<QSpinBox*>("c101")->value(), 5);
  EXPECT_EQ(dialog.findChild<QSpinBox*>("c102")->value(), 80);
  auto* oldNr = dialog.findChild<QLineEdit*>("c103");
  auto* oldLayer = dialog.findChild<QLineEdit*>("c104");
  auto* newNr = dialog.findChild<QLineEdit*>("c106");
  auto* newLayer = dialog.findChild<QLineEdit*>("c107");
  QPushButton* replace = okButton(dialog);
  EXPECT_FALSE(replace->isEnabled());
  // Both layers are still empty here, so 12 to 12 changes nothing. The layer "3" alone then makes
  // a difference, and after it is cleared the number 13 does.
  oldNr->setText("12");
  newNr->setText("12");
  EXPECT_FALSE(replace->isEnabled()) << "same number and layer";
  newLayer->setText("3");
  EXPECT_TRUE(replace->isEnabled()) << "a new layer";
  newLayer->clear();
  newNr->setText("13");
  oldLayer->setText("6");
  EXPECT_TRUE(replace->isEnabled());
  const ReplaceRequest r = dialog.request();
  EXPECT_EQ(r.oldNr, 12);
  EXPECT_EQ(r.newNr, 13);
  EXPECT_EQ(r.oldLayer, "6");
  EXPECT_EQ(r.newLayer, "");
  EXPECT_TRUE(r.convFile.empty());

  ReplaceSpeciesDialog many(start, 3);
  EXPECT_EQ(many.objectName(), "Renumber_Species_ManyDbf");
  EXPECT_EQ(many.findChild<QSpinBox*>("c101"), nullptr) << "no range with several databases";
}

TEST(ReleveToolDialogs, SubplotsNeedTwoDifferentFields)
{
  TestUi ui;
  SubplotDialog dialog({{2, "Author"}, {3, "Plot"}, {4, "Subplot"}});
  auto* plot = dialog.findChild<QComboBox*>("c101");
  auto* subplot = dialog.findChild<QComboBox*>("c102");
  auto* missing = dialog.findChild<QLineEdit*>("c107");
  EXPECT_EQ(missing->text(), "-999");
  // Stays false as long as a click on OK does not accept the dialog, which lets one dialog go
  // through two refusals and then a success.
  bool accepted = false;
  QObject::connect(&dialog, &QDialog::accepted, [&] { accepted = true; });
  okButton(dialog)->click();
  EXPECT_FALSE(accepted) << "no fields chosen";
  // The combo boxes hold an entry without a field at index 0, so index 2 is field 3 (Plot) and
  // index 3 is field 4 (Subplot).
  plot->setCurrentIndex(2);
  subplot->setCurrentIndex(2);
  okButton(dialog)->click();
  EXPECT_FALSE(accepted) << "the same field twice";
  subplot->setCurrentIndex(3);
  dialog.findChild<QRadioButton*>("c105")->setChecked(true);
  missing->setText("-99999");
  okButton(dialog)->click();
  EXPECT_TRUE(accepted);
  const SubplotRequest r = dialog.request();
  EXPECT_EQ(r.plotField, 3);
  EXPECT_EQ(r.subplotField, 4);
  EXPECT_TRUE(r.sum);
  EXPECT_DOUBLE_EQ(r.missing, -99999);
}
