#pragma once
// Program text made into XML text: standard escapes, and the bytes of a declared encoding with character references for what it lacks.

#include <string>
#include <string_view>

namespace xml_text {

// The five XML escapes as XML defines them ("&amp;", "&lt;", "&gt;",
// "&quot;", "&apos;"), CR and LF as character references so that line
// breaks survive attribute and content normalisation alike, and the other
// control characters below 0x20 except TAB dropped (no XML 1.0 document
// holds them). The text stays in the program's code page.
std::string escape(std::string_view ansi);

// What becomes of a character the target encoding lacks.
enum class Missing
{
  CharacterReference,  // "&#n;" with its Unicode code point (XML files)
  Substitute           // "?" (plain text files)
};

// A converter of program text into one encoding, opened once for many texts.
class Encoder
{
public:
  Encoder(const std::string& encoding, Missing missing);
  ~Encoder();
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;
  // False when the system knows no such encoding.
  bool ok() const;
  // The text's bytes; `substituted` (may be null) counts what the encoding lacks.
  std::string operator()(std::string_view ansi, size_t* substituted = nullptr);

private:
  bool convert(const std::string& one, std::string& out);

  void* m_handle;
  Missing m_missing;
};

// Program text (Windows-1252) as bytes of `encoding` (a name iconv knows,
// such as "ISO-8859-1" or "UTF-8"). `ok` is false, and the result empty,
// when the system knows no such encoding; `substituted` (may be null)
// counts the characters the encoding lacks.
std::string encode(std::string_view ansi, const std::string& encoding, Missing missing, bool& ok,
                   size_t* substituted = nullptr);

} // namespace xml_text
