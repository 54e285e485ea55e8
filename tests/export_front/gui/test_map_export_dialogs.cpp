/*
 * Checks the option dialogs of the mapping, KML and shapefile exports by setting their controls,
 * pressing Export and reading the option slots back. The fixture replaces the writer with one that
 * only sets a flag, so a test can tell a refused export from one that ran. Questions and messages
 * go to the recording interface, where the answer is queued before the press that needs it. Files
 * put in the temporary folder beforehand are read again afterwards, which shows that the dialogs
 * themselves erase nothing.
 */
#include <filesystem>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

#include "dialog_test_support.h"
#include "export_front/export.h"
#include "export_front/export_writers.h"
#include "export_front/gui/google_earth_dialog.h"
#include "export_front/gui/map_export_dialog.h"
#include "export_front/gui/shapefile_export_dialog.h"
#include "foundation/files/option_slots.h"
#include "foundation/text/xbase_text.h"
#include "scan_fixture.h"
#include "species/flora.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

// Gives each test an exporter with a target folder and header fields already filled in. `ran` is a
// member because the writer lambdas set it through `this`.
class MapExportDialogs : public ::testing::Test
{
protected:
  MapExportDialogs()
  {
    // Slot 1 is the target folder, stored padded; the dialogs add the file name in slot 2 and
    // their own options after it.
    exporter.aInfo = {XbValue::text(export_front::padded(dir.path()))};
    // The order matters: the shapefile dialog lists these four fields, and its picks are counted
    // by their place here, so RELEVE_NR is 1.
    for (const char* name : {"RELEVE_NR", "DATE", "LONGITUDE", "LATITUDE"})
      exporter.aComHabFlds.push_back(makeDef(2, name, 'C', 10));
  }
  // Presses Export with a writer that only notes that it ran; false when a check refused.
  bool exportNow(ExportDialog& dialog)
  {
    // Reset first, so that an earlier export in the same test cannot count for this one.
    ran = false;
    dialog.setWriter([this](Meter&) { ran = true; });
    return dialog.exportNow() && ran;
  }
  TempDir dir;
  TestUi ui;
  ScanFixture fixture{dir.path()};
  EXPORT exporter;
  bool ran = false;
};

TEST_F(MapExportDialogs, MappingFileFormats)
{
  MapExportDialog dialog(exporter);
  screenshot(dialog, "dialog_export_map.png");
  EXPECT_EQ(dialog.objectName(), "Dialog_Export_Map");
  EXPECT_EQ(control<QLineEdit>(dialog, 102)->text().trimmed(), "qdexport.map");
  EXPECT_TRUE(control<QRadioButton>(dialog, 104)->isChecked());
  EXPECT_EQ(control<QRadioButton>(dialog, 108)->text(), "QuickMap data file (Spain only)");
  // Choosing a format replaces the file name too: 108 switches to a .dbf name and 107 goes back to
  // .map.
  control<QRadioButton>(dialog, 108)->click();
  EXPECT_EQ(control<QLineEdit>(dialog, 102)->text().trimmed(), "qdexport.dbf");
  control<QRadioButton>(dialog, 107)->click();
  EXPECT_EQ(control<QLineEdit>(dialog, 102)->text().trimmed(), "qdexport.map");
  ASSERT_TRUE(exportNow(dialog));
  // The place of the chosen format counted from 104: 107 - 103 = 4.
  EXPECT_EQ(option_slots::number(exporter.aInfo, 3), 4);
}

// Typed into the window: QuickMap refuses the name of a relevé table in a
// database folder and leaves it as it was; an earlier QuickMap table is asked
// about with No for Enter, and nothing is erased before the export runs.
TEST_F(MapExportDialogs, QuickMapKeepsTheReleveTables)
{
  const DbEntry heide = fixture.add("Heide", dictionaryWith(1), 1, 1);
  // The table as it is before any attempt, to compare with after each refusal.
  const std::string header = TempDir::read(heide.folder + "qdhabita.dbf");
  MapExportDialog dialog(exporter);
  dialog.setWriter([this](Meter&) { ran = true; });
  // Shown first, as the mouse clicks below go to positions that exist once the dialog is laid out.
  dialog.show();
  // A radio button takes a click on its circle or its text only.
  QRadioButton* quickMap = control<QRadioButton>(dialog, 108);
  // The style works out the clickable area from this option. initFrom copies size and state but
  // not the text, so the text is set by hand; its width decides how far the area reaches.
  QStyleOptionButton option;
  option.initFrom(quickMap);
  option.text = quickMap->text();
  const QRect clickable = quickMap->style()->subElementRect(QStyle::SE_RadioButtonClickRect, &option, quickMap);
  QTest::mouseClick(quickMap, Qt::LeftButton, {}, clickable.center());
  ASSERT_TRUE(quickMap->isChecked());
  const auto type = [&dialog](int number, const std::string& text) {
    QLineEdit* edit = control<QLineEdit>(dialog, number);
    // Ctrl+A selects the old name so that the first key replaces it; otherwise the text would be
    // added to the default name.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, QString::fromStdString(text));
  };
  const auto pressExport = [&dialog] { QTest::mouseClick(control<QPushButton>(dialog, 1001), Qt::LeftButton); };
  // The target folder comes from the folder button.
  const auto chooseFolder = [this, &dialog](const std::string& folder) {
    // Queued before the click, since the folder button asks for its answer at once.
    ui.answerText(folder);
    QTest::mouseClick(dialog.findChild<QToolButton*>("c112"), Qt::LeftButton);
  };
  chooseFolder(heide.folder);
  // The table must be recognised in either case and with or without its extension. The message
  // repeats the name as typed, cut to eight characters: "QDHABITA.DBF" becomes "QDHABITA".
  for (const std::string name : {"qdhabita", "QDHABITA.DBF"}) {
    SCOPED_TRACE(name);
    // The recorded messages add up, and the comparison below expects exactly one.
    ui.clear();
    type(102, name);
    pressExport();
    EXPECT_FALSE(ran);
    EXPECT_EQ(ui.texts("stop"), std::vector<std::string>{"QuickMap file '" + name.substr(0, 8) +
                                                        "' would overwrite QDHABITA.DBF, a table of the releve "
                                                        "database in this folder"});
    // The refusal comes instead of the overwrite question, so the user cannot agree to lose the
    // table.
    EXPECT_TRUE(ui.texts("yesno").empty());
    EXPECT_EQ(TempDir::read(heide.folder + "qdhabita.dbf"), header);
  }
  // An earlier table of the name elsewhere.
  dir.write("qdexport.dbf", "old");
  chooseFolder(dir.path());
  type(102, "qdexport");
  // The name is typed without an extension, but the question shows the file that would really be
  // replaced, with .dbf added.
  const std::string question = "File '" + dir.path() + "qdexport.dbf' exists. Overwrite ?";
  ui.clear();
  ui.answerNo();
  pressExport();
  EXPECT_EQ(ui.texts("yesno"), std::vector<std::string>{question});
  EXPECT_EQ(ui.presetOf(question), Preset::No) << "Enter must not replace it";
  EXPECT_FALSE(ran);
  // The second press asks again, this time with Yes waiting. `ran` was still false after the first
  // press, so true can only come from this one.
  ui.answerYes();
  pressExport();
  EXPECT_TRUE(ran);
  EXPECT_EQ(TempDir::read(dir.file("qdexport.dbf")), "old") << "replaced by the export only";
}

TEST_F(MapExportDialogs, GlobeViewerFile)
{
  GoogleEarthDialog dialog(exporter);
  screenshot(dialog, "dialog_export_googleearth.png");
  EXPECT_EQ(dialog.windowTitle(), "Export to Google Earth KML file");
  EXPECT_EQ(control<QCheckBox>(dialog, 103)->text(), "Create compressed KMZ file ");
  EXPECT_TRUE(control<QCheckBox>(dialog, 103)->isChecked());
  EXPECT_TRUE(control<QCheckBox>(dialog, 104)->isChecked());
  // One box is changed and the other left on, so the two flags in slots 3 and 4 must differ and
  // cannot be mixed up unnoticed.
  control<QCheckBox>(dialog, 104)->setChecked(false);
  ASSERT_TRUE(exportNow(dialog));
  // Compared without trimming: this dialog stores the name without padding and without an
  // extension.
  EXPECT_EQ(option_slots::text(exporter.aInfo, 2), "qdexport");
  EXPECT_TRUE(option_slots::flag(exporter.aInfo, 3));
  EXPECT_FALSE(option_slots::flag(exporter.aInfo, 4, true));
}

TEST_F(MapExportDialogs, ShapefileCoordinatesAndFields)
{
  // The two labels fill both coordinate boxes. Each starts on the first one, so the untouched
  // dialog has the same field for X and Y and is refused.
  ShapefileExportDialog dialog(exporter, {"Longitude", "Latitude"});
  screenshot(dialog, "dialog_export_shapefile_int.png");
  EXPECT_EQ(dialog.windowTitle(), "Export to Shape file");
  EXPECT_EQ(control<QLineEdit>(dialog, 102)->text().trimmed(), "qdexport.shp");
  QComboBox* x = control<QComboBox>(dialog, 103);
  QComboBox* y = control<QComboBox>(dialog, 104);
  ASSERT_EQ(y->count(), 2);
  EXPECT_EQ(x->currentIndex(), 0);
  EXPECT_EQ(y->currentIndex(), 0);
  EXPECT_FALSE(control<QCheckBox>(dialog, 117)->isEnabled()) << "no species are selected";
  EXPECT_EQ(control<QListWidget>(dialog, 111)->count(), 4);
  // Both on the same field: refused, the dialog stays.
  EXPECT_FALSE(exportNow(dialog));
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"You may not select the same field for X and y-coordinate"});
  y->setCurrentIndex(1);
  control<QListWidget>(dialog, 111)->item(0)->setSelected(true);
  ASSERT_TRUE(exportNow(dialog));
  EXPECT_EQ(option_slots::text(exporter.aInfo, 8), "Longitude");
  EXPECT_EQ(option_slots::text(exporter.aInfo, 9), "Latitude");
  EXPECT_EQ(option_slots::number(exporter.aInfo, 3), 1);
  EXPECT_EQ(option_slots::number(exporter.aInfo, 4), 3);
  EXPECT_FALSE(option_slots::flag(exporter.aInfo, 6, true));
  // Picks count from one, so row 0 of the list gives 1.
  EXPECT_EQ(exporter.aHabPicks, std::vector<int>{1});
}

// The file check names every file it would replace, and refuses a relevé table.
TEST_F(MapExportDialogs, ShapefileFileCheck)
{
  // Two of the files a shapefile consists of; the question below must name both.
  for (const char* part : {"qdexport.shp", "qdexport.dbf"})
    dir.write(part, "old");
  FLORA flora;
  flora.aSelectedSpecies = {12};
  // The dialog looks at the selected species while it is being constructed. The global pointer is
  // cleared right after, because flora is a local object, and box 117 stays enabled all the same.
  setOFLORA(&flora);
  ShapefileExportDialog dialog(exporter, {"X", "Y"});
  setOFLORA(nullptr);
  EXPECT_TRUE(control<QCheckBox>(dialog, 117)->isEnabled());
  control<QLineEdit>(dialog, 101)->setText(QString::fromStdString(dir.path()));
  // Y must differ from X, or the export would be refused for that reason before the file check is
  // reached.
  control<QComboBox>(dialog, 104)->setCurrentIndex(1);
  ui.answerNo();
  EXPECT_FALSE(exportNow(dialog));
  EXPECT_EQ(ui.texts("yesno"), std::vector<std::string>{"Files '" + dir.path() + "qdexport.shp' and '" + dir.path() +
                                                        "qdexport.dbf' exist. Overwrite ?"});
  EXPECT_EQ(TempDir::read(dir.file("qdexport.shp")), "old") << "nothing erased before the export";
  ui.answerYes();
  EXPECT_TRUE(exportNow(dialog));
  // A relevé database's own table.
  const DbEntry heide = fixture.add("Heide", dictionaryWith(1), 1, 1);
  control<QLineEdit>(dialog, 101)->setText(QString::fromStdString(heide.folder));
  // The name ends in .shp, yet the attribute table of the shapefile would be qdhabita.dbf, the
  // header table of the database.
  control<QLineEdit>(dialog, 102)->setText("qdhabita.shp");
  ui.clear();
  EXPECT_FALSE(exportNow(dialog));
  ASSERT_EQ(ui.texts("stop").size(), 1u);
  // rfind with position 0 can match at the start only, so this checks how the message begins and
  // leaves its ending open.
  EXPECT_EQ(ui.texts("stop")[0].rfind("Shapefile 'qdhabita' would overwrite QDHABITA.DBF", 0), 0u);
}

// Without user-defined header fields the shapefile export has no coordinates to offer.
TEST_F(MapExportDialogs, ShapefileNeedsUserDefinedFields)
{
  // An exporter of its own, as the one of the fixture already has header fields that could serve
  // as coordinates.
  EXPORT plain;
  plain.aComHabFlds = testDictionary(0).header;
  EXPECT_TRUE(export_front::coordinateLabels(plain).empty());
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Sorry, there are no fields available to define XY-coordinates"});
  // The same object with two extra header fields: their names come back in dictionary order.
  plain.aComHabFlds = testDictionary(2).header;
  EXPECT_EQ(export_front::coordinateLabels(plain), (std::vector<std::string>{"EXTRA1", "EXTRA2"}));
}

} // namespace

