/*
 * Makes the common parts of dialogs: numbered buttons and boxes, the row of closing buttons, a
 * folder picker button and a text entry for blank-padded values. Each numbered control gets its
 * object name from controlName(), so it can be found by its number. Values enter an entry through
 * setEntryText() and leave through trimmedText(), which both trim, so padding stays out of the
 * field. Widgets belong to the parent passed in.
 */
#include "foundation/ui/gui/dialog_controls.h"

#include <QCheckBox>
#include <QRadioButton>

#include <algorithm>

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "foundation/ui/get_file.h"
#include "foundation/ui/gui/qt_convert.h"
#include "foundation/ui/ui.h"
#include "foundation/text/xbase_text.h"

namespace dialog_controls {

QString controlName(int number) { return QString("c%1").arg(number); }

QPushButton* numberedButton(const QString& text, int number, QWidget* parent)
{
  auto* b = new QPushButton(text, parent);
  b->setObjectName(controlName(number));
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
  // the one with the focus.
  b->setAutoDefault(false);
  return b;
}

QCheckBox* numberedCheckBox(const QString& text, int number, bool checked, QWidget* parent)
{
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(controlName(number));
  box->setChecked(checked);
  return box;
}

QRadioButton* numberedRadioButton(const QString& text, int number, bool checked, QWidget* parent)
{
  auto* button = new QRadioButton(text, parent);
  button->setObjectName(controlName(number));
  button->setChecked(checked);
  return button;
}

QPushButton* helpButton(int topic, QWidget* parent)
{
  QPushButton* b = numberedButton("&Help", 998, parent);
  // The topic is copied into the handler, which lives as long as the button.
  QObject::connect(b, &QPushButton::clicked, b, [topic] { ui().showHelpTopic(topic); });
  return b;
}

// Cancel and Help are connected here, but the OK button is returned unconnected and the caller
// must give it its action. The row must also be put into the dialog's layout by the caller. A help
// topic of 0 leaves the Help button out.
ButtonRow buttonRow(QDialog* dialog, const QString& okText, bool cancel, int helpTopic)
{
  auto* row = new QHBoxLayout;
  QPushButton* ok = numberedButton(okText, 1, dialog);
  ok->setDefault(true);
  // The stretch comes first and pushes the buttons to the right edge.
  row->addStretch();
  row->addWidget(ok);
  if (cancel) {
    QPushButton* c = numberedButton("&Cancel", 2, dialog);
    QObject::connect(c, &QPushButton::clicked, dialog, &QDialog::reject);
    row->addWidget(c);
  }
  if (helpTopic != 0)
    row->addWidget(helpButton(helpTopic, dialog));
  return {row, ok};
}

QToolButton* folderButton(int number, QLineEdit* target, QWidget* parent)
{
  auto* b = new QToolButton(parent);
  b->setObjectName(controlName(number));
  b->setIcon(QIcon::fromTheme("folder", QApplication::style()->standardIcon(QStyle::SP_DirIcon)));
  b->setToolTip("Select a directory");
  // The button takes the focus by Tab but not by a click, so a click leaves the focus where it
  // was.
  b->setFocusPolicy(Qt::TabFocus);
  // With the entry as context object the handler is dropped when the entry is destroyed.
  QObject::connect(b, &QToolButton::clicked, target, [target] {
    const std::string chosen = GETDIR({}, trimmedText(target));
    if (chosen.empty())
      return;
    // setText() cuts a text at the maximum length, so the limit is raised first for a longer path;
    // it is never lowered.
    target->setMaxLength(std::max(target->maxLength(), static_cast<int>(chosen.size())));
    setEntryText(target, chosen);
  });
  return b;
}

QLineEdit* paddedEntry(int number, const std::string& value, int width, QWidget* parent)
{
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(controlName(number));
  // A value longer than `width` widens the limit instead of being cut.
  edit->setMaxLength(std::max(width, static_cast<int>(value.size())));
  setEntryText(edit, value);
  // A padded value set by the program (not typed) would fill the field up to
  // its maximum length and swallow every key typed after it: trim it.
  QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
    // setText() clears the modified flag and typing sets it, so blanks typed by the user stay. The
    // inner setEntryText() may signal again, but the blanks are gone by then and the handler
    // stops.
    if (!edit->isModified() && text.trimmed() != text)
      setEntryText(edit, fromQt(text));
  });
  return edit;
}

void setEntryText(QLineEdit* edit, const std::string& value)
{
  edit->setText(toQt(xbase_text::trim(value)));
  // setText() leaves the cursor at the end; moving it to the front shows the beginning of a long
  // value.
  edit->setCursorPosition(0);
}

QString padded(const std::string& value, int width)
{
  QString text = toQt(value);
  // The length is measured after conversion, in QString characters: "ab" with width 5 gets three
  // blanks. A longer text is not cut, unlike in xbase_text::padRight().
  if (text.size() < width)
    text += QString(width - text.size(), ' ');
  return text;
}

std::string trimmedText(const QLineEdit* edit) { return xbase_text::trim(fromQt(edit->text())); }

} // namespace dialog_controls
