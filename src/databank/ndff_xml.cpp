#include "databank/ndff_xml.h"

#include "platform/codepage/codepage.h"

namespace ndff {

std::string escaped(const std::string& ansi)
{
  std::string out;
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
      if (static_cast<unsigned char>(c) >= 32 || c == '\t')
        out += c;
    }
  }
  return codepage::ansiToUtf8(out);
}

std::string element(const std::string& name, const std::string& value)
{
  return "<ns1:" + name + ">" + escaped(value) + "</ns1:" + name + ">";
}

std::string nil(const std::string& name) { return "<ns1:" + name + " xsi:nil=\"true\"/>"; }

} // namespace ndff
