/*
 * Finds the start of every line in one pass over an open file and afterwards reads single lines by
 * their offsets. Line n spans entry n to entry n + 1 of m_starts, so moving about only changes the
 * index m_line and costs no reading. All reads use pread, which neither uses nor moves the
 * descriptor's own position. A line is decoded when it is fetched, with the encoding the pass
 * settled on.
 */
#include "foundation/text/text_reader.h"

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

TextReader::TextReader(int fd, long bufferLength) : m_fd(fd) { m_ok = index(std::max(bufferLength, 1L)); }

bool TextReader::index(long bufferLength)
{
  struct stat st;
  if (::fstat(m_fd, &st) != 0)
    return false;
  m_length = st.st_size;
  m_starts.assign(1, 0);
  std::string block(static_cast<size_t>(bufferLength), '\0');
  codepage::TextFileScan scan;
  int64_t pos = 0;
  while (pos < m_length) {
    const ssize_t got = ::pread(m_fd, block.data(), block.size(), pos);
    if (got < 0)
      return false;
    if (got == 0)
      break;
    for (ssize_t i = 0; i < got; ++i)
      if (block[static_cast<size_t>(i)] == '\n')
        m_starts.push_back(pos + i + 1);
    scan.add(std::string_view(block.data(), static_cast<size_t>(got)));
    pos += got;
  }
  // What was really read counts, not what fstat said, so a file that shrank during the scan gets
  // no offsets past its end.
  m_length = pos;
  m_encoding = scan.encoding();
  // Taken before the closing entry is added. "a\nb" has starts 0 and 2, so one line end; the entry
  // 3 then makes two readable lines. "a\n" has the same starts with length 2, and its last start
  // already closes the only line.
  m_ends = static_cast<long>(m_starts.size()) - 1;
  // An unended last line still gets a start; the closing entry is the length.
  if (m_starts.back() < m_length)
    m_starts.push_back(m_length);
  return true;
}

std::string TextReader::lineText(long line) const
{
  if (line < 0 || line >= lineTotal())
    return {};
  const int64_t from = m_starts[static_cast<size_t>(line)];
  const int64_t to = m_starts[static_cast<size_t>(line) + 1];
  std::string raw(static_cast<size_t>(to - from), '\0');
  size_t have = 0;
  while (have < raw.size()) {
    const ssize_t got = ::pread(m_fd, raw.data() + have, raw.size() - have, from + static_cast<int64_t>(have));
    if (got <= 0)
      break;
    have += static_cast<size_t>(got);
  }
  // A failed or early-ending read leaves the part that did arrive.
  raw.resize(have);
  raw.erase(std::remove_if(raw.begin(), raw.end(), [](char c) { return c == '\r' || c == '\n'; }), raw.end());
  return codepage::textFileToAnsi(raw, m_encoding);
}

std::string TextReader::readLine()
{
  std::string text = lineText(m_line);
  advance();
  return text;
}

void TextReader::advance()
{
  if (m_line < lineTotal())
    ++m_line;
}

void TextReader::rewind()
{
  if (m_line > 0)
    --m_line;
}

// Line numbers count from 1 here and m_line from 0; a number past the last line lands at the end.
void TextReader::seekLine(long lineNumber) { m_line = std::clamp(lineNumber - 1, 0L, lineTotal()); }

int64_t TextReader::locate(const std::string& text, bool backward)
{
  const long step = backward ? -1 : 1;
  // A forward search includes the current line, so repeating it without advance() finds the same
  // line again. A failed search leaves m_line where it was.
  for (long line = backward ? m_line - 1 : m_line; line >= 0 && line < lineTotal(); line += step) {
    if (lineText(line).find(text) != std::string::npos) {
      m_line = line;
      return m_starts[static_cast<size_t>(line)];
    }
  }
  return -1;
}
