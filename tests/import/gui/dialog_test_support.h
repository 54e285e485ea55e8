#pragma once
// Helpers of the dialog tests: pictures of windows for review, and controls found by their number.

#include <cstdlib>
#include <string>

#include <QWidget>
#include <gtest/gtest.h>

// Saves a picture of the window when QD_SCREENSHOT_DIR names a folder.
inline void shot(QWidget& window, const std::string& name)
{
  if (const char* folder = std::getenv("QD_SCREENSHOT_DIR")) {
    window.show();
    window.grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
  }
}

// The child control of a name ("c101"); a failure of the test when there is none.
template <typename T>
T* control(QWidget& dialog, const char* name)
{
  T* found = dialog.findChild<T*>(name);
  EXPECT_NE(found, nullptr) << name;
  return found;
}
