#pragma once
// Controls that the option dialogs of the text exports share: numbered check boxes, labelled file and text entries, and numbered radio groups.

#include <string>
#include <vector>

#include <QString>

class EXPORT;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QVBoxLayout;
class QWidget;

namespace export_controls {

// File names are held padded to this width.
constexpr int kFileWidth = 255;
// The width of a dialog with several file fields or option groups, in pixels.
constexpr int kDialogWidth = 440;

QCheckBox* checkBox(const QString& text, int number, bool checked, QWidget* parent);
// A row of a label and an entry (control `number`) holding `value` padded to `width`.
QLineEdit* entryRow(QVBoxLayout* layout, const QString& label, int number, const std::string& value, int width,
                    QWidget* parent);
// A framed group of radio buttons, one per {control number, text}; the
// group's ids are the 1-based positions, `chosen` is checked.
QButtonGroup* radioGroup(QVBoxLayout* layout, const QString& title, const std::vector<std::pair<int, QString>>& buttons,
                         int chosen, QWidget* parent);

// Checks the further file names of a dialog in the target folder of slot 1
// as the output file is checked; the enabled fields only.
bool filesAcceptable(const EXPORT& exporter, const std::vector<QLineEdit*>& files);

} // namespace export_controls
