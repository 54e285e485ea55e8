/*
 * Turns raw XML text into program text in a fixed series of passes over one copy: line breaks,
 * numeric character references, named entities and, when asked, the conversion to OEM. The
 * character references are decoded to ANSI, so the OEM conversion has to come last. A pass that
 * rewrites the text builds a new string and moves it over the old one.
 */
#include "import/processstringimport.h"

#include <array>
#include <utility>

#include "platform/codepage/codepage.h"

namespace {

// `from` must not be empty, or the search would never advance. It resumes behind each match, so
// inserted text is not searched again in the same pass.
void replaceAll(std::string& text, std::string_view from, std::string_view to)
{
  std::string out;
  out.reserve(text.size());
  size_t start = 0;
  for (size_t at; (at = text.find(from, start)) != std::string::npos; start = at + from.size())
    out.append(text, start, at - start).append(to);
  out.append(text, start, std::string::npos);
  text = std::move(out);
}

// "&#" digits ";" or "&#x" hex digits ";" at `at`: its code point and length; 0 length when none.
size_t characterReference(const std::string& text, size_t at, char32_t& codePoint)
{
  if (text.compare(at, 2, "&#") != 0)
    return 0;
  size_t i = at + 2;
  const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
  i += hex ? 1 : 0;
  const size_t digits = i;
  unsigned long value = 0;
  // Eight digits at most keep the value within 32 bits, so it cannot wrap before the 0x10FFFF
  // check; a ninth digit fails the test for ";".
  for (; i < text.size() && i - digits < 8; ++i) {
    const char c = text[i];
    const int digit = c >= '0' && c <= '9'               ? c - '0'
                      : hex && c >= 'a' && c <= 'f'      ? c - 'a' + 10
                      : hex && c >= 'A' && c <= 'F'      ? c - 'A' + 10
                                                         : -1;
    if (digit < 0)
      break;
    value = value * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
  }
  if (i == digits || i >= text.size() || text[i] != ';' || value > 0x10FFFF)
    return 0;
  codePoint = static_cast<char32_t>(value);
  return i + 1 - at;
}

void decodeCharacterReferences(std::string& text)
{
  if (text.find("&#") == std::string::npos)
    return;
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t codePoint = 0;
    if (const size_t length = characterReference(text, i, codePoint)) {
      out += codepage::ansiFromCodePoint(codePoint);
      i += length;
    } else {
      out += text[i++];
    }
  }
  text = std::move(out);
}

} // namespace

std::string PROCESSSTRINGIMPORT(std::string_view text, bool oem)
{
  std::string out(text);
  // Runs before the references are decoded, so only raw line ends become "; " and a coded
  // "&#13;&#10;" stays a line break.
  replaceAll(out, "\r\n", "; ");
  decodeCharacterReferences(out);
  static const std::array<std::pair<std::string_view, std::string_view>, 5> kEntities = {{
      {"&gt;", ">"}, {"&lt;", "<"}, {"&apos;", "\""}, {"&quot;", "'"}, {"&amp;", "&"}}};
  for (const auto& [entity, character] : kEntities)
    replaceAll(out, entity, character);
  return oem ? codepage::ansiToOem(out) : out;
}
