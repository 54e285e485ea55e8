/*
 * Exercises the header, spreadsheet and syntaxon export dialogs together with the smaller windows
 * for field picks and variable definitions. A shared fixture supplies three plots, three captioned
 * header fields and a species field list; each test constructs its dialog from these, operates the
 * numbered controls and compares the exporter's slots and pick lists. Combo boxes need both a new
 * index and a hand-sent activated signal before a dialog reacts to a format. The last tests cover
 * the overwrite question and the ways in which the nominal labels may be closed.
 */
#include <cstdlib>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include "export/exp_header.h"
#include "export/exp_table.h"
#include "export_front/export.h"
#include "export_front/export_writers.h"
#include "export_front/gui/field_picker.h"
#include "export_front/gui/header_export_dialog.h"
#include "export_front/gui/header_variables_dialog.h"
#include "export_front/gui/nominal_variable_dialog.h"
#include "export_front/gui/numerical_variable_dialog.h"
#include "export_front/gui/syntaxon_export_dialog.h"
#include "export_front/gui/table_export_dialog.h"
#include "platform/ini/ini_file.h"
#include "dialog_test_support.h"
#include "scan_fixture.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

// Selects rows by their position counted from 1, as the dialogs store picks, while QListWidget
// counts from 0. It adds to the selection and clears nothing.
void pick(QWidget& dialog, int list, std::initializer_list<int> rows)
{
  for (const int row : rows)
    control<QListWidget>(dialog, list)->item(row - 1)->setSelected(true);
}

class HeaderTableDialogs : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Adds the three plots that the column check later counts along with its own 249.
    fixture.add("Heide", testDictionary(0), 3, 2);
    exporter.aComHabFlds = {DictEntry(18), DictEntry(18), DictEntry(18)};
    const char* labels[] = {"Releve number", "Table", "Altitude"};
    // The caption position is counted from 1, hence the minus 1 for the vector index.
    for (size_t i = 0; i < 3; ++i)
      exporter.aComHabFlds[i][dict::kCaption - 1] = XbValue::text(labels[i]);
    exporter.aCumAbuFlds = {{"RELEVE_NR", 'N', 6, 0}, {"SPECIES_NR", 'N', 5, 0}, {"COVER_CODE", 'C', 2, 0},
                            {"LAYER", 'N', 1, 0},     {"SOCIAB", 'C', 2, 0}};
    exporter.aInfo = {XbValue::text(export_front::padded(dir.path()))};
  }

  TempDir dir;
  TestUi ui;
  ScanFixture fixture{dir.path()};
  EXPORT exporter;
};

} // namespace

// Walks through the file formats, then exports in the delimited one and checks the slots.
TEST_F(HeaderTableDialogs, HeaderDialogFollowsTheFormatAndFillsTheSlots)
{
  HeaderExportDialog dialog(exporter);
  screenshot(dialog, "dialog_export_header.png");
  EXPECT_EQ(control<QLineEdit>(dialog, 102)->text().trimmed(), "qdhabitx.xlsx");
  EXPECT_FALSE(control<QLineEdit>(dialog, 104)->isEnabled());
  EXPECT_TRUE(control<QCheckBox>(dialog, 105)->isChecked());
  EXPECT_EQ(control<QComboBox>(dialog, 106)->count(), 5);
  // Export stays disabled until at least one header field is picked.
  EXPECT_FALSE(control<QPushButton>(dialog, 1001)->isEnabled());
  const struct
  {
    int format;
    const char* file;
    const char* structure;
  } formats[] = {{2, "qdhabitx.exp", "qdhabitx.str"}, {4, "qdhabitx.dbf", ""}, {5, "qdhabitx.cc!", ""},
                 {1, "qdhabitx.xlsx", ""}, {2, "qdhabitx.exp", "qdhabitx.str"}};
  // Format 2 comes back after format 1, which shows that the structure file name is restored once
  // another format has cleared it.
  for (const auto& f : formats) {
    SCOPED_TRACE(f.format);
    control<QComboBox>(dialog, 106)->setCurrentIndex(f.format - 1);
    // setCurrentIndex alone does not emit activated, the signal of a user's choice, so it is sent
    // by hand.
    emit control<QComboBox>(dialog, 106)->activated(f.format - 1);
    EXPECT_EQ(control<QLineEdit>(dialog, 102)->text().trimmed(), f.file);
    EXPECT_EQ(control<QLineEdit>(dialog, 104)->text().trimmed(), f.structure);
    // The structure entry is enabled for exactly those formats that have a structure file name.
    EXPECT_EQ(control<QLineEdit>(dialog, 104)->isEnabled(), *f.structure != 0);
  }
  // "Delimited" asks for the delimiter and decimal sign each time it is chosen.
  int asked = 0;
  for (int time = 0; time < 2; ++time) {
    // The delimiter window is modal and would block the emit below for ever. The timer is queued
    // beforehand, fires inside that window's own event loop and closes it.
    QTimer::singleShot(0, [&asked] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        ++asked;
        modal->close();
      }
    });
    // Index 2 is format 3, the delimited one.
    control<QComboBox>(dialog, 106)->setCurrentIndex(2);
    emit control<QComboBox>(dialog, 106)->activated(2);
  }
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(control<QLineEdit>(dialog, 104)->text().trimmed(), "qdhabitx.str");
  // Picked as 3 and then 1, but the exporter must receive the positions in list order, 1 and 3.
  pick(dialog, 103, {3, 1});
  EXPECT_TRUE(control<QPushButton>(dialog, 1001)->isEnabled());
  control<QCheckBox>(dialog, 105)->setChecked(false);
  bool ran = false;
  dialog.setWriter([&](Meter&) { ran = true; });
  ASSERT_TRUE(dialog.exportNow());
  EXPECT_TRUE(ran);
  const HeaderExportOptions o = HeaderExportOptions::fromInfo(exporter.aInfo);
  EXPECT_EQ(o.file, "qdhabitx.exp");
  EXPECT_EQ(o.structureFile, "qdhabitx.str");
  EXPECT_FALSE(o.excludeEmpty);
  EXPECT_EQ(o.format, 3);
  // Slot 6 at vector index 5 holds the raw format number that fromInfo decodes.
  EXPECT_EQ(exporter.aInfo[5].asNumber(), 3);
  EXPECT_EQ(exporter.aHabPicks, (std::vector<int>{1, 3}));
}

TEST_F(HeaderTableDialogs, FieldPickerSavesAndLoadsThePickedPositions)
{
  // With 3 fields the text "3, 1,x,,9,0,2" keeps 3, 1 and 2 in the order written. The x and the
  // empty part are no numbers, and 9 and 0 lie outside 1 to 3.
  EXPECT_EQ(FieldPicker::parsePositions("3, 1,x,,9,0,2", 3), (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(FieldPicker::positionsText({2, 5}), "2,5");
  {
    HeaderExportDialog dialog(exporter);
    // Load is disabled because no preference has been saved yet, Save because nothing has been
    // picked.
    EXPECT_FALSE(control<QPushButton>(dialog, 107)->isEnabled());
    EXPECT_FALSE(control<QPushButton>(dialog, 108)->isEnabled());
    EXPECT_EQ(control<QPushButton>(dialog, 107)->toolTip(), "Load preferences");
    EXPECT_EQ(control<QPushButton>(dialog, 108)->toolTip(), "Save preferences");
    pick(dialog, 103, {2, 3});
    ASSERT_TRUE(control<QPushButton>(dialog, 108)->isEnabled());
    control<QPushButton>(dialog, 108)->click();
  }
  EXPECT_EQ(IniFile::read(fixture.env.access.cIniFile, "Preferences", "Header data"), "2,3");
  // A fresh dialog has no selection of its own, so what Load selects can only come from the ini
  // file.
  HeaderExportDialog dialog(exporter);
  ASSERT_TRUE(control<QPushButton>(dialog, 107)->isEnabled());
  control<QPushButton>(dialog, 107)->click();
  // Saved positions count from 1: the text "2,3" selects items 1 and 2.
  EXPECT_TRUE(control<QListWidget>(dialog, 103)->item(1)->isSelected());
  EXPECT_TRUE(control<QListWidget>(dialog, 103)->item(2)->isSelected());
  EXPECT_FALSE(control<QListWidget>(dialog, 103)->item(0)->isSelected());
}

// Covers the defaults, the rules that enable controls, and the slots of the spreadsheet export.
// The two names passed in are the ecological parameters offered in list 117.
TEST_F(HeaderTableDialogs, TableDialogDefaultsEnableRulesAndSlots)
{
  TableExportDialog dialog(exporter, {"Moisture", "Light"});
  screenshot(dialog, "dialog_export_table32.png");
  EXPECT_EQ(dialog.windowTitle(), "Export to spreadsheet table");
  EXPECT_EQ(control<QLineEdit>(dialog, 102)->text().trimmed(), "qdexport.xls");
  EXPECT_TRUE(control<QCheckBox>(dialog, 104)->isChecked());
  EXPECT_FALSE(control<QCheckBox>(dialog, 104)->isEnabled());
  EXPECT_TRUE(control<QRadioButton>(dialog, 111)->isChecked());
  EXPECT_TRUE(control<QRadioButton>(dialog, 122)->isChecked());
  EXPECT_EQ(control<QComboBox>(dialog, 123)->itemText(1), "Sociab");
  EXPECT_EQ(control<QComboBox>(dialog, 126)->itemText(0), "");
  // The format rewrites the extension after the last point.
  const std::pair<int, const char*> formats[] = {{2, "qdexport.sht"}, {3, "qdexport.sht"}, {1, "qdexport.xlsx"}};
  // The default name ends in .xls, but choosing a format replaces the extension: .xlsx for format
  // 1 and .sht for formats 2 and 3.
  for (const auto& [format, file] : formats) {
    control<QComboBox>(dialog, 125)->setCurrentIndex(format - 1);
    emit control<QComboBox>(dialog, 125)->activated(format - 1);
    EXPECT_EQ(control<QLineEdit>(dialog, 102)->text().trimmed(), file);
  }
  // Only the part after the last point is replaced, so "my.table.xls" keeps "my.table"; a name
  // without a point gets the extension appended.
  EXPECT_EQ(TableExportDialog::fileForFormat("my.table.xls", 4), "my.table.sht");
  EXPECT_EQ(TableExportDialog::fileForFormat("table", 2), "table.sht");
  // Another species field than the cover: no layer choice, no species-data choice.
  control<QComboBox>(dialog, 126)->setCurrentIndex(1);
  EXPECT_FALSE(control<QRadioButton>(dialog, 105)->isEnabled());
  EXPECT_FALSE(control<QPushButton>(dialog, 109)->isEnabled());
  // Returning to the empty first entry must enable the layer choice again, so the rule works in
  // both directions.
  control<QComboBox>(dialog, 126)->setCurrentIndex(0);
  EXPECT_TRUE(control<QRadioButton>(dialog, 105)->isEnabled());
  control<QComboBox>(dialog, 126)->setCurrentIndex(1);
  // Departs from the defaults checked above, where 111 was on, so the slots cannot pass by merely
  // holding initial values.
  control<QRadioButton>(dialog, 110)->setChecked(true);
  control<QCheckBox>(dialog, 124)->setChecked(true);
  pick(dialog, 103, {2});
  // Picks from this list go to aEcoPicks and those from list 103 to aHabPicks; both are kept as
  // positions counted from 1.
  pick(dialog, 117, {2});
  EXPECT_TRUE(ui.texts("alert").empty());
  bool ran = false;
  dialog.setWriter([&](Meter&) { ran = true; });
  ASSERT_TRUE(dialog.exportNow());
  EXPECT_TRUE(ran);
  const TableExportOptions o = TableExportOptions::fromInfo(exporter.aInfo);
  EXPECT_EQ(o.file, "qdexport.xlsx");
  EXPECT_EQ(o.orientation, 1);
  EXPECT_EQ(o.speciesData, 1);
  EXPECT_EQ(o.coverField, 1);
  EXPECT_TRUE(o.recordedNames);
  EXPECT_EQ(o.format, 1);
  EXPECT_EQ(o.sociabilityField, 2);
  EXPECT_TRUE(exporter.aInfo[2].asLogical());
  EXPECT_EQ(exporter.aInfo[6].asNumber(), 3);
  EXPECT_EQ(exporter.aHabPicks, std::vector<int>{2});
  EXPECT_EQ(exporter.aEcoPicks, std::vector<int>{2});
}

// Exports with every default untouched. The slots are decoded with the options of the table
// export, so this dialog has to fill the same layout, including the slots for which it has no
// control.
TEST_F(HeaderTableDialogs, SyntaxonDialogFillsTheSlotsTheTableWriterReads)
{
  SyntaxonExportDialog dialog(exporter);
  screenshot(dialog, "dialog_export_syntaxon.png");
  EXPECT_EQ(control<QLineEdit>(dialog, 102)->text().trimmed(), "qdexport.csv");
  EXPECT_TRUE(control<QRadioButton>(dialog, 104)->isChecked());
  // No writer is set: the export still succeeds and fills the slots.
  ASSERT_TRUE(dialog.exportNow());
  const TableExportOptions o = TableExportOptions::fromInfo(exporter.aInfo);
  EXPECT_EQ(o.speciesData, 1);
  EXPECT_EQ(o.orientation, 2);
  EXPECT_EQ(o.coverField, 1);
  EXPECT_EQ(o.format, 2);
  EXPECT_FALSE(o.recordedNames);
  EXPECT_FALSE(exporter.aInfo[2].asLogical());
  EXPECT_EQ(exporter.aInfo[6].asNumber(), 0);
}

// Defines one numerical and one nominal variable whose labels clash, then clears the second so
// that the dialog can be accepted.
TEST_F(HeaderTableDialogs, VariablesDialogDefinesClearsAndRefusesDoubleLabels)
{
  const std::vector<HeaderVariableField> fields = {{"Altitude", "ALTITUDE", 'N', 5, 0, {"   10", "  120"}},
                                                   {"Soil", "SOIL", 'C', 6, 0, {"clay", "peat", "sand"}}};
  HeaderVariablesDialog dialog(fields);
  screenshot(dialog, "dialog_export_header_cornell.png");
  EXPECT_EQ(dialog.windowTitle(), "Define variables");
  // Button 1 accepts the definitions and is enabled only after the first one has been made.
  EXPECT_FALSE(control<QPushButton>(dialog, 1)->isEnabled());
  EXPECT_EQ(control<QListWidget>(dialog, 102)->count(), 2);
  control<QListWidget>(dialog, 101)->setCurrentRow(1);
  EXPECT_EQ(control<QListWidget>(dialog, 102)->item(2)->text(), "sand");

  NumericalVariableDialog numerical(fields[0]);
  screenshot(numerical, "handle_as_numerical.png");
  EXPECT_EQ(control<QLineEdit>(numerical, 101)->text(), "ALTITUDE");
  EXPECT_FALSE(control<QLineEdit>(numerical, 103)->isEnabled());
  // Checking 102 opens the entry for the missing value, starting at "0", and sets the missingFlag
  // that is checked in the result.
  control<QCheckBox>(numerical, 102)->setChecked(true);
  EXPECT_TRUE(control<QLineEdit>(numerical, 103)->isEnabled());
  EXPECT_EQ(control<QLineEdit>(numerical, 103)->text(), "0");
  // Hands over the variable directly, without opening the small dialog from the list.
  dialog.define(0, numerical.variable());
  EXPECT_TRUE(control<QPushButton>(dialog, 1)->isEnabled());

  NominalVariableDialog nominal(fields[1]);
  screenshot(nominal, "handle_as_nominal32.png");
  auto* table = nominal.findChild<QTableWidget*>();
  table->item(0, 1)->setText("wet");
  // Clashes on purpose with the name of the numerical variable: names and nominal labels must be
  // unique across all variables, not just within one.
  table->item(2, 1)->setText("ALTITUDE");
  // The button copies a label down into the row left empty, so "peat" gets the "wet" of "clay";
  // the label typed for "sand" survives.
  control<QPushButton>(nominal, 101)->click();
  EXPECT_EQ(table->item(1, 1)->text(), "wet");
  dialog.define(1, nominal.variable());
  // A refused accept leaves result() empty, and the definitions remain for correction.
  dialog.tryAccept();
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Label 'ALTITUDE' exists more than once"});
  EXPECT_FALSE(dialog.result());
  // Insert clears the current definition and moves on.
  control<QListWidget>(dialog, 101)->setCurrentRow(1);
  QKeyEvent insert(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
  // Insert works on the current row, hence the row set just before; sendEvent delivers the key
  // before it returns.
  QApplication::sendEvent(&dialog, &insert);
  dialog.tryAccept();
  const auto result = dialog.result();
  ASSERT_TRUE(result);
  // The result keeps one element per field; a field without a definition stays in its place and
  // reports defined() as false.
  ASSERT_EQ(result->size(), 2u);
  EXPECT_EQ((*result)[0].name, "ALTITUDE");
  EXPECT_TRUE((*result)[0].missingFlag);
  EXPECT_FALSE((*result)[1].defined());
}

TEST_F(HeaderTableDialogs, ColumnCheckWarnsOnlyForTheSecondFormatPosition)
{
  std::vector<long> numbers;
  // Produces 249 numbers, 100 to 348, which together with the fixture's 3 plots give the 252
  // asserted below.
  for (long n = 100; numbers.size() < 249; ++n)
    numbers.push_back(n);
  fixture.selection->AddRows(numbers, "Heide", "", "P");
  ASSERT_EQ(fixture.selection->count(), 252);
  EXPECT_FALSE(CHECKMAXCOLS(2, 0));
  EXPECT_FALSE(CHECKMAXCOLS(1, 5));
  EXPECT_TRUE(ui.texts("alert").empty());
  // With 252 plots, no parameter still passes and one more column triggers the warning, so the two
  // calls with format position 2 sit on either side of the limit.
  EXPECT_TRUE(CHECKMAXCOLS(2, 1));
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"The total number of columns may not exceed 256\n"
                                                         "(= # of selected releves + # of selected ecological parameters)"});
}

// The overwrite question names the file the writer replaces: a workbook is
// saved as .xlsx and the header dBase table as .dbf, whatever name was typed.
TEST_F(HeaderTableDialogs, OverwriteQuestionNamesTheFileThatWillBeReplaced)
{
  struct Case
  {
    const char* name;
    bool table;            // the spreadsheet table, else the header-data file
    int format;            // position in the format combo box
    const char* typed;     // the name typed, empty for the dialog's default
    const char* existing;  // the file already in the folder
  };
  const Case cases[] = {
      {"table default", true, 1, "", "qdexport.xlsx"},
      {"table typed .xls", true, 1, "mine.xls", "mine.xlsx"},
      {"table delimited", true, 2, "", "qdexport.sht"},
      {"header typed .xls", false, 1, "head.xls", "head.xlsx"},
      {"header dBase", false, 4, "head.txt", "head.dbf"},
  };
  // The dialogs look for an existing file in the global export folder, so this has to be the
  // folder in which the test writes.
  fixture.env.global.cExportDir = dir.path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The returned full path is compared with the question, which must show the final name and not
    // the typed one.
    const std::string existing = dir.write(c.existing, "old");
    // A new dialog for each case keeps a typed name or chosen format from leaking into the next.
    std::unique_ptr<ExportDialog> dialog;
    int combo = 125;
    if (c.table) {
      dialog = std::make_unique<TableExportDialog>(exporter, std::vector<std::string>{});
    } else {
      dialog = std::make_unique<HeaderExportDialog>(exporter);
      combo = 106;
      // The header dialog needs at least one picked field before it exports; the table dialog has
      // no such condition here.
      pick(*dialog, 103, {1});
    }
    // The first format is the one each dialog opens with, under its default name.
    if (c.format != 1) {
      control<QComboBox>(*dialog, combo)->setCurrentIndex(c.format - 1);
      emit control<QComboBox>(*dialog, combo)->activated(c.format - 1);
    }
    if (*c.typed)
      control<QLineEdit>(*dialog, 102)->setText(c.typed);
    bool ran = false;
    dialog->setWriter([&](Meter&) { ran = true; });
    ui.answerNo();
    // The questions of all cases accumulate in the TestUi, so the count before the export shows
    // whether exactly one was added.
    const size_t asked = ui.texts("yesno").size();
    EXPECT_FALSE(dialog->exportNow());
    EXPECT_FALSE(ran);
    EXPECT_EQ(ui.texts("yesno").size(), asked + 1);
    // A failed EXPECT does not stop the test, and back() must not be called on an empty list.
    if (ui.texts("yesno").size() > asked) {
      EXPECT_EQ(ui.texts("yesno").back(), "File '" + existing + "' exists. Overwrite ?");
    }
    EXPECT_EQ(TempDir::read(existing), "old");
  }
}

// The nominal labels close only through their two buttons: Escape, on the
// dialog or on its table, leaves them open; Help shows topic 79.
TEST_F(HeaderTableDialogs, NominalLabelsCloseOnlyThroughTheirButtonsAndOfferHelp)
{
  const HeaderVariableField soil{"Soil", "SOIL", 'C', 6, 0, {"clay", "peat"}};
  NominalVariableDialog nominal(soil);
  ASSERT_NE(control<QPushButton>(nominal, 998), nullptr);
  control<QPushButton>(nominal, 998)->click();
  EXPECT_EQ(ui.texts("help"), std::vector<std::string>{"79"});
  // The dialog has to be visible first, or the isVisible checks below would prove nothing.
  nominal.show();
  auto* table = nominal.findChild<QTableWidget*>();
  // The dialog, its table, and the entry of a label being typed.
  table->editItem(table->item(0, 1));
  // Editing a cell creates a line edit as a child of the table; this finds it.
  auto* entry = table->findChild<QLineEdit*>();
  ASSERT_NE(entry, nullptr);
  // The entry comes first because Escape ends its editing, after which the table may delete it;
  // the pointer is not used again.
  for (QWidget* target : {static_cast<QWidget*>(entry), static_cast<QWidget*>(table), static_cast<QWidget*>(&nominal)}) {
    target->setFocus();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(target, &escape);
    EXPECT_TRUE(nominal.isVisible());
  }
  // Closing the window, like Escape, must be ignored.
  nominal.close();
  EXPECT_TRUE(nominal.isVisible());
  // Button 1002 cancels: it does close the dialog and leaves Rejected as its result.
  control<QPushButton>(nominal, 1002)->click();
  EXPECT_FALSE(nominal.isVisible());
  EXPECT_EQ(nominal.result(), QDialog::Rejected);
}
