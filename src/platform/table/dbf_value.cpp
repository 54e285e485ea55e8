/*
 * Turns numbers, logicals and memo block numbers into the fixed-width bytes of record fields and
 * back. formatNumber does the writing: numberFits runs it on scratch text to test a value, and
 * formatMemoBlock uses it for character fields. parseNumber is the way back, and parseMemoBlock
 * builds on it. No state is kept between calls; the caller supplies `length` bytes, and no
 * terminator is written.
 */
#include "platform/table/dbf_value.h"

#include <cfloat>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <string>

namespace dbfvalue {

namespace {

// Digits of a whole number, written backwards from `end`; returns the first one.
char* writeWhole(uint64_t n, char* end)
{
  // Runs at least once, so 0 gives "0", the digit before the point in "0.13".
  do {
    *--end = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  return end;
}

const double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8,
                         1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Scaled magnitudes below this bound are rounded and written as integers.
constexpr double kExactLimit = 9.0e15;

} // namespace

// The allowance grows with the value: for 267.49999999999997 it is about 2.4e-13, so adding the
// half reaches 268 before truncation.
double nudge(double magnitude)
{
  return magnitude < 1e13 ? magnitude * 4 * DBL_EPSILON : 0.0;
}

void formatNumber(double value, int length, int decimals, char* out)
{
  char buf[400];
  char* const end = buf + sizeof buf;
  char* first = nullptr;
  // A negative count would index before kPow10, and infinities and NaN have no digits to write.
  if (!std::isfinite(value) || decimals < 0) {
    std::memset(out, '*', static_cast<size_t>(length));
    return;
  }
  // More than 15 decimals would run past kPow10, so they take the to_chars branch.
  const double scaled = decimals <= 15 ? std::fabs(value) * kPow10[decimals] : kExactLimit;
  if (scaled < kExactLimit) {
    // Adding a half and truncating rounds half away from zero on the
    // magnitude; "-0.00" is written as "0.00", as xBase does.
    uint64_t digits = static_cast<uint64_t>(scaled + nudge(scaled) + 0.5);
    const bool negative = value < 0 && digits != 0;
    first = end;
    // Digits come out last first: -0.125 to 2 places scales to 12.5 and rounds to 13, so "3", "1",
    // ".", "0" and "-" are written backwards into "-0.13".
    for (int i = 0; i < decimals; ++i) {
      *--first = static_cast<char>('0' + digits % 10);
      digits /= 10;
    }
    if (decimals > 0)
      *--first = '.';
    first = writeWhole(digits, first);
    if (negative)
      *--first = '-';
  } else {
    // Magnitudes this large hold no fraction a half could round.
    auto res = std::to_chars(buf, end, value, std::chars_format::fixed, decimals);
    if (res.ec != std::errc()) {
      std::memset(out, '*', static_cast<size_t>(length));
      return;
    }
    // Text longer than half of buf overlaps its new place at the end, hence memmove.
    std::memmove(end - (res.ptr - buf), buf, static_cast<size_t>(res.ptr - buf));
    first = end - (res.ptr - buf);
  }
  const long n = end - first;
  if (n > length) {
    std::memset(out, '*', static_cast<size_t>(length));
    return;
  }
  std::memset(out, ' ', static_cast<size_t>(length - n));
  std::memcpy(out + (length - n), first, static_cast<size_t>(n));
}

bool numberFits(double value, int length, int decimals)
{
  // Without width there is no room for a star, and the search below would report a fit.
  if (length <= 0)
    return false;
  std::string text(static_cast<size_t>(length), ' ');
  formatNumber(value, length, decimals, text.data());
  return text.find('*') == std::string::npos;
}

std::string numberTooWide(const std::string& field, char type, int length, int decimals, double value)
{
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  const std::string shown = res.ec == std::errc() ? std::string(buf, res.ptr) : std::string("?");
  return "Value " + shown + " too wide for field " + field + " (" + std::string(1, type) + " " + std::to_string(length) +
         "," + std::to_string(decimals) + ")";
}

double parseNumber(const char* text, int length)
{
  int i = 0;
  while (i < length && text[i] == ' ')
    ++i;
  int j = length;
  while (j > i && (text[j - 1] == ' ' || text[j - 1] == '\0'))
    --j;
  if (i == j)
    return 0.0;
  const char* p = text + i;
  if (*p == '+')
    ++p;
  // Whole numbers (the common case) without the general parser.
  bool negative = false;
  const char* q = p;
  if (q < text + j && *q == '-') {
    negative = true;
    ++q;
  }
  uint64_t whole = 0;
  const char* d = q;
  // Eighteen digits cannot overflow 64 bits; a point, an exponent or a 19th digit ends the loop
  // early and leaves the text to from_chars.
  while (d < text + j && *d >= '0' && *d <= '9' && d - q < 18)
    whole = whole * 10 + static_cast<uint64_t>(*d++ - '0');
  if (d == text + j && d > q)
    return negative ? -static_cast<double>(whole) : static_cast<double>(whole);
  double value = 0.0;
  auto res = std::from_chars(p, text + j, value);
  return res.ec == std::errc() ? value : 0.0;
}

bool isBlank(const char* text, int length)
{
  for (int i = 0; i < length; ++i)
    if (text[i] != ' ')
      return false;
  return true;
}

bool parseLogical(char c) { return c == 'T' || c == 't' || c == 'Y' || c == 'y'; }

uint32_t parseMemoBlock(const char* field, int length)
{
  if (length == 4)
    return le32(reinterpret_cast<const unsigned char*>(field));
  const double n = parseNumber(field, length);
  // Tested before the cast, which is undefined for a double outside uint32_t; such text gives 0,
  // no memo.
  return n > 0 && n < 4294967296.0 ? static_cast<uint32_t>(n) : 0;
}

void formatMemoBlock(uint32_t block, int length, char* out)
{
  if (length == 4) {
    putLe32(reinterpret_cast<unsigned char*>(out), block);
    return;
  }
  if (block == 0) {
    std::memset(out, ' ', static_cast<size_t>(length));
    return;
  }
  formatNumber(block, length, 0, out);
}

} // namespace dbfvalue
