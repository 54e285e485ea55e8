/*
 * Tests the distribution map from selection to output on a sample installation built in a
 * temporary directory. The fixture points the global settings at that directory and opens an empty
 * selection table "sel"; tests that need dots fill it with selectAll() before they draw or export.
 * Drawings are checked both as data and as pixels, and exported files by programs of their own.
 * Messages and answers to questions go through ui, so no test waits for a user.
 */
#include <QApplication>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "foundation/settings/access.h"
#include "foundation/ui/command_registry.h"
#include "foundation/settings/global.h"
#include "foundation/tables/workspace.h"
#include "make_sample/sample_demo.h"
#include "make_sample/sample_install.h"
#include "maps/gui/map_commands.h"
#include "maps/gui/map_window.h"
#include "maps/gui/print_map_dialog.h"
#include "platform/table/work_area.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

// The sample installation with its demo database (60 relevés on the map
// "Nederlnd"), and a selection table holding the relevés chosen by the test.
class DemoMap : public testing::Test
{
protected:
  void SetUp() override
  {
    std::string error;
    // A failed ASSERT in SetUp() skips the test body, but TearDown() still runs.
    ASSERT_TRUE(buildSampleInstallation(dir.path(), error)) << error;
    ASSERT_TRUE(buildDemoDatabase(dir.path(), demoDatabaseSource(), error)) << error;
    access.cLocQdDir = dir.path() + "DATA/";
    access.cRemQdDir = access.cLocQdDir;
    access.cMapDir = dir.path() + "MAPS/";
    access.cIniFile = dir.path() + "qdmain.ini";
    // The program gets pointers to members of this fixture, which is why TearDown() has to take
    // them back before the fixture is destroyed.
    setOACCESS(&access);
    setOGLOBAL(&global);
    global.ReadDatabases();
    // Guards the index in the next line as well as the count.
    ASSERT_EQ(global.aDbfNames.size(), 1u);
    ASSERT_EQ(global.aDbfNames[0].map, "Nederlnd");
    ASSERT_TRUE(WorkArea::create(dir.file("sel.dbf"),
                                 {{"RELEVE_NR", 'N', 6, 0}, {"DATABASE", 'C', 100, 0}, {"FOLDER", 'C', 100, 0}}));
    TableStatus status;
    ASSERT_TRUE(Workspace::instance().open(dir.file("sel.dbf"), "sel", {}, status));
    // Drops whatever the preparation showed, so each test finds only its own messages.
    ui.clear();
  }
  void TearDown() override
  {
    // The tables are closed while their directory still exists; the members are destroyed only
    // after this method.
    Workspace::instance().closeAll();
    setOGLOBAL(nullptr);
    setOACCESS(nullptr);
  }

  void selectAll()
  {
    WorkArea* sel = Workspace::instance().area("sel");
    for (long n = 1; n <= 60; ++n) {
      sel->appendBlank();
      sel->putDouble("RELEVE_NR", n);
      sel->putString("DATABASE", "Demo");
      sel->commit();
    }
    sel->unlock();
  }

  // Declared first and so destroyed last: the directory outlives the members below it.
  TempDir dir;
  TestUi ui;
  ACCESS access;
  GLOBAL global;
};

TEST_F(DemoMap, SelectedRelevesAreDrawnOnTheOutline)
{
  selectAll();
  const std::optional<MapSubject> subject = chooseMap(false);
  ASSERT_TRUE(subject);
  MapWindow window(*subject, access.cMapDir);
  EXPECT_EQ(window.windowTitle(), "Distribution map of selected releves");
  EXPECT_EQ(window.objectName(), "Show_Map");
  const MapDrawing& drawing = window.canvas()->drawing();
  EXPECT_EQ(drawing.dots.size(), 60u);
  EXPECT_GT(drawing.lines.size(), 100u);
  window.show();
  // Dot positions are used below as image pixels just as they are, which holds at a device pixel
  // ratio of 1.
  const QImage image = window.canvas()->grab().toImage();
  if (const char* shot = std::getenv("QD_MAP_SCREENSHOT"))
    window.grab().save(shot);
  // Each dot is red at its centre; the surface is white where nothing is drawn.
  for (const DotSquare& d : drawing.dots)
    EXPECT_EQ(image.pixelColor(d.left + d.size / 2, d.top + d.size / 2), QColor(255, 0, 0));
  EXPECT_EQ(image.pixelColor(2, 2), QColor(255, 255, 255));
  // The land border is grey, the coast dark blue.
  EXPECT_EQ(drawing.lines.front().colour, kOutlineGrey);
  // Only the first and last lines are looked at, so the order in which the outline is drawn
  // matters to this test.
  EXPECT_EQ(drawing.lines.back().colour, kOutlineBlue);
  EXPECT_TRUE(ui.shown().empty());
}

TEST_F(DemoMap, MouseShowsTheSheetAndFiveKmSquare)
{
  selectAll();
  MapWindow window({"Nederlnd", false}, access.cMapDir);
  window.show();
  MapCanvas* canvas = window.canvas();
  QMouseEvent move(QEvent::MouseMove, QPointF(292, 250), canvas->mapToGlobal(QPointF(292, 250)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  // Sent straight to the canvas, the move is handled before the call returns and needs neither a
  // real pointer nor mouse tracking.
  QApplication::sendEvent(canvas, &move);
  EXPECT_EQ(window.findChild<QLabel*>("c1010")->text(), "32-34");
}

TEST_F(DemoMap, CommandRefusesAnEmptySelection)
{
  installMapCommands();
  ASSERT_TRUE(CommandRegistry::instance().has("DRAWMAP"));
  // run() gives true although no map is drawn; the refusal shows only in the "stop" message.
  EXPECT_TRUE(CommandRegistry::instance().run("DRAWMAP"));
  EXPECT_EQ(ui.texts("stop"), std::vector<std::string>{"No releves have been selected"});
}

TEST_F(DemoMap, PrintDialogGathersMagnificationAndFile)
{
  PrintMapDialog dialog({5, false, {}});
  auto* m = dialog.findChild<QDoubleSpinBox*>("c101");
  auto* file = dialog.findChild<QRadioButton*>("c103");
  auto* printer = dialog.findChild<QRadioButton*>("c102");
  ASSERT_TRUE(m && file && printer);
  EXPECT_TRUE(printer->isChecked());
  // The spinner stops subtracting at 0.5.
  m->setValue(1);
  // Two steps from 1 end at 0.5, yet setValue(0) further down still gets through: the limit
  // belongs to the stepping, not to the range of the box.
  m->stepDown();
  m->stepDown();
  EXPECT_DOUBLE_EQ(m->value(), 0.5);
  // No file chosen: back to the printer.
  ui.answerCancel();
  // The answer is set before the click, because the question for a file is asked and answered
  // inside click().
  file->click();
  EXPECT_TRUE(printer->isChecked());
  ui.answerText(dir.file("Map.wmf"));
  file->click();
  EXPECT_TRUE(file->isChecked());
  EXPECT_EQ(dialog.findChild<QLabel*>("c1010")->text().toStdString(), dir.file("Map.wmf"));
  EXPECT_EQ(ui.shown().back().title, "Save distribution map as...");
  PrintMapChoice choice = dialog.choice();
  EXPECT_TRUE(choice.toFile);
  EXPECT_EQ(choice.file, dir.file("Map.wmf"));
  // A magnification of 0 is refused.
  m->setValue(0);
  dialog.findChild<QPushButton*>("c1")->click();
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Magnification must be > 0"});
  // Rejected is also the value before a dialog closes, so this shows that the press on c1 did not
  // accept it.
  EXPECT_EQ(dialog.result(), QDialog::Rejected);

  storeMagnification(2.5);
  EXPECT_DOUBLE_EQ(storedMagnification(), 2.5);
}

TEST_F(DemoMap, MapGoesToMetafileSvgAndPdf)
{
  selectAll();
  const MapSubject subject{"Nederlnd", false};
  // The first two calls differ only in the file name, so its extension picks the format. In the
  // third, toFile is false and the last argument names a PDF that takes the place of the printer.
  ASSERT_TRUE(outputMap(subject, access.cMapDir, {5, true, dir.file("map.wmf")}, nullptr));
  ASSERT_TRUE(outputMap(subject, access.cMapDir, {5, true, dir.file("map.svg")}, nullptr));
  ASSERT_TRUE(outputMap(subject, access.cMapDir, {5, false, {}}, nullptr, dir.file("map.pdf")));
  EXPECT_EQ(ui.texts("wait"), (std::vector<std::string>{"Saving the map to file...", "Saving the map to file...",
                                                         "Saving the map to printer..."}));
  EXPECT_EQ(TempDir::read(dir.file("map.pdf")).substr(0, 5), "%PDF-");
  // Outside readers: xmllint for the SVG, libwmf for the metafile.
  const std::string quiet = " >/dev/null 2>&1";
  // The shell gets the paths in single quotes, so the temporary path must not contain one. A
  // result of 0 means the reader ran and accepted the file.
  EXPECT_EQ(std::system(("xmllint --noout '" + dir.file("map.svg") + "'" + quiet).c_str()), 0);
  ASSERT_EQ(std::system(("wmf2svg -o '" + dir.file("back.svg") + "' '" + dir.file("map.wmf") + "'" + quiet).c_str()), 0);
  const std::string back = TempDir::read(dir.file("back.svg"));
  size_t red = 0;
  // Counts every occurrence by searching on from one character past the last hit; 60 dots of 35
  // rows make 2100.
  for (size_t at = back.find("stroke:red"); at != std::string::npos; at = back.find("stroke:red", at + 1))
    ++red;
  EXPECT_EQ(red, 60u * 35);  // 35 rows of each 35-pixel dot at magnification 5
  // An unwritable place is told.
  EXPECT_FALSE(outputMap(subject, access.cMapDir, {5, true, dir.file("none/map.svg")}, nullptr));
  // The list holds this one alert, so the three exports above raised none.
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Unable to write " + dir.file("none/map.svg")});
}

} // namespace
