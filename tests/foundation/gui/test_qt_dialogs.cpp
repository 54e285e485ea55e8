/*
 * Checks the general-purpose dialogs: text prompt, list, range, item list, wait message and
 * progress bar. Most are built directly and never run modally; their controls are fetched by
 * object name, changed, and read back through the dialog's accessors. The progress bar is the
 * exception, since its static run() creates the dialog and calls the work while it is showing.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QValidator>

#include "foundation/ui/gui/define_list_dialog.h"
#include "foundation/ui/gui/dialog_geometry.h"
#include "foundation/ui/gui/msg_get_dialog.h"
#include "foundation/ui/gui/msg_list_dialog.h"
#include "foundation/ui/gui/progress_bar_dialog.h"
#include "foundation/ui/gui/range_dialog.h"
#include "foundation/ui/gui/wait_dialog.h"
#include "modal.h"

using dialog_geometry::px;

namespace {

TEST(MsgGetDialog, BuildsItsControls)
{
  MsgGetDialog dialog("Title", "Label", "value");
  EXPECT_EQ(dialog.windowTitle(), "Title");
  EXPECT_EQ(child<QLabel>(&dialog, "label")->text(), "Label");
  EXPECT_EQ(child<QLineEdit>(&dialog, "value")->text(), "value");
  EXPECT_EQ(child<QPushButton>(&dialog, "ok")->text(), "&Ok");
  EXPECT_EQ(child<QPushButton>(&dialog, "cancel")->text(), "&Cancel");
  EXPECT_EQ(child<QLabel>(&dialog, "label")->size(), QSize(px(250), px(15)));
}

// A prompt of two lines shows whole, and a value padded to its width starts
// empty at the left, takes no more than the width and comes back padded.
TEST(MsgGetDialog, LongPromptAndPaddedValueFit)
{
  const QString prompt = "Use 'D' for degrees, 'M' for minutes, 'S' for seconds, \r\nand '.' for decimal point";
  // The 56 blanks carry the width of the value: they set the maximum length, but the entry itself
  // shows empty.
  MsgGetDialog dialog("Format for Latitude/Logitude", prompt, QString(56, ' '));
  auto* label = child<QLabel>(&dialog, "label");
  auto* value = child<QLineEdit>(&dialog, "value");
  // heightForWidth() is the height the wrapped text needs at the label's actual width, so this
  // holds for whatever font is in use.
  EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "the second line is cut";
  EXPECT_GE(value->y(), label->geometry().bottom()) << "the entry covers the prompt";
  EXPECT_LE(child<QPushButton>(&dialog, "ok")->geometry().bottom(), dialog.height());
  EXPECT_EQ(value->text(), "");
  EXPECT_EQ(value->maxLength(), 56);
  QTest::keyClicks(value, "DD MM SS.S");
  EXPECT_EQ(value->text(), "DD MM SS.S");
  // The padding is put back on the way out: ten typed characters and 46 blanks.
  EXPECT_EQ(dialog.value(), QString("DD MM SS.S").leftJustified(56));
  // Ten characters are already there, so only 46 of the 60 typed ones fit.
  QTest::keyClicks(value, QString(60, 'x'));
  EXPECT_EQ(value->text().size(), 56) << "typing stops at the width";
}

TEST(MsgListDialog, ListAndButtonsFollowTheSize)
{
  MsgListDialog dialog({"a", "b", "c"}, "Array list", "&Close");
  auto* list = child<QListWidget>(&dialog, "list");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(dialog.chosen(), 0) << "the first element starts selected";
  dialog.resize(500, 400);
  // Qt holds back the resize event of a hidden widget until it is shown, so the layout can only be
  // checked after this.
  dialog.show();
  EXPECT_EQ(list->size(), QSize(500 - px(20), 400 - px(69)));
  EXPECT_EQ(child<QPushButton>(&dialog, "cancel")->pos(), QPoint(px(3), 400 - px(60)));
  // The action button keeps its distance from the right edge and cancel from the left; both sit
  // px(60) above the bottom.
  EXPECT_EQ(child<QPushButton>(&dialog, "action")->pos(), QPoint(500 - px(86), 400 - px(60)));
  EXPECT_EQ(child<QPushButton>(&dialog, "action")->text(), "&Close");
  list->setCurrentRow(2);
  EXPECT_EQ(dialog.chosen(), 2);
}

TEST(RangeDialog, EditsBothLimits)
{
  RangeDialog dialog("0", "0", "999", true);
  EXPECT_EQ(dialog.windowTitle(), "Define range for items to be selected");
  auto* lower = child<QLineEdit>(&dialog, "c101");
  auto* upper = child<QLineEdit>(&dialog, "c102");
  ASSERT_TRUE(lower && upper);
  // The limit follows the three digits of the picture "999".
  EXPECT_EQ(lower->maxLength(), 3);
  ASSERT_NE(lower->validator(), nullptr);
  // "-1.5" is acceptable although it has four characters, because the length limit belongs to the
  // entry and not to the validator.
  for (const auto& [text, state] : {std::pair{QString("12"), QValidator::Acceptable},
                                    std::pair{QString("-1.5"), QValidator::Acceptable},
                                    std::pair{QString("1x2"), QValidator::Invalid}}) {
    // validate() takes both arguments by non-const reference and may change them, so it gets
    // copies.
    QString t = text;
    int at = 0;
    EXPECT_EQ(lower->validator()->validate(t, at), state) << t.toStdString();
  }
  EXPECT_NE(child<QPushButton>(&dialog, "c1"), nullptr);
  // A limit that nobody edited comes back as it was passed in.
  EXPECT_EQ(dialog.upper(), "0");
}

TEST(DefineListDialog, AddAndRemove)
{
  DefineListDialog dialog({}, "", false);
  EXPECT_EQ(dialog.windowTitle(), "Create list of items");
  auto* entry = child<QLineEdit>(&dialog, "c101");
  auto* add = child<QPushButton>(&dialog, "c102");
  auto* remove = child<QPushButton>(&dialog, "c103");
  auto* list = child<QListWidget>(&dialog, "c104");
  ASSERT_TRUE(entry && add && remove && list && child<QPushButton>(&dialog, "c998"));
  // Without a picture a text entry starts as 30 blanks, and adding an item puts it back to that
  // state.
  EXPECT_EQ(entry->text(), QString(30, ' '));
  EXPECT_FALSE(remove->isEnabled()) << "the list passed in was empty";
  entry->setText("Quercus");
  add->click();
  EXPECT_EQ(entry->text(), QString(30, ' ')) << "the entry is emptied";
  // Blanks alone count as empty, so this click leaves the list with just "Quercus".
  entry->setText("   ");
  add->click();
  EXPECT_EQ(dialog.items(), QStringList{"Quercus"}) << "an empty entry is not added";

  // A list that already has items starts with the remove button enabled; removing row 0 takes out
  // "a" and leaves "b".
  DefineListDialog filled({"a", "b"}, "", false);
  auto* removeFilled = child<QPushButton>(&filled, "c103");
  EXPECT_TRUE(removeFilled->isEnabled());
  child<QListWidget>(&filled, "c104")->setCurrentRow(0);
  removeFilled->click();
  EXPECT_EQ(filled.items(), QStringList{"b"});
}

TEST(DefineListDialog, NumbersStartAtZero)
{
  DefineListDialog dialog({}, "999", true);
  auto* entry = child<QLineEdit>(&dialog, "c101");
  EXPECT_EQ(entry->text(), "0");
  // For numbers 0 plays the part of the empty entry: adding it does nothing, while 42 is added and
  // the entry returns to "0".
  entry->setText("0");
  child<QPushButton>(&dialog, "c102")->click();
  entry->setText("42");
  child<QPushButton>(&dialog, "c102")->click();
  EXPECT_EQ(dialog.items(), QStringList{"42"});
  EXPECT_EQ(entry->text(), "0");
}

TEST(WaitDialog, CaptionOnlyWithATitle)
{
  WaitDialog plain("Please, wait...", "");
  // Without a title the window has no frame at all; with one it keeps the normal frame.
  EXPECT_TRUE(plain.windowFlags() & Qt::FramelessWindowHint);
  WaitDialog titled("Reading", "Import of the relev\u00e9s");
  EXPECT_FALSE(titled.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_GT(titled.height(), plain.height()) << "a fourth row for the caption";
  titled.setText("Reading 2");
  EXPECT_EQ(titled.text(), "Reading 2");
}

} // namespace

// The transfer runs while the dialog shows its bar, which follows the work's
// position; the dialog is gone when the work ends. Its picture goes to
// QD_SCREENSHOT_DIR/progress_bar.png when set.
TEST(ProgressBarDialog, ShowsTheTransferAndClosesAfterIt)
{
  // A QPointer turns null when its object is deleted, so the final check works whether run()
  // destroys the dialog or only hides it.
  QPointer<ProgressBarDialog> seen;
  ProgressBarDialog::run([&](Meter& meter) {
    auto* dialog = dynamic_cast<ProgressBarDialog*>(&meter);
    // A failed ASSERT leaves only this lambda, not the test; seen then stays null.
    ASSERT_NE(dialog, nullptr);
    seen = dialog;
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->objectName(), "ProgressBar");
    EXPECT_EQ(dialog->bar()->objectName(), "c101");
    // The total becomes the maximum of the bar, so positions are passed on unscaled: 2000 of 6000.
    meter.setTotal(6000);
    meter.set(2000);
    EXPECT_EQ(dialog->bar()->value(), 2000);
    EXPECT_EQ(dialog->bar()->maximum(), 6000);
    meter.set(4000);
    if (const char* folder = std::getenv("QD_SCREENSHOT_DIR"))
      dialog->grab().save(QString::fromLocal8Bit(folder) + "/progress_bar.png");
    // Esc does not end a transfer.
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
  });
  EXPECT_TRUE(seen.isNull() || !seen->isVisible());
}
