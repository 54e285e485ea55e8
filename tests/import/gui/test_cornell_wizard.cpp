/*
 * Tests the wizard that maps species and cover values of a CORNELL import, working on a
 * hand-filled import object instead of a file. The fixture publishes a small set of cover scales
 * as the global settings, fills the CORNELL object and gives it a first scale. Each test then
 * builds a wizard on that object and drives its controls by number. Since the wizard works on the
 * object by reference, results are checked both on screen and in the object.
 */
#include "import/gui/cornell_wizard.h"

#include <cstdlib>

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "foundation/settings/global.h"
#include "test_ui.h"

namespace {

using S = std::string;

template <class T>
T* control(QWidget& dialog, int number)
{
  return dialog.findChild<T*>("c" + QString::number(number));
}

class CornellWizardTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Only scale "02" lists codes with their values: r 0.1, + 0.5, 1 2.0, 3 37.5 and 5 87.5. The
    // other two rows have none.
    global.aCoverScales = {
        CoverScaleRow{S("00"), S("Percentage"), S("")},
        CoverScaleRow{S("02"), S("Braun-Blanquet"), S(""), S("r "), 0.1, S("+ "), 0.5, S("1 "), 2.0, S("3 "), 37.5, S("5 "), 87.5},
        CoverScaleRow{S("99"), S("Numbers (< 24000)"), S("Numbers (< 24000)")},
    };
    setOGLOBAL(&global);
    cornell = std::make_unique<CORNELL>();
    cornell->lLayers = true;
    cornell->oSpecies = {{"CALUVUL6", "Calluna vulgaris", 55, 6}, {"NOSUCH 6", "", 0, 0}};
    // 0.5 and 37.5 equal values of scale "02" and become "+" and "3". 90 equals none, and the test
    // expects "5", whose 87.5 is the nearest.
    cornell->aCover = {{0.5, "0.5"}, {37.5, "38"}, {90, "90"}};
    cornell->SetCover("00");
  }
  // The settings object is a member of the fixture, so the global pointer to it is withdrawn
  // before it goes.
  void TearDown() override { setOGLOBAL(nullptr); }

  TestUi ui;
  GLOBAL global;
  std::unique_ptr<CORNELL> cornell;
};

} // namespace

TEST_F(CornellWizardTest, ShowsTheFileAndTranslatesByTheChosenScale)
{
  CornellWizard wizard(*cornell);
  wizard.show();
  auto* species = control<QTableWidget>(wizard, 101);
  auto* values = control<QTableWidget>(wizard, 105);
  ASSERT_EQ(species->rowCount(), 2);
  EXPECT_EQ(species->item(0, 0)->text(), "CALUVUL6");
  EXPECT_EQ(species->item(1, 2)->text(), "0");
  ASSERT_EQ(values->rowCount(), 3);
  EXPECT_EQ(values->item(1, 1)->text(), "38");
  if (const char* folder = std::getenv("QD_SCREENSHOT_DIR")) {
    wizard.adjustSize();
    EXPECT_TRUE(wizard.grab().save(QString::fromLocal8Bit(folder) + "/import_cornell32.png"));
  }
  // The scale is chosen by its code: the codes follow it, offered as a choice.
  auto* scale = control<QComboBox>(wizard, 106);
  scale->setCurrentIndex(1);
  // Qt emits activated only for a choice made by the user, so setCurrentIndex is followed by
  // emitting it by hand.
  emit scale->activated(1);
  EXPECT_EQ(cornell->cScale, "02");
  EXPECT_EQ((std::vector<std::string>{cornell->aCover[0].code, cornell->aCover[1].code, cornell->aCover[2].code}),
            (std::vector<std::string>{"+", "3", "5"}));
  EXPECT_NE(qobject_cast<QComboBox*>(values->cellWidget(1, 1)), nullptr);
  // Number scales keep the value as the count: nothing to edit.
  scale->setCurrentIndex(2);
  emit scale->activated(2);
  EXPECT_EQ(cornell->codeEdit(), CornellCodeEdit::ReadOnly);
  EXPECT_FALSE(values->item(0, 1)->flags() & Qt::ItemIsEditable);
}

TEST_F(CornellWizardTest, CancelAsksWhetherToFinishAnotherTime)
{
  const struct
  {
    bool later;
    bool imported;
  } cases[] = {{true, false}, {false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.later);
    // Both cases share one CORNELL object, so the flag is reset before each wizard. Yes leaves it
    // false, No sets it.
    cornell->lImported = false;
    CornellWizard wizard(*cornell);
    wizard.show();
    // Escape does not end the wizard.
    static_cast<QDialog&>(wizard).reject();
    EXPECT_TRUE(wizard.isVisible());
    ui.clear();
    if (c.later)
      ui.answerYes();
    else
      ui.answerNo();
    control<QPushButton>(wizard, 1002)->click();
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_EQ(ui.texts("yesno"), std::vector<std::string>{"Would you like to finish this import another time"});
    EXPECT_EQ(cornell->lImported, c.imported);
  }
}
