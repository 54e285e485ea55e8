#pragma once
// Helpers of the export dialog tests: controls by number, and pictures of the dialogs.

#include <cstdlib>

#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

template <class T>
T* control(QWidget& dialog, int number)
{
  return dialog.findChild<T*>("c" + QString::number(number));
}

// Saves the dialog's picture when QD_SCREENSHOT_DIR names a folder.
inline void screenshot(QWidget& dialog, const char* name)
{
  if (const char* folder = std::getenv("QD_SCREENSHOT_DIR")) {
    dialog.adjustSize();
    EXPECT_TRUE(dialog.grab().save(QString::fromLocal8Bit(folder) + "/" + name));
  }
}
