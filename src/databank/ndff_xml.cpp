/*
 * Builds the loader's elements as strings; element() escapes its value, while names are inserted
 * as they are.
 */
#include "databank/ndff_xml.h"

#include "foundation/text/xml_text.h"
#include "platform/codepage/codepage.h"

namespace ndff {

// Escapes the ANSI text first, then converts it.
std::string escaped(const std::string& ansi) { return codepage::ansiToUtf8(xml_text::escape(ansi)); }

std::string element(const std::string& name, const std::string& value)
{
  return "<ns1:" + name + ">" + escaped(value) + "</ns1:" + name + ">";
}

std::string nil(const std::string& name) { return "<ns1:" + name + " xsi:nil=\"true\"/>"; }

} // namespace ndff
