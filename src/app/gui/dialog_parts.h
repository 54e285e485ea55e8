#pragma once
// Pieces the header maintenance dialogs share: the dialog itself, relevé-number entries and the range check.

#include <string>

#include "app/derived_columns.h"

class QDialog;
class QLineEdit;
class QWidget;

namespace dialog_parts {

// A dialog under the active window, named and captioned as documented.
QDialog* newDialog(const char* name, const char* caption);
// A relevé-number entry (six digits) with its control number; empty for 0.
QLineEdit* numberEntry(int number, long value, QWidget* parent);
ReleveRange rangeOf(const QLineEdit* lowest, const QLineEdit* highest);
// True when the range names existing relevés; otherwise the user is told.
bool checkRange(const ReleveRange& range);

} // namespace dialog_parts
