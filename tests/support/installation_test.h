#pragma once
// A test over its own folder with the scripted Ui and a GLOBAL and ACCESS installed as OGLOBAL and OACCESS.

#include <gtest/gtest.h>

#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "temp_dir.h"
#include "test_ui.h"

// The access object reads its settings from `dir`. The test's TestHooks
// uninstalls both objects and closes every work area when the test ends.
class InstallationTest : public ::testing::Test
{
protected:
  InstallationTest()
  {
    setOACCESS(&access);
    setOGLOBAL(&global);
  }

  TempDir dir;
  TestUi ui;
  ACCESS access{dir.path()};
  GLOBAL global;
};
