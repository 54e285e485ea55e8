#include "releves/gui/releve_editor_dialog.h"

#include <algorithm>
#include <filesystem>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "databases/tadmin.h"
#include "foundation/dictionary/dictionary_types.h"
#include "foundation/settings/global.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/table/work_area.h"
#include "releve_fixture.h"
#include "releves/browse.h"
#include "releves/gui/releve_record_list_dialog.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

class ReleveEditorDialogTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    env = std::make_unique<releve_fixture::Environment>(dir.path(), 4, 2);
    env->access.nLevel = 0;
    browse = WBROWSE();
    browse->New();
    browse->OpenHab();
    hab().goTo(2);
  }
  void TearDown() override
  {
    OBROWSE(true);
    env.reset();
  }
  WorkArea& hab() { return *Workspace::instance().area("hab"); }
  static QLineEdit* entry(QDialog& d, int field) { return d.findChild<QLineEdit*>(QString("field%1").arg(field)); }
  // The record list's row of a field caption, -1 when there is none.
  static int rowOf(const QTableWidget& list, const QString& caption)
  {
    for (int r = 0; r < list.rowCount(); ++r)
      if (list.item(r, 1)->text() == caption)
        return r;
    return -1;
  }
  static QPushButton* button(QDialog& d, const QString& text)
  {
    for (QPushButton* b : d.findChildren<QPushButton*>())
      if (b->text() == text)
        return b;
    return nullptr;
  }

  TempDir dir;
  TestUi ui;
  std::unique_ptr<releve_fixture::Environment> env;
  BROWSE* browse = nullptr;
};

TEST_F(ReleveEditorDialogTest, FormPositionsFillTwoColumnsOnEachPage)
{
  const struct
  {
    int position, page, column, row;
  } cases[] = {{1, 0, 0, 0},   {17, 0, 0, 16}, {18, 0, 1, 0},  {35, 0, 1, 17}, {36, 1, 0, 0},
               {56, 1, 1, 0},  {75, 1, 1, 19}, {76, 2, 0, 0},  {96, 2, 1, 0},  {116, 3, 0, 0},
               {176, 4, 1, 0}, {196, 5, 0, 0}, {235, 5, 1, 19}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    const ReleveEditorDialog::Place p = ReleveEditorDialog::placeOf(c.position);
    EXPECT_EQ(p.page, c.page);
    EXPECT_EQ(p.column, c.column);
    EXPECT_EQ(p.row, c.row);
  }
}

TEST_F(ReleveEditorDialogTest, TheFormShowsTheReleveAndSavesWhatWasTyped)
{
  ReleveEditorDialog dialog(false, false);
  EXPECT_EQ(dialog.windowTitle(), "Edit releve 2");
  ASSERT_TRUE(entry(dialog, 2));
  EXPECT_EQ(entry(dialog, 2)->text(), "Author C");
  EXPECT_FALSE(entry(dialog, 1)) << "the relevé number is given, never typed";
  auto* remarks = dialog.findChild<QPlainTextEdit*>("remarks");
  ASSERT_TRUE(remarks);
  EXPECT_EQ(remarks->toPlainText().left(10), "First part");
  // The fixture's short form fills the first page only.
  EXPECT_EQ(dialog.findChild<QTabWidget*>()->count(), 1);
  entry(dialog, 2)->setText(QString::fromUtf8("Zo\u00eb van der Ber\u00e9"));
  button(dialog, "&Save")->click();
  EXPECT_TRUE(dialog.saved());
  hab().goTo(2);
  EXPECT_EQ(xbase_text::trimRight(hab().getString("AUTHOR")), "Zo\x89 van der Ber\x82");
}

TEST_F(ReleveEditorDialogTest, NextSavesFirstAndStaysWhenTheSaveFails)
{
  ReleveEditorDialog dialog(false, false);
  // An empty cover scale refuses the save: the form stays on relevé 2.
  entry(dialog, 6)->setText("");
  ui.answerYes();  // "Data has changed. Save ?"
  button(dialog, "&Next")->click();
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Field 'Cover scale' is mandatory"});
  EXPECT_EQ(hab().getDouble("RELEVE_NR"), 2);
  EXPECT_EQ(dialog.windowTitle(), "Edit releve 2");
  // A valid change is saved before the move.
  entry(dialog, 6)->setText("03");
  ui.answerYes();
  button(dialog, "&Next")->click();
  EXPECT_EQ(hab().getDouble("RELEVE_NR"), 3);
  EXPECT_EQ(dialog.windowTitle(), "Edit releve 3");
  hab().goTo(2);
  EXPECT_EQ(hab().getString("COVERSCALE"), "03");
  hab().goTo(3);
  button(dialog, "&Previous")->click();
  EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Edit relev\u00e9 2"));
  // Exit without changes closes at once; with changes and No it closes unsaved.
  entry(dialog, 4)->setText("999");
  ui.answerNo();
  button(dialog, "&Exit")->click();
  EXPECT_FALSE(dialog.saved());
  hab().goTo(2);
  EXPECT_NE(hab().getDouble("ALTITUDE"), 999);
  EXPECT_TRUE(ui.allAnswersUsed());
}

} // namespace

namespace {

TEST_F(ReleveEditorDialogTest, TheRecordListChecksEachCellAndSavesWithoutFieldChecks)
{
  DictGroup& header = env->global.aDict[1];
  header[3][dict::kValidator - 1] = XbValue::text("CHECK_1('cVar <= 900', , .F.)");
  env->global.Compile();
  ReleveRecordListDialog dialog(false, false);
  EXPECT_EQ(dialog.windowTitle(), "Edit releve 2");
  auto* list = dialog.findChild<QTableWidget*>("c101");
  ASSERT_TRUE(list);
  const int altitudeRow = rowOf(*list, "Altitude");
  ASSERT_GE(altitudeRow, 0);
  const QString before = list->item(altitudeRow, 2)->text();
  list->item(altitudeRow, 2)->setText("950");
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Input NOT correct (Altitude: 950)"});
  EXPECT_EQ(list->item(altitudeRow, 2)->text(), before) << "a refused value is not kept";
  list->item(altitudeRow, 2)->setText("850");
  dialog.findChild<QPushButton*>("c1001")->click();
  EXPECT_TRUE(dialog.saved());
  hab().goTo(2);
  EXPECT_EQ(hab().getDouble("ALTITUDE"), 850);
}

TEST_F(ReleveEditorDialogTest, NarrowWindowsGetTheRecordList)
{
  std::vector<std::string> shown;
  ReleveEditorDialogs::header = [&](bool, bool) {
    shown.push_back("form");
    return false;
  };
  ReleveEditorDialogs::recordList = [&](bool, bool) {
    shown.push_back("list");
    return false;
  };
  env->global.nWinWidth = 1024;
  EDITHEADER(false);
  env->global.nWinWidth = 640;
  EDITHEADER(false);
  EXPECT_EQ(shown, (std::vector<std::string>{"form", "list"}));
  ReleveEditorDialogs::header = nullptr;
  ReleveEditorDialogs::recordList = nullptr;
}

} // namespace

// F5 in an entry opens what the field's popup number names: the reference
// picker for -1, nothing for -2 and -3, the alert for a field without a list.
TEST_F(ReleveEditorDialogTest, F5FollowsTheFieldsPopupNumber)
{
  const struct
  {
    int list;
    const char* alertStart;  // empty: nothing is shown
  } cases[] = {{-1, "File "}, {-2, ""}, {-3, ""}, {0, "No popup list available"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    env->global.aDict[1][1][dict::kFieldList - 1] = XbValue::number(c.list);
    ui.clear();
    ReleveEditorDialog dialog(false, false);
    ASSERT_TRUE(entry(dialog, 2));
    QTest::keyClick(entry(dialog, 2), Qt::Key_F5);
    const std::vector<std::string> alerts = ui.texts("alert");
    if (*c.alertStart) {
      ASSERT_EQ(alerts.size(), 1u);
      EXPECT_EQ(alerts[0].rfind(c.alertStart, 0), 0u) << alerts[0];
    } else {
      EXPECT_TRUE(alerts.empty());
    }
  }
}

// Close with Yes closes only when the save succeeded: a save refused because
// another program holds the table keeps the dialog and what was typed.
TEST_F(ReleveEditorDialogTest, TheRecordListStaysOpenWhenItsSaveIsRefused)
{
  ReleveRecordListDialog dialog(false, false);
  auto* list = dialog.findChild<QTableWidget*>("c101");
  ASSERT_TRUE(list);
  const int altitudeRow = rowOf(*list, "Altitude");
  ASSERT_GE(altitudeRow, 0);
  list->item(altitudeRow, 2)->setText("850");
  TableStatus status;
  auto other = WorkArea::open(env->folder + "qdhabita.dbf", "other", {true, false}, status);
  ASSERT_TRUE(other && other->lockFile().isOk());
  dialog.show();
  ui.answerYes();  // "Data has changed. Save ?"
  ui.answerNo();   // "Can not lock file. Retry ?"
  dialog.findChild<QPushButton*>("c2")->click();
  EXPECT_TRUE(dialog.isVisible()) << "the refused save keeps the dialog";
  EXPECT_FALSE(dialog.saved());
  EXPECT_EQ(list->item(altitudeRow, 2)->text(), "850");
  other->unlock();
  ui.answerYes();
  dialog.findChild<QPushButton*>("c2")->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(dialog.saved());
  hab().goTo(2);
  EXPECT_EQ(hab().getDouble("ALTITUDE"), 850);
}

// While a relevé is added, a value typed into one row opens the next row's edit.
TEST_F(ReleveEditorDialogTest, AddingMovesTheEditOnToTheNextRow)
{
  ui.answerNo();  // "Copy standard header data from current releve (2) ?"
  ReleveRecordListDialog dialog(true, false);
  auto* list = dialog.findChild<QTableWidget*>("c101");
  ASSERT_TRUE(list);
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  list->setFocus();
  list->setCurrentCell(0, 2);
  QTest::keyClick(list, Qt::Key_A);  // a key starts the edit with its character
  auto* editor = list->findChild<QLineEdit*>();
  ASSERT_TRUE(editor);
  QTest::keyClick(editor, Qt::Key_Return);
  QTest::qWait(20);
  EXPECT_EQ(list->currentRow(), 1);
  QLineEdit* next = nullptr;
  for (QLineEdit* e : list->findChildren<QLineEdit*>())
    if (e->isVisible())
      next = e;
  ASSERT_TRUE(next) << "the next row is being edited";
  EXPECT_EQ(list->indexAt(next->geometry().center()).row(), 1);
}

namespace {

// The fixture's database with the user field PH (N 4,1) added after the
// remarks and placed on the form: a number field without a picture.
class ReleveEditorUserField : public ReleveEditorDialogTest
{
protected:
  void SetUp() override
  {
    env = std::make_unique<releve_fixture::Environment>(dir.path(), 4, 2);
    env->access.nLevel = 0;
    addUserField();
    browse = WBROWSE();
    browse->New();
    browse->OpenHab();
    hab().goTo(2);
  }

  void addUserField()
  {
    Workspace::instance().close("hab");
    ASSERT_EQ(releve_fixture::widenTable(env->folder, "qdhabita", {"PH", 'N', 4, 1}), "");
    ASSERT_TRUE(releve_fixture::openTables(env->folder));
    DictEntry ph(18);
    ph[0] = XbValue::number(2);
    ph[1] = XbValue::text("PH");
    ph[2] = XbValue::text("N");
    ph[3] = XbValue::number(4);
    ph[4] = XbValue::number(1);
    ph[5] = XbValue::text("");
    ph[dict::kCaption - 1] = XbValue::text("Acidity");
    ph[dict::kFieldList - 1] = XbValue::number(0);
    ph[dict::kMandatory - 1] = XbValue::logical(false);
    ph[dict::kFormPosition - 1] = XbValue::number(7);
    ph[dict::kHidden - 1] = XbValue::logical(false);
    env->global.aDict[1].push_back(ph);
  }

  static constexpr int kPh = 37;
};

// Types `text` into an entry as a user does, replacing what it held.
void typeInto(QLineEdit* entry, const char* text)
{
  entry->setFocus();
  entry->selectAll();
  QTest::keyClick(entry, Qt::Key_Backspace);
  QTest::keyClicks(entry, text);
}

} // namespace

// A number field's entry takes as many characters as the field holds, and a
// value the field cannot hold refuses the save with the field and the value;
// nothing is stored as asterisks.
TEST_F(ReleveEditorUserField, ANumberTooWideForItsFieldIsRefusedWithTheFieldsName)
{
  ReleveEditorDialog dialog(false, false);
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  QLineEdit* ph = entry(dialog, kPh);
  ASSERT_TRUE(ph);
  typeInto(ph, "123.4");
  EXPECT_EQ(ph->text(), "123.") << "the entry takes the field's four characters";
  QTest::mouseClick(button(dialog, "&Save"), Qt::LeftButton);
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Acidity: Value 123 too wide for field PH (N 4,1)"});
  EXPECT_FALSE(dialog.saved());
  EXPECT_TRUE(dialog.isVisible()) << "the form stays open with what was typed";
  EXPECT_EQ(ph->text(), "123.");
  hab().goTo(2);
  EXPECT_EQ(hab().getString("PH"), "    ") << "nothing was written";

  ui.clear();
  typeInto(ph, "12.4");
  QTest::mouseClick(button(dialog, "&Save"), Qt::LeftButton);
  EXPECT_TRUE(ui.texts("alert").empty());
  EXPECT_TRUE(dialog.saved());
  hab().goTo(2);
  EXPECT_EQ(hab().getString("PH"), "12.4");
}

// A validator's refusal shows the value as it was typed, never asterisks.
TEST_F(ReleveEditorUserField, AValidatorsMessageShowsTheTypedValue)
{
  env->global.aDict[1][kPh - 1][dict::kValidator - 1] = XbValue::text("CHECK_1('cVar < 14', , .F.)");
  env->global.Compile();
  ASSERT_TRUE(env->global.aCompileErrors.empty());
  ReleveEditorDialog dialog(false, false);
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  QLineEdit* ph = entry(dialog, kPh);
  ASSERT_TRUE(ph);
  typeInto(ph, "123.4");
  QTest::mouseClick(button(dialog, "&Save"), Qt::LeftButton);
  const std::vector<std::string> alerts = ui.texts("alert");
  ASSERT_FALSE(alerts.empty());
  EXPECT_EQ(alerts.front(), "Input NOT correct (Acidity: 123.0)");
  EXPECT_FALSE(dialog.saved());
  hab().goTo(2);
  EXPECT_EQ(hab().getString("PH"), "    ");
}

// An empty number field shows empty and stays empty through an unchanged
// save; a typed 0 is stored as 0, and clearing the entry empties the field.
// A mandatory field left empty is still reported.
TEST_F(ReleveEditorUserField, AnEmptyNumberStaysEmptyAndATypedZeroIsKept)
{
  env->global.aDict[1][kPh - 1][dict::kMandatory - 1] = XbValue::logical(true);
  const struct
  {
    const char* typed;  // nullptr: the entry is left as it opened
    const char* stored;
  } steps[] = {{nullptr, "    "}, {"0", " 0.0"}, {nullptr, " 0.0"}, {"", "    "}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.typed ? step.typed : "unchanged");
    ui.clear();
    hab().goTo(2);
    ReleveEditorDialog dialog(false, false);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QLineEdit* ph = entry(dialog, kPh);
    ASSERT_TRUE(ph);
    const std::string before = hab().getString("PH");
    EXPECT_EQ(ph->text(), before == "    " ? "" : "0.0");
    if (step.typed)
      typeInto(ph, step.typed);
    QTest::mouseClick(button(dialog, "&Save"), Qt::LeftButton);
    hab().goTo(2);
    EXPECT_EQ(hab().getString("PH"), step.stored);
    // As before, an empty entry and a 0 both count as not filled in.
    const std::vector<std::string> alerts = ui.texts("alert");
    EXPECT_TRUE(std::any_of(alerts.begin(), alerts.end(), [](const std::string& a) {
      return a.find("Mandatory field 'Acidity' is empty") != std::string::npos;
    }));
  }
}

// A new relevé leaves the numbers the user does not fill empty, and so does
// one that copies the standard header data of a relevé where they are empty.
TEST_F(ReleveEditorUserField, ANewReleveKeepsItsUnfilledNumbersEmpty)
{
  for (const bool copy : {false, true}) {
    SCOPED_TRACE(copy);
    hab().goTo(2);
    const uint32_t before = hab().recCount();
    copy ? ui.answerYes() : ui.answerNo();  // "Copy standard header data ..."
    ReleveEditorDialog dialog(true, false);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QLineEdit* ph = entry(dialog, kPh);
    ASSERT_TRUE(ph);
    EXPECT_EQ(ph->text(), "");
    typeInto(entry(dialog, 6), "01");
    QTest::mouseClick(button(dialog, "&Save"), Qt::LeftButton);
    ASSERT_EQ(hab().recCount(), before + 1);
    hab().goTo(before + 1);
    EXPECT_TRUE(hab().isBlank("PH"));
    EXPECT_EQ(hab().isBlank("ALTITUDE"), !copy);
  }
}
