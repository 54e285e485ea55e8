/*
 * Checks the dialogs of the text exports, one test for each program or format and one shared by
 * two exports that use the same dialog class. The tests compare the defaults, change some
 * controls, press Export and read the result from the option slots of the exporter. File names and
 * some titles are stored padded to a fixed width, so a test either trims them or checks the width
 * on purpose. Where a control opens another dialog, the test prepares the reply before it touches
 * the control.
 */
#include <cstdlib>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include "export_front/export.h"
#include "export_front/gui/espresso_dialog.h"
#include "export_front/gui/fuzphy_dialog.h"
#include "export_front/gui/mulva_dialog.h"
#include "export_front/gui/sdf_dialog.h"
#include "export_front/gui/syntax_dialog.h"
#include "export_front/gui/tabelkop_dialog.h"
#include "export_front/gui/taxal_dialog.h"
#include "foundation/files/option_slots.h"
#include "foundation/text/xbase_text.h"
#include "dialog_test_support.h"
#include "scan_fixture.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

// Returns the slot with its padding, so that a test can check the stored width.
std::string slotText(const EXPORT& e, size_t n) { return option_slots::text(e.aInfo, n); }

using TextExportDialogs = ExportDialogTest;

} // namespace

TEST_F(TextExportDialogs, TabelkopAndEvvegetaShareTheOneFileDialog)
{
  // The last argument decides whether check box 103 exists: true here, false for EVVEGETA below,
  // where looking it up gives null.
  TabelkopDialog tabelkop(exporter, "Export to TABHEAD input file", 38, "qdhabitx.xas", true);
  screenshot(tabelkop, "dialog_export_tabelkop.png");
  EXPECT_EQ(tabelkop.windowTitle(), "Export to TABHEAD input file");
  EXPECT_EQ(control<QLineEdit>(tabelkop, 102)->text().trimmed(), "qdhabitx.xas");
  ASSERT_NE(control<QCheckBox>(tabelkop, 103), nullptr);
  EXPECT_TRUE(control<QCheckBox>(tabelkop, 103)->isChecked());
  control<QCheckBox>(tabelkop, 103)->setChecked(false);
  exportNow(tabelkop);
  // The result differs from the true passed in, so the false must come from the slot itself.
  EXPECT_FALSE(option_slots::flag(exporter.aInfo, 3, true));
  EXPECT_EQ(slotText(exporter, 2).size(), 255u);

  TabelkopDialog evvegeta(exporter, "Export to EVVEGETA format", 30, "qdexport.prj", false);
  screenshot(evvegeta, "dialog_export_evvegeta.png");
  EXPECT_EQ(control<QCheckBox>(evvegeta, 103), nullptr);
  EXPECT_EQ(control<QLineEdit>(evvegeta, 102)->text().trimmed(), "qdexport.prj");
}

TEST_F(TextExportDialogs, SdfDialogFillsItsFourFiles)
{
  SdfDialog dialog(exporter);
  screenshot(dialog, "dialog_export_sdf.png");
  const char* names[] = {"qdexport.hab", "qdexport.abu", "qdexport.rem", "qdexport.str"};
  // The names stand in control order: control 102 takes names[0] and 105 takes names[3].
  for (int n = 102; n <= 105; ++n)
    EXPECT_EQ(control<QLineEdit>(dialog, n)->text().trimmed(), names[n - 102]);
  control<QLineEdit>(dialog, 105)->setText("layout.txt");
  exportNow(dialog);
  // Control 105 fills slot 5 and control 103 slot 3. The second check shows that changing one name
  // leaves the others alone.
  EXPECT_EQ(xbase_text::trim(slotText(exporter, 5)), "layout.txt");
  EXPECT_EQ(xbase_text::trim(slotText(exporter, 3)), "qdexport.abu");
}

TEST_F(TextExportDialogs, EspressoDialogOffersTheExtraSpeciesFields)
{
  // The first four fields are the usual ones and are not offered; SOCIAB, the fifth, is the one
  // extra parameter and appears as "Sociab".
  exporter.aCumAbuFlds = {{"RELEVE_NR", 'N', 6, 0}, {"SPECIES_NR", 'N', 5, 0}, {"COVER_CODE", 'C', 2, 0},
                          {"LAYER", 'N', 1, 0},     {"SOCIAB", 'C', 2, 0}};
  EspressoDialog dialog(exporter);
  screenshot(dialog, "dialog_export_espresso.png");
  QComboBox* parameter = control<QComboBox>(dialog, 104);
  ASSERT_EQ(parameter->count(), 2);
  EXPECT_EQ(parameter->itemText(0), "<no additional parameter>");
  EXPECT_EQ(parameter->itemText(1), "Sociab");
  EXPECT_TRUE(parameter->isEnabled());
  parameter->setCurrentIndex(1);
  exportNow(dialog);
  const XbValue& slot = option_slots::at(exporter.aInfo, 3);
  // Both the type and the size are asserted first, since the lines below dereference the array and
  // index it.
  ASSERT_TRUE(slot.isArray());
  ASSERT_EQ(slot.asArray()->size(), 2u);
  // The slot describes the chosen field by its place in aCumAbuFlds and its width: SOCIAB is the
  // fifth field and 2 wide.
  EXPECT_EQ((*slot.asArray())[0].asNumber(), 5);
  EXPECT_EQ((*slot.asArray())[1].asNumber(), 2);

  // Dropping the fifth field leaves nothing to choose from: the box is disabled and the slot
  // becomes an empty array, still an array and not a missing value.
  exporter.aCumAbuFlds.resize(4);
  EspressoDialog plain(exporter);
  EXPECT_FALSE(control<QComboBox>(plain, 104)->isEnabled());
  exportNow(plain);
  EXPECT_TRUE(option_slots::at(exporter.aInfo, 3).asArray()->empty());
}

TEST_F(TextExportDialogs, MulvaDialogTitleAndNumbering)
{
  MulvaDialog dialog(exporter);
  screenshot(dialog, "dialog_export_mulva.png");
  EXPECT_EQ(control<QLineEdit>(dialog, 102)->text().trimmed(), "origda");
  EXPECT_TRUE(control<QRadioButton>(dialog, 105)->isChecked());
  control<QLineEdit>(dialog, 103)->setText("Heaths of Drenthe");
  control<QRadioButton>(dialog, 106)->setChecked(true);
  exportNow(dialog);
  // The 17 characters of the title are padded to the fixed width of 65.
  EXPECT_EQ(slotText(exporter, 3).size(), 65u);
  EXPECT_EQ(option_slots::number(exporter.aInfo, 4), 2);
}

TEST_F(TextExportDialogs, SyntaxFormatSetsTheFileNames)
{
  SyntaxDialog dialog(exporter);
  screenshot(dialog, "dialog_export_syntax.png");
  EXPECT_EQ(control<QLineEdit>(dialog, 105)->text().trimmed(), "info.syn");
  // click() acts as the user would and also sends the clicked signal, which setChecked() does not.
  control<QRadioButton>(dialog, 111)->click();
  EXPECT_EQ(control<QLineEdit>(dialog, 102)->text().trimmed(), "matrix.dat");
  EXPECT_EQ(control<QLineEdit>(dialog, 103)->text().trimmed(), "columns.lab");
  EXPECT_EQ(control<QLineEdit>(dialog, 104)->text().trimmed(), "rows.lab");
  EXPECT_FALSE(control<QLineEdit>(dialog, 105)->isEnabled());
  // Going back must undo both effects of 111: the names of the first format return and the fourth
  // file can be edited again.
  control<QRadioButton>(dialog, 110)->click();
  EXPECT_EQ(control<QLineEdit>(dialog, 103)->text().trimmed(), "species.syn");
  EXPECT_TRUE(control<QLineEdit>(dialog, 105)->isEnabled());
  // Choosing ordinal values opens the percentage-to-ordinal editor.
  int edits = 0;
  // Takes the place of the real editor, which would wait for input. It must be set before 108 is
  // clicked, and the counter shows that it opens exactly once.
  fixture.env.global.perc2OrdDialog = [&] { ++edits; return true; };
  control<QRadioButton>(dialog, 108)->click();
  EXPECT_EQ(edits, 1);
  control<QRadioButton>(dialog, 111)->click();
  exportNow(dialog);
  // Each slot holds the place of the choice in its pair: 108 is the second kind of value, 111 the
  // second format.
  EXPECT_EQ(option_slots::number(exporter.aInfo, 6), 2);
  EXPECT_EQ(option_slots::number(exporter.aInfo, 7), 2);
  EXPECT_EQ(xbase_text::trim(slotText(exporter, 2)), "matrix.dat");
}

TEST_F(TextExportDialogs, TaxalDialogValuesLabelsAndTitle)
{
  TaxalDialog dialog(exporter);
  screenshot(dialog, "dialog_export_taxal.png");
  EXPECT_EQ(control<QLineEdit>(dialog, 102)->text().trimmed(), "qdexport.tax");
  control<QRadioButton>(dialog, 106)->click();
  control<QRadioButton>(dialog, 109)->click();
  control<QLineEdit>(dialog, 110)->setText("Dune grasslands");
  exportNow(dialog);
  // 106 gives 3 and 109 gives 2, again the place within the group and not the control number.
  EXPECT_EQ(option_slots::number(exporter.aInfo, 3), 3);
  EXPECT_EQ(option_slots::number(exporter.aInfo, 4), 2);
  // Compared without trimming, so this title is stored as typed, unlike the padded one of the
  // Mulva dialog.
  EXPECT_EQ(slotText(exporter, 5), "Dune grasslands");
}

TEST_F(TextExportDialogs, FuzphyCombineOpensTheLayerDialogAndOffResets)
{
  FuzphyDialog dialog(exporter);
  screenshot(dialog, "dialog_export_fuzphy.png");
  EXPECT_EQ(control<QLineEdit>(dialog, 103)->text().trimmed(), "qdexport.spe");
  // Switching on opens the layer dialog; its Cancel leaves nothing combined.
  exporter.aCombine.combine = true;
  QString opened;
  // Queued before the box is checked, because setChecked does not return while the layer dialog is
  // open. The timer fires in the event loop of that dialog and closes it; without it the test
  // would hang. If no dialog opens, `opened` stays empty and the title check fails.
  QTimer::singleShot(0, [&] {
    if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      opened = modal->windowTitle();
      modal->reject();
    }
  });
  control<QCheckBox>(dialog, 104)->setChecked(true);
  EXPECT_EQ(opened, "Combine and/or exclude layers");
  EXPECT_EQ(exporter.aCombine, LayerCombination{});
  // Switching off forgets a choice.
  exporter.aCombine.layers[2] = true;
  control<QCheckBox>(dialog, 104)->setChecked(false);
  EXPECT_EQ(exporter.aCombine, LayerCombination{});
  exportNow(dialog);
  // With the box off the slot must hold false, even though true is passed as the third argument.
  EXPECT_FALSE(option_slots::flag(exporter.aInfo, 4, true));
}
