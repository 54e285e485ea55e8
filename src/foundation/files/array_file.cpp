#include "foundation/files/array_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/paths/paths.h"

namespace {

// Tag bytes.
constexpr char kArray = 'A';
constexpr char kText = 'C';
constexpr char kMemo = 'M';
constexpr char kNumber = 'N';
constexpr char kLogical = 'L';
constexpr char kOther = '?';

// Counts and lengths are signed 16-bit, so arrays and texts are cut to this.
constexpr size_t kMaxCount = 32767;

// Arrays nested deeper than this are not read: each level may claim 32767
// elements, so a few hostile bytes could otherwise demand gigabytes. The
// program's own files nest three levels at most.
constexpr int kMaxReadDepth = 32;

void putInt16(std::string& out, size_t n)
{
  out += static_cast<char>(n & 0xFF);
  out += static_cast<char>((n >> 8) & 0xFF);
}

// Appends the encoding of `value`. An array met again inside itself is
// written as "?" so a shared array that holds itself cannot recurse forever.
void encode(std::string& out, const XbValue& value, std::vector<const XbArray*>& path)
{
  switch (value.type()) {
  case XbValue::Type::Array: {
    const XbArray* array = value.asArray().get();
    for (const XbArray* outer : path)
      if (outer == array) {
        out += kOther;
        return;
      }
    const size_t count = std::min(array->size(), kMaxCount);
    out += kArray;
    putInt16(out, count);
    path.push_back(array);
    for (size_t i = 0; i < count; ++i)
      encode(out, (*array)[i], path);
    path.pop_back();
    return;
  }
  case XbValue::Type::Text: {
    const std::string& s = value.asText();
    const size_t length = std::min(s.size(), kMaxCount);
    out += kText;
    putInt16(out, length);
    out.append(s, 0, length);
    return;
  }
  case XbValue::Type::Number: {
    const double d = value.asNumber();
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    out += kNumber;
    for (int i = 0; i < 8; ++i)
      out += static_cast<char>((bits >> (8 * i)) & 0xFF);
    return;
  }
  case XbValue::Type::Logical:
    out += kLogical;
    out += value.asLogical() ? '1' : '0';
    return;
  default:
    out += kOther;
    return;
  }
}

class Reader
{
public:
  explicit Reader(std::FILE* file) : m_file(file) {}

  XbValue value(int depth)
  {
    unsigned char tag;
    if (!bytes(&tag, 1))
      return XbValue();
    switch (static_cast<char>(tag)) {
    case kArray:
      return array(depth);
    case kText:
    case kMemo:
      return text();
    case kNumber:
      return number();
    case kLogical: {
      unsigned char b;
      return bytes(&b, 1) ? XbValue::logical(b == '1') : XbValue();
    }
    default:
      return XbValue();
    }
  }

private:
  XbValue array(int depth)
  {
    int count;
    if (!int16(count))
      return XbValue();
    if (depth >= kMaxReadDepth) {
      m_ended = true;
      return XbValue();
    }
    XbValue result = XbValue::newArray(static_cast<size_t>(count < 0 ? 0 : count));
    for (XbValue& element : *result.asArray())
      element = value(depth + 1);
    return result;
  }

  XbValue text()
  {
    int length;
    if (!int16(length))
      return XbValue();
    std::string s(static_cast<size_t>(length < 0 ? 0 : length), '\0');
    if (!s.empty() && !bytes(s.data(), s.size()))
      return XbValue();
    return XbValue::text(std::move(s));
  }

  XbValue number()
  {
    unsigned char b[8];
    if (!bytes(b, 8))
      return XbValue();
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
      bits = (bits << 8) | b[i];
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return XbValue::number(d);
  }

  bool int16(int& n)
  {
    unsigned char b[2];
    if (!bytes(b, 2))
      return false;
    n = static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
    return true;
  }

  // Once a read comes up short the rest of the file counts as missing.
  bool bytes(void* to, size_t n)
  {
    if (m_ended)
      return false;
    if (std::fread(to, 1, n, m_file) != n)
      m_ended = true;
    return !m_ended;
  }

  std::FILE* m_file;
  bool m_ended = false;
};

} // namespace

bool AXSAVE(std::FILE* file, const XbValue& value)
{
  std::string out;
  std::vector<const XbArray*> path;
  encode(out, value, path);
  return std::fwrite(out.data(), 1, out.size(), file) == out.size();
}

XbValue AXREST(std::FILE* file)
{
  return Reader(file).value(0);
}

bool CDASAVE(const std::string& fileName, const XbValue& value, bool)
{
  std::FILE* file = std::fopen(paths::resolve(fileName).c_str(), "wb");
  if (!file)
    return false;
  const bool written = AXSAVE(file, value);
  return std::fclose(file) == 0 && written;
}

XbValue CDARESTORE(const std::string& fileName, bool)
{
  std::FILE* file = std::fopen(paths::resolve(fileName).c_str(), "rb");
  if (!file)
    return XbValue();
  XbValue value = AXREST(file);
  std::fclose(file);
  return value;
}
