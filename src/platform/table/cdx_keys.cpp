#include "platform/table/cdx_index.h"

#include <bit>
#include <cstring>

#include "platform/table/cdx_entry_sorter.h"

// Number and date keys: the IEEE double stored big-endian with the sign bit
// set for positive values and every bit inverted for negative ones, so that
// the bytes compare in numeric order.

std::string cdxCharKey(std::string_view text, int keyLength)
{
  std::string key(text.substr(0, static_cast<size_t>(keyLength < 0 ? 0 : keyLength)));
  key.resize(static_cast<size_t>(keyLength < 0 ? 0 : keyLength), ' ');
  return key;
}

std::string cdxNumberKey(double value)
{
  if (value == 0.0)
    value = 0.0;  // -0 and +0 give one key
  uint64_t bits = std::bit_cast<uint64_t>(value);
  if (bits >> 63)
    bits = ~bits;
  else
    bits |= uint64_t{1} << 63;
  std::string key(8, '\0');
  for (int i = 0; i < 8; ++i)
    key[static_cast<size_t>(i)] = static_cast<char>(bits >> (56 - 8 * i));
  return key;
}

std::string cdxDateKey(const XDate& date)
{
  return cdxNumberKey(static_cast<double>(date.dayNumber()));
}

double cdxKeyNumber(std::string_view key)
{
  if (key.size() != 8)
    return 0.0;
  uint64_t bits = 0;
  for (char c : key)
    bits = (bits << 8) | static_cast<unsigned char>(c);
  if (bits >> 63)
    bits &= ~(uint64_t{1} << 63);
  else
    bits = ~bits;
  return std::bit_cast<double>(bits);
}

void CdxKeyList::reserve(size_t count)
{
  bytes.reserve(count * static_cast<size_t>(keyLength));
  recnos.reserve(count);
  CdxEntrySorter::adviseHugePages(bytes.data(), bytes.capacity());
  CdxEntrySorter::adviseHugePages(recnos.data(), recnos.capacity() * sizeof(uint32_t));
}
