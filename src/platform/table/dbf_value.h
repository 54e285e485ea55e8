#pragma once
// Conversions between field bytes of a .dbf record and typed values.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/table/xdate.h"

namespace dbfvalue {

// Writes `value` right-aligned into `length` bytes with `decimals` places, as
// xBase stores N and F fields and writes Str: rounded half away from zero
// (-0.125 to 2 places is "-0.13", 2.5 to none is "3"); a value that does not
// fit fills the field with "*".
void formatNumber(double value, int length, int decimals, char* out);
// Whether formatNumber writes `value` into the field without filling it
// with "*" (no value a user or an import gives is stored so).
bool numberFits(double value, int length, int decimals);
// What a refused number says: "Value 123.4 too wide for field ALT (N 4,1)";
// the value as its shortest decimal text.
std::string numberTooWide(const std::string& field, char type, int length, int decimals, double value);
// A few units in the last place of a scaled magnitude, so one stored just
// below a half (2.675 * 100 = 267.49999999999997) rounds up as its decimal
// text does. Above 1e13 the fraction is coarse enough to need none.
double nudge(double magnitude);
// Reads number text (blanks around it; blank or unreadable text is 0).
double parseNumber(const char* text, int length);
// A blank, right-aligned number field holds only spaces.
bool isBlank(const char* text, int length);

// L fields: "T", "t", "Y", "y" are true.
bool parseLogical(char c);

// A memo block number as stored in an M field: ten characters of right-aligned
// digits, or (a four-byte field) a little-endian binary number.
uint32_t parseMemoBlock(const char* field, int length);
void formatMemoBlock(uint32_t block, int length, char* out);

// Little- and big-endian integers of the file headers.
inline uint32_t le32(const unsigned char* p)
{
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t be32(const unsigned char* p)
{
  return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}
inline void putLe32(unsigned char* p, uint32_t v)
{
  p[0] = v & 0xFF;
  p[1] = (v >> 8) & 0xFF;
  p[2] = (v >> 16) & 0xFF;
  p[3] = (v >> 24) & 0xFF;
}
inline void putLe16(unsigned char* p, uint16_t v)
{
  p[0] = v & 0xFF;
  p[1] = (v >> 8) & 0xFF;
}
inline void putBe32(unsigned char* p, uint32_t v)
{
  p[0] = (v >> 24) & 0xFF;
  p[1] = (v >> 16) & 0xFF;
  p[2] = (v >> 8) & 0xFF;
  p[3] = v & 0xFF;
}

} // namespace dbfvalue
