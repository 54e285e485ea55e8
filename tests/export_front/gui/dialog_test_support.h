#pragma once
// What the export dialog tests share: controls found by their number, and the dialog's picture saved for review.

#include <cstdlib>

#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

// The control of `number` ("c" + number) of the dialog.
template <class T>
T* control(QWidget& dialog, int number)
{
  return dialog.findChild<T*>("c" + QString::number(number));
}

// Saves the dialog's picture as `name` when QD_SCREENSHOT_DIR names a folder.
inline void screenshot(QWidget& dialog, const char* name)
{
  if (const char* folder = std::getenv("QD_SCREENSHOT_DIR")) {
    dialog.adjustSize();
    EXPECT_TRUE(dialog.grab().save(QString::fromLocal8Bit(folder) + "/" + name));
  }
}
