#include "foundation/text/xml_text.h"

#include <iconv.h>

#include "platform/codepage/codepage.h"

namespace {

// The code point of the UTF-8 sequence of `length` bytes at `at`.
unsigned long codePoint(const std::string& utf8, size_t at, size_t length)
{
  const unsigned char lead = static_cast<unsigned char>(utf8[at]);
  unsigned long code = lead & (length == 2 ? 0x1Fu : length == 3 ? 0x0Fu : 0x07u);
  for (size_t k = 1; k < length && at + k < utf8.size(); ++k)
    code = (code << 6) | (static_cast<unsigned char>(utf8[at + k]) & 0x3Fu);
  return code;
}

} // namespace

namespace xml_text {

std::string escape(std::string_view ansi)
{
  std::string out;
  out.reserve(ansi.size() + ansi.size() / 8);
  for (const char c : ansi) {
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    case '\'': out += "&apos;"; break;
    case '\r': out += "&#13;"; break;
    case '\n': out += "&#10;"; break;
    default:
      if (static_cast<unsigned char>(c) >= 0x20 || c == '\t')
        out += c;
    }
  }
  return out;
}

Encoder::Encoder(const std::string& encoding, Missing missing)
    : m_handle(iconv_open(encoding.c_str(), "UTF-8")), m_missing(missing)
{
}

Encoder::~Encoder()
{
  if (ok())
    iconv_close(static_cast<iconv_t>(m_handle));
}

bool Encoder::ok() const { return m_handle != reinterpret_cast<void*>(-1); }

bool Encoder::convert(const std::string& one, std::string& out)
{
  char buffer[16];
  std::string in = one;
  char* from = in.data();
  size_t inLeft = in.size();
  char* target = buffer;
  size_t targetLeft = sizeof buffer;
  iconv_t handle = static_cast<iconv_t>(m_handle);
  if (iconv(handle, &from, &inLeft, &target, &targetLeft) == static_cast<size_t>(-1)) {
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    return false;
  }
  out.append(buffer, static_cast<size_t>(target - buffer));
  return true;
}

std::string Encoder::operator()(std::string_view ansi, size_t* substituted)
{
  if (substituted)
    *substituted = 0;
  if (!ok())
    return {};
  const std::string utf8 = codepage::ansiToUtf8(ansi);
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (length == 1) {
      out += utf8[i++];
      continue;
    }
    if (!convert(utf8.substr(i, length), out)) {
      if (substituted)
        ++*substituted;
      out += m_missing == Missing::CharacterReference ? "&#" + std::to_string(codePoint(utf8, i, length)) + ";" : "?";
    }
    i += length;
  }
  return out;
}

std::string encode(std::string_view ansi, const std::string& encoding, Missing missing, bool& ok, size_t* substituted)
{
  Encoder encoder(encoding, missing);
  ok = encoder.ok();
  return encoder(ansi, substituted);
}

} // namespace xml_text
