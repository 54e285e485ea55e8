#pragma once
// The code page a dBase table declares in its header, and the text of such a table as program text.

#include <string>
#include <string_view>

namespace codepage {

// The code page of a dBase language driver mark (header byte 29): 437, 850,
// 1252, ...; 0 for a mark that declares none (0x00) or one not in the table.
int dbaseCodePage(unsigned char languageDriver);
// Program text (ANSI) of text from a table written in `codePage`. A table that
// declares nothing (0) is read as OEM 850, the page of this system's tables;
// a character 1252 lacks becomes "?".
std::string tableTextToAnsi(std::string_view bytes, int codePage);

} // namespace codepage
