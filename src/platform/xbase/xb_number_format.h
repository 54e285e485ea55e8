#pragma once
// xBase number formatting: rounding half away from zero, Str widths and "*" on overflow.

#include <string>
#include <string_view>

class XbValue;

namespace xbnum {

// Decimals that arithmetic on non-integral results shows (SET DECIMALS).
constexpr int kSetDecimals = 2;

// Rounds half away from zero; a value one binary step below a half (2.675)
// still rounds up, as the decimal text suggests.
double round(double value, int decimals);

// Appends `value` right-aligned in `width` characters with `decimals`
// digits after the point; `width` asterisks when it does not fit.
void appendFixed(std::string& out, double value, int width, int decimals);

// The width Str gives a number value without a width argument: its own
// display width, else 10 (20 for large values) plus the decimals.
int defaultWidth(const XbValue& value);

// Str(value) without width: default width and the value's decimals.
std::string str(const XbValue& value);
// A number as a user is shown it (an entry field, a message): Str(value)
// without its leading blanks, or, for a value too wide for its own display
// width, all its digits with its decimals, never asterisks.
std::string shownText(const XbValue& value);

// A number as a whole count, truncated toward zero and held within
// +-1e12; NaN gives 0. Counts, positions and day offsets go through this so
// no out-of-range value reaches an integer conversion.
long toCount(double value);

// The digits of `text` read as a number the way Val does (leading blanks,
// sign, digits, one point); `decimals` receives the digits after the point.
double parse(std::string_view text, int& decimals);

} // namespace xbnum
