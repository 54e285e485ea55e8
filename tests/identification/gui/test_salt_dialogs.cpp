#include "identification/gui/salt_dialogs.h"

#include <cstdlib>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include "foundation/ui/gui/dialog_geometry.h"
#include "foundation/tables/workspace.h"
#include "identification/tsalt.h"
#include "platform/table/work_area.h"
#include "salt_fixture.h"

namespace {

using analysis_fixture::Releve;

// Controls are found by object name, "c" and the number: control<QPushButton>(dialog, 1) looks for
// a button named "c1". The result is null when no child has both that name and that type.
template <class T>
T* control(QWidget& dialog, int number)
{
  return dialog.findChild<T*>("c" + QString::number(number));
}

// Saves the dialog's picture when QD_SCREENSHOT_DIR names a folder.
void screenshot(QWidget& dialog, const char* name)
{
  if (const char* folder = std::getenv("QD_SCREENSHOT_DIR")) {
    EXPECT_TRUE(dialog.grab().save(QString::fromLocal8Bit(folder) + "/" + name));
  }
}

// Presses the stop button from inside the run, as a user would between two relevés.
class StoppingUi : public TestUi
{
public:
  void processEvents() override
  {
    if (stop)
      stop->click();
  }
  // Belongs to its dialog, not to this class. While it is null, processEvents does nothing, so the
  // object can exist before the dialog does.
  QPushButton* stop = nullptr;
};

// Each entry is a relevé number with its species, given as a number from the fixture's species
// list and a cover code.
const std::vector<Releve> kReleves = {{4, {{3, "f"}, {4, "f"}}}, {7, {{6, "f"}, {7, "h"}, {9, "g"}}}};

using SaltDialogs = SaltKeyTest;

TEST_F(SaltDialogs, ExecuteKeysEveryReleveAndCloses)
{
  openReleves(kReleves);
  TSalt salt;
  ASSERT_TRUE(salt.lOke);
  SaltDialog dialog(salt);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "SALT-2008 identification");
  EXPECT_EQ(control<QPushButton>(dialog, 1)->text(), "&Execute");
  EXPECT_EQ(control<QPushButton>(dialog, 2)->text(), "&Cancel");
  EXPECT_EQ(control<QProgressBar>(dialog, 101)->value(), 0);
  screenshot(dialog, "salt_dialog.png");
  control<QPushButton>(dialog, 998)->click();
  EXPECT_EQ(testUi.texts("help"), std::vector<std::string>{"162"});
  control<QPushButton>(dialog, 1)->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(control<QProgressBar>(dialog, 101)->value(), 100);
  EXPECT_EQ(control<QLabel>(dialog, 1010)->text(), "Identifying...");
  // After the run Execute stays disabled while the other button can still be used.
  EXPECT_FALSE(control<QPushButton>(dialog, 1)->isEnabled());
  EXPECT_TRUE(control<QPushButton>(dialog, 2)->isEnabled());
  EXPECT_EQ(field(4, "SALT2009"), "Bpj");
  EXPECT_EQ(field(7, "SALT2009"), "P-u");
}

TEST_F(SaltDialogs, CancelBeforeTheStartKeysNothingAndStopEndsTheRun)
{
  openReleves(kReleves);
  {
    TSalt salt;
    SaltDialog dialog(salt);
    dialog.show();
    control<QPushButton>(dialog, 2)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(dialog.cancelled());
    // Cancelling before the start must leave the table as it was, without even adding the column.
    EXPECT_EQ(field(4, "SALT2009"), "<none>");
  }
  StoppingUi stopping;
  TSalt salt;
  SaltDialog dialog(salt);
  dialog.show();
  // Button 2 cancels before the run and stops it once it is under way. A stopped run still closes
  // the dialog as accepted, unlike the cancel above.
  stopping.stop = control<QPushButton>(dialog, 2);
  control<QPushButton>(dialog, 1)->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The field was added, then the run stopped before its first relevé.
  EXPECT_EQ(field(4, "SALT2009"), "");
  EXPECT_EQ(field(7, "SALT2009"), "");
}

TEST_F(SaltDialogs, TheBatchCommandShowsTheDialog)
{
  openReleves(kReleves);
  installSaltDialogs();
  bool seen = false;
  // The timer has to be set before the command, which doesn't return until its modal dialog
  // closes; the lambda runs in that dialog's event loop, and its click is what ends it.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<SaltDialog*>(QApplication::activeModalWidget());
    // A failed ASSERT leaves just the lambda, not the test, so `seen` tells the test whether the
    // dialog was found.
    ASSERT_TRUE(dialog);
    seen = true;
    control<QPushButton>(*dialog, 1)->click();
  });
  SALTIDENTIFICATION();
  EXPECT_TRUE(seen);
  EXPECT_EQ(field(4, "SALT2009"), "Bpj");
}

TEST_F(SaltDialogs, TheDetailsWindowListsTheSpeciesWithCodesCoversAndGroups)
{
  using dialog_geometry::px;
  openReleves(kReleves);
  // The details window shows the current relevé, so the header table must stand on 7 first.
  goToReleve(7);
  installSaltDialogs();
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<SaltResultDialog*>(QApplication::activeModalWidget());
    ASSERT_TRUE(dialog);
    seen = true;
    EXPECT_EQ(dialog->windowTitle(), "Salt-code: P-u");
    QTableWidget* grid = control<QTableWidget>(*dialog, 101);
    ASSERT_EQ(grid, dialog->grid());
    ASSERT_EQ(grid->rowCount(), 3);
    const char* headers[] = {"Soortcode", "Bedekking (%)", "Soortgroepen"};
    const int widths[] = {125, 70};
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(grid->horizontalHeaderItem(c)->text(), headers[c]);
    for (int c = 0; c < 2; ++c)
      EXPECT_EQ(grid->columnWidth(c), px(widths[c]));
    // Species 6 has a salt code and is a member of group Q. Species 7 has a code but is in none of
    // the fixture's groups. Species 9 has no code, so its name is shown without cover or groups.
    const std::vector<std::vector<QString>> rows = {
        {"Suaed mar", "30", "Q"}, {"Pucci mar", "20", ""}, {"Agrostis capillaris", "", ""}};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(grid->item(r, c)->text(), rows[static_cast<size_t>(r)][static_cast<size_t>(c)]) << r << "," << c;
    EXPECT_EQ(grid->palette().color(QPalette::Base), QColor(0xEF, 0xEF, 0xEF));
    EXPECT_TRUE(grid->verticalHeader()->isVisible()) << "the record selector";
    screenshot(*dialog, "salt_result.png");
    control<QPushButton>(*dialog, 1)->click();
  });
  SALTIDENTIFICATION_();
  EXPECT_TRUE(seen);
  EXPECT_EQ(field(7, "SALT2009"), "<none>") << "the details write nothing";
}

} // namespace
