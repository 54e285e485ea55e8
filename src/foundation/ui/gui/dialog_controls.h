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

// Folder entry fields hold their text padded with blanks to this width.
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
// A folder button: picks a folder and puts it, padded, into `target`.
QToolButton* folderButton(int number, QLineEdit* target, QWidget* parent);
// An entry field with its control number, holding `value` padded to `width`.
QLineEdit* paddedEntry(int number, const std::string& value, int width, QWidget* parent);
// The ANSI text padded with blanks to `width` characters.
QString padded(const std::string& value, int width);
// The entry's text as ANSI bytes, without leading and trailing blanks.
std::string trimmedText(const QLineEdit* edit);

} // namespace dialog_controls
