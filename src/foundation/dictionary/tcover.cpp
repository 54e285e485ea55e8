/*
 * Converts cover values and counts between stored codes, shown text and numbers, for one scale at
 * a time. Set() selects the scale and fills the flags and tables on which the conversions branch,
 * so it has to come first. Number scales pack a count into two bytes, the percentage scale
 * computes its codes, and the remaining scales look them up in parallel vectors sorted by
 * percentage. The packing functions and the functions that combine two covers need no scale.
 */
#include "foundation/dictionary/tcover.h"

#include <algorithm>
#include <cmath>

#include "foundation/ui/ui.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"

namespace {

// Scale codes of the percentage scale and of the number scale of byte pairs;
// every code from 98 on is a number scale.
constexpr const char* kPercentScale = "00";
constexpr const char* kWordScale = "98";
constexpr double kFirstNumberScale = 98;
// The largest count two base-255 digits can hold: 254 * 255 + 254.
constexpr long kWordScaleMax = 65024;
constexpr long kSqueezeScaleMax = 24000;
// Stored form of 100 % in the percentage scale (a two-character field cannot hold "100").
constexpr const char* kFullCover = "9X";

std::string textOf(const CoverScaleValue& value)
{
  if (const auto* text = std::get_if<std::string>(&value))
    return *text;
  return {};
}

double numberOf(const CoverScaleValue& value)
{
  if (const auto* number = std::get_if<double>(&value))
    return *number;
  return xbase_text::val(std::get<std::string>(value));
}

bool isDigit(char c)
{
  return c >= '0' && c <= '9';
}

bool isFullCover(std::string_view code)
{
  return codepage::upper(xbase_text::trim(code)) == kFullCover;
}

// A stored code of the percentage scale as its percentage.
double percentageValue(std::string_view code)
{
  if (isFullCover(code))
    return 100;
  if (!code.empty() && code[0] == '%')
    return xbase_text::val(code.substr(1)) * 0.01;
  return xbase_text::val(code);
}

long whole(double value)
{
  return std::lround(xbase_text::round(value, 0));
}

unsigned byteAt(std::string_view bytes, std::size_t i)
{
  // Without the cast, bytes above 127 would come out negative where char is signed.
  return static_cast<unsigned char>(bytes[i]);
}

std::string bytePair(long first, long second)
{
  return {static_cast<char>(first), static_cast<char>(second)};
}

} // namespace

TCOVER::TCOVER(const CoverScaleList& scales)
  : m_scales(scales)
{
}

bool TCOVER::Set(const std::string& cScaleCode)
{
  // Setting the same code again returns the earlier result without reading the list, so a changed
  // row is noticed only after another scale has been set.
  if (cScaleCode == m_cScale)
    return m_found;
  m_cScale = cScaleCode;
  m_cPict = "XX";
  m_lPerc = false;
  m_lNumb = false;
  // The codes of the previous scale never serve a scale that has none.
  m_aCode.clear();
  m_aPerc.clear();
  m_aMin.clear();
  m_aMax.clear();
  m_aPercPlus.clear();
  m_lMinMax = false;

  const auto row = std::find_if(m_scales.begin(), m_scales.end(), [&](const CoverScaleRow& r) {
    return !r.empty() && textOf(r.front()) == cScaleCode;
  });
  m_found = row != m_scales.end();
  if (!m_found) {
    m_cName = m_cIdentityCode = m_cIdentityScale = "??";
    return false;
  }
  // Number scales have no code table: the vectors stay empty and counts are converted
  // arithmetically.
  if (xbase_text::val(cScaleCode) >= kFirstNumberScale) {
    m_lNumb = true;
    m_cPict = "99999";
    m_nMaxWidth = 5;
  } else {
    loadCodes(*row);
    if (cScaleCode == kPercentScale) {
      m_lPerc = true;
      m_cPict = "XXX";
      // Set after loadCodes(), which may have raised the width; three characters leave room for
      // "100".
      m_nMaxWidth = 3;
    }
  }
  takeIdentity(*row);
  return true;
}

void TCOVER::loadCodes(const CoverScaleRow& row)
{
  struct Entry
  {
    std::string code;
    double perc, min, max;
  };
  // Row positions: 0 scale code, 1 name, 2 identifiers, 3.. the codes.
  m_lMinMax = row.size() >= 6 && std::holds_alternative<double>(row[5]);
  // Position 5 tells the layouts apart: it is the first minimum, a number, in groups of four, but
  // the second code, a text, in groups of two.
  const std::size_t step = m_lMinMax ? 4 : 2;
  std::vector<Entry> entries;
  // Only complete groups are read. In the older layout a row of 8 fields gives the groups at 3 and
  // 5, and the single field at 7 is left out.
  for (std::size_t i = 3; i + step <= row.size(); i += step) {
    Entry e{codepage::oemToAnsi(textOf(row[i])), numberOf(row[i + 1]), 0, 0};
    if (xbase_text::trim(e.code).empty())
      break;
    if (m_lMinMax) {
      e.min = numberOf(row[i + 2]);
      e.max = numberOf(row[i + 3]);
    }
    entries.push_back(e);
  }
  // Num2Code() and Num2CodeEx() rely on ascending percentages. Sorting whole entries keeps each
  // code with its values, and the stable sort leaves equal percentages in row order.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.perc < b.perc; });
  for (const Entry& e : entries) {
    m_aCode.push_back(e.code);
    m_aPerc.push_back(e.perc);
    if (m_lMinMax) {
      m_aMin.push_back(e.min);
      m_aMax.push_back(e.max);
    }
    m_nMaxWidth = std::max(m_nMaxWidth, static_cast<int>(xbase_text::trimRight(e.code).size()));
  }
  // Each border lies halfway between a class and the one below it: percentages 1, 5 and 20 give
  // the borders 0, 3 and 12.5.
  for (std::size_t i = 0; i < m_aPerc.size(); ++i)
    m_aPercPlus.push_back(i == 0 ? 0 : (m_aPerc[i] + m_aPerc[i - 1]) / 2);
}

void TCOVER::takeIdentity(const CoverScaleRow& row)
{
  m_cName = row.size() > 1 ? textOf(row[1]) : std::string();
  // "code$scale", or one value serving as both.
  const std::string identity = row.size() > 2 ? xbase_text::trim(textOf(row[2])) : std::string();
  const std::size_t dollar = identity.find('$');
  m_cIdentityCode = identity.substr(0, dollar);
  m_cIdentityScale = dollar == std::string::npos ? m_cIdentityCode : identity.substr(dollar + 1);
}

std::string TCOVER::Code2Code(std::string_view stored) const
{
  if (m_lNumb)
    return xbase_text::padRight(std::to_string(storedNumber(stored)), 5);
  if (m_lPerc) {
    if (isFullCover(stored))
      return "100";
    // The stored "%5" is shown as ".05".
    if (!stored.empty() && stored[0] == '%')
      return ".0" + std::string(stored.substr(1));
  }
  return std::string(stored);
}

double TCOVER::Code2Num(std::string_view code)
{
  return codeToValue(code, Bound::Mean);
}

double TCOVER::Code2Min(std::string_view code)
{
  return codeToValue(code, Bound::Min);
}

double TCOVER::Code2Max(std::string_view code)
{
  return codeToValue(code, Bound::Max);
}

double TCOVER::codeToValue(std::string_view code, Bound bound)
{
  // Number and percentage scales ignore the bound and leave m_lWrongCode as it was; only the table
  // look-up below updates it.
  if (m_lNumb)
    return static_cast<double>(storedNumber(code));
  if (m_lPerc)
    return percentageValue(code);
  m_lWrongCode = false;
  // Both sides are padded to two characters, so a code matches with or without its trailing blank.
  const std::string key = xbase_text::padRight(xbase_text::trimLeft(codepage::oemToAnsi(code)), 2);
  for (std::size_t i = 0; i < m_aCode.size(); ++i) {
    if (xbase_text::padRight(m_aCode[i], 2) != key)
      continue;
    // A bound of 0 means "not given".
    if (bound == Bound::Min && m_lMinMax && m_aMin[i] != 0)
      return m_aMin[i];
    if (bound == Bound::Max && m_lMinMax && m_aMax[i] != 0)
      return m_aMax[i];
    return m_aPerc[i];
  }
  // An unknown code counts as 1, which only lWrongCode() tells apart from a real value of 1.
  m_lWrongCode = true;
  return 1;
}

long TCOVER::storedNumber(std::string_view stored) const
{
  // Only scale "98" counts in base 255; the other number scales use base 100.
  return m_cScale == kWordScale ? BIN2WORD(stored) : UNSQZN2(stored);
}

std::string TCOVER::Num2Code(double perc) const
{
  // Gives decimal digits with the fraction cut off, not the packed bytes; SaveCode() does the
  // packing.
  if (m_lNumb)
    return std::to_string(static_cast<long>(perc));
  if (m_lPerc)
    return percentageCode(perc);
  if (m_aCode.empty())
    return {};
  // A percentage on a border belongs to the higher class.
  std::size_t found = 0;
  // With the borders 0, 3 and 12.5, a value of 2.9 gives the first code and 3 the second. A
  // negative value passes no border and also gets the first.
  for (std::size_t i = 0; i < m_aPercPlus.size(); ++i)
    if (m_aPercPlus[i] <= perc)
      found = i;
  return m_aCode[found];
}

std::string TCOVER::Num2CodeEx(double perc) const
{
  if (m_lNumb || m_lPerc)
    return Num2Code(perc);
  if (m_aCode.empty())
    return {};
  // Here the percentages themselves are the lower limits, not the halfway borders: with 1, 5 and
  // 20, a value of 4 gives the code of 1, while Num2Code() gives that of 5.
  std::size_t found = 0;
  for (std::size_t i = 0; i < m_aPerc.size(); ++i)
    if (m_aPerc[i] <= perc)
      found = i;
  return m_aCode[found];
}

std::string TCOVER::percentageCode(double perc) const
{
  // Two characters at most: "%5" is 0.05, ".5" is 0.5, "45" is 45, "9X" is 100.
  // Values are rounded before the form is chosen, so 0.96 becomes "1", not ".0".
  if (perc >= 100)
    return kFullCover;
  if (perc < 0.1) {
    // 0.04 gives "%4", while 0.096 rounds to 10 hundredths and moves up to ".1". Negative values
    // end as "%0".
    const long hundredths = whole(perc * 100);
    if (hundredths < 10)
      return "%" + std::to_string(std::max(0L, hundredths));
    return ".1";
  }
  if (perc < 1) {
    const long tenths = whole(perc * 10);
    return tenths < 10 ? "." + std::to_string(tenths) : "1";
  }
  // 99.6 rounds to 100, which would need three characters, so it takes the full-cover form as
  // well.
  const long rounded = whole(perc);
  return rounded >= 100 ? kFullCover : std::to_string(rounded);
}

std::string TCOVER::SaveCode(std::string_view shown) const
{
  if (m_lNumb) {
    const long number = static_cast<long>(xbase_text::val(shown));
    return m_cScale == kWordScale ? WORD2BIN(number) : SQZN2(number);
  }
  if (m_lPerc)
    return isFullCover(shown) ? std::string(kFullCover) : percentageCode(xbase_text::val(shown));
  // "=" is the unshifted "+" key; Valid accepts it for "+", so it is stored as "+".
  return codepage::ansiToOem(xbase_text::replaceAll(shown, "=", "+"));
}

std::string TCOVER::RestCode(std::string_view stored) const
{
  if (m_lNumb)
    return Code2Code(stored);
  if (m_lPerc)
    return xbase_text::numberText(percentageValue(stored), 2);
  return codepage::oemToAnsi(stored);
}

// Differs from RestCode() only in the percentage scale, where the stored form is kept instead of
// being written out as a number.
std::string TCOVER::RestCodeEx(std::string_view stored) const
{
  return m_lPerc ? std::string(stored) : RestCode(stored);
}

bool TCOVER::Valid(std::string_view code, bool lEmptyAllowed) const
{
  const std::string typed = xbase_text::trim(code);
  if (typed.empty())
    return lEmptyAllowed;
  if (m_lNumb) {
    const double number = xbase_text::val(typed);
    // A count of 0 is refused here, although the packing functions accept it.
    return number >= 1 && number <= (m_cScale == kWordScale ? kWordScaleMax : kSqueezeScaleMax);
  }
  if (m_lPerc) {
    if (isFullCover(typed))
      return true;
    // Tested before the numeric check, since a text such as "%5" does not start with a number and
    // would be taken as 0.
    if (typed.size() >= 2 && isDigit(typed[1]) && (typed[0] == '.' || typed[0] == '%'))
      return true;
    if (xbase_text::val(typed) == 0)
      return false;
    // Catches a second or third character that is no digit, as in "4a" or "10x", which the numeric
    // value alone would let through.
    if (typed.size() == 2 && !isDigit(typed[1]))
      return false;
    return !(typed.size() == 3 && !isDigit(typed[2]));
  }
  const std::string wanted = xbase_text::replaceAll(typed, "=", "+");
  return std::any_of(m_aCode.begin(), m_aCode.end(),
                     [&](const std::string& c) { return xbase_text::trim(c) == wanted; });
}

bool TCOVER::SelectCover(std::string& code) const
{
  const int chosen = ui().chooseFromList(m_aCode, "Select cover code", "OK");
  if (chosen < 0 || chosen >= static_cast<int>(m_aCode.size()))
    return false;
  code = m_aCode[static_cast<std::size_t>(chosen)];
  return true;
}

double TCOVER::SumCovers(double cover1, double cover2)
{
  // The second cover applies to the area the first leaves free: 50 and 50 give 75.
  return cover1 + (100 - cover1) * cover2 * 0.01;
}

std::string TCOVER::Method() const
{
  return m_found ? m_cName : "?";
}

double MAXCOVER(double cover1, double cover2)
{
  // 90 and 95 combine to 99.5 and are held at 99.
  return std::min(99.0, xbase_text::round(cover1 + (100 - cover1) * cover2 / 100, 2));
}

std::string SQZN2(long number)
{
  const long n = std::clamp(number, 0L, kSqueezeScaleMax);
  // 1234 becomes the bytes 13 and 35. Adding 1 keeps both bytes from being zero, and the clamp
  // limits the first to 241.
  return bytePair(n / 100 + 1, n % 100 + 1);
}

long UNSQZN2(std::string_view bytes)
{
  // Too short a text reads as 0, the same as the byte pair 1, 1.
  if (bytes.size() < 2)
    return 0;
  return (static_cast<long>(byteAt(bytes, 0)) - 1) * 100 + static_cast<long>(byteAt(bytes, 1)) - 1;
}

std::string WORD2BIN(long number)
{
  const long n = std::clamp(number, 0L, kWordScaleMax);
  // 1000 is 3 * 255 + 235 and becomes the bytes 4 and 236; the remainder never exceeds 254, so
  // adding 1 still fits a byte.
  return bytePair(n / 255 + 1, n % 255 + 1);
}

long BIN2WORD(std::string_view bytes)
{
  if (bytes.size() < 2)
    return 0;
  return 255 * (static_cast<long>(byteAt(bytes, 0)) - 1) + static_cast<long>(byteAt(bytes, 1)) - 1;
}
