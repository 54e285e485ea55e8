/*
 * Checks two dialogs that export relevés: the one that writes them as text sheets and the one that
 * copies them to another database. For each, one test looks at the starting state and at which
 * controls enable or disable others, and a second one presses Export and reads the option slots.
 * The writer is a lambda that notes its call, so a refusal shows as a flag that stays false.
 */
#include <cstdlib>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "export_front/export.h"
#include "export_front/gui/quadrell_copy_dialog.h"
#include "export_front/gui/releve_sheets_dialog.h"
#include "dialog_test_support.h"
#include "scan_fixture.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

// The exporter starts empty here; a test that needs fields or source databases must set them
// before it creates the dialog, which reads them for its defaults.
class ReleveDialogs : public ::testing::Test
{
protected:
  TempDir dir;
  TestUi ui;
  ScanFixture fixture{dir.path()};
  EXPORT exporter;
};

} // namespace

TEST_F(ReleveDialogs, SheetsDialogDefaultsAndEnableRules)
{
  ReleveSheetsDialog dialog(exporter);
  screenshot(dialog, "dialog_export_releves32.png");
  EXPECT_EQ(control<QLineEdit>(dialog, 102)->text().trimmed(), "releves.txt");
  // The starting state of each box. 104 and 106 begin both off and disabled, so they cannot be
  // switched on by hand at first.
  const struct
  {
    int number;
    bool checked, enabled;
  } expected[] = {{103, true, true}, {105, true, true}, {104, false, false}, {108, false, true}, {106, false, false},
                  {109, false, true}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.number);
    ASSERT_NE(control<QCheckBox>(dialog, e.number), nullptr);
    EXPECT_EQ(control<QCheckBox>(dialog, e.number)->isChecked(), e.checked);
    EXPECT_EQ(control<QCheckBox>(dialog, e.number)->isEnabled(), e.enabled);
  }
  // "Empty entries" follows "Header data".
  control<QCheckBox>(dialog, 103)->setChecked(false);
  EXPECT_FALSE(control<QCheckBox>(dialog, 108)->isEnabled());
  control<QCheckBox>(dialog, 103)->setChecked(true);
  EXPECT_TRUE(control<QCheckBox>(dialog, 108)->isEnabled());
}

TEST_F(ReleveDialogs, SheetsDialogFillsTheOptionSlots)
{
  ReleveSheetsDialog dialog(exporter);
  // Moves three boxes away from their defaults. With 103 still on, the boxes 103, 108 and 109 are
  // checked and 104, 105 and 106 are not.
  control<QCheckBox>(dialog, 105)->setChecked(false);
  control<QCheckBox>(dialog, 108)->setChecked(true);
  control<QCheckBox>(dialog, 109)->setChecked(true);
  bool ran = false;
  dialog.setWriter([&](Meter&) { ran = true; });
  ASSERT_TRUE(dialog.exportNow());
  EXPECT_TRUE(ran);
  const auto& info = exporter.aInfo;
  // Stops the test when there are too few entries, because the loop below reads up to info[7].
  ASSERT_GE(info.size(), 8u);
  EXPECT_EQ(info[1].asText().size(), 255u);
  const bool flags[] = {true, false, false, true, false, true};
  // Slots count from one and the flags start at slot 3, hence the two offsets: slot 6 compares
  // info[5] with flags[3], which is true.
  for (size_t slot = 3; slot <= 8; ++slot)
    EXPECT_EQ(info[slot - 1].asLogical(), flags[slot - 3]) << slot;
}

TEST_F(ReleveDialogs, CopyDialogDefaultsAndEnableRules)
{
  // Only the number of fields is set, not their contents. With 37 header fields and 5 species
  // fields the dialog starts on 107 and 110.
  exporter.aCumHabFlds.resize(37);
  exporter.aCumAbuFlds.resize(5);
  QuadrellCopyDialog dialog(exporter);
  screenshot(dialog, "dialog_export_quadrell.png");
  EXPECT_EQ(control<QLineEdit>(dialog, 101), dialog.findChild<QLineEdit*>("c101"));
  EXPECT_EQ(control<QLineEdit>(dialog, 101)->text(), "");
  EXPECT_EQ(control<QLineEdit>(dialog, 101)->maxLength(), 255);
  EXPECT_EQ(control<QLineEdit>(dialog, 102), nullptr);
  EXPECT_NE(control<QProgressBar>(dialog, 115), nullptr);
  EXPECT_FALSE(control<QCheckBox>(dialog, 111)->isChecked());
  // Areas only for the manager of a network installation.
  EXPECT_TRUE(control<QRadioButton>(dialog, 103)->isChecked());
  EXPECT_FALSE(control<QRadioButton>(dialog, 103)->isEnabled());
  EXPECT_TRUE(control<QRadioButton>(dialog, 107)->isChecked());
  EXPECT_TRUE(control<QRadioButton>(dialog, 107)->isEnabled());
  EXPECT_TRUE(control<QRadioButton>(dialog, 110)->isChecked());
  EXPECT_TRUE(control<QRadioButton>(dialog, 110)->isEnabled());
  // The older layout needs the standard species structure.
  EXPECT_FALSE(control<QRadioButton>(dialog, 114)->isEnabled());
  // The two choices limit each other: 109 makes 114 available, and once 114 is chosen 110 is
  // locked, so the older layout cannot be combined with the other structure.
  control<QRadioButton>(dialog, 109)->setChecked(true);
  EXPECT_TRUE(control<QRadioButton>(dialog, 114)->isEnabled());
  control<QRadioButton>(dialog, 114)->setChecked(true);
  EXPECT_FALSE(control<QRadioButton>(dialog, 110)->isEnabled());
  EXPECT_TRUE(control<QRadioButton>(dialog, 109)->isChecked());
}

TEST_F(ReleveDialogs, CopyDialogRefusesASourceAsTargetAndFillsTheSlots)
{
  fixture.add("Heide", testDictionary(0), 1, 1);
  // The source is named in capitals and the target is typed as "heide" below, so the refusal must
  // ignore case.
  exporter.aSelDbfs = {{"HEIDE", "P", fixture.env.access.cLocQdDir + "Heide/"}};
  exporter.aCumHabFlds.resize(36);
  exporter.aCumAbuFlds.resize(4);
  QuadrellCopyDialog dialog(exporter);
  bool ran = false;
  dialog.setWriter([&](Meter&) { ran = true; });
  control<QLineEdit>(dialog, 101)->setText("heide");
  EXPECT_FALSE(dialog.exportNow());
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Target database is (one of) the source databases"});
  EXPECT_FALSE(ran);
  // The same dialog goes on after the refusal; a new name is enough to let the export through.
  control<QLineEdit>(dialog, 101)->setText("Copy");
  control<QCheckBox>(dialog, 111)->setChecked(true);
  ASSERT_TRUE(dialog.exportNow());
  EXPECT_TRUE(ran);
  const auto& info = exporter.aInfo;
  ASSERT_GE(info.size(), 6u);
  // The fifth character is a blank, which shows that the name is stored padded.
  EXPECT_EQ(info[0].asText().substr(0, 5), "Copy ");
  EXPECT_TRUE(info[1].asLogical());
  // Without a choice of area the copy goes to the local database folder, the same one the source
  // lies in.
  EXPECT_EQ(info[2].asText(), fixture.env.access.cLocQdDir);
  EXPECT_EQ(info[3].asNumber(), 1);
  // Four species fields are more than the three of a list without layers.
  EXPECT_EQ(info[4].asNumber(), 2);
  EXPECT_EQ(info[5].asNumber(), 1);
}
