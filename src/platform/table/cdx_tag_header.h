#pragma once
// The 1,024-byte header of a tag (and of the tag directory): root pointer, key length, options and expression texts.

#include <cstdint>
#include <string>

#include "platform/table/cdx_node.h"

// Option bits of header byte 14.
constexpr uint8_t kCdxUnique = 0x01;
constexpr uint8_t kCdxHasFor = 0x08;
constexpr uint8_t kCdxCompact = 0x20;
constexpr uint8_t kCdxCompound = 0x40;
constexpr uint8_t kCdxStructural = 0x80;
constexpr uint32_t kCdxHeaderSize = 2 * kCdxPageSize;
// Bytes 16 to 501 of a header are free space of the layout, where engines
// of the family keep data of their own (one keeps its header and page
// lengths at 16 to 19, its signature at 20 to 23). This engine writes
// none of them and keeps what it finds there.
constexpr size_t kCdxHeaderFreeFrom = 16;
constexpr size_t kCdxHeaderFreeTo = 502;

struct CdxTagHeader
{
  uint32_t root = 0;
  uint32_t freeList = kCdxNoPage;
  uint32_t version = 0;
  int keyLength = 0;
  uint8_t options = kCdxCompact | kCdxCompound;
  uint8_t signature = 1;
  bool descending = false;
  std::string keyExpr;
  std::string forExpr;

  // Reads the two header pages; false with the fault named when malformed.
  static bool decode(const uint8_t* first, const uint8_t* second, CdxTagHeader& header, std::string& fault);
  // Writes the fields into the two pages; the free space of `first` stays as it is.
  void encode(uint8_t* first, uint8_t* second) const;
  // Whether both expression texts fit the 512-byte pool.
  static bool fits(const std::string& keyExpr, const std::string& forExpr);
};
