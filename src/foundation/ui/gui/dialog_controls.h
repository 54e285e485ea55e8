#pragma once
// Controls that the settings dialogs share: numbered buttons, the folder button, the help button and padded entries.

#include <string>

#include <QString>

class QCheckBox;
class QDialog;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QWidget;

namespace dialog_controls {

// Folder entry fields take up to this many characters; the stored value is
// padded with blanks to it.
constexpr int kFolderWidth = 160;

QString controlName(int number);
// A push button whose objectName is its control number ("c1").
QPushButton* numberedButton(const QString& text, int number, QWidget* parent);
// A check box whose objectName is its control number.
QCheckBox* numberedCheckBox(const QString& text, int number, bool checked, QWidget* parent);
// A radio button whose objectName is its control number.
QRadioButton* numberedRadioButton(const QString& text, int number, bool checked, QWidget* parent);
// Button 998: shows the help topic.
QPushButton* helpButton(int topic, QWidget* parent);
// The row of buttons under a dialog, right-aligned: `okText` (1, the default
// button), Cancel (2, which rejects) when `cancel`, Help (998) when
// `helpTopic` is not 0. The caller connects button 1.
struct ButtonRow
{
  QHBoxLayout* layout;
  QPushButton* ok;
};
ButtonRow buttonRow(QDialog* dialog, const QString& okText, bool cancel, int helpTopic = 0);
// A folder button: picks a folder and puts it into `target`.
QToolButton* folderButton(int number, QLineEdit* target, QWidget* parent);
// An entry field with its control number for a value stored padded to
// `width`: it shows the trimmed value and takes up to `width` characters
// (more when the value is longer), so typing works without selecting first.
// Padding belongs where the value is stored.
QLineEdit* paddedEntry(int number, const std::string& value, int width, QWidget* parent);
// Shows the ANSI `value` trimmed in `edit`, from its first character.
void setEntryText(QLineEdit* edit, const std::string& value);
// The ANSI text padded with blanks to `width` characters, as a stored value
// holds it; an entry shows the value through setEntryText instead.
QString padded(const std::string& value, int width);
// The entry's text as ANSI bytes, without leading and trailing blanks.
std::string trimmedText(const QLineEdit* edit);

} // namespace dialog_controls
