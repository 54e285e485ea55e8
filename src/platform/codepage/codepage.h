#pragma once
// Text conversion between the OEM page of tables (850), the ANSI page of the program (1252) and UTF-8.

#include <string>
#include <string_view>
#include <utility>

namespace codepage {

// Text as a table stores it, in the OEM code page (850). Program text is a
// plain std::string in the ANSI code page (1252). A value held as OemText
// is converted exactly once: to program text through ansi(), and program
// text becomes table text only through fromAnsi().
class OemText
{
public:
  OemText() = default;
  // Bytes as a table field holds them.
  static OemText stored(std::string bytes) { return OemText(std::move(bytes)); }
  static OemText fromAnsi(std::string_view ansi);
  const std::string& bytes() const { return m_bytes; }
  std::string ansi() const;
  bool operator==(const OemText&) const = default;

private:
  explicit OemText(std::string bytes) : m_bytes(std::move(bytes)) {}
  std::string m_bytes;
};

// Table text (OEM 850) to program text (ANSI 1252), byte for byte.
std::string oemToAnsi(std::string_view oem);
// Program text (ANSI 1252) to table text (OEM 850), byte for byte.
std::string ansiToOem(std::string_view ansi);

// Program text to UTF-8, for Qt, the file system and most outside formats.
std::string ansiToUtf8(std::string_view ansi);
// UTF-8 to program text; characters that 1252 lacks become '?'. Invalid
// UTF-8 sequences are taken byte by byte as ANSI, so nothing is dropped.
std::string utf8ToAnsi(std::string_view utf8);

// The program-text byte of a Unicode code point; '?' when 1252 lacks it.
char ansiFromCodePoint(char32_t codePoint);

// True when the text is well-formed UTF-8 (plain ASCII is). Program text
// with accented letters almost never is, which tells the two apart.
bool isUtf8(std::string_view text);

// ANSI upper and lower case, accented letters included.
char upper(char c);
char lower(char c);
std::string upper(std::string_view text);
std::string lower(std::string_view text);

// Upper and lower case of table text (OEM 850), as xBase UPPER and LOWER
// fold it for index keys: a-z and the accented Latin-1 letters that 850
// holds in both cases (à..þ with their capitals, but not ß, ÿ or ı, which
// have no partner in 850).
char upperOem(char c);
char lowerOem(char c);
std::string upperOem(std::string_view text);
std::string lowerOem(std::string_view text);
// The same, in place.
void upperOem(char* text, size_t length);

} // namespace codepage
