#include "foundation/text/degree_values.h"

#include <cmath>
#include <cstdio>

#include "foundation/text/text_functions.h"
#include "foundation/text/xbase_text.h"

namespace degree_values {

namespace {

// Rounds away the binary noise of 60 x a fraction before it is cut.
double roundedForCut(double value) { return std::round(value * 1e9) / 1e9; }

std::string twoDigits(long value)
{
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02ld", value);
  return buffer;
}

double pairAt(const std::string& text, size_t from)
{
  return from < text.size() ? xbase_text::val(text.substr(from, 2)) : 0.0;
}

} // namespace

std::optional<double> decimalDegrees(const std::string& value)
{
  const std::string text = xbase_text::trim(value);
  if (text.find('.') == std::string::npos)
    return std::nullopt;
  return decimalNumber(text);
}

double fromPairs(const std::string& text) { return pairAt(text, 0) + pairAt(text, 2) / 60 + pairAt(text, 4) / 3600; }

bool within(double value, double limit) { return std::isfinite(value) && std::fabs(value) <= limit; }

Parts partsOf(double decimalDegrees)
{
  Parts parts;
  if (!std::isfinite(decimalDegrees))
    return parts;
  const double value = roundedForCut(std::fabs(decimalDegrees));
  // A value that rounds to zero has no sign.
  parts.negative = decimalDegrees < 0 && value > 0;
  const double whole = std::floor(value);
  const double minutes = roundedForCut((value - whole) * 60);
  parts.degrees = static_cast<long>(whole);
  parts.minutes = static_cast<long>(std::floor(minutes));
  parts.seconds = static_cast<long>(std::floor(roundedForCut((minutes - std::floor(minutes)) * 60)));
  return parts;
}

std::string written(double decimalDegrees, const std::string& afterDegrees, const std::string& afterMinutes,
                    const std::string& afterSeconds)
{
  const Parts p = partsOf(decimalDegrees);
  return std::string(p.negative ? "-" : "") + twoDigits(p.degrees) + afterDegrees + twoDigits(p.minutes) +
         afterMinutes + twoDigits(p.seconds) + afterSeconds;
}

std::string joined(double decimalDegrees, const std::string& separator)
{
  return written(decimalDegrees, separator, separator, "");
}

} // namespace degree_values
