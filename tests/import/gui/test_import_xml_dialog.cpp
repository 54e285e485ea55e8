/*
 * Checks that the XML import dialog shows the names found in the file and hands back what the user
 * chose. The test fills a choice as the caller would, opens the dialog on it and changes the
 * species list name and two check boxes. It then presses the import button twice, first with a
 * refusal and then with consent. Only after the second press is the accepted choice read.
 */
#include "import/gui/import_xml_dialog.h"

#include <cstdlib>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "test_ui.h"

namespace {

// The names from the file are also the proposed ones, and both occur in the lists on offer. A
// question about a new list can therefore come only from a name typed later.
XmlImportChoice offer()
{
  XmlImportChoice choice;
  choice.fileSpeciesList = "W_europe";
  choice.fileDictionary = "Default dictionary";
  choice.speciesList = choice.fileSpeciesList;
  choice.dictionary = choice.fileDictionary;
  choice.speciesLists = {"Nederlnd", "W_europe"};
  choice.dictionaries = {"Default dictionary", "Heath"};
  return choice;
}

template <typename T>
T* control(QDialog& dialog, const char* name)
{
  T* found = dialog.findChild<T*>(name);
  // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
  // function that returns a pointer.
  EXPECT_NE(found, nullptr) << name;
  return found;
}

TEST(ImportXmlDialog, ShowsTheFileNamesAndHandsBackTheChoice)
{
  TestUi ui;
  ImportXmlDialog dialog(offer());
  EXPECT_EQ(dialog.objectName(), "Import_xml");
  EXPECT_EQ(dialog.windowTitle(), "Import Standard Quadrell XML file");
  EXPECT_EQ(control<QLineEdit>(dialog, "c102")->text(), "W_europe");
  EXPECT_TRUE(control<QLineEdit>(dialog, "c102")->isReadOnly());
  EXPECT_EQ(control<QLineEdit>(dialog, "c107")->text(), "Default dictionary");
  auto* list = control<QComboBox>(dialog, "c101");
  auto* dictionary = control<QComboBox>(dialog, "c106");
  EXPECT_TRUE(list->isEditable());
  EXPECT_EQ(list->currentText(), "W_europe");
  EXPECT_EQ(list->count(), 2);
  EXPECT_EQ(dictionary->itemText(0), "Default dictionary");
  EXPECT_EQ(control<QCheckBox>(dialog, "c109")->text(), "Update species list");
  EXPECT_EQ(control<QCheckBox>(dialog, "c110")->text(), "Update popup lists");
  EXPECT_EQ(control<QCheckBox>(dialog, "c108")->text(), "Import releve data (header and species data)");
  EXPECT_TRUE(control<QCheckBox>(dialog, "c108")->isChecked());
  EXPECT_FALSE(control<QCheckBox>(dialog, "c109")->isChecked());
  // Here the variable names the picture file itself, not a folder.
  if (const char* shot = std::getenv("QD_SCREENSHOT")) {
    dialog.show();
    dialog.grab().save(shot);
  }

  // A new name is typed; No to the question keeps the dialog open.
  list->setEditText("Fromxml");
  control<QCheckBox>(dialog, "c110")->setChecked(true);
  control<QCheckBox>(dialog, "c108")->setChecked(false);
  dialog.show();
  ui.answerNo();
  control<QPushButton>(dialog, "c1")->click();
  EXPECT_EQ(ui.texts("yesno"), std::vector<std::string>{"Are you sure you want to create a new species list called 'Fromxml'?"});
  EXPECT_TRUE(dialog.isVisible());
  // Rejected is 0, which is also the result of a dialog that has not ended. The visibility check
  // above shows that it is still open.
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  ui.clear();
  // This press leads to two questions, so two answers are queued. The earlier texts were cleared,
  // which makes the count of 2 belong to this press alone.
  ui.answerYes(2);
  control<QPushButton>(dialog, "c1")->click();
  EXPECT_EQ(ui.texts("yesno").size(), 2u);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  const XmlImportChoice& chosen = dialog.accepted();
  EXPECT_EQ(chosen.speciesList, "Fromxml");
  EXPECT_EQ(chosen.dictionary, "Default dictionary");
  EXPECT_TRUE(chosen.updatePopupLists);
  EXPECT_FALSE(chosen.importReleveData);
  EXPECT_FALSE(chosen.updateSpeciesList);
}

} // namespace
