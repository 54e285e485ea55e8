#pragma once
// Program text made into XML text with the standard escapes.

#include <string>
#include <string_view>

namespace xml_text {

// The five XML escapes as XML defines them ("&amp;", "&lt;", "&gt;",
// "&quot;", "&apos;"), CR and LF as character references so that line
// breaks survive attribute and content normalisation alike, and the other
// control characters below 0x20 except TAB dropped (no XML 1.0 document
// holds them). The text stays in the program's code page.
std::string escape(std::string_view ansi);

} // namespace xml_text
