// The option dialogs of the databank exports: the two uploads (29 and 35) and the loader files (36).
#include <filesystem>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>
#include <shapefil.h>

#include "databank/lvd_options.h"
#include "databank/tndffxml.h"
#include "dialog_test_support.h"
#include "export_front/export.h"
#include "export_front/gui/lvd_export_dialog.h"
#include "export_front/gui/ndff_export_dialog.h"
#include "foundation/files/option_slots.h"
#include "foundation/files/program_ini.h"
#include "platform/ini/ini_file.h"
#include "scan_fixture.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace fs = std::filesystem;

namespace {

// Shares a temporary folder, a scripted user interface and an exporter between the upload and
// loader file dialogs. The header list has one non-standard field, PLOT_ID, which the loader
// dialog offers as the link to a shapefile.
class DatabankExportDialogs : public ::testing::Test
{
protected:
  DatabankExportDialogs()
  {
    exporter.aInfo = {XbValue::text(export_front::padded(dir.path()))};
    exporter.aCumHabFlds = {{"RELEVE_NR", 'N', 6, 0}, {"PLOT_ID", 'C', 6, 0}};
    // Keeps what the dialogs write to the temporary folder inside the test's own directory.
    fixture.env.global.cTempDir = dir.path();
  }
  // Presses Export with a writer that only notes that it ran; false when a check refused.
  bool exportNow(ExportDialog& dialog)
  {
    ran = false;
    dialog.setWriter([this](Meter&) { ran = true; });
    return dialog.exportNow() && ran;
  }
  // A polygon shapefile with one square of code "A1" in its field CODE.
  std::string shapefile()
  {
    // The base name has no extension; shapelib adds those of the geometry files and the attribute
    // table itself.
    const std::string base = dir.file("plots");
    SHPHandle shp = SHPCreate(base.c_str(), SHPT_POLYGON);
    DBFHandle dbf = DBFCreate(base.c_str());
    DBFAddField(dbf, "CODE", FTString, 10, 0);
    // A shapefile ring repeats its first point at the end, so the square takes 5 vertices. They
    // run clockwise, the direction that marks an outer ring.
    double x[] = {0, 0, 10, 10, 0}, y[] = {0, 10, 10, 0, 0};
    SHPObject* o = SHPCreateSimpleObject(SHPT_POLYGON, 5, x, y, nullptr);
    // Shape number -1 appends. The square becomes shape 0, and the attribute written to record 0
    // belongs to it, because shapes and records are matched by position.
    SHPWriteObject(shp, -1, o);
    SHPDestroyObject(o);
    DBFWriteStringAttribute(dbf, 0, 0, "A1");
    // Both handles must be closed before the path is returned, since shapelib finishes the files
    // on closing and the dialog opens them afterwards.
    SHPClose(shp);
    DBFClose(dbf);
    return base + ".shp";
  }

  TempDir dir;
  TestUi ui;
  ScanFixture fixture{dir.path()};
  EXPORT exporter;
  bool ran = false;
};

TEST_F(DatabankExportDialogs, TheMySqlUploadChoosesItsServerAtTheManagerLevelOnly)
{
  // The number selects the variant: 29 gives the server buttons and 35 the "Create from scratch"
  // box.
  LvdExportDialog dialog(exporter, 29);
  screenshot(dialog, "dialog_export_lvd_mysql.png");
  EXPECT_EQ(dialog.objectName(), "_Dialog_Export_lvd");
  EXPECT_EQ(dialog.windowTitle(), "Export to Landelijke Vegetatie Databank");
  // No target folder, no output file and no help topic.
  EXPECT_FALSE(control<QLineEdit>(dialog, 101));
  EXPECT_FALSE(control<QLineEdit>(dialog, 102));
  EXPECT_FALSE(control<QPushButton>(dialog, 998));
  // The same number can belong to controls of different kinds, so the type is part of the lookup:
  // 101 is a radio button here but no line edit.
  EXPECT_TRUE(control<QRadioButton>(dialog, 101)->isChecked());
  EXPECT_TRUE(control<QRadioButton>(dialog, 102)->isEnabled());
  EXPECT_EQ(control<QCheckBox>(dialog, 104)->text(), "Update popup lists");
  EXPECT_FALSE(control<QCheckBox>(dialog, 104)->isChecked());
  control<QRadioButton>(dialog, 102)->click();
  control<QCheckBox>(dialog, 104)->setChecked(true);
  ASSERT_TRUE(exportNow(dialog));
  const LvdExportOptions o = LvdExportOptions::fromInfo(exporter.aInfo);
  // The second radio button is stored as 2.
  EXPECT_EQ(o.serverChoice, 2);
  EXPECT_TRUE(o.updatePopupLists);

  // The level is read when a dialog is constructed, so a new dialog is needed to see both server
  // buttons disabled.
  fixture.env.access.nLevel = 1;
  LvdExportDialog restricted(exporter, 29);
  EXPECT_FALSE(control<QRadioButton>(restricted, 101)->isEnabled());
  EXPECT_FALSE(control<QRadioButton>(restricted, 102)->isEnabled());
}

TEST_F(DatabankExportDialogs, ThePostGisUploadMayStartFromScratch)
{
  LvdExportDialog dialog(exporter, 35);
  screenshot(dialog, "dialog_export_lvd_postgis.png");
  EXPECT_EQ(control<QCheckBox>(dialog, 101)->text(), "Create from scratch");
  EXPECT_FALSE(control<QCheckBox>(dialog, 101)->isChecked());
  // Number 101 is a check box in this variant, and there is no server to choose.
  EXPECT_FALSE(control<QRadioButton>(dialog, 102));
  control<QCheckBox>(dialog, 101)->setChecked(true);
  ASSERT_TRUE(exportNow(dialog));
  const LvdExportOptions o = LvdExportOptions::fromInfo(exporter.aInfo);
  EXPECT_TRUE(o.fromScratch);
  EXPECT_FALSE(o.updatePopupLists);
}

TEST_F(DatabankExportDialogs, TheLoaderFilesGoToTheOwnersAddressWithGeometriesFromAShapefile)
{
  IniFile::write(dir.file("qdmain.ini"), "NDFF", "Code-list base", "http://codes.test");
  setProgramIniPath(dir.file("qdmain.ini"));
  NdffExportDialog dialog(exporter);
  screenshot(dialog, "dialog_export_ndff.png");
  EXPECT_EQ(dialog.objectName(), "_Dialog_Export_ndff");
  QComboBox* owners = control<QComboBox>(dialog, 115);
  ASSERT_EQ(owners->count(), 14);
  EXPECT_EQ(owners->itemText(0), "Kelmora, Dalvenrijk");
  EXPECT_EQ(owners->itemText(13), "Rijkswaterstaat");
  QComboBox* link = control<QComboBox>(dialog, 116);
  // Index 1 is the caption made from PLOT_ID; the box stays disabled until a shapefile has been
  // accepted.
  EXPECT_EQ(link->itemText(1), "Plot_id");
  EXPECT_FALSE(link->isEnabled());
  QPushButton* exportButton = control<QPushButton>(dialog, 1001);

  // Cancelling the shapefile leaves the geometries off.
  ui.answerCancel();
  // Checking the box asks for the shapefile at once, so the answer must be queued first; a cancel
  // unchecks the box again.
  control<QCheckBox>(dialog, 117)->setChecked(true);
  EXPECT_FALSE(control<QCheckBox>(dialog, 117)->isChecked());
  EXPECT_TRUE(exportButton->isEnabled());

  // Two questions follow this time: the path of the shapefile and the field that holds the plot
  // code. Choice 0 is CODE, its only field.
  ui.answerText(shapefile());
  ui.answerChoice(0);
  control<QCheckBox>(dialog, 117)->setChecked(true);
  EXPECT_TRUE(link->isEnabled());
  // With geometries switched on, Export is blocked until a link field is chosen.
  EXPECT_FALSE(exportButton->isEnabled());
  link->setCurrentIndex(1);
  // QComboBox emits activated for a user's choice, not for setCurrentIndex, so the test sends the
  // signal itself.
  emit link->activated(1);
  EXPECT_TRUE(exportButton->isEnabled());
  owners->setCurrentText("Provincie Noord-Brabant");
  ASSERT_TRUE(exportNow(dialog));
  const NdffOptions o = NdffOptions::fromInfo(exporter.aInfo);
  // The folder as the dialog shows it, trimmed.
  EXPECT_EQ(o.folder, control<QLineEdit>(dialog, 101)->text().trimmed().toStdString());
  EXPECT_FALSE(o.folder.empty());
  EXPECT_EQ(o.contactUri, "http://codes.test/contacts/provincie/noord-brabant");
  EXPECT_TRUE(o.shapefiles);
  EXPECT_EQ(o.linkField, "PLOT_ID");
  // The converter's file is written before the export runs.
  EXPECT_EQ(TempDir::read(ndffWktFile()).substr(0, 3), "2\r\n");
  // The code from the attribute table precedes a tab in the converter's file, which ties the
  // geometry to its plot.
  EXPECT_NE(TempDir::read(ndffWktFile()).find("A1\t"), std::string::npos);
  // An answer left over would mean that a question was never asked.
  EXPECT_TRUE(ui.allAnswersUsed());
}

} // namespace
