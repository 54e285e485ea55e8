#pragma once
// Values of outside sources written to the current header record by field name: numbers to numeric fields, text to the others.

#include <string>

#include "platform/table/table_status.h"

class WorkArea;

namespace header_values {
// Writes `value` (program text) to field `name` when the table has it: a
// numeric field takes its number (times `factor`, "," read as ".") and stays
// blank for a blank value, a character field takes the text. NotFound when
// the table lacks the field; a number too wide for its field is refused
// (TooWide, naming both).
TableStatus put(WorkArea& hab, const std::string& name, const std::string& value, double factor = 1);
TableStatus putNumber(WorkArea& hab, const std::string& name, double value);
// A whole number as text padded on the left with zeros to `width`.
std::string zeroPadded(long value, size_t width);
} // namespace header_values
