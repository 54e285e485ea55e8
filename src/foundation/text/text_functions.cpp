#include "foundation/text/text_functions.h"

#include <charconv>
#include <cmath>

#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"

namespace {

// The units (1), tens (10) or hundreds (100) digit of a coordinate written
// as a whole number.
int digitOf(double value, long long place)
{
  return static_cast<int>((std::llabs(std::llround(value)) / place) % 10);
}

// -1, 0 or 1 as the element sorts before, matches or sorts after `value`.
int compareTo(const std::string& element, const std::string& value)
{
  const int c = element.compare(0, value.size(), value);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int compareTo(double element, double value) { return element < value ? -1 : (element > value ? 1 : 0); }

template <class T, class V>
long binarySearch(const std::vector<T>& array, const V& value, long low, long high)
{
  low = std::max(low, 1L);
  high = std::min(high, static_cast<long>(array.size()));
  while (low <= high) {
    const long middle = (low + high) / 2;
    const int c = compareTo(array[static_cast<size_t>(middle - 1)], value);
    if (c == 0)
      return middle;
    if (c < 0)
      low = middle + 1;
    else
      high = middle - 1;
  }
  return 0;
}

} // namespace

std::vector<std::string> CDADELIMIT(const std::string& text, const std::string& delimiter)
{
  std::vector<std::string> parts;
  if (delimiter.empty())
    return {text};
  size_t start = 0;
  for (size_t at = text.find(delimiter); at != std::string::npos; at = text.find(delimiter, start)) {
    parts.push_back(text.substr(start, at - start));
    start = at + delimiter.size();
  }
  parts.push_back(text.substr(start));
  return parts;
}

std::string STRCAPFIRST(const std::string& text)
{
  if (text.empty())
    return text;
  return codepage::upper(text.substr(0, 1)) + codepage::lower(text.substr(1));
}

std::optional<double> decimalNumber(const std::string& text)
{
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+')
    ++first;
  double value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  if (first == last || error != std::errc() || end != last || !std::isfinite(value))
    return std::nullopt;
  return value;
}

bool ISNUMBER(const std::string& text) { return std::string(".0123456789").find(text) != std::string::npos; }

long BINSCAN(const std::vector<std::string>& array, const std::string& value, long low, long high)
{
  return binarySearch(array, value, low, high);
}

long BINSCAN(const std::vector<double>& array, double value, long low, long high)
{
  return binarySearch(array, value, low, high);
}

std::string TRANSFORMREMARKS(const std::string& text)
{
  std::string oneLine;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\r\n") == 0) {
      oneLine += " / ";
      ++i;
    } else {
      oneLine += text[i];
    }
  }
  std::string out;
  for (const char c : oneLine)
    if (!(c == ' ' && !out.empty() && out.back() == ' '))
      out += c;
  return out;
}

int RESOLUTIE(const std::string& gridCode, double x, double y)
{
  const size_t length = xbase_text::trimRight(gridCode).size();
  if (length < 4 && x == 0 && y == 0)
    return 0;
  if (length == 4)
    return 1;
  for (const auto& [place, result] : {std::pair{1LL, 5}, std::pair{10LL, 4}, std::pair{100LL, 3}})
    if (digitOf(x, place) != 0 || digitOf(y, place) != 0)
      return result;
  if (length >= 6 || x > 0 || y > 0)
    return 2;
  return 0;
}

std::vector<std::string> textLines(const std::string& text)
{
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

std::string captionData(const std::string& text)
{
  std::string out;
  out.reserve(text.size() + 2);
  for (const char c : text) {
    out += c;
    if (c == '&')
      out += '&';
  }
  return out;
}
