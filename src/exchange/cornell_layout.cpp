/*
 * Builds the text of a Cornell condensed file from the column widths held in a CornellLayout.
 * couplets() derives the line length from valueWidth, and both the format line and the data lines
 * follow it. A caller therefore runs fit() over its values first and only then asks for header()
 * and appendReleve(); otherwise the format line would describe other columns than the data has.
 */
#include "exchange/cornell_layout.h"

#include <cstdio>

#include "platform/xbase/xb_number_format.h"

namespace {

constexpr int kSpeciesWidth = 5;
// Selections beyond this many rows number their relevés in six columns.
constexpr long kFiveDigitRows = 99999;
// Data lines hold the relevé number and couplets within 75 + 6 columns.
constexpr int kLineColumns = 75;
constexpr size_t kCodeWidth = 8;
constexpr size_t kCodesPerLine = 10;
// The format text is padded to these columns before the couplet count.
constexpr size_t kClassicFormatWidth = 69;
constexpr size_t kVespanLineWidth = 68;

std::string padRight(std::string text, size_t width)
{
  if (text.size() < width)
    text.append(width - text.size(), ' ');
  return text;
}

std::string rightAligned(long number, int width)
{
  char text[32];
  std::snprintf(text, sizeof text, "%*ld", width, number);
  return text;
}

// The value with `decimals` decimals, rounded half away from zero as Str
// rounds (0.125 gives "0.13"), never half to even.
std::string fixed(double value, int decimals)
{
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, xbnum::round(value, decimals));
  std::string out = text;
  // A value that rounds to zero is written without a sign.
  if (out[0] == '-' && out.find_first_not_of("-0.") == std::string::npos)
    out.erase(0, 1);
  return out;
}

} // namespace

int CornellLayout::releveWidthFor(long rows) { return rows > kFiveDigitRows ? 6 : 5; }

// The 1 counts a spare column per couplet: eight-column values give 75 / 14 = 5 couplets,
// six-column values 75 / 12 = 6.
int CornellLayout::couplets() const { return kLineColumns / (kSpeciesWidth + 1 + valueWidth); }

std::string CornellLayout::formatText() const
{
  return "(I" + std::to_string(releveWidth) + "," + std::to_string(couplets()) + "(I5,F" + std::to_string(valueWidth) +
         "." + std::to_string(decimals) + "))";
}

std::string CornellLayout::header(CornellVariant variant, const std::string& title) const
{
  const std::string first = padRight(withoutLineBreaks(title).substr(0, kCornellTitleWidth), kCornellTitleWidth);
  const std::string n = std::to_string(couplets());
  switch (variant) {
  case CornellVariant::Canoco:
    return first + "\r\n" + padRight(formatText(), kClassicFormatWidth) + "\r\n" + n + "\r\n";
  case CornellVariant::Vespan: {
    // This variant puts the count before the format, in two digits, as in "05  (I5,5(I5,F8.2))".
    const std::string count = n.size() < 2 ? "0" + n : n;
    return first + "\r\n" + padRight(count + "  " + formatText(), kVespanLineWidth) + "\r\n";
  }
  case CornellVariant::Classic:
  default:
    return first + "T\r\n" + padRight(formatText(), kClassicFormatWidth) + n + "\r\n";
  }
}

void CornellLayout::appendReleve(std::string& out, long number, const std::vector<CornellCouplet>& list) const
{
  const std::string lead = rightAligned(number, releveWidth);
  out += lead;
  const size_t perLine = static_cast<size_t>(couplets());
  for (size_t i = 0; i < list.size(); ++i) {
    // The break comes before a couplet, so a list that just fills its line leaves no line with the
    // number alone. Seven couplets at five to a line give lines of five and two.
    if (i > 0 && i % perLine == 0)
      out += "\r\n" + lead;
    out += rightAligned(list[i].species, kSpeciesWidth);
    const std::string value = fixed(list[i].value, decimals);
    out.append(value.size() < static_cast<size_t>(valueWidth) ? valueWidth - value.size() : 0, ' ');
    out += value;
  }
  out += "\r\n";
}

bool CornellLayout::fit(double value)
{
  // The printed text is measured, sign and decimals included: with two decimals 123456.78 takes
  // nine characters and widens a width of eight.
  const int needed = static_cast<int>(fixed(value, decimals).size());
  if (needed <= valueWidth)
    return false;
  valueWidth = needed;
  return true;
}

std::string cornellBlock(const std::vector<std::string>& items)
{
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    out += cornellLabel(items[i]);
    // One test covers both cases, so 20 items end in a single line break. 23 items break after 10,
    // 20 and 23, and an empty list gives no line.
    if (i % kCodesPerLine == kCodesPerLine - 1 || i + 1 == items.size())
      out += "\r\n";
  }
  return out;
}

std::string cornellLabel(const std::string& text)
{
  return padRight(withoutLineBreaks(text).substr(0, kCodeWidth), kCodeWidth);
}

std::string withoutLineBreaks(std::string text)
{
  for (char& c : text)
    if (c == '\r' || c == '\n')
      c = ' ';
  return text;
}
