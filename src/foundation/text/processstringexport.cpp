#include "foundation/text/processstringexport.h"

#include "platform/codepage/codepage.h"

namespace {

bool allowedInXml(unsigned char c) { return c >= 0x20 || c == '\t' || c == '\r' || c == '\n'; }

std::string joinLines(std::string_view text)
{
  std::string joined;
  joined.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      joined += "; ";
      ++i;
    } else {
      joined += text[i];
    }
  }
  return joined;
}

} // namespace

std::string PROCESSSTRINGEXPORT(std::string_view text, bool oem)
{
  std::string ansi = joinLines(text);
  if (oem)
    ansi = codepage::oemToAnsi(ansi);
  std::string coded;
  coded.reserve(ansi.size() + ansi.size() / 8);
  for (const char c : ansi) {
    switch (c) {
    case '&': coded += "&amp;"; break;
    case '>': coded += "&gt;"; break;
    case '<': coded += "&lt;"; break;
    case '"': coded += "&apos;"; break;
    case '\'': coded += "&quot;"; break;
    default:
      if (allowedInXml(static_cast<unsigned char>(c)))
        coded += c;
    }
  }
  return coded;
}
