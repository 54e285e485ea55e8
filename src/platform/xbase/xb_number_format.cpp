#include "platform/xbase/xb_number_format.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/table/dbf_value.h"
#include "platform/xbase/xb_value.h"

namespace {

const double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8,
                         1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Scaled magnitudes up to this bound are formatted exactly as integers.
constexpr double kExactLimit = 9.0e15;

} // namespace

namespace xbnum {

double round(double value, int decimals)
{
  if (!std::isfinite(value))
    return value;
  if (decimals < 0)
    decimals = 0;
  if (decimals > 15)
    decimals = 15;
  const double scaled = value * kPow10[decimals];
  if (std::fabs(scaled) >= kExactLimit)
    return value;
  return std::copysign(std::floor(std::fabs(scaled) + dbfvalue::nudge(std::fabs(scaled)) + 0.5), value) / kPow10[decimals];
}

void appendFixed(std::string& out, double value, int width, int decimals)
{
  if (width <= 0)
    return;
  const size_t base = out.size();
  out.resize(base + static_cast<size_t>(width), ' ');
  dbfvalue::formatNumber(value, width, std::clamp(decimals, 0, 15), out.data() + base);
}

int defaultWidth(const XbValue& value)
{
  if (value.width() > 0)
    return value.width();
  const double v = value.asNumber();
  const int integral = (v >= 1e10 || v <= -1e9) ? 20 : 10;
  return value.decimals() > 0 ? integral + value.decimals() + 1 : integral;
}

std::string str(const XbValue& value)
{
  std::string out;
  appendFixed(out, value.asNumber(), defaultWidth(value), value.decimals());
  return out;
}

std::string shownText(const XbValue& value)
{
  // Wide enough for every digit of a double with up to 15 decimals.
  constexpr int kWidest = 330;
  std::string text = str(value);
  if (text.find('*') != std::string::npos) {
    text.clear();
    appendFixed(text, value.asNumber(), kWidest, value.decimals());
  }
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

long toCount(double value)
{
  if (std::isnan(value))
    return 0;
  return static_cast<long>(std::trunc(std::clamp(value, -1e12, 1e12)));
}

double parse(std::string_view text, int& decimals)
{
  decimals = 0;
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+'))
    negative = text[i++] == '-';
  // Digits are gathered as one integer so "12.345" divides once and is exact.
  double mantissa = 0;
  int fraction = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9')
      break;
    mantissa = mantissa * 10 + (c - '0');
    if (point)
      ++fraction;
  }
  decimals = fraction;
  const double value = fraction <= 15 ? mantissa / kPow10[fraction] : mantissa / std::pow(10.0, fraction);
  if (decimals > 15)
    decimals = 15;
  return negative ? -value : value;
}

} // namespace xbnum
