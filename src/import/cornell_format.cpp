#include "import/cornell_format.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/codepage/text_file.h"
#include "platform/paths/paths.h"

namespace {

// The couplet count stands in these columns (1-based) of a Classic format line.
constexpr size_t kCountColumn = 69;
constexpr size_t kCountWidth = 2;
// Widths beyond these are no format of a condensed file.
constexpr int kWidestField = 40;
// Relevé numbers above this are refused: up to it every whole number is exact in a double.
constexpr double kLargestReleveNumber = 9007199254740991.0;
constexpr int kMostCouplets = 100;

// The whole number that ends `text` (blanks around it allowed); -1 when there is none.
int numberBefore(const std::string& text)
{
  const std::string t = xbase_text::trim(text);
  if (t.empty() || t.size() > 4)
    return -1;
  for (const char c : t)
    if (!std::isdigit(static_cast<unsigned char>(c)))
      return -1;
  return std::atoi(t.c_str());
}

} // namespace

CornellLines::CornellLines(const std::string& path)
{
  std::ifstream in(paths::resolve(paths::fromDos(path)), std::ios::binary);
  if (!in)
    return;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  // Decoded before the fixed columns are cut: they count characters.
  split(codepage::decodeTextFile(buffer.str()));
  m_open = true;
}

CornellLines CornellLines::fromText(const std::string& text)
{
  CornellLines lines;
  lines.split(text);
  lines.m_open = true;
  return lines;
}

void CornellLines::split(const std::string& text)
{
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n')
      continue;
    m_lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
      ++i;
    start = i + 1;
  }
  if (start < text.size())
    m_lines.push_back(text.substr(start));
}

bool CornellLines::next(std::string& line)
{
  if (m_at >= m_lines.size())
    return false;
  line = m_lines[m_at++];
  return true;
}

void CornellLines::back()
{
  if (m_at > 0)
    --m_at;
}

FORMAT& FORMAT::New()
{
  aLines.clear();
  WasteSpace = 0;
  Decimals = 0;
  IsThirdLine = false;
  return *this;
}

void FORMAT::Scan(CornellLines* file)
{
  if (!file || !file->isOpen()) {
    IsWrong = true;
    return;
  }
  std::string title;
  if (!file->next(title)) {
    IsWrong = true;
    return;
  }
  aLines.push_back(title);
  Read(*file);
  if (IsWrong) {
    Read(*file);
    IsThirdLine = true;
  }
}

void FORMAT::Read(CornellLines& file)
{
  std::string line;
  if (!file.next(line)) {
    IsWrong = true;
    return;
  }
  line = codepage::upper(xbase_text::trim(line));
  aLines.push_back(line);
  IsVespan = !line.empty() && std::isdigit(static_cast<unsigned char>(line[0]));
  IsWrong = !parse(line);
  if (IsWrong)
    return;
  const std::string count = line.size() >= kCountColumn ? line.substr(kCountColumn - 1, kCountWidth) : std::string();
  if (numberBefore(count) == Couplets)
    return;
  // Without the count in the format line, CANOCO puts it on the next line.
  std::string next;
  if (!file.next(next))
    return;
  if (numberBefore(next) == Couplets)
    aLines.push_back(xbase_text::trim(next));
  else
    file.back();
}

bool FORMAT::parse(const std::string& line)
{
  WasteSpace = 0;
  Decimals = 0;
  size_t at = line.find('I');
  size_t comma = at == std::string::npos ? at : line.find(',', at);
  if (comma == std::string::npos)
    return false;
  WidthRel = numberBefore(line.substr(at + 1, comma - at - 1));
  std::string rest = line.substr(comma + 1);
  if (const size_t x = rest.find('X'); x != std::string::npos) {
    WasteSpace = numberBefore(rest.substr(0, x));
    if (WasteSpace < 0)
      return false;
    rest = x + 2 <= rest.size() ? rest.substr(x + 2) : std::string();
  }
  const size_t paren = rest.find('(');
  if (paren == std::string::npos)
    return false;
  Couplets = numberBefore(rest.substr(0, paren));
  at = rest.find('I', paren);
  comma = at == std::string::npos ? at : rest.find(',', at);
  if (comma == std::string::npos)
    return false;
  WidthSpec = numberBefore(rest.substr(at + 1, comma - at - 1));
  at = rest.find('F', comma);
  if (at == std::string::npos)
    return false;
  const size_t close = rest.find(')', at);
  if (close == std::string::npos)
    return false;
  const size_t point = rest.find('.', at);
  if (point != std::string::npos && point < close) {
    WidthCov = numberBefore(rest.substr(at + 1, point - at - 1));
    Decimals = point + 1 == close ? 0 : numberBefore(rest.substr(point + 1, close - point - 1));
  } else {
    WidthCov = numberBefore(rest.substr(at + 1, close - at - 1));
  }
  return WidthRel > 0 && Couplets > 0 && WidthSpec > 0 && WidthCov > 0 && Decimals >= 0 && WidthRel <= kWidestField &&
         WidthSpec <= kWidestField && WidthCov <= kWidestField && Couplets <= kMostCouplets;
}

bool FORMAT::releveNumber(const std::string& line, long& number) const
{
  double value = 0;
  bool ok = true;
  const bool given = cornellNumber(line.substr(0, std::min(line.size(), static_cast<size_t>(WidthRel))), value, ok);
  number = 0;
  if (!ok || !given)
    return ok;
  // The range is checked on the double: converting one outside the range of
  // long has no defined result.
  if (!(value >= 0 && value <= kLargestReleveNumber && value == std::floor(value)))
    return false;
  number = static_cast<long>(value);
  return true;
}

std::vector<CornellField> FORMAT::couplets(const std::string& line) const
{
  std::vector<CornellField> fields;
  const size_t start = static_cast<size_t>(WidthRel + WasteSpace);
  const size_t width = static_cast<size_t>(WidthSpec + WidthCov);
  for (int k = 0; k < Couplets; ++k) {
    const size_t at = start + static_cast<size_t>(k) * width;
    if (at >= line.size())
      break;
    CornellField f;
    f.species = line.substr(at, static_cast<size_t>(WidthSpec));
    if (at + WidthSpec < line.size())
      f.value = line.substr(at + WidthSpec, static_cast<size_t>(WidthCov));
    fields.push_back(std::move(f));
  }
  return fields;
}

bool cornellNumber(const std::string& field, double& value, bool& ok)
{
  const std::string t = xbase_text::trim(field);
  ok = true;
  if (t.empty())
    return false;
  char* end = nullptr;
  value = std::strtod(t.c_str(), &end);
  // Only plain decimal numbers: no hexadecimal, infinities or exponents.
  const bool plain = t.find_first_not_of("+-.0123456789") == std::string::npos;
  ok = plain && end && *end == '\0' && end != t.c_str();
  return ok;
}
