#pragma once
// The encoding of a text file from outside (CSV, delimited, fixed width) and its text as program text.

#include <string>
#include <string_view>

namespace codepage {

enum class TextFileEncoding
{
  Ansi,  // Windows-1252, the program's own page
  Oem,   // OEM 850, for the formats that are written in it
  Utf8
};

// Decides a file's encoding from all its bytes, given a piece at a time as a
// file is read in blocks: UTF-8 when the file starts with the byte-order mark
// or is well-formed UTF-8 throughout (plain ASCII is), else `otherwise`, the
// page that files of its kind are written in.
class TextFileScan
{
public:
  explicit TextFileScan(TextFileEncoding otherwise = TextFileEncoding::Ansi) : m_otherwise(otherwise) {}
  void add(std::string_view bytes);
  TextFileEncoding encoding() const;

private:
  TextFileEncoding m_otherwise;
  std::string m_head;  // the first bytes, up to the length of the byte-order mark
  bool m_wellFormed = true;
  // Bytes after the last line end, checked once the next line end comes: a
  // line end is never part of a UTF-8 sequence, so a cut there splits none.
  std::string m_pending;
};

// The encoding of a whole file, as TextFileScan decides it.
TextFileEncoding textFileEncoding(std::string_view bytes, TextFileEncoding otherwise = TextFileEncoding::Ansi);
// Program text (ANSI) of bytes of a file in `encoding`, a line or the whole
// file; a leading byte-order mark is dropped. A character 1252 lacks becomes "?".
std::string textFileToAnsi(std::string_view bytes, TextFileEncoding encoding);
// A whole file's bytes as program text: its encoding decided, then decoded.
std::string decodeTextFile(std::string_view bytes, TextFileEncoding otherwise = TextFileEncoding::Ansi);

} // namespace codepage
