#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>
#include <QToolBar>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include "foundation/global.h"
#include "releves/browse.h"
#include "releves/gui/browse_hab_window.h"
#include "shell/command_registry.h"
#include "shell/database_commands.h"
#include "shell/gui/main_frame.h"
#include "shell/main_module.h"
#include "shell/sample/sample_demo.h"
#include "shell/sample/sample_install.h"
#include "temp_dir.h"
#include "test_ui.h"

// Every toolbar button of the main window and of the browse windows shows a
// picture from the installed icon theme: a name the theme lacks leaves a
// button with a bare caption.
TEST(FrameIcons, EveryToolbarButtonHasAnIcon)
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
    BrowseHabWindow::install(frame.mdiArea());
    ASSERT_EQ(OGLOBAL()->aDbfNames.size(), 1u);
    const DbEntry demo = OGLOBAL()->aDbfNames.front();
    databaseWindows().select = [&](bool, const std::string&, int) { return std::vector<DbEntry>{demo}; };
    ASSERT_TRUE(CommandRegistry::instance().run("OPENDATABASE:toolbar"));
    ASSERT_NE(OBROWSE(), nullptr);

    const QList<QToolBar*> bars = frame.findChildren<QToolBar*>();
    ASSERT_GE(bars.size(), 3);  // the main window's, the header window's, the species window's
    int buttons = 0;
    for (QToolBar* bar : bars)
      for (QAction* action : bar->actions()) {
        if (action->isSeparator() || action->text().isEmpty() || bar->widgetForAction(action) == nullptr)
          continue;
        if (qobject_cast<QWidgetAction*>(action))
          continue;  // the dictionary box, the sort list
        ++buttons;
        EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
      }
    EXPECT_GT(buttons, 20);

    ASSERT_TRUE(CommandRegistry::instance().run("BROWSE:End"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.close());
  }
  BROWSE::openHabWindow = nullptr;
  shutDown();
}
