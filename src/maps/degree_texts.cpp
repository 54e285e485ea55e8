#include "maps/degree_texts.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

#include "foundation/settings/global.h"
#include "foundation/files/program_ini.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini_file.h"
#include "platform/xbase/xb_number_format.h"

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
  const auto part = [&digits](size_t from) {
    return from < digits.size() ? xbase_text::val(digits.substr(from, 2)) : 0.0;
  };
  return part(0) + part(2) / 60 + part(4) / 3600;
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

// Rounds away the binary noise of 60 x a fraction before it is cut.
double roundedForCut(double value) { return std::round(value * 1e9) / 1e9; }

std::string twoDigits(double value)
{
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02ld", xbnum::toCount(value));
  return buffer;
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
  if (format.format == 1) {
    if (lon.find(' ') == std::string::npos || lat.find(' ') == std::string::npos)
      return LongLat{xbase_text::val(lon), xbase_text::val(lat)};
    const std::optional<double> x = blankSeparated(lon), y = blankSeparated(lat);
    if (!x || !y)
      return std::nullopt;
    return LongLat{*x, *y};
  }
  const std::string pattern = codepage::upper(xbase_text::trim(format.formatString));
  if (pattern.empty())
    return LongLat{fixedPositions(lon), fixedPositions(lat)};
  return LongLat{byFormatString(lon, pattern), byFormatString(lat, pattern)};
}

std::optional<LongLat> LONGLATCONVERSION(const std::string& longitude, const std::string& latitude)
{
  return longLatConversion(longitude, latitude, currentLongLatFormat());
}

std::string DEC2LONG(double degrees)
{
  const double value = roundedForCut(std::isfinite(degrees) ? std::fabs(degrees) : 0);
  const double whole = std::floor(value);
  const double minutesValue = roundedForCut((value - whole) * 60);
  const double minutes = std::floor(minutesValue);
  const double seconds = std::floor(roundedForCut((minutesValue - minutes) * 60));
  return std::string(degrees < 0 ? "-" : "") + twoDigits(whole) + "-" + twoDigits(minutes) + "-" + twoDigits(seconds);
}

std::string DEC2LAT(double degrees) { return "-" + DEC2LONG(degrees); }
