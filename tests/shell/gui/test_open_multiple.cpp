#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableWidget>

#include <filesystem>

#include <gtest/gtest.h>

#include "foundation/access.h"
#include "foundation/global.h"
#include "foundation/workspace.h"
#include "platform/codepage/codepage.h"
#include "releves/browse.h"
#include "releves/gui/browse_multi_window.h"
#include "shell/command_registry.h"
#include "shell/database_commands.h"
#include "shell/gui/main_frame.h"
#include "shell/main_module.h"
#include "shell/sample/sample_demo.h"
#include "shell/sample/sample_install.h"
#include "temp_dir.h"
#include "test_ui.h"

// The whole path of the Open command with two databases chosen: the check,
// the summary window in the frame, and Database > Close ending it.
TEST(OpenMultiple, TheOpenCommandShowsTheSummaryAndDatabaseCloseEndsIt)
{
  TempDir dir;
  TestUi ui;
  std::string suffix, error;
  ASSERT_TRUE(buildSampleInstallation(dir.path(), error)) << error;
  ASSERT_TRUE(buildDemoDatabase(dir.path(), demoDatabaseSource(), error)) << error;
  ASSERT_TRUE(startUp(dir.path(), "", suffix));
  {
    MainFrame frame(kFrameTitle);
    loadingPhase();
    BrowseMultiWindow::install(frame.mdiArea());
    ASSERT_EQ(OGLOBAL()->aDbfNames.size(), 1u);
    const DbEntry demo = OGLOBAL()->aDbfNames.front();
    DbEntry copy = demo;
    copy.name = "Tweede";
    copy.folder = OACCESS()->cLocQdDir + "tweede/";
    std::filesystem::copy(demo.folder, copy.folder, std::filesystem::copy_options::recursive);
    databaseWindows().select = [&](bool, const std::string&, int) { return std::vector<DbEntry>{demo, copy}; };
    ui.answerYes();  // the copy's relevé numbers are those of the sample

    ASSERT_TRUE(CommandRegistry::instance().run("OPENDATABASE:toolbar"));
    EXPECT_EQ(ui.texts("yesno"),
              std::vector<std::string>{"Releve numbers of " + codepage::upper(demo.name) +
                                       " and TWEEDE are possibly overlapping. Continue ?"});
    const QList<QMdiSubWindow*> children = frame.mdiArea()->subWindowList();
    ASSERT_EQ(children.size(), 1);
    auto* summary = qobject_cast<BrowseMultiWindow*>(children.front()->widget());
    ASSERT_TRUE(summary);
    const int each = summary->grid()->item(0, 1)->text().toInt();
    EXPECT_GT(each, 0);
    EXPECT_EQ(summary->windowTitle(), QString("2 databases: %1 releves").arg(2 * each));
    EXPECT_FALSE(Workspace::instance().used("hab"));
    EXPECT_EQ(OGLOBAL()->aDbfSels.size(), 2u);

    ASSERT_TRUE(CommandRegistry::instance().run("BROWSE:End"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.mdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(OGLOBAL()->aDbfSels.empty());
    EXPECT_EQ(OBROWSE(), nullptr);
    EXPECT_TRUE(frame.close());
  }
  BROWSE::multipleCheckDialog = nullptr;
  BROWSE::openMultipleWindow = nullptr;
  shutDown();
}
