/*
 * Trims, pads, splits and replaces text and converts numbers to and from text, with results that
 * do not depend on the locale's character classes. The functions keep no state and return new
 * strings, so a view passed in is needed only during the call. numberText() relies on this
 * namespace's round() for the rounding and uses snprintf just to write out the digits.
 */
#include "foundation/text/xbase_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace xbase_text {

std::string trimRight(std::string_view text)
{
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ')
    --end;
  return std::string(text.substr(0, end));
}

std::string trimLeft(std::string_view text)
{
  std::size_t start = 0;
  while (start < text.size() && text[start] == ' ')
    ++start;
  return std::string(text.substr(start));
}

std::string trim(std::string_view text)
{
  return trimLeft(trimRight(text));
}

std::string padRight(std::string_view text, int width)
{
  // A negative width would turn into a huge size in the casts below.
  if (width <= 0)
    return {};
  std::string out(text.substr(0, static_cast<std::size_t>(width)));
  out.resize(static_cast<std::size_t>(width), ' ');
  return out;
}

std::string left(std::string_view text, std::size_t count)
{
  return std::string(text.substr(0, count));
}

std::string replaceAll(std::string_view text, std::string_view what, std::string_view with)
{
  // An empty search text is found at every position without moving pos on, so the loop would not
  // end.
  if (what.empty())
    return std::string(text);
  std::string out;
  std::size_t pos = 0;
  while (true) {
    const std::size_t hit = text.find(what, pos);
    if (hit == std::string_view::npos)
      break;
    out.append(text.substr(pos, hit - pos));
    out.append(with);
    // The search goes on behind the match in the source, so inserted text is not searched again:
    // "aaa" with "aa" replaced by "b" gives "ba".
    pos = hit + what.size();
  }
  out.append(text.substr(pos));
  return out;
}

std::vector<std::string> splitWords(std::string_view text)
{
  std::vector<std::string> words;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == ' ') {
      ++pos;
      continue;
    }
    // The last word has no blank after it; find then gives npos, which min cuts to the text's
    // length.
    const std::size_t end = std::min(text.find(' ', pos), text.size());
    words.emplace_back(text.substr(pos, end - pos));
    pos = end;
  }
  return words;
}

double val(std::string_view text)
{
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ')
    ++i;
  double sign = 1;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    sign = text[i] == '-' ? -1 : 1;
    ++i;
  }
  double value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + (text[i] - '0');
  if (i < text.size() && text[i] == '.') {
    // Each digit after the point weighs a tenth of the one before: "12.5x" gives 12 + 5 * 0.1 =
    // 12.5 and stops at the "x".
    double scale = 0.1;
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      value += (text[i] - '0') * scale;
      scale /= 10;
    }
  }
  return sign * value;
}

std::string numberText(double value, int decimals)
{
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, round(value, decimals));
  std::string out(buffer);
  // Zeros go only from behind a decimal point; without this test "100" would shrink to "1".
  if (out.find('.') != std::string::npos) {
    while (out.back() == '0')
      out.pop_back();
    if (out.back() == '.')
      out.pop_back();
  }
  // A small negative value keeps its sign when rounded: -0.001 with 2 decimals prints as "-0.00"
  // and is cut to "-0".
  if (out == "-0")
    out = "0";
  return out;
}

double round(double value, int decimals)
{
  const double scale = std::pow(10.0, decimals);
  // The small nudge keeps values such as 0.285 (stored as 0.28499...) rounding up, as xBase does.
  const double scaled = std::fabs(value) * scale * (1 + 1e-12);
  // Rounding works on the absolute value and the sign comes back last, so 2.5 gives 3 and -2.5
  // gives -3. With 2 decimals 0.285 is nudged to about 28.5, floors to 29 and returns 0.29.
  return std::copysign(std::floor(scaled + 0.5) / scale, value);
}

} // namespace xbase_text
