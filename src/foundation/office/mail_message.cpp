/*
 * Builds a complete multipart mail in memory and writes it to disk. text() puts out the header,
 * then the body, then one part per attachment, with the content of each part in base64 between
 * boundary lines; writeTo() calls it and stores the result. Header values pass through headerText:
 * line breaks go first, then ANSI becomes UTF-8, then encodedWords encodes what is not plain
 * ASCII. An unreadable attachment gives up the whole message, and the empty text tells writeTo()
 * so.
 */
#include "foundation/office/mail_message.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "foundation/office/getguid.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"

namespace mail_message {

namespace {

constexpr size_t kBase64Line = 76;  // characters per encoded line
constexpr size_t kWordBytes = 45;   // bytes per encoded header word, so a word stays under 75 characters
constexpr const char* kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string oneLine(const std::string& text)
{
  std::string line;
  for (const char c : text)
    if (c != '\r' && c != '\n')
      line += c;
  return line;
}

// Control characters other than tab count as not plain, so they get encoded too.
bool plainAscii(const std::string& text)
{
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80 || (c < 0x20 && c != '\t'))
      return false;
  return true;
}

std::string wrapped(const std::string& encoded)
{
  std::string lines;
  for (size_t at = 0; at < encoded.size(); at += kBase64Line)
    lines += encoded.substr(at, kBase64Line) + "\r\n";
  return lines;
}

// The body with CR LF line ends, whatever it came with.
std::string crlf(const std::string& text)
{
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // The CR of a pair is dropped because its LF writes both; a lone CR or LF also becomes a pair.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
      continue;
    out += text[i] == '\n' || text[i] == '\r' ? std::string("\r\n") : std::string(1, text[i]);
  }
  return out;
}

// Plain ASCII as it is, else RFC 2047 words split between whole UTF-8 characters.
std::string encodedWords(const std::string& utf8)
{
  if (plainAscii(utf8))
    return utf8;
  std::string words;
  size_t start = 0;
  while (start < utf8.size()) {
    // 45 bytes make 60 base64 characters, and the 12 of =?UTF-8?B? and ?= bring the word to 72.
    size_t end = std::min(utf8.size(), start + kWordBytes);
    // Steps back while the cut would fall inside a character: with a two-byte character at bytes
    // 44 and 45, `end` goes from 45 to 44.
    while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
      --end;
    words += (words.empty() ? "" : "\r\n ") + std::string("=?UTF-8?B?") + base64(utf8.substr(start, end - start)) + "?=";
    start = end;
  }
  return words;
}

// A file name on disk is UTF-8 already.
std::string fileNameParameter(const std::string& utf8Name)
{
  std::string quoted;
  for (const char c : oneLine(utf8Name))
    if (c != '"' && c != '\\')
      quoted += c;
  return "\"" + encodedWords(quoted) + "\"";
}

std::string rfc5322Date(std::time_t date)
{
  std::tm parts{};
  gmtime_r(&date, &parts);
  // Fixed English names, as the mail format demands them whatever the locale; gmtime_r makes the
  // +0000 true.
  static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char text[64];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d +0000", days[parts.tm_wday], parts.tm_mday,
                months[parts.tm_mon], parts.tm_year + 1900, parts.tm_hour, parts.tm_min, parts.tm_sec);
  return text;
}

}  // namespace

std::string base64(const std::string& bytes)
{
  std::string out;
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += {kBase64[v >> 18], kBase64[v >> 12 & 63], kBase64[v >> 6 & 63], kBase64[v & 63]};
  }
  // One or two bytes may be left over: "M" becomes TQ== and "Ma" becomes TWE=.
  if (i + 1 == bytes.size()) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    out += {kBase64[v >> 18], kBase64[v >> 12 & 63], '=', '='};
  } else if (i + 2 == bytes.size()) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += {kBase64[v >> 18], kBase64[v >> 12 & 63], kBase64[v >> 6 & 63], '='};
  }
  return out;
}

std::string headerText(const std::string& ansi)
{
  return encodedWords(codepage::ansiToUtf8(oneLine(ansi)));
}

}  // namespace mail_message

std::string MailMessage::text(std::string* error) const
{
  using namespace mail_message;
  // Drops the braces of the GUID. The content of every part is base64, which has no underscore, so
  // the boundary cannot turn up inside it.
  const std::string boundary = "=_quadrell_" + GETGUID().substr(1, 36);
  std::ostringstream out;
  if (!from.empty())
    out << "From: " << headerText(from) << "\r\n";
  if (!to.empty())
    out << "To: " << headerText(to) << "\r\n";
  out << "Subject: " << headerText(subject) << "\r\n";
  out << "Date: " << rfc5322Date(date) << "\r\n";
  out << "MIME-Version: 1.0\r\n";
  out << "Content-Type: multipart/mixed; boundary=\"" << boundary << "\"\r\n\r\n";
  out << "--" << boundary << "\r\n";
  out << "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
  out << wrapped(base64(codepage::ansiToUtf8(crlf(body))));
  for (const std::string& file : attachments) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    if (paths::isFile(file) && in.is_open())
      bytes << in.rdbuf();
    // isFile is asked too because a directory can be opened as a stream on Linux. An empty file
    // passes: the test looks at `in`, not at `bytes`, whose fail bit is set when nothing was
    // copied.
    if (!paths::isFile(file) || !in.is_open() || in.bad()) {
      if (error)
        *error = "The attachment " + file + " cannot be read";
      return {};
    }
    out << "--" << boundary << "\r\n";
    out << "Content-Type: application/octet-stream\r\n";
    out << "Content-Disposition: attachment; filename=" << fileNameParameter(paths::fileName(file)) << "\r\n";
    out << "Content-Transfer-Encoding: base64\r\n\r\n";
    out << wrapped(base64(bytes.str()));
  }
  out << "--" << boundary << "--\r\n";
  return out.str();
}

bool MailMessage::writeTo(const std::string& file, std::string* error) const
{
  const std::string message = text(error);
  if (message.empty())
    return false;
  const std::string temporary = file + ".tmp";
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  out << message;
  // Closing before the test brings out write errors still waiting in the buffer.
  out.close();
  // The rename puts the finished file in place in one step; until then an existing `file` is
  // untouched.
  if (!out || std::rename(temporary.c_str(), file.c_str()) != 0) {
    std::remove(temporary.c_str());
    if (error)
      *error = "The message file " + file + " cannot be written";
    return false;
  }
  return true;
}
