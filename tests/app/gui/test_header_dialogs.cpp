/*
 * Drives the dialogs that delete relevés, replace a header item and add derived columns, without
 * running their event loops. A make function builds each dialog around a choice or options
 * structure; the test sets controls, clicks, and reads the outcome from that same structure, which
 * therefore has to outlive the dialog. Answers to further questions are queued in the test Ui
 * before the click that asks them. The fixture opens a database of five relevés, which is why a
 * range of 4 to 5 is accepted and 4 to 9 is refused.
 */
#include "app/gui/header_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "databases/opendatabase.h"
#include "foundation/tables/workspace.h"
#include "import_fixture.h"
#include "foundation/dictionary/dictionary_types.h"
#include "releves/browse.h"

namespace {

using S = std::string;

// Controls are named "c" plus their number, so 1102 finds "c1102". The result is null when the
// name is missing or belongs to another widget type, and most callers use it unchecked.
template <class T>
T* control(QDialog& dialog, int number)
{
  return dialog.findChild<T*>("c" + QString::number(number));
}

// Finds a button by its exact caption, including the ampersand of the shortcut, as in "&Add". The
// first match wins, and null means that there is none.
QPushButton* button(QDialog& dialog, const QString& text)
{
  for (QPushButton* b : dialog.findChildren<QPushButton*>())
    if (b->text() == text)
      return b;
  return nullptr;
}

// Saves the dialog's picture when QD_SCREENSHOT_DIR names a folder.
void screenshot(QDialog& dialog, const char* name)
{
  if (const char* folder = std::getenv("QD_SCREENSHOT_DIR")) {
    dialog.adjustSize();
    EXPECT_TRUE(dialog.grab().save(QString::fromLocal8Bit(folder) + "/" + name));
  }
}

class HeaderDialogs : public ::testing::Test, public ImportFixture
{
protected:
  void SetUp() override
  {
    // The header dictionary is set before the database is made and opened.
    env.global.aDictHab = dictionary.header;
    heide = make("Heide", 5, dictionary);
    ASSERT_TRUE(open(heide));
  }
  DbEntry heide;
};

TEST_F(HeaderDialogs, DeleteDialogCountsMarksRangeAndList)
{
  DeleteChoice choice;
  std::unique_ptr<QDialog> dialog(makeDeleteRelevesDialog(0, choice));
  QLabel* text = control<QLabel>(*dialog, 1102);
  QPushButton* remove = control<QPushButton>(*dialog, 103);
  ASSERT_TRUE(text && remove);
  EXPECT_EQ(text->text(), "0 releves are already marked for deletion ");
  EXPECT_FALSE(remove->isEnabled());
  // The range is queued first, because the click on 101 asks for it at once.
  ui.answerRange({"100", "120"});
  control<QPushButton>(*dialog, 101)->click();
  EXPECT_EQ(choice.lowest, 100);
  EXPECT_EQ(choice.highest, 120);
  // Both ends count: 120 - 100 + 1 = 21, whether or not the database has relevés with these
  // numbers.
  EXPECT_EQ(text->text(), "21 releve(s) to be deleted");
  ui.answerList({"7", "9"});
  control<QPushButton>(*dialog, 102)->click();
  EXPECT_EQ(choice.list, (std::vector<long>{7, 9}));
  EXPECT_TRUE(remove->isEnabled());
  screenshot(*dialog, "delete_releves.png");
  std::unique_ptr<QDialog> one(makeDeleteRelevesDialog(1, choice));
  // A fresh choice, so that the one marked relevé alone must enable the button. The earlier choice
  // already holds a range and a list.
  DeleteChoice none;
  std::unique_ptr<QDialog> marked(makeDeleteRelevesDialog(1, none));
  EXPECT_EQ(control<QLabel>(*marked, 1102)->text(), "1 releve is already marked for deletion ");
  EXPECT_TRUE(control<QPushButton>(*marked, 103)->isEnabled());
}

TEST_F(HeaderDialogs, ReplaceDialogFollowsTheFieldsKind)
{
  // One row for each kind of field. Only field 11 offers the three ways of matching, field 36 adds
  // to its contents instead of replacing them, and newLength is the most characters the new value
  // may have.
  const struct
  {
    int field;
    bool matchEnabled;
    int matchItems;
    QString otherCaption;
    int newLength;
  } cases[] = {{11, true, 3, "Replace with data from other item", 12},
               {13, false, 0, "Replace with data from other item", 5},
               {36, false, 0, "Add data from other item", 2000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    ReplaceOptions options;
    options.field = c.field;
    options.lowest = 2;
    options.highest = 5;
    std::unique_ptr<QDialog> dialog(makeReplaceItemDialog(options));
    // The field is already given in the options, so the dialog does not let it be changed.
    EXPECT_FALSE(control<QComboBox>(*dialog, 101)->isEnabled());
    EXPECT_FALSE(control<QCheckBox>(*dialog, 104)->isEnabled()) << "no conversion for these fields";
    EXPECT_EQ(control<QComboBox>(*dialog, 115)->isEnabled(), c.matchEnabled);
    EXPECT_EQ(control<QComboBox>(*dialog, 115)->count(), c.matchItems);
    EXPECT_EQ(control<QCheckBox>(*dialog, 113)->text(), c.otherCaption);
    EXPECT_EQ(control<QLineEdit>(*dialog, 110)->maxLength(), c.newLength);
    // Trimmed, because the number may be shown with padding.
    EXPECT_EQ(control<QLineEdit>(*dialog, 106)->text().trimmed(), "2");
    if (c.field == 11)
      screenshot(*dialog, "replace_item.png");
  }
  // A range that names no relevé keeps the dialog open; a good one fills the options.
  ReplaceOptions options;
  options.field = 11;
  std::unique_ptr<QDialog> dialog(makeReplaceItemDialog(options));
  control<QLineEdit>(*dialog, 106)->setText("4");
  control<QLineEdit>(*dialog, 107)->setText("9");
  control<QLineEdit>(*dialog, 109)->setText("abc");
  control<QLineEdit>(*dialog, 110)->setText("xyz");
  control<QComboBox>(*dialog, 115)->setCurrentIndex(1);
  control<QPushButton>(*dialog, 102)->click();
  // A dialog that has not been finished also reports Rejected, so this only shows that it was not
  // accepted. The single alert below proves that the click was handled and the range refused.
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  EXPECT_EQ(ui.texts("alert").size(), 1u);
  // Only the upper limit is corrected; the other entries must survive the refusal and reach the
  // options.
  control<QLineEdit>(*dialog, 107)->setText("5");
  control<QPushButton>(*dialog, 102)->click();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(options.lowest, 4);
  EXPECT_EQ(options.highest, 5);
  EXPECT_EQ(options.oldValue, "abc");
  EXPECT_EQ(options.newValue, "xyz");
  // Entry 1 of combo box 115 stands for AnyPart.
  EXPECT_EQ(options.match, ReplaceMatch::AnyPart);
  // Another item disables the old and new values.
  control<QCheckBox>(*dialog, 113)->setChecked(true);
  EXPECT_FALSE(control<QLineEdit>(*dialog, 109)->isEnabled());
  EXPECT_TRUE(control<QComboBox>(*dialog, 114)->isEnabled());
}

TEST_F(HeaderDialogs, TheNewValuePassesTheFieldsOwnCheck)
{
  // Field numbers count from one and the dictionary rows from zero, so row 12 is field 13, the one
  // chosen in the options below.
  DictEntry& altitude = env.global.aDict[dict::kHeaderGroup - 1][12];
  // The dict constants count from one as well. The entry is lengthened until both positions exist
  // and is never shortened, since its own size takes part in the maximum.
  altitude.resize(std::max<size_t>({altitude.size(), dict::kValidator, dict::kCaption}));
  altitude[dict::kValidator - 1] = XbValue::text("CHECK_1('cVar <= 900', , .F.)");
  altitude[dict::kCaption - 1] = XbValue::text("Altitude");
  // The check is stored as text and takes effect by compiling, so this must follow the change. An
  // error is caught here rather than showing up later as a check that does not run.
  env.global.Compile();
  ASSERT_TRUE(env.global.aCompileErrors.empty());
  BROWSE* browse = WBROWSE();
  browse->New();
  browse->OpenHab();
  ReplaceOptions options;
  options.field = 13;  // ALTITUDE
  options.lowest = 1;
  options.highest = 5;
  std::unique_ptr<QDialog> dialog(makeReplaceItemDialog(options));
  // 950 breaks cVar <= 900, so the alert names the caption and the value. 850 then passes in the
  // same dialog, which shows that a refusal leaves it usable.
  control<QLineEdit>(*dialog, 110)->setText("950");
  control<QPushButton>(*dialog, 102)->click();
  EXPECT_EQ(dialog->result(), QDialog::Rejected) << "stays open";
  EXPECT_EQ(ui.texts("alert"), std::vector<S>{"Input NOT correct (Altitude: 950)"});
  control<QLineEdit>(*dialog, 110)->setText("850");
  control<QPushButton>(*dialog, 102)->click();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(options.newValue, "850");
  // A value the check rewrites is stored as rewritten: "2" becomes the code "0002".
  DictEntry& code = env.global.aDict[dict::kHeaderGroup - 1][9];  // AUTHOR, C 4
  code.resize(std::max<size_t>(code.size(), dict::kValidator));
  code[dict::kValidator - 1] = XbValue::text("CHECK_3()");
  env.global.Compile();
  ASSERT_TRUE(env.global.aCompileErrors.empty());
  ReplaceOptions author;
  // Field 10 is dictionary row 9, changed above.
  author.field = 10;
  author.lowest = 1;
  author.highest = 5;
  std::unique_ptr<QDialog> authorDialog(makeReplaceItemDialog(author));
  control<QLineEdit>(*authorDialog, 110)->setText("2");
  control<QPushButton>(*authorDialog, 102)->click();
  EXPECT_EQ(authorDialog->result(), QDialog::Accepted);
  EXPECT_EQ(author.newValue, "0002");
  OBROWSE(true);
}

TEST_F(HeaderDialogs, DerivedColumnDialogsEnableAddOnceSomethingIsChosen)
{
  DiversityChoice diversity;
  diversity.range = {1, 5};
  std::unique_ptr<QDialog> d(makeDiversityDialog(diversity));
  QPushButton* add = button(*d, "&Add");
  ASSERT_TRUE(add);
  EXPECT_FALSE(add->isEnabled());
  // Check box 119 belongs to the second of the four indices, hence true in the second place only.
  control<QCheckBox>(*d, 119)->setChecked(true);
  EXPECT_TRUE(add->isEnabled());
  screenshot(*d, "add_diversity.png");
  add->click();
  EXPECT_EQ(diversity.indices, (std::array<bool, 4>{false, true, false, false}));

  IndicatorChoice indicators;
  indicators.range = {1, 5};
  std::unique_ptr<QDialog> i(makeIndicatorDialog({{"F", "Moisture", 4, 0}, {"R", "Acidity", 4, 0}}, true, indicators));
  add = button(*i, "&Add");
  EXPECT_FALSE(add->isEnabled()) << "no item chosen";
  // Items are returned as positions counted from zero: choosing the second entry, Acidity, gives
  // {1}.
  control<QListWidget>(*i, 116)->item(1)->setSelected(true);
  EXPECT_TRUE(add->isEnabled()) << "Mean is preset";
  for (QRadioButton* r : i->findChildren<QRadioButton*>())
    if (r->text() == "Ordinal (0-9)")
      r->setChecked(true);
  // Each box is flipped from its preset state. The moss layer thereby becomes an excluded layer,
  // 9, and Mosses drops out of the groups, leaving the third of the six flags false.
  for (QCheckBox* b : i->findChildren<QCheckBox*>())
    if (b->text() == "9 Moss layer" || b->text() == "Mosses")
      b->setChecked(!b->isChecked());
  screenshot(*i, "add_indicator_values.png");
  add->click();
  EXPECT_EQ(indicators.items, std::vector<int>{1});
  EXPECT_EQ(indicators.scaling, IndicatorScaling::Ordinal);
  EXPECT_EQ(indicators.excludedLayers, std::vector<int>{9});
  EXPECT_EQ(indicators.groups, (std::array<bool, 6>{true, true, false, true, true, true}));
  EXPECT_TRUE(indicators.combine);

  SpeciesGroupChoice groups;
  groups.range = {2, 3};
  std::unique_ptr<QDialog> g(makeSpeciesGroupDialog(groups));
  add = button(*g, "&Add");
  EXPECT_FALSE(add->isEnabled());
  control<QListWidget>(*g, 116)->item(2)->setSelected(true);
  screenshot(*g, "add_species_groups.png");
  add->click();
  EXPECT_EQ(groups.groups, std::vector<int>{2});
  // The range given beforehand passes through the dialog unchanged.
  EXPECT_EQ(groups.range.lowest, 2);
}

} // namespace
