#pragma once
// Text helpers with the xBase meaning of TRIM, LTRIM, PADR, VAL, STRTRAN and word splitting at blanks.

#include <string>
#include <string_view>
#include <vector>

namespace xbase_text {

// Blanks are the space character only, as in the xBase trims.
std::string trimRight(std::string_view text);
std::string trimLeft(std::string_view text);
std::string trim(std::string_view text);
// Padded with blanks to `width`, or cut to it.
std::string padRight(std::string_view text, int width);
// The first `count` characters (all when the text is shorter).
std::string left(std::string_view text, std::size_t count);
// Every occurrence of `what` replaced by `with`, scanning left to right.
std::string replaceAll(std::string_view text, std::string_view what, std::string_view with);
// Words between blanks; runs of blanks and leading or trailing blanks give no empty words.
std::vector<std::string> splitWords(std::string_view text);
// The leading number of the text after leading blanks: optional sign, digits,
// optional decimal point and digits. 0 when there is none.
double val(std::string_view text);
// The shortest decimal text of `value` with at most `decimals` decimals ("45", "0.05").
std::string numberText(double value, int decimals);
// Rounded half away from zero to `decimals` decimals.
double round(double value, int decimals);

} // namespace xbase_text
