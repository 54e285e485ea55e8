#pragma once
// PROCESSSTRINGEXPORT: the text coding of every value the XML writers put in an element or attribute.

#include <string>
#include <string_view>

// CR LF pairs become "; ", the text is converted from OEM to ANSI when
// `oem`, and "&", ">", "<" become entities. The double quote becomes
// "&apos;" and the single quote "&quot;": crossed against XML usage, as the
// program's XML readers decode them, so its own files read back unchanged.
// NUL and the other control characters below 0x20 except TAB, CR and LF are
// dropped, since no XML 1.0 document may hold them.
std::string PROCESSSTRINGEXPORT(std::string_view text, bool oem = true);
