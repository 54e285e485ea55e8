#pragma once
// The loader files' XML pieces: element texts escaped and in UTF-8, nil elements, the fixed namespaces.

#include <string>

namespace ndff {

// An ANSI value as element content in UTF-8: & < > " ' as entities, CR and
// LF as character references, other control characters left out.
std::string escaped(const std::string& ansi);
// <ns1:name>value</ns1:name> with the value escaped.
std::string element(const std::string& name, const std::string& value);
// <ns1:name xsi:nil="true"/>
std::string nil(const std::string& name);
// The XML Schema instance namespace of the nil elements.
inline constexpr const char* kSchemaInstance = "http://www.w3.org/2001/XMLSchema-instance";
// Line ends of the loader files.
inline constexpr const char* kLineEnd = "\r\n";

} // namespace ndff
