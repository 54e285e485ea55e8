/*
 * Drives modal dialogs without a user. Each test first queues a callback with onDialog, then calls
 * the function that runs the dialog and blocks. The callback fires inside that modal loop, finds
 * widgets by object name and clicks a closing button, after which the blocked call returns and the
 * test checks what came back.
 */
#include "releves/gui/layer_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

#include "test_ui.h"

namespace {

// Runs `act` on the dialog that the next modal run shows.
void onDialog(const char* name, std::function<void(QDialog&)> act)
{
  // A zero timer waits for an event loop, so it has to be queued before the modal call; queued
  // afterwards, it would come too late to press anything. The name is kept as a pointer, which
  // suits the string literals passed here.
  QTimer::singleShot(0, [name, act] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->objectName() == name && d->isVisible()) {
        act(*d);
        return;
      }
    FAIL() << name << " was not shown";
  });
}

QPushButton* button(QDialog& d, const char* name) { return d.findChild<QPushButton*>(name); }

// The order counts: the character field comes first and the numeric one second, so combo index 1
// is the field reported as number 2.
EcoConfiguration ecoFields()
{
  EcoEntry lifeForm;
  lifeForm.name = "LIFEFORM";
  lifeForm.type = 'C';
  lifeForm.width = 3;
  lifeForm.longAlias = "Life form";
  EcoEntry moisture;
  moisture.name = "F";
  moisture.type = 'N';
  moisture.width = 4;
  moisture.decimals = 1;
  moisture.longAlias = "Moisture";
  return {lifeForm, moisture};
}

} // namespace

TEST(LayerDialogs, CombineLayersKeepsTheChoiceOnOkAndResetsOnCancel)
{
  TestUi ui;
  LayerCombination choice;
  choice.layers[0] = true;
  onDialog("Combine_Layers", [](QDialog& d) {
    EXPECT_TRUE(d.findChild<QCheckBox*>("c103")->isChecked());
    d.findChild<QCheckBox*>("c101")->setChecked(true);
    d.findChild<QCheckBox*>("c111")->setChecked(true);
    button(d, "c1001")->click();
  });
  runCombineLayers(choice);
  EXPECT_TRUE(choice.combine);
  // Layers count from 1: layers[0] is layer 1, shown by c103, and c111 is layer 9.
  EXPECT_TRUE(choice.excludes(1));
  EXPECT_TRUE(choice.excludes(9));
  EXPECT_FALSE(choice.excludes(6));

  // The choice still holds the first run's ticks, so equality with a default object proves that
  // Cancel clears it.
  onDialog("Combine_Layers", [](QDialog& d) { button(d, "c2")->click(); });
  runCombineLayers(choice);
  EXPECT_EQ(choice, LayerCombination{});
}

TEST(LayerDialogs, ExclusionListsValuesOfOneField)
{
  TestUi ui;
  const EcoConfiguration fields = ecoFields();
  onDialog("Dialog_Export_Cornell_Exclude", [](QDialog& d) {
    auto* field = d.findChild<QComboBox*>("c105");
    auto* value = d.findChild<QLineEdit*>("c101");
    auto* list = d.findChild<QListWidget*>("c104");
    EXPECT_EQ(field->count(), 2);
    value->setText("T ");
    button(d, "c102")->click();
    value->setText("   ");
    button(d, "c102")->click();  // an empty value is not listed
    EXPECT_EQ(list->count(), 1);
    EXPECT_TRUE(value->text().isEmpty());
    field->setCurrentIndex(1);  // another field empties the list
    EXPECT_EQ(list->count(), 0);
    value->setText("7.5");
    button(d, "c102")->click();
    value->setText("3");
    button(d, "c102")->click();
    // Rows keep the order of entry: 7.5 is row 0 and 3 is row 1, so removing row 1 leaves 7.5.
    list->setCurrentRow(1);
    button(d, "c103")->click();
    button(d, "c1")->click();
  });
  const SpeciesExclusion chosen = Exclude(fields, {});
  EXPECT_EQ(chosen.field, 2);
  EXPECT_TRUE(chosen.numeric);
  EXPECT_EQ(chosen.values, std::vector<std::string>{"7.5"});

  // OK with an empty list and Cancel both keep the exclusion chosen before.
  onDialog("Dialog_Export_Cornell_Exclude", [](QDialog& d) {
    auto* list = d.findChild<QListWidget*>("c104");
    EXPECT_EQ(list->count(), 1);
    list->setCurrentRow(0);
    button(d, "c103")->click();
    button(d, "c1")->click();
  });
  // The callback emptied the list before OK, yet the earlier values come back.
  EXPECT_EQ(Exclude(fields, chosen).values, chosen.values);
  onDialog("Dialog_Export_Cornell_Exclude", [](QDialog& d) { button(d, "c2")->click(); });
  EXPECT_EQ(Exclude(fields, chosen).field, 2);
}
