#include "maps/degree_texts.h"

#include <cctype>
#include <cmath>
#include <vector>

#include "foundation/settings/global.h"
#include "foundation/text/degree_values.h"
#include "foundation/files/program_ini.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini_file.h"

namespace {

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Degrees, minutes and seconds separated by blanks ("52 15 36", "5 30");
// nothing for another number of parts. A minus before the degrees holds for
// the whole value.
std::optional<double> blankSeparated(const std::string& text)
{
  const std::vector<std::string> parts = xbase_text::splitWords(text);
  if (parts.size() != 2 && parts.size() != 3)
    return std::nullopt;
  const bool negative = parts[0].starts_with("-");
  double value = std::fabs(xbase_text::val(parts[0])) + xbase_text::val(parts[1]) / 60;
  if (parts.size() == 3)
    value += xbase_text::val(parts[2]) / 3600;
  return negative ? -value : value;
}

// Degrees in characters 1-2, minutes in 3-4, seconds in 5-6, points left out.
double fixedPositions(const std::string& text)
{
  std::string digits;
  for (const char c : text)
    if (c != '.')
      digits += c;
  return degree_values::fromPairs(digits);
}

// The text read position by position against the format string.
double byFormatString(const std::string& text, const std::string& format)
{
  std::string degrees, minutes, seconds;
  bool negative = false;
  for (size_t i = 0; i < text.size() && i < format.size(); ++i) {
    const char c = text[i];
    const bool number = isDigit(c) || c == '.';
    switch (format[i]) {
    case 'D':
      if (c == '-')
        negative = true;
      else if (number)
        degrees += c;
      break;
    case 'M':
      if (number)
        minutes += c;
      break;
    case 'S':
    case '.':
      if (number)
        seconds += c;
      break;
    default:
      break;
    }
  }
  const double value = xbase_text::val(degrees) + xbase_text::val(minutes) / 60 + xbase_text::val(seconds) / 3600;
  return negative ? -value : value;
}

// One text of the degrees-minutes-seconds formats: by the format string, or
// by fixed positions without one. A value with a decimal point is decimal
// degrees, unless the format string has its own point at that place.
double degreesByPosition(const std::string& text, const std::string& pattern)
{
  if (const std::optional<double> decimal = degree_values::decimalDegrees(text)) {
    const size_t point = text.find('.');
    if (point >= pattern.size() || pattern[point] != '.')
      return *decimal;
  }
  return pattern.empty() ? fixedPositions(text) : byFormatString(text, pattern);
}

} // namespace

LongLatFormat currentLongLatFormat()
{
  LongLatFormat f;
  if (const GLOBAL* global = OGLOBAL())
    f.format = global->nFormatLongLat;
  if (!programIniPath().empty())
    f.formatString = codepage::upper(xbase_text::trim(IniFile::read(programIniPath(), "User", "Formatstring long/lat")));
  return f;
}

std::optional<LongLat> longLatConversion(const std::string& longitude, const std::string& latitude,
                                         const LongLatFormat& format)
{
  const std::string lon = xbase_text::trim(longitude), lat = xbase_text::trim(latitude);
  if (lon.empty() || lat.empty())
    return std::nullopt;
  std::optional<LongLat> read;
  if (format.format != 1) {
    const std::string pattern = codepage::upper(xbase_text::trim(format.formatString));
    read = LongLat{degreesByPosition(lon, pattern), degreesByPosition(lat, pattern)};
  } else if (lon.find(' ') == std::string::npos || lat.find(' ') == std::string::npos) {
    read = LongLat{xbase_text::val(lon), xbase_text::val(lat)};
  } else if (const std::optional<double> x = blankSeparated(lon), y = blankSeparated(lat); x && y) {
    read = LongLat{*x, *y};
  }
  if (!read || !degree_values::within(read->first, degree_values::kLongitudeLimit) ||
      !degree_values::within(read->second, degree_values::kLatitudeLimit))
    return std::nullopt;
  return read;
}

std::optional<LongLat> LONGLATCONVERSION(const std::string& longitude, const std::string& latitude)
{
  return longLatConversion(longitude, latitude, currentLongLatFormat());
}

std::string DEC2LONG(double degrees) { return degree_values::joined(degrees, "-"); }

// The "-" is the whole mark of the south: a value that comes signed already gives its magnitude.
std::string DEC2LAT(double degrees) { return "-" + DEC2LONG(std::fabs(degrees)); }
