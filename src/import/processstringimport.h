#pragma once
// PROCESSSTRINGIMPORT: the decoding of every value the program's XML readers take from an element or attribute.

#include <string>
#include <string_view>

// CR LF pairs written raw become "; "; the character references ("&#10;",
// "&#xE9;") and the entities "&gt;", "&lt;", "&apos;" (a double quote),
// "&quot;" (a single quote) and last "&amp;" go back to their characters; a
// character that the program's code page lacks becomes "?". Then the text is
// converted from ANSI to OEM when `oem`. The quote entities are crossed
// against XML usage, as the program's writers code them. "&amp;" goes last
// so that a coded entity text such as "&amp;lt;" comes back as the "&lt;"
// the writer was given.
std::string PROCESSSTRINGIMPORT(std::string_view text, bool oem = true);
