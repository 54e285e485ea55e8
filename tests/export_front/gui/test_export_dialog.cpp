/*
 * Checks the XML export dialog from its initial controls to the finished option slots, and then
 * that the Export menu and the table of writers agree. The dialog tests share a fixture that
 * constructs the dialog before the test body runs, so each starts from the defaults. The writer is
 * replaced by a lambda that runs inside exportNow, where progress, locking and cancelling can be
 * observed. Registering the commands is a separate step that the menu test performs itself and
 * partly undoes at the end.
 */
#include "export_front/gui/xml_export_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/menu_table.h"
#include "exchange/exp_xml.h"
#include "export_front/export_writers.h"
#include "export_front/gui/export_commands.h"
#include "foundation/ui/command_registry.h"
#include "export_front/export.h"
#include "platform/ini/ini_file.h"
#include "scan_fixture.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

class XmlDialog : public ::testing::Test
{
protected:
  // Controls are Qt children named "c" plus their number. The result is null when no child has
  // both that name and the type T.
  template <class T>
  T* control(int number)
  {
    return dialog.findChild<T*>("c" + QString::number(number));
  }
  TempDir dir;
  TestUi ui;
  ScanFixture fixture{dir.path()};
  EXPORT exporter;
  // Declared last because it takes the exporter and reads the environment that the fixture sets
  // up.
  XmlExportDialog dialog{exporter};
};

TEST_F(XmlDialog, HasTheCommonShapeAndItsOwnControls)
{
  EXPECT_EQ(dialog.windowTitle(), "Export to XML file");
  ASSERT_NE(control<QLineEdit>(101), nullptr);
  EXPECT_TRUE(control<QLineEdit>(101)->isReadOnly());
  // No folder was put in the exporter here, so the dialog shows the global export folder.
  EXPECT_EQ(control<QLineEdit>(101)->text().trimmed().toStdString(), fixture.env.global.cExportDir);
  ASSERT_NE(control<QToolButton>(112), nullptr);
  EXPECT_EQ(control<QToolButton>(112)->toolTip(), "Select a directory");
  EXPECT_EQ(control<QLineEdit>(102)->text().trimmed(), "qdexport.xml");
  EXPECT_NE(control<QLabel>(1010), nullptr);
  EXPECT_NE(control<QProgressBar>(114), nullptr);
  EXPECT_EQ(control<QPushButton>(1001)->text(), "&Export");
  EXPECT_EQ(control<QPushButton>(1002)->text(), "&Cancel");
  EXPECT_EQ(control<QPushButton>(998)->text(), "&Help");
  EXPECT_EQ(control<QComboBox>(106)->count(), 21);
  EXPECT_EQ(control<QComboBox>(106)->currentText(), "Windows-1252 (Latin 1)");
  EXPECT_FALSE(control<QCheckBox>(105)->isEnabled());
  for (const int n : {103, 104, 120})
    EXPECT_FALSE(control<QCheckBox>(n)->isChecked()) << n;
}

TEST_F(XmlDialog, FolderButtonMakesTheChosenFolderTheExportFolder)
{
  const std::string chosen = dir.path() + "elsewhere/";
  // The click opens the folder question immediately, so the answer has to be waiting.
  ui.answerText(chosen);
  control<QToolButton>(112)->click();
  EXPECT_EQ(control<QLineEdit>(101)->text().trimmed().toStdString(), chosen);
  // The button changes the global export folder as well as the text shown.
  EXPECT_EQ(fixture.env.global.cExportDir, chosen);
}

TEST_F(XmlDialog, ExportFillsTheOptionsSavesThePreferencesAndRunsTheWriter)
{
  control<QCheckBox>(103)->setChecked(true);
  control<QCheckBox>(120)->setChecked(true);
  control<QComboBox>(106)->setCurrentText("ISO-8859-2 (Central European)");
  control<QLineEdit>(109)->setText("Heide 2024");
  control<QLineEdit>(102)->setText("heide.xml");
  bool ran = false;
  bool lockedWhileRunning = false;
  // Called from within exportNow, so these checks see the dialog while the export is busy.
  dialog.setWriter([&](Meter& meter) {
    ran = true;
    // The entries are locked during the run, but Cancel must stay usable.
    lockedWhileRunning = !control<QLineEdit>(102)->isEnabled() && control<QPushButton>(1002)->isEnabled();
    // 2 of 4 steps is shown as 50 percent.
    meter.setTotal(4);
    meter.set(2);
    meter.setText("Writing");
    EXPECT_EQ(control<QProgressBar>(114)->value(), 50);
    EXPECT_EQ(control<QLabel>(1010)->text(), "Writing");
    // During a run Cancel just marks the meter as cancelled. Stopping is up to the writer, and
    // exportNow below still returns true because this one finishes normally.
    control<QPushButton>(1002)->click();
    EXPECT_TRUE(meter.cancelled());
  });
  ASSERT_TRUE(dialog.exportNow());
  EXPECT_TRUE(ran);
  EXPECT_TRUE(lockedWhileRunning);
  const XmlExportOptions options = XmlExportOptions::fromInfo(exporter.aInfo);
  EXPECT_EQ(options.file, "heide.xml");
  EXPECT_TRUE(options.skipWithoutSpecies);
  EXPECT_TRUE(options.excludeRemarks);
  EXPECT_FALSE(options.sendMail);
  // The name is the part before the bracket, while the preference checked below keeps the full
  // text of the list.
  EXPECT_EQ(options.encodingName(), "ISO-8859-2");
  // The 10 characters of "Heide 2024" are padded to the fixed width of 80.
  EXPECT_EQ(options.description.size(), 80u);
  EXPECT_EQ(exporter.aInfo.size(), 12u);
  EXPECT_EQ(IniFile::read(fixture.env.access.cIniFile, "Preferences", "ISO_character_set"),
            "ISO-8859-2 (Central European)");
}

TEST_F(XmlDialog, ExistingFileIsKeptWhenTheUserSaysNo)
{
  TempDir::read(dir.write("out/qdexport.xml", "old"));
  // Answers the overwrite question; a no must end the export before the writer runs, leaving the
  // old content.
  ui.answerNo();
  bool ran = false;
  dialog.setWriter([&](Meter&) { ran = true; });
  EXPECT_FALSE(dialog.exportNow());
  EXPECT_FALSE(ran);
  EXPECT_TRUE(ui.sawText("File '" + fixture.env.global.cExportDir + "qdexport.xml' exists. Overwrite ?"));
  EXPECT_EQ(TempDir::read(dir.path() + "out/qdexport.xml"), "old");
}

} // namespace

namespace {

// Every Export menu entry finds its command, and an unknown number none.
TEST(ExportCommands, EveryExportMenuEntryIsRegistered)
{
  registerExportCommands();
  const CommandRegistry& registry = CommandRegistry::instance();
  size_t exports = 0;
  for (const MenuEntry& entry : mainMenuEntries()) {
    // An entry may have no command; the empty text then fails the prefix test and is skipped.
    const std::string command = entry.command ? entry.command : "";
    if (command.rfind("_EXPORT:", 0) != 0)
      continue;
    ++exports;
    EXPECT_TRUE(registry.has(command)) << command;
    // The prefix "_EXPORT:" has 8 characters, so the export number starts at position 8.
    EXPECT_NE(export_writers::find(std::stoi(command.substr(8))), nullptr) << command;
  }
  // Guards against a loop that finds no export entries and so passes without checking anything.
  EXPECT_GE(exports, 25u);
  EXPECT_FALSE(registry.has("_EXPORT:14"));
  ASSERT_NE(export_writers::dialog("Dialog_Export_Xml32"), nullptr);
  // Takes the dialogs out of the shared table again, so that later tests do not find them.
  export_writers::removeDialogs();
}

} // namespace
