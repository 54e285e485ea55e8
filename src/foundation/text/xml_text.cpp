/*
 * Builds the escaped copy of a text in one pass, byte by byte, so an "&" that an escape brings in
 * is not escaped again.
 */
#include "foundation/text/xml_text.h"

namespace xml_text {

std::string escape(std::string_view ansi)
{
  std::string out;
  out.reserve(ansi.size() + ansi.size() / 8);
  for (const char c : ansi) {
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    case '\'': out += "&apos;"; break;
    case '\r': out += "&#13;"; break;
    case '\n': out += "&#10;"; break;
    default:
      // Without the cast, bytes from 0x80 up would be negative where char is signed, and would be
      // dropped.
      if (static_cast<unsigned char>(c) >= 0x20 || c == '\t')
        out += c;
    }
  }
  return out;
}

} // namespace xml_text
