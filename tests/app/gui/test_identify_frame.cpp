#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "foundation/tables/gui/work_area_model.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/table/work_area.h"

#include "app/database_commands.h"
#include "app/gui/main_frame.h"
#include "app/main_module.h"
#include "databases/database_windows.h"
#include "foundation/settings/access.h"
#include "foundation/ui/command_registry.h"
#include "foundation/settings/global.h"
#include "foundation/tables/workspace.h"
#include "identification/gui/identify_dialogs.h"
#include "platform/ini/ini_file.h"
#include "platform/table/work_area.h"
#include "releves/browse.h"
#include "releves/gui/browse_hab_window.h"
#include "releves/selection.h"
#include "associa_stand_in.h"
#include "modal.h"
#include "demo_frame_test.h"
#include "sample_copy.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace fs = std::filesystem;

namespace {

// The picture of a window, when QD_SCREENSHOT_DIR names a folder.
void screenshot(QWidget& widget, const char* name)
{
  if (const char* folder = std::getenv("QD_SCREENSHOT_DIR")) {
    // Pending layout and paint events are handled first, so that the picture shows the finished
    // window.
    QCoreApplication::processEvents();
    EXPECT_TRUE(widget.grab().save(QString::fromLocal8Bit(folder) + "/" + name));
  }
}

class IdentifyFrame : public DemoFrameTest
{
protected:
  void SetUp() override
  {
    DemoFrameTest::SetUp();
    showFrame();
  }
  void TearDown() override
  {
    // The hooks are static and outlive the fixture. Left set, they would carry one test's function
    // into the next.
    IDENTIFY::dialogAssocia = nullptr;
    IDENTIFY::dialogSyndiat = nullptr;
    DemoFrameTest::TearDown();
  }
  void open() { openChosen({demo}); }
};

} // namespace

// The menu command with a stand-in for ASSOCIA over the selected demo
// relevés: afterwards the header window shows the result of its relevé.
TEST_F(IdentifyFrame, AssociaResultsShowInTheHeaderWindow)
{
  // Both ends of the demo's range are included, so every relevé number in it is selected.
  std::vector<long> numbers;
  for (long n = demo.firstReleve; n <= demo.lastReleve; ++n)
    numbers.push_back(n);
  OSELECT()->AddRows(numbers, demo.name, OGLOBAL()->SetFolder(demo), demo.area);
  installAssociaStandIn(dir.path(), numbers);
  installIdentifyDialogs();
  ASSERT_NO_FATAL_FAILURE(open());
  // The dialog as the user sees it, then Execute.
  const auto shown = IDENTIFY::dialogAssocia;
  // Assigned after installIdentifyDialogs, so that this function is the one in force when CLASSIFY
  // runs. The dialog is shown without a loop of its own, and execute is called directly.
  IDENTIFY::dialogAssocia = [](IDENTIFY& identify) {
    AssociaDialog dialog(identify, identify.associaSystems());
    dialog.show();
    screenshot(dialog, "classify_associa.png");
    EXPECT_EQ(dialog.findChild<QSpinBox*>("c104")->value(), 3);
    // The three best alternatives also go into header columns.
    AssociaOptionsDialog options(IDENTIFY::readAssociaOptions());
    options.show();
    screenshot(options, "classify_associa_options.png");
    dialog.execute();
  };
  ASSERT_TRUE(CommandRegistry::instance().run("CLASSIFY"));
  EXPECT_TRUE(ui.texts("alert").empty()) << ui.texts("alert").front();
  // Windows closed with deleteLater stay in the object tree until this event is delivered. Without
  // this, findChild could return an old header window instead of the current one.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  BrowseHabWindow* header = frame->findChild<BrowseHabWindow*>();
  ASSERT_NE(header, nullptr);
  auto* pane = header->findChild<QPlainTextEdit*>("oGet");
  ASSERT_NE(pane, nullptr);
  header->goToRow(0);
  // The header table took the result columns while its window was open.
  WorkArea* hab = Workspace::instance().area("hab");
  ASSERT_NE(hab, nullptr);
  // The first and the last of the three alternatives are checked, by the suffixes 01 and 03.
  for (const char* column : {"ASSOCIA_01", "NORM_LH_01", "ASSOCIA_03", "WEIRDNE_03"})
    EXPECT_GE(hab->fieldIndex(column), 0) << column;
  // Character fields are padded with blanks, so the value is trimmed to tell a stored result from
  // an empty column.
  EXPECT_EQ(xbase_text::trim(hab->getString("ASSOCIA_01")).empty(), false);
  const QString text = pane->toPlainText();
  EXPECT_TRUE(text.contains("Syntaxon  Index  Norm.Lh. Incompl. Weirdn.")) << text.toStdString();
  EXPECT_TRUE(text.contains("16AA2")) << text.toStdString();
  screenshot(*frame, "identification_pane.png");
}

// After a SynDiaT run through the menu, a right click on a Syndiat_01 cell
// of the header grid shows the name of that result as the menu's first item.
TEST_F(IdentifyFrame, ARightClickOnASyndiatColumnNamesItsResult)
{
  const long first = demo.firstReleve;
  OSELECT()->AddRows({first, first + 1}, demo.name, OGLOBAL()->SetFolder(demo), demo.area);
  // The stand-in program answers with two results for the first relevé.
  const std::string sdr = "COD=1-7\r\nVAL=8-12\r\nSAT=14-17\r\nSIM=19-22\r\nNAM=24-60\r\n[" +
                          xbase_text::padRight(std::to_string(first), 8) + "]\r\n" +
                          "12aa      123   56   78 Calluno-Genistetum\r\n16b       12    9    1 Other\r\n";
  // Binary mode keeps the line ends exactly as written above.
  std::ofstream(dir.path() + "sdr.fixture", std::ios::binary) << sdr;
  const std::string script = dir.path() + "syndiat.sh";
  // The script copies the prepared answer to qdexport.sdr in its working directory, so the result
  // appears wherever the program is started. The temporary stream closes at the end of the
  // statement, leaving the script complete before it is run.
  std::ofstream(script) << "#!/bin/sh\ncp '" << dir.path() << "sdr.fixture' qdexport.sdr\n";
  // Gives the owner the right to execute the script, which a newly written file does not have.
  fs::permissions(script, fs::perms::owner_all);
  // The contents do not matter to this test; the file has to be there for the system Vmh_veg named
  // below.
  std::ofstream(dir.path() + "Vmh_veg.sts") << "x";
  IniFile::write(OACCESS()->cIniFile, "SYNDIAT", "Program", script);
  // Makes CLASSIFY use the hook set below rather than the one in the previous test.
  OGLOBAL()->nIdentMethod = 2;
  ASSERT_NO_FATAL_FAILURE(open());
  IDENTIFY::dialogSyndiat = [](IDENTIFY& identify) {
    SyndiatOptions options;
    options.system = "Vmh_veg";
    options.store = 2;
    SilentMeter meter;
    bool stop = false;
    EXPECT_TRUE(identify.ExecSyndiat(meter, stop, options));
  };
  ASSERT_TRUE(CommandRegistry::instance().run("CLASSIFY"));
  EXPECT_TRUE(ui.texts("alert").empty()) << ui.texts("alert").front();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  BrowseHabWindow* header = frame->findChild<BrowseHabWindow*>();
  ASSERT_NE(header, nullptr);
  header->goToRow(0);
  // The prepared answer covers only the first relevé, so the row clicked below must be that one.
  ASSERT_EQ(static_cast<long>(Workspace::instance().area("hab")->getDouble("RELEVE_NR")), first);
  int column = -1;
  // The loop ends at the first match, and the comparison ignores case.
  for (int c = 0; c < header->model()->columnCount() && column < 0; ++c)
    if (header->model()->headerData(c, Qt::Horizontal).toString().toUpper() == "SYNDIAT_01")
      column = c;
  ASSERT_GE(column, 0) << "the result column is in the grid";
  QTableView* view = header->view();
  // The column may lie outside the visible part of the grid. Without scrolling, the centre
  // computed next could fall outside the viewport and the click would miss the cell.
  view->scrollTo(header->model()->index(0, column));
  const QPoint cell = view->visualRect(header->model()->index(0, column)).center();
  QStringList shown;
  // Registered before the click, because the menu may hold up the caller while it is open. The
  // texts are copied out, as the menu is closed here.
  onModal<QMenu>([&](QMenu* menu) {
    for (const QAction* a : menu->actions())
      shown << a->text();
    if (const char* folder = std::getenv("QD_SCREENSHOT_DIR")) {
      QTest::qWait(200);
      frame->window()->grab().save(QString::fromLocal8Bit(folder) + "/syndiat_value_information.png");
      menu->grab().save(QString::fromLocal8Bit(folder) + "/syndiat_value_information_menu.png");
    }
    menu->close();
  });
  // The click goes to the native window, since Qt makes a context menu event from a right click at
  // that level and not from one sent straight to a widget. The cell's centre is therefore mapped
  // from the viewport to the frame.
  QTest::mouseClick(frame->windowHandle(), Qt::RightButton, {}, view->viewport()->mapTo(frame.get(), cell));
  ASSERT_FALSE(shown.isEmpty());
  EXPECT_EQ(shown.front().toUpper(), QString("SYNDIAT_01 12AA =  CALLUNO-GENISTETUM")) << shown.join(" | ").toStdString();
}

// SynDiaT's dialog in Dutch, over a program folder with systems and options.
TEST_F(IdentifyFrame, SyndiatDialogListsSystemsAndOptions)
{
  const std::string folder = dir.path() + "syndiat/";
  fs::create_directories(folder);
  // Only the names matter, so each file holds a single letter. The two .sts files are the systems
  // to be listed.
  for (const char* file : {"syndiat.exe", "vmh_veg.sts", "kormaten.sts", "vmh_veg.sop"})
    std::ofstream(folder + file) << "x";
  IniFile::write(OACCESS()->cIniFile, "SYNDIAT", "Program", folder + "syndiat.exe");
  OGLOBAL()->nIdentMethod = 2;
  ASSERT_NO_FATAL_FAILURE(open());
  IDENTIFY identify;
  // Set by hand, because the dialog is built here without running the command.
  identify.cProgram = folder + "syndiat.exe";
  SyndiatDialog dialog(identify);
  dialog.show();
  screenshot(dialog, "classify_syndiat.png");
  const SyndiatOptions chosen = dialog.options();
  // The systems come sorted, without extension and with a capital first letter, so kormaten.sts
  // leads although it was created second, and the dialog starts on it.
  EXPECT_EQ(chosen.system, "Kormaten");
  EXPECT_EQ(identify.syndiatSystems("sts"), (std::vector<std::string>{"Kormaten", "Vmh_veg"}));
}
