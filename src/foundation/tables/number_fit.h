#pragma once
// Numbers stored into numeric fields only where they fit: a value too wide leaves the field empty and says so.

#include <string>

class WorkArea;

// Stores `value`, rounded to the field's decimals, in the numeric field
// `name` of the current record when it fits the field's width. A value too
// wide blanks the field and gives the message that names it; an empty text
// otherwise (also when the table lacks the field).
std::string putFittingNumber(WorkArea& area, const std::string& name, double value);
