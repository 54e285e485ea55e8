/*
 * Tests the Cornell and Juice export dialogs without writing export files: controls are set by
 * number, the writer is replaced by one that only notes that it ran, and the result is read from
 * the exporter's aInfo. The fixture installs a flora, scans a small database with two extra
 * species fields and builds the field list before a dialog is made. The tests cover which controls
 * are enabled, when an export is refused, and what is handed to the writer.
 */
#include <cstdlib>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "exchange/exp_cornell.h"
#include "export_front/export.h"
#include "export_front/gui/cornell_export_dialog.h"
#include "export_front/gui/juice_export_dialog.h"
#include "scan_fixture.h"
#include "species/flora.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

// Searches all descendants for the object name, so 117 finds "c117". The result is null when no
// child has that name or when it is not a T, so T has to match the control's class.
template <class T>
T* control(QWidget& dialog, int number)
{
  return dialog.findChild<T*>("c" + QString::number(number));
}

void screenshot(QWidget& dialog, const char* name)
{
  // An ordinary run has the variable unset and saves nothing; with it set, a picture that cannot
  // be saved fails the test.
  if (const char* folder = std::getenv("QD_SCREENSHOT_DIR")) {
    dialog.adjustSize();
    EXPECT_TRUE(dialog.grab().save(QString::fromLocal8Bit(folder) + "/" + name));
  }
}

class CornellDialogs : public ::testing::Test
{
protected:
  // The flora is installed before the scan, with layers switched on but no list set. nMode is
  // assigned before Scan(), so the scan already runs in that mode.
  void SetUp() override
  {
    flora.lIsLayer = true;
    setOFLORA(&flora);
    fixture.add("Heide", dictionaryWith(1, 2), 2, 2);
    SilentMeter meter;
    exporter.nMode = 2;
    exporter.Scan(meter);
    exporter.ComHabFlds();
  }
  // The global pointer is cleared here because the flora is a member and is destroyed after
  // TearDown().
  void TearDown() override { setOFLORA(nullptr); }

  TempDir dir;
  TestUi ui;
  ScanFixture fixture{dir.path()};
  FLORA flora;
  EXPORT exporter;
};

} // namespace

// Each rule is tried in both directions where it can be reversed, so a control that is simply
// always enabled or always disabled does not pass.
TEST_F(CornellDialogs, CornellDialogEnableRules)
{
  CornellExportDialog dialog(exporter);
  screenshot(dialog, "dialog_export_cornell.png");
  EXPECT_EQ(control<QLineEdit>(dialog, 102)->text().trimmed(), "qdexport.cc!");
  EXPECT_TRUE(control<QRadioButton>(dialog, 104)->isChecked());
  EXPECT_TRUE(control<QRadioButton>(dialog, 108)->isChecked());
  // Old eight-character codes only for lists that have them.
  EXPECT_FALSE(control<QRadioButton>(dialog, 121)->isEnabled());
  auto* skip = control<QCheckBox>(dialog, 118);
  auto* dummy = control<QCheckBox>(dialog, 123);
  EXPECT_TRUE(skip->isChecked());
  EXPECT_FALSE(dummy->isEnabled());
  skip->setChecked(false);
  ASSERT_TRUE(dummy->isEnabled());
  // The box must be ticked first; otherwise the check that it gets cleared would prove nothing.
  dummy->setChecked(true);
  // Switching "Exclude empty releves" on clears and disables the dummy species.
  skip->setChecked(true);
  EXPECT_FALSE(dummy->isChecked());
  EXPECT_FALSE(dummy->isEnabled());
  // Another species parameter than the cover disables the layer button.
  auto* parameter = control<QComboBox>(dialog, 117);
  // The cover comes first, followed by the two extra species fields of the test database.
  ASSERT_EQ(parameter->count(), 3);
  EXPECT_EQ(parameter->itemText(1), "S_extra1");
  auto* layers = control<QPushButton>(dialog, 111);
  EXPECT_TRUE(layers->isEnabled());
  parameter->setCurrentIndex(1);
  EXPECT_FALSE(layers->isEnabled());
  parameter->setCurrentIndex(0);
  EXPECT_TRUE(layers->isEnabled());
}

TEST_F(CornellDialogs, CornellDialogRefusesALongTitleAndFillsTheSlots)
{
  CornellExportDialog dialog(exporter);
  bool ran = false;
  dialog.setWriter([&](Meter&) { ran = true; });
  // One character over the limit of 70. The refusal must come before the writer is called, and the
  // same dialog must accept a shorter title afterwards.
  control<QLineEdit>(dialog, 106)->setText(QString(71, 'x'));
  EXPECT_FALSE(dialog.exportNow());
  EXPECT_FALSE(ran);
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"The title may hold at most 70 characters"});
  control<QLineEdit>(dialog, 106)->setText("Heath plots");
  control<QRadioButton>(dialog, 110)->setChecked(true);
  control<QRadioButton>(dialog, 124)->setChecked(true);
  // The index counts from 0 and the option from 1, so index 2 arrives as parameter 3.
  control<QComboBox>(dialog, 117)->setCurrentIndex(2);
  // Set on the exporter and not in the dialog: the export has to carry it into the options along
  // with the dialog's own choices.
  exporter.aCombine.combine = true;
  ASSERT_TRUE(dialog.exportNow());
  EXPECT_TRUE(ran);
  const CornellExportOptions o = CornellExportOptions::fromInfo(exporter.aInfo);
  EXPECT_EQ(o.file, "qdexport.cc!");
  EXPECT_EQ(o.variant, CornellVariant::Vespan);
  EXPECT_EQ(o.transformation, 6);
  EXPECT_EQ(o.title, "Heath plots");
  EXPECT_EQ(o.parameter, 3);
  EXPECT_TRUE(o.combine.combine);
  EXPECT_TRUE(o.skipEmpty);
  ASSERT_EQ(o.speciesFields.size(), exporter.aCumAbuFlds.size());
  // Counted from 0, so the second extra field is the sixth entry of the species fields.
  EXPECT_EQ(o.speciesFields[5].name, "S_EXTRA2");
  EXPECT_FALSE(o.labelField.empty());
}

// With box 102 ticked and no fields picked the run button stays disabled; unticking it is enough
// to enable the export.
TEST_F(CornellDialogs, JuiceDialogNeedsFieldsOnlyForTheHeaderFile)
{
  JuiceExportDialog dialog(exporter);
  screenshot(dialog, "dialog_export_juice.png");
  auto* run = control<QPushButton>(dialog, 1001);
  EXPECT_FALSE(run->isEnabled());
  control<QCheckBox>(dialog, 102)->setChecked(false);
  EXPECT_TRUE(run->isEnabled());
  control<QLineEdit>(dialog, 104)->setText("heath");
  bool ran = false;
  dialog.setWriter([&](Meter&) { ran = true; });
  ASSERT_TRUE(dialog.exportNow());
  EXPECT_TRUE(ran);
  // The name is typed without an extension, and the dialog derives both file names from it.
  EXPECT_EQ(exporter.aInfo[1].asText(), "heath.exp");
  EXPECT_EQ(exporter.aInfo[2].asText(), "heath.str");
  EXPECT_FALSE(exporter.aInfo[6].asLogical());
}
