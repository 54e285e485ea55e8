#pragma once
// Values of outside sources written to the current header record by field name: numbers to numeric fields, text to the others.

#include <string>

class WorkArea;

namespace header_values {
// Writes `value` (program text) to field `name` when the table has it: a
// numeric field takes its number (times `factor`, "," read as "."), a
// character field the text. False when the table lacks the field or the
// value could not be stored.
bool put(WorkArea& hab, const std::string& name, const std::string& value, double factor = 1);
bool putNumber(WorkArea& hab, const std::string& name, double value);
// A whole number as text padded on the left with zeros to `width`.
std::string zeroPadded(long value, size_t width);
} // namespace header_values
