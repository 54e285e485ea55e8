#pragma once
// PROCESSSTRINGEXPORT: the text coding of every value the XML writers put in an element or attribute.

#include <string>
#include <string_view>

// The text is converted from OEM to ANSI when `oem`, and "&", ">", "<"
// become entities. The double quote becomes "&apos;" and the single quote
// "&quot;": crossed against XML usage, as the program's XML readers decode
// them, so its own files (and those of other installations) read back
// unchanged. CR and LF become the character references "&#13;" and "&#10;",
// so a value with line breaks stays on its one line of the file and keeps
// them. NUL and the other control characters below 0x20 except TAB are
// dropped, since no XML 1.0 document may hold them.
std::string PROCESSSTRINGEXPORT(std::string_view text, bool oem = true);
