#pragma once
// A line reader over an open file descriptor: CR LF and LF line ends, lines of any length.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/codepage/text_file.h"

// The reader indexes the start of every line once, when it is made, reading
// the file in blocks of the search-buffer length; a line is then read whole
// from its start to the next LF, however long it is. A line ends at LF (a CR
// before it belongs to the end); every CR and LF is removed from the text
// returned. A last line without an end is readable but not counted.
// Lines come as program text: the scan also decides the file's encoding,
// UTF-8 when the whole file is UTF-8 or starts with the byte-order mark, else
// ANSI, and every line is decoded from it.
class TextReader
{
public:
  // Reads the file of `fd` (not owned) from its start. `bufferLength` is the
  // block size of the scan (at least 1).
  TextReader(int fd, long bufferLength);

  bool ok() const { return m_ok; }
  int fd() const { return m_fd; }
  int64_t fileLength() const { return m_length; }

  // The current line; then moves to the next one. Empty at the end.
  std::string readLine();
  void goTop() { m_line = 0; }
  void advance();
  void rewind();
  void seekLine(long lineNumber);
  bool atEnd() const { return m_line >= lineTotal(); }
  bool atBeginning() const { return m_line == 0; }
  // Number of line ends in the file.
  long lineCount() const { return m_ends; }
  // Byte offset of the start of the line holding `text`, searching forward
  // from the current line or backward from the line before it; -1 when not
  // found. A found line becomes the current line.
  int64_t locate(const std::string& text, bool backward);

private:
  bool index(long bufferLength);
  // Lines that can be read: the counted ones plus an unended last line.
  long lineTotal() const { return static_cast<long>(m_starts.size()) - 1; }
  std::string lineText(long line) const;

  int m_fd;
  bool m_ok = false;
  codepage::TextFileEncoding m_encoding = codepage::TextFileEncoding::Ansi;
  int64_t m_length = 0;
  long m_ends = 0;
  long m_line = 0;
  // Start offsets of every readable line, then the file length.
  std::vector<int64_t> m_starts;
};
