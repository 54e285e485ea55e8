/*
 * Exercises the query builder and its helper dialogs against a temporary database of 20 relevés.
 * Most tests build a dialog directly, fill widgets found by object name and click its buttons; no
 * modal loop is needed, because a click runs its handler at once. Results are then read from the
 * dialog, from the alerts recorded by the test UI, or from the selection in the shared
 * environment.
 */
#include "releves/gui/query_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QLineEdit>
#include <QtTest/QTest>

#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "foundation/dictionary/dictionary_types.h"
#include "foundation/ui/command_registry.h"
#include "foundation/tables/workspace.h"
#include "platform/table/work_area.h"
#include "releve_fixture.h"
#include "releves/gui/query_item_dialogs.h"
#include "releves/gui/random_dialog.h"
#include "releves/gui/selection_window.h"
#include "releves/selection.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

// Gives each test a fresh folder, UI recorder and environment. The folder is declared before the
// environment, so it is destroyed after it.
class QueryDialogTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    env = std::make_unique<releve_fixture::Environment>(dir.path(), 20, 2);
    // The trailing slash is required, since file names are appended to this path directly.
    env->access.cOldSelDir = dir.path() + "OLD_SELS/";
    std::filesystem::create_directories(env->access.cOldSelDir);
    env->global.aDictHab = releve_fixture::headerDictionary();
  }
  void TearDown() override
  {
    // The picker is static and would outlast the test that sets it; the test without a picker
    // depends on finding none.
    QueryDialog::pickSpecies = nullptr;
    env.reset();
  }
  std::set<long> selected() const
  {
    // A set makes the comparison independent of the order in which the selection returns its
    // numbers.
    const auto v = env->selection->ReleveNumbers();
    return {v.begin(), v.end()};
  }

  TempDir dir;
  TestUi ui;
  std::unique_ptr<releve_fixture::Environment> env;
};

} // namespace

TEST_F(QueryDialogTest, ExecuteRunsTheTypedConditionAndSavesTheCriteria)
{
  QUERY query;
  QueryDialog dialog(query);
  EXPECT_EQ(dialog.windowTitle(), "Query builder");
  auto* items = dialog.findChild<QListWidget*>("c101");
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(items->item(1)->text(), "Author");
  // Without criteria the run is refused.
  dialog.findChild<QPushButton*>("c1")->click();
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Define selection criteria first"});
  EXPECT_FALSE(dialog.result() == QDialog::Accepted);
  // The operators wait for a first criterion.
  EXPECT_FALSE(dialog.findChild<QRadioButton*>("c105")->isEnabled());

  // The trailing blanks are deliberate: the stored condition is expected without them.
  dialog.findChild<QPlainTextEdit*>("c104")->setPlainText("hab->RELEVE_NR>=18   ");
  dialog.findChild<QPushButton*>("c1")->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(query.cHabCondition, "hab->RELEVE_NR>=18");
  // Of relevés 1 to 20, the condition >=18 leaves 18, 19 and 20.
  EXPECT_EQ(selected(), (std::set<long>{18, 19, 20}));
  EXPECT_FALSE(query.lAborted);
  EXPECT_TRUE(std::filesystem::exists(env->access.cOldSelDir + "autosave.sel"));
  // Restoring into a fresh query shows that the condition really reached the file, not just the
  // object in memory.
  QUERY again;
  ASSERT_TRUE(again.Restore(env->access.cOldSelDir + "autosave.sel"));
  EXPECT_EQ(again.cHabCondition, "hab->RELEVE_NR>=18");
}

TEST_F(QueryDialogTest, SpeciesListsShowTheirCountsAndUndoGoesBack)
{
  // Stands in for the species picker: it replaces the rows with three species, marks 101 as
  // obligatory and returns true to accept them.
  QueryDialog::pickSpecies = [](std::vector<QuerySpecies>& rows, bool obligatory) {
    EXPECT_TRUE(obligatory);
    rows.clear();
    for (long n : {101, 102, 103}) {
      QuerySpecies s;
      s.number = n;
      s.obligatory = n == 101;
      rows.push_back(s);
    }
    return true;
  };
  QUERY query;
  query.cHabCondition = "(hab->RELEVE_NR>5)";
  // The single history step is an empty condition, so one Undo clears the text, and the operators
  // that need a first criterion go off again.
  query.aHabHistory = {""};
  QueryDialog dialog(query);
  dialog.findChild<QPushButton*>("c111")->click();
  EXPECT_EQ(dialog.findChild<QLabel*>("c11")->text(), "3  (1 obligatoir)");
  // Obligatory species don't count towards the number to match: 3 chosen less 1 obligatory leaves
  // 2, which is also the spin box's maximum.
  EXPECT_EQ(dialog.findChild<QLabel*>("c12")->text(), "out of 2");
  auto* match = dialog.findChild<QSpinBox*>("c119");
  EXPECT_EQ(match->value(), 1);
  EXPECT_EQ(match->maximum(), 2);
  EXPECT_TRUE(match->isEnabled());
  EXPECT_TRUE(dialog.findChild<QRadioButton*>("c105")->isEnabled());
  dialog.findChild<QPushButton*>("c120")->click();  // Undo on the header page
  EXPECT_EQ(dialog.findChild<QPlainTextEdit*>("c104")->toPlainText(), "");
  EXPECT_FALSE(dialog.findChild<QRadioButton*>("c105")->isEnabled());
}

TEST_F(QueryDialogTest, WithoutAPickerTheSpeciesButtonsAreOffAndThePictureIsSaved)
{
  // Setting this environment variable keeps the picture at a chosen path; otherwise it goes into
  // the test's own folder.
  const char* named = std::getenv("QD_SCREENSHOT");
  const std::string out = named ? named : dir.file("query.png");
  QUERY query;
  query.cHabCondition = "((Ascan(aHabCondition[1],aHabBlock[1])>0).and.hab->ALTITUDE>=100.and. hab->ALTITUDE<=300)";
  QueryDialog dialog(query);
  EXPECT_FALSE(dialog.findChild<QPushButton*>("c111")->isEnabled());
  EXPECT_FALSE(dialog.findChild<QPushButton*>("c113")->isEnabled());
  dialog.show();
  ASSERT_TRUE(dialog.grab().save(QString::fromLocal8Bit(out.c_str())));
  // The picture is read back from disk, so an unreadable file fails too: a null image has width 0.
  const QImage picture(QString::fromLocal8Bit(out.c_str()));
  EXPECT_GE(picture.width(), 700);
}

TEST_F(QueryDialogTest, RandomDialogSelectsTheNumberAskedWithinTheGrid)
{
  RandomDialog dialog(*env->selection, 20);
  auto* count = dialog.findChild<QSpinBox*>("c101");
  EXPECT_EQ(dialog.windowTitle(), "Select releves random");
  EXPECT_EQ(count->maximum(), 20);
  count->setValue(25);  // beyond the grid: held at its count
  EXPECT_EQ(count->value(), 20);
  count->setValue(7);
  dialog.findChild<QPushButton*>("c1")->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  const std::set<long> chosen = selected();
  // The set merges repeats, so a size of 7 also proves that seven different relevés were drawn.
  EXPECT_EQ(chosen.size(), 7u);
  for (long n : chosen)
    EXPECT_TRUE(n >= 1 && n <= 20) << n;
}

// A value typed into the list or range dialog goes through the field's
// validator: the list holds its normalised form, a refused value stays in the
// entry and the range dialog stays open.
TEST_F(QueryDialogTest, ListAndRangeValuesPassTheFieldsValidator)
{
  DictGroup& header = env->global.aDictHab;
  // Dictionary column constants count from 1, hence the -1, while the field index counts from 0:
  // header[5] is the sixth field and matches fields[5] below.
  header[5][dict::kValidator - 1] = XbValue::text("CHECK_3()");                        // COVERSCALE, C 2
  header[3][dict::kValidator - 1] = XbValue::text("CHECK_1('cVar <= 100', , .F.)");  // ALTITUDE
  // Compile is run with the changed entries in aDict[1]. Because header is a reference, the
  // assignment after it puts the compiled entries back into aDictHab before the fields are taken.
  env->global.aDict[1] = header;
  env->global.Compile();
  header = env->global.aDict[1];
  const std::vector<QueryField> fields = QUERY::Fields(QUERY::kHeader);

  QueryListDialog list(fields[5]);
  auto* entry = list.findChild<QLineEdit*>("c101");
  auto* values = list.findChild<QListWidget*>("c104");
  auto* add = list.findChild<QPushButton*>("c102");
  ASSERT_TRUE(entry && values && add);
  QTest::keyClicks(entry, "2");
  add->click();
  ASSERT_EQ(values->count(), 1);
  // The validator pads the typed 2 to the field's two characters, and both the list and the
  // returned values hold that form.
  EXPECT_EQ(values->item(0)->text(), "02");
  EXPECT_EQ(list.values(), std::vector<std::string>{"02"});

  QueryRangeDialog range(fields[3]);
  auto* lower = range.findChild<QLineEdit*>("c101");
  auto* upper = range.findChild<QLineEdit*>("c102");
  ASSERT_TRUE(lower && upper);
  lower->setText("10");
  upper->setText("150");
  // The dialog must be shown first, since isVisible would be false for one never shown and the
  // check after the refusal would fail.
  range.show();
  range.findChild<QPushButton*>("c1")->click();
  EXPECT_TRUE(range.isVisible()) << "a refused limit keeps the dialog open";
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Input NOT correct (Altitude: 150)"});
  // The limit is 100: 150 was refused, while 90 passes together with the lower value 10, so the
  // same button now closes the dialog.
  upper->setText("90");
  range.findChild<QPushButton*>("c1")->click();
  EXPECT_EQ(range.result(), QDialog::Accepted);
  EXPECT_EQ(range.range(), (std::vector<std::string>{"10", "90"}));
}
