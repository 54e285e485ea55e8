#include "platform/table/cdx_tag_header.h"

#include <cstring>

namespace {

// Header fields (little-endian): root (0), free list (4), change counter (8),
// key length (12), options (14), signature (15), descending flag (502), FOR
// text position (504) and length (506), key text position (508) and length
// (510). The texts, each ending in a zero byte, fill the second page.
constexpr size_t kRoot = 0;
constexpr size_t kFreeList = 4;
constexpr size_t kVersion = 8;
constexpr size_t kKeyLength = 12;
constexpr size_t kOptions = 14;
constexpr size_t kSignature = 15;
constexpr size_t kDescending = 502;
constexpr size_t kForPos = 504;
constexpr size_t kForLen = 506;
constexpr size_t kKeyPos = 508;
constexpr size_t kKeyLen = 510;
constexpr int kMaxKeyLength = 240;

uint32_t le16(const uint8_t* p) { return uint32_t{p[0]} | (uint32_t{p[1]} << 8); }
uint32_t le32(const uint8_t* p) { return le16(p) | (le16(p + 2) << 16); }
void putLe16(uint8_t* p, uint32_t v) { p[0] = static_cast<uint8_t>(v); p[1] = static_cast<uint8_t>(v >> 8); }
void putLe32(uint8_t* p, uint32_t v) { putLe16(p, v & 0xFFFF); putLe16(p + 2, v >> 16); }

bool poolText(const uint8_t* pool, uint32_t pos, uint32_t len, std::string& text)
{
  if (pos > kCdxPageSize || len > kCdxPageSize - pos)
    return false;
  const uint8_t* begin = pool + pos;
  const void* nul = std::memchr(begin, 0, len);
  const size_t n = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - begin) : len;
  text.assign(reinterpret_cast<const char*>(begin), n);
  return true;
}

}  // namespace

bool CdxTagHeader::decode(const uint8_t* first, const uint8_t* second, CdxTagHeader& h, std::string& fault)
{
  h = CdxTagHeader();
  h.root = le32(first + kRoot);
  h.freeList = le32(first + kFreeList);
  h.version = le32(first + kVersion);
  h.keyLength = static_cast<int>(le16(first + kKeyLength));
  h.options = first[kOptions];
  h.signature = first[kSignature];
  h.descending = le16(first + kDescending) != 0;
  if (h.keyLength < 1 || h.keyLength > kMaxKeyLength) {
    fault = "key length " + std::to_string(h.keyLength) + " out of range";
    return false;
  }
  if (!(h.options & kCdxCompact)) {
    fault = "not a compact index header";
    return false;
  }
  if (h.root % kCdxPageSize != 0 || h.root == 0) {
    fault = "root pointer not on a page";
    return false;
  }
  // The key text opens the pool and the FOR text follows it. Writers do not
  // agree on bytes 504 and 508 (positions, or a total length), so reading
  // uses only the two lengths.
  const uint32_t keyLen = le16(first + kKeyLen);
  const uint32_t forLen = le16(first + kForLen);
  if (!poolText(second, 0, keyLen, h.keyExpr) || !poolText(second, keyLen, forLen, h.forExpr)) {
    fault = "expression text outside its pool";
    return false;
  }
  return true;
}

void CdxTagHeader::encode(uint8_t* first, uint8_t* second) const
{
  std::memset(first, 0, kCdxHeaderFreeFrom);
  std::memset(first + kCdxHeaderFreeTo, 0, kCdxPageSize - kCdxHeaderFreeTo);
  std::memset(second, 0, kCdxPageSize);
  putLe32(first + kRoot, root);
  putLe32(first + kFreeList, freeList);
  putLe32(first + kVersion, version);
  putLe16(first + kKeyLength, static_cast<uint32_t>(keyLength));
  first[kOptions] = options;
  first[kSignature] = signature;
  putLe16(first + kDescending, descending ? 1 : 0);
  if (keyExpr.empty() && forExpr.empty() && (options & kCdxStructural))
    return;  // the tag directory has no expressions
  const uint32_t keyLen = static_cast<uint32_t>(keyExpr.size()) + 1;
  const uint32_t forLen = static_cast<uint32_t>(forExpr.size()) + 1;
  putLe16(first + kKeyPos, 0);
  putLe16(first + kKeyLen, keyLen);
  putLe16(first + kForPos, keyLen);
  putLe16(first + kForLen, forLen);
  std::memcpy(second, keyExpr.data(), keyExpr.size());
  std::memcpy(second + keyLen, forExpr.data(), forExpr.size());
}

bool CdxTagHeader::fits(const std::string& keyExpr, const std::string& forExpr)
{
  return keyExpr.size() + forExpr.size() + 2 <= kCdxPageSize;
}
