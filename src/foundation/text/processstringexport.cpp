#include "foundation/text/processstringexport.h"

#include "platform/codepage/codepage.h"

namespace {

bool allowedInXml(unsigned char c) { return c >= 0x20 || c == '\t'; }

} // namespace

std::string PROCESSSTRINGEXPORT(std::string_view text, bool oem)
{
  const std::string ansi = oem ? codepage::oemToAnsi(text) : std::string(text);
  std::string coded;
  coded.reserve(ansi.size() + ansi.size() / 8);
  for (const char c : ansi) {
    switch (c) {
    case '&': coded += "&amp;"; break;
    case '>': coded += "&gt;"; break;
    case '<': coded += "&lt;"; break;
    case '"': coded += "&apos;"; break;
    case '\'': coded += "&quot;"; break;
    case '\r': coded += "&#13;"; break;
    case '\n': coded += "&#10;"; break;
    default:
      if (allowedInXml(static_cast<unsigned char>(c)))
        coded += c;
    }
  }
  return coded;
}
