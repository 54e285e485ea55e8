#pragma once
// Transform(value, picture): formatting of values through xBase pictures ("@!", "999.99", "@R 99-99").

#include <string>
#include <string_view>

class XbValue;

namespace xbpicture {

// The value formatted by `picture`: function flags "@!" (capitals), "@R"
// (template literals inserted), "@Z" (zero shown blank), "@B" (numbers
// left-aligned), "@(" (negative numbers in parentheses), "@X" and "@C"
// (" DB" after negative, " CR" after positive numbers), "@E" (point and
// comma swapped), then an optional template of 9 # ! A N X . , and
// literals. A number too wide for its template shows "*" in every digit
// slot and comma, keeping the point.
std::string transform(const XbValue& value, std::string_view picture);

// The display text of a value as cValToChar gives it: numbers without
// leading blanks, dates as dd/mm/yyyy, logicals ".T." or ".F.", nil "NIL".
std::string valueText(const XbValue& value);

} // namespace xbpicture
