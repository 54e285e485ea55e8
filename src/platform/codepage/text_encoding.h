#pragma once
// Program text in and out of files that declare their own encoding (XML exchange and handheld files).

#include <string>
#include <string_view>

namespace codepage {

// What becomes of a character the target encoding lacks.
enum class Missing
{
  CharacterReference,  // "&#1488;" with its Unicode code point (XML files): nothing is lost
  Substitute           // "?" (plain text files)
};

// Writes program text (ANSI 1252) in the encoding a file declares, given by
// its iconv name ("UTF-8", "ISO-8859-5", "Windows-1255", ...). A character
// the encoding lacks becomes what `missing` says, so the file holds only
// bytes of its declared encoding.
class TextEncoder
{
public:
  explicit TextEncoder(const std::string& encoding, Missing missing = Missing::CharacterReference);
  ~TextEncoder();
  TextEncoder(const TextEncoder&) = delete;
  TextEncoder& operator=(const TextEncoder&) = delete;

  // False when the system knows no such encoding; encode() then gives nothing.
  bool known() const { return m_known; }
  // `substituted` (may be null) counts the characters the encoding lacks.
  std::string encode(std::string_view ansi, size_t* substituted = nullptr);

private:
  std::string missingOne(char32_t codePoint, size_t* substituted) const;

  void* m_converter = nullptr;  // an iconv descriptor from UTF-8
  bool m_known = false;
  bool m_windows1252 = false;
  Missing m_missing = Missing::CharacterReference;
};

// Program text (ANSI 1252) of `bytes` written in `encoding`; a character the
// program's code page lacks becomes "?". False when the encoding is unknown
// or the bytes are not text of that encoding.
bool decodeText(std::string_view bytes, const std::string& encoding, std::string& ansi);

} // namespace codepage
