#pragma once
// What the export dialog tests share: controls found by their number, and the dialog's picture saved for review.

#include <cstdlib>

#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include "export_front/export.h"
#include "export_front/gui/export_dialog.h"
#include "scan_fixture.h"
#include "temp_dir.h"
#include "test_ui.h"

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

// An installation with an exporter whose target folder is the test's folder.
class ExportDialogTest : public ::testing::Test
{
protected:
  ExportDialogTest() { exporter.aInfo = {XbValue::text(export_front::padded(dir.path()))}; }
  // Presses Export with a writer that only notes that it ran.
  void exportNow(ExportDialog& dialog)
  {
    bool ran = false;
    dialog.setWriter([&](Meter&) { ran = true; });
    ASSERT_TRUE(dialog.exportNow());
    EXPECT_TRUE(ran);
  }
  TempDir dir;
  TestUi ui;
  ScanFixture fixture{dir.path()};
  EXPORT exporter;
};
