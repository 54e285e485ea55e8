#pragma once
// plotdesk as its main starts it, for tests that walk it as a new user would.

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QPixmap>
#include <QScreen>

#include <cstdlib>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/gui/frame_hooks.h"
#include "app/gui/main_frame.h"
#include "app/main_module.h"
#include "databases/database_windows.h"
#include "foundation/ui/command_registry.h"
#include "foundation/settings/global.h"
#include "make_sample/sample_demo.h"
#include "make_sample/sample_install.h"
#include "releves/gui/browse_hab_window.h"
#include "first_hour_ui.h"
#include "temp_dir.h"

// plotdesk as its main starts it, on the sample installation, in a frame of
// 1440 by 900 pixels (a laptop screen).
class FirstHour : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string suffix, error;
    ASSERT_TRUE(buildSampleInstallation(dir.path(), error)) << error;
    ASSERT_TRUE(buildDemoDatabase(dir.path(), demoDatabaseSource(), error)) << error;
    ASSERT_TRUE(startPlotdesk(dir.path(), "", suffix));
    frame = std::make_unique<MainFrame>(kFrameTitle);
    hooks = std::make_unique<FrameHooks>(*frame);
    frame->setGeometry(0, 0, 1440, 900);
    frame->show();
    loadingPhase();
    frame->createSelectionWindow();
    ASSERT_EQ(OGLOBAL()->aDbfNames.size(), 1u);
    demo = OGLOBAL()->aDbfNames.front();
  }

  void TearDown() override
  {
    if (frame) {
      EXPECT_TRUE(frame->close());
    }
    hooks.reset();
    frame.reset();
    shutDown();
  }

  // Opens `entry` as the toolbar's Open does, with it picked in the selection dialog.
  void open(const DbEntry& entry)
  {
    databaseWindows().select = [entry](bool, const std::string&, int) { return std::vector<DbEntry>{entry}; };
    ASSERT_TRUE(CommandRegistry::instance().run("OPENDATABASE:toolbar"));
    settle();
    ASSERT_NE(header(), nullptr) << "the header window did not open";
  }

  void closeDatabase()
  {
    ASSERT_TRUE(CommandRegistry::instance().run("BROWSE:End"));
    settle();
  }

  static void settle()
  {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }

  BrowseHabWindow* header() const
  {
    for (BrowseHabWindow* w : frame->findChildren<BrowseHabWindow*>())
      if (w->isVisible())
        return w;
    return nullptr;
  }

  // Messages that say a database or its species list could not be opened.
  std::vector<std::string> openingFailures() const
  {
    std::vector<std::string> failures;
    for (const FirstHourUi::Shown& s : ui.shown())
      if (s.text.find("Unable to open") != std::string::npos)
        failures.push_back(s.text);
    return failures;
  }

  // With QD_SCREENSHOT_DIR set, saves the screen (under a display) or the
  // widget (offscreen) as <name>.png there, to be looked at.
  static void screenshot(QWidget* widget, const std::string& name)
  {
    const char* folder = std::getenv("QD_SCREENSHOT_DIR");
    if (!folder || !*folder)
      return;
    settle();
    const QPixmap shot = QGuiApplication::platformName() == "xcb" ? widget->screen()->grabWindow(0) : widget->grab();
    EXPECT_TRUE(shot.save(QString::fromStdString(std::string(folder) + "/" + name + ".png")));
  }

  TempDir dir;
  FirstHourUi ui;
  std::unique_ptr<MainFrame> frame;
  std::unique_ptr<FrameHooks> hooks;
  DbEntry demo;
};
