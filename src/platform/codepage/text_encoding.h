#pragma once
// Program text in and out of files that declare their own encoding (XML exchange and handheld files).

#include <string>
#include <string_view>

namespace codepage {

// Writes program text (ANSI 1252) in the encoding a file declares, given by
// its iconv name ("UTF-8", "ISO-8859-5", "Windows-1255", ...). A character
// the encoding lacks becomes an XML character reference ("&#1488;"), so the
// file holds only bytes of its declared encoding and loses nothing.
class TextEncoder
{
public:
  explicit TextEncoder(const std::string& encoding);
  ~TextEncoder();
  TextEncoder(const TextEncoder&) = delete;
  TextEncoder& operator=(const TextEncoder&) = delete;

  // False when the system knows no such encoding; encode() then gives nothing.
  bool known() const { return m_known; }
  std::string encode(std::string_view ansi);

private:
  void* m_converter = nullptr;  // an iconv descriptor from UTF-8
  bool m_known = false;
  bool m_windows1252 = false;
};

// Program text (ANSI 1252) of `bytes` written in `encoding`; a character the
// program's code page lacks becomes "?". False when the encoding is unknown
// or the bytes are not text of that encoding.
bool decodeText(std::string_view bytes, const std::string& encoding, std::string& ansi);

} // namespace codepage
