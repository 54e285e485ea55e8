#pragma once
// The sample installation with its demo database, started in a main window, for the frame tests.

#include <QCoreApplication>
#include <QEvent>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/gui/main_frame.h"
#include "app/main_module.h"
#include "databases/database_windows.h"
#include "foundation/ui/command_registry.h"
#include "foundation/settings/global.h"
#include "releves/browse.h"
#include "releves/gui/browse_hab_window.h"
#include "sample_copy.h"
#include "temp_dir.h"
#include "test_ui.h"

class DemoFrameTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string suffix, error;
    ASSERT_TRUE(copySampleInstallation(dir.path(), true, error)) << error;
    ASSERT_TRUE(startUp(dir.path(), "", suffix));
    frame = std::make_unique<MainFrame>(kFrameTitle);
    loadingPhase();
    ASSERT_EQ(OGLOBAL()->aDbfNames.size(), 1u);
    demo = OGLOBAL()->aDbfNames.front();
  }

  void TearDown() override
  {
    if (frame) {
      EXPECT_TRUE(frame->close());
    }
    frame.reset();
    BROWSE::openHabWindow = nullptr;
    BROWSE::multipleCheckDialog = nullptr;
    BROWSE::openMultipleWindow = nullptr;
    shutDown();
  }

  // Shows the frame at its usual size, with header windows opening in it.
  void showFrame()
  {
    frame->resize(1280, 800);
    frame->show();
    BrowseHabWindow::install(frame->mdiArea());
  }

  // Runs the Open command of the toolbar with `chosen` picked in the selection dialog.
  void openChosen(const std::vector<DbEntry>& chosen)
  {
    databaseWindows().select = [chosen](bool, const std::string&, int) { return chosen; };
    ASSERT_TRUE(CommandRegistry::instance().run("OPENDATABASE:toolbar"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  TempDir dir;
  TestUi ui;
  std::unique_ptr<MainFrame> frame;
  DbEntry demo;
};
