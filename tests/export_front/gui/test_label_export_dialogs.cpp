// The option dialogs of the ecotype file, the checklist, the herbarium labels and the catalogue program,
// and the exports that ask only a folder or a file or show a message.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include "../../foundation/gui/modal.h"
#include "dialog_test_support.h"
#include "export_front/export.h"
#include "export_front/export_writers.h"
#include "export_front/gui/checklist_dialog.h"
#include "export_front/gui/etikettes_dialog.h"
#include "export_front/gui/export_commands.h"
#include "export_front/gui/kartoba_dialog.h"
#include "foundation/ui/gui/qt_ui.h"
#include "foundation/files/option_slots.h"
#include "foundation/text/xbase_text.h"
#include "platform/ini/ini_file.h"
#include "scan_fixture.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

// Slots count from one, so slot 2 is the second entry of aInfo. The text comes back with its
// padding, so callers trim it or check its width.
std::string slotText(const EXPORT& e, size_t n) { return option_slots::text(e.aInfo, n); }

using LabelExportDialogs = ExportDialogTest;

} // namespace

TEST_F(LabelExportDialogs, ChecklistDialogGivesOrderFormatAndReferences)
{
  // control<T>(dialog, n) finds the child named "c" plus the number, so 102 is "c102"; it gives
  // null when there is no such child of that type.
  ChecklistDialog dialog(exporter);
  screenshot(dialog, "dialog_export_checklist.png");
  EXPECT_EQ(dialog.objectName(), "Dialog_Export_CheckList");
  EXPECT_EQ(control<QLineEdit>(dialog, 102)->text().trimmed(), "checklst.txt");
  // 105, 106 and 110 choose the order, 107 and 108 the format. They are two separate groups, which
  // is why 105 and 107 can both be checked below.
  const std::pair<int, const char*> radios[] = {{105, "Species name"},  {106, "According to species no."},
                                                {110, "Family, species name"}, {107, "TAB delimited"},
                                                {108, "SDF (fixed length)"}};
  for (const auto& [number, text] : radios) {
    ASSERT_NE(control<QRadioButton>(dialog, number), nullptr) << number;
    EXPECT_EQ(control<QRadioButton>(dialog, number)->text(), text);
  }
  EXPECT_TRUE(control<QRadioButton>(dialog, 105)->isChecked());
  EXPECT_TRUE(control<QRadioButton>(dialog, 107)->isChecked());
  EXPECT_FALSE(control<QCheckBox>(dialog, 109)->isChecked());
  // Choices that differ from the defaults, so that slots left at their defaults fail. A slot holds
  // the place within the group, not the control number: 110 is the third order, giving 3, and 108
  // the second format, giving 2.
  control<QRadioButton>(dialog, 110)->setChecked(true);
  control<QRadioButton>(dialog, 108)->setChecked(true);
  control<QCheckBox>(dialog, 109)->setChecked(true);
  exportNow(dialog);
  EXPECT_EQ(option_slots::number(exporter.aInfo, 3), 3);
  EXPECT_EQ(option_slots::number(exporter.aInfo, 4), 2);
  EXPECT_TRUE(option_slots::flag(exporter.aInfo, 5));
  EXPECT_EQ(xbase_text::trim(slotText(exporter, 2)), "checklst.txt");
}

TEST_F(LabelExportDialogs, LabelsDialogGivesHemispheresCopiesAndTitle)
{
  EtikettesDialog dialog(exporter);
  screenshot(dialog, "dialog_export_etikettes.png");
  EXPECT_EQ(dialog.objectName(), "Dialog_Export_Etikettes");
  EXPECT_EQ(control<QLineEdit>(dialog, 102)->text().trimmed(), "etikette.txt");
  EXPECT_TRUE(control<QRadioButton>(dialog, 106)->isChecked()) << "South";
  EXPECT_TRUE(control<QRadioButton>(dialog, 107)->isChecked()) << "East";
  QSpinBox* copies = control<QSpinBox>(dialog, 109);
  ASSERT_NE(copies, nullptr);
  EXPECT_EQ(copies->value(), 1);
  // The spin box pulls a value below its minimum up to that minimum, so 0 turns into 1.
  copies->setValue(0);
  EXPECT_EQ(copies->value(), 1) << "at least one label";
  EXPECT_EQ(control<QLineEdit>(dialog, 110)->text().trimmed(), "Flora of South Africa");
  // Both hemispheres move away from their defaults: 105 is the first of its pair and gives 1 in
  // slot 3, 108 the second of its pair and gives 2 in slot 4.
  control<QRadioButton>(dialog, 105)->setChecked(true);
  control<QRadioButton>(dialog, 108)->setChecked(true);
  copies->setValue(3);
  control<QLineEdit>(dialog, 110)->setText("Flora of Drenthe");
  exportNow(dialog);
  EXPECT_EQ(option_slots::number(exporter.aInfo, 3), 1);
  EXPECT_EQ(option_slots::number(exporter.aInfo, 4), 2);
  EXPECT_EQ(option_slots::number(exporter.aInfo, 5), 3);
  // Compared without trimming, so the width counts as well: the 16 characters of the title are
  // followed by 64 blanks.
  EXPECT_EQ(slotText(exporter, 6), export_front::padded("Flora of Drenthe", 80));
}

TEST_F(LabelExportDialogs, CatalogueDialogOffersTheHeaderFieldsAndEndsWithItsMessage)
{
  KartobaDialog dialog(exporter);
  screenshot(dialog, "dialog_export_kartoba.png");
  EXPECT_EQ(dialog.objectName(), "Dialog_Export_Kartoba");
  EXPECT_EQ(control<QLineEdit>(dialog, 101), nullptr) << "no target folder";
  EXPECT_EQ(control<QPushButton>(dialog, 998), nullptr) << "no help";
  // Groups of the dictionary are numbered from one, hence the - 1 for the index. Taking the size
  // from the dictionary keeps the expected count in step with the fixture.
  const size_t fields = fixture.env.global.aDict[dict::kHeaderGroup - 1].size();
  for (const int number : {103, 104}) {
    ASSERT_NE(control<QComboBox>(dialog, number), nullptr);
    EXPECT_EQ(control<QComboBox>(dialog, number)->count(), static_cast<int>(fields));
  }
  EXPECT_EQ(control<QComboBox>(dialog, 109)->count(), 0) << "the sub-projects stay empty";
  const std::string project = dir.write("project.mdb", "");
  // The answer has to be waiting before the click, because the button asks for the file while
  // click() is still running.
  ui.answerText(project);
  control<QPushButton>(dialog, 106)->click();
  EXPECT_EQ(control<QLineEdit>(dialog, 105)->text().toStdString(), project);
  EXPECT_TRUE(control<QLineEdit>(dialog, 105)->isReadOnly());
  const ExportWriterEntry* entry = export_writers::find(21);
  ASSERT_NE(entry, nullptr);
  dialog.setWriter([&](Meter& meter) { entry->run(exporter, meter); });
  // The stop message comes from the writer, after the dialog has accepted its options, so
  // exportNow still returns true.
  ASSERT_TRUE(dialog.exportNow());
  EXPECT_EQ(ui.texts("stop"), std::vector<std::string>{"Deze functie is nog niet aangepast voor Quadrell versie 2"});
}

// ------------------------------------------------------------------ through the export front end

namespace {

// The program's own boxes and pickers, with the scan's meter out of sight.
class PickerUi : public QtUi
{
public:
  // The work must still be called, or the scan behind the export would not take place; only its
  // window is left out.
  void meter(const std::string&, const std::string&, const std::function<void(Meter&)>& work) override
  {
    SilentMeter meter;
    work(meter);
  }
};

// Starts exports by their number through EXPORT_, as the menu would, with one database present.
// Tests that expect a window go through runShowing; a test that expects none calls EXPORT_
// directly and looks at what ui recorded.
class LabelExportMenu : public ::testing::Test
{
protected:
  LabelExportMenu()
  {
    fixture.add("Heide", testDictionary(1), 2, 1);
    registerExportCommands();
  }
  ~LabelExportMenu() override
  {
    // Undoes the registration of the constructor, so that it does not carry over into other tests.
    // The members still exist at this point, so ui can be made current again.
    export_writers::removeDialogs();
    setUi(&ui);
  }
  // Runs export `mode` with the program's own message boxes and pickers;
  // `step` sees the dialog or box that opens.
  template <class Shown>
  void runShowing(int mode, const char* picture, std::function<void(Shown*)> step = {})
  {
    // A local object: the current interface has to be switched back to ui before this function
    // returns, or later calls would go through a destroyed one.
    PickerUi pickers;
    setUi(&pickers);
    bool seen = false;
    // Must be installed before EXPORT_, which blocks while the modal window is open. The handler
    // runs inside that call, and its reject() is what lets EXPORT_ return.
    onModal<Shown>([&](Shown* shown) {
      seen = true;
      screenshot(*shown, picture);
      if (step)
        step(shown);
      shown->reject();
    });
    EXPORT_(mode);
    setUi(&ui);
    // Without this check a window that never opened would pass, since the expectations inside
    // `step` would not have run.
    EXPECT_TRUE(seen);
  }
  // Declared before the fixture, which is built from its path; members are constructed in this
  // order and destroyed in reverse.
  TempDir dir;
  TestUi ui;
  ScanFixture fixture{dir.path()};
};

} // namespace

TEST_F(LabelExportMenu, EcotypeDialogStartsInTheProgramsFolder)
{
  const std::string folder = dir.path() + "vegtool";
  // Written before the export starts, because the dialog takes its folder from the ini file when
  // it opens and adds "/opn/" to it.
  IniFile::write(fixture.env.access.cIniFile, "VEGTOOL", "Folder", folder);
  runShowing<QDialog>(7, "dialog_export_vegtool.png", [&](QDialog* d) {
    EXPECT_EQ(d->objectName(), "Dialog_Export_TabelKop");
    EXPECT_EQ(d->windowTitle(), "Export to Vegtool input file");
    EXPECT_EQ(child<QLineEdit>(d, "c101")->text().trimmed().toStdString(), folder + "/opn/");
    EXPECT_EQ(child<QLineEdit>(d, "c102")->text().trimmed(), "qdexport.opn");
    EXPECT_EQ(child<QCheckBox>(d, "c103"), nullptr);
  });
}

TEST_F(LabelExportMenu, UnderConstructionShowsItsMessage)
{
  runShowing<QMessageBox>(15, "export_15_message.png",
                          [](QMessageBox* box) { EXPECT_EQ(box->text(), "Under construction"); });
}

TEST_F(LabelExportMenu, PickersOfTheFolderAndFileExports)
{
  // The template argument is part of the check: a window of another class would leave `seen`
  // false. Export 26 asks for a folder, 37 for a file to save and 39 for an existing template.
  runShowing<QFileDialog>(26, "export_26_folder.png",
                          [](QFileDialog* d) { EXPECT_EQ(d->fileMode(), QFileDialog::Directory); });
  runShowing<QFileDialog>(37, "export_37_save.png", [](QFileDialog* d) {
    EXPECT_EQ(d->windowTitle(), "Save as FLOR input file");
    EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_TRUE(d->nameFilters().join("|").contains("*.dbf"));
  });
  runShowing<QFileDialog>(39, "export_39_template.png", [](QFileDialog* d) {
    EXPECT_EQ(d->windowTitle(), "Select a template file...");
    EXPECT_TRUE(d->nameFilters().join("|").contains("*.xlsx"));
  });
}

TEST_F(LabelExportMenu, TheSynopticTableDoesNothing)
{
  // Runs with the recording ui, not the real pickers, so a box of any kind would turn up in the
  // list below.
  EXPORT_(28);
  for (const TestUi::Shown& shown : ui.shown())
    EXPECT_EQ(shown.kind, "meter") << "only the scan's meters: " << shown.text;
}
