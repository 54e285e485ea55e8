// Entry of GUI test programs: a QApplication on the offscreen platform around the tests, each inside its own TestHooks.
#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "process_temp.h"
#include "test_hooks.h"

int main(int argc, char** argv)
{
  ProcessTemp temp;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Each test process keeps Qt's own settings (file-dialog state) in a folder
  // of its own, so parallel tests never wait on one settings file.
  const std::string config = (std::filesystem::temp_directory_path() / ("qdgui-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(config);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  int rc = 0;
  {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    installTestHooks();
    rc = RUN_ALL_TESTS();
  }
  std::error_code ec;
  std::filesystem::remove_all(config, ec);
  return rc;
}
