#pragma once
// Short text tasks shared by many modules: splitting, capitalising, remarks on one line, binary search, position precision.

#include <optional>
#include <string>
#include <vector>

// The parts of `text` between delimiters (the delimiter may be several
// characters long); an empty text gives one empty part.
std::vector<std::string> CDADELIMIT(const std::string& text, const std::string& delimiter = ";");
// The lines of a text without their line ends (CR LF or LF); no empty last line after a final line end.
std::vector<std::string> textLines(const std::string& text);
std::string STRCAPFIRST(const std::string& text);
// Data (a name, a value) as it goes into a menu or button caption: "&"
// doubled, so that it shows as itself and marks no shortcut letter.
std::string captionData(const std::string& text);

template <class T>
T DEFAULTVALUE(const std::optional<T>& value, const T& def)
{
  return value ? *value : def;
}

// The value of a whole decimal number written with "." as its point (an
// optional leading "+"), whatever the locale says; nothing for any other
// text, an infinite value or NaN.
std::optional<double> decimalNumber(const std::string& text);
// True when `text` occurs within ".0123456789".
bool ISNUMBER(const std::string& text);
// 1-based position of `value` in the sorted `array` between the 1-based
// positions `low` and `high`, 0 when absent. An element matches when it
// begins with `value`.
long BINSCAN(const std::vector<std::string>& array, const std::string& value, long low, long high);
long BINSCAN(const std::vector<double>& array, double value, long low, long high);
// Runs of blanks reduced to one and each CR LF as " / ".
std::string TRANSFORMREMARKS(const std::string& text);
// Precision class 0..5 of a position given as a grid code and x, y in metres.
int RESOLUTIE(const std::string& gridCode, double x, double y);
