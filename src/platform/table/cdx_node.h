#pragma once
// One 512-byte node of a compact index tree, decoded: whole keys, record numbers and, inside the tree, child pages.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kCdxPageSize = 512;
constexpr uint32_t kCdxNoPage = 0xFFFFFFFF;  // -1 in a sibling or free-list pointer
constexpr uint16_t kCdxRootNode = 1;
constexpr uint16_t kCdxLeafNode = 2;
// Trail value of a tag whose leaves keep trailing bytes as they are.
constexpr int kCdxNoTrail = -1;

struct CdxNode
{
  uint16_t attributes = 0;
  uint32_t left = kCdxNoPage;
  uint32_t right = kCdxNoPage;
  int keyLength = 0;
  std::vector<uint8_t> keys;       // count() * keyLength bytes
  std::vector<uint32_t> recnos;
  std::vector<uint32_t> children;  // interior nodes only: page offsets

  bool isLeaf() const { return (attributes & kCdxLeafNode) != 0; }
  bool isRoot() const { return (attributes & kCdxRootNode) != 0; }
  size_t count() const { return recnos.size(); }
  const uint8_t* key(size_t i) const { return keys.data() + i * static_cast<size_t>(keyLength); }
  void insert(size_t i, const uint8_t* key, uint32_t recno, uint32_t child = 0);
  void erase(size_t i);
  void setEntry(size_t i, const uint8_t* key, uint32_t recno);
  // A node holding entries [from, to) of this one, with the same attributes.
  CdxNode slice(size_t from, size_t to) const;
};

class CdxNodeCodec
{
public:
  // Decodes a page; on a malformed page returns false and names the fault.
  // `trail` is the byte that trailing counts stand for.
  static bool decode(const uint8_t* page, int keyLength, int trail, CdxNode& node, std::string& fault);
  // Encodes a node; false when it does not fit in one page.
  static bool encode(const CdxNode& node, int trail, uint8_t* page);
  // Whether entries [from, to) of a leaf fit in one page.
  static bool leafFits(const CdxNode& node, size_t from, size_t to, int trail);
  // Page bytes (besides the header) that entries [from, to) of a leaf take.
  static size_t leafBytes(const CdxNode& node, size_t from, size_t to, int trail);
  static size_t interiorCapacity(int keyLength);
  // Bytes a leaf entry takes (besides its key bytes) for the largest record number of the leaf.
  static int leafEntryBytes(int keyLength, uint32_t maxRecno);
  // Key bytes that a leaf stores for `key` after `previous` (null for the first key).
  static int storedLength(const uint8_t* previous, const uint8_t* key, int keyLength, int trail);
  // The trail that leaves are written with: trailing bytes are left out as
  // far as the layout allows. Number and date keys drop their trailing zero
  // bytes, as other engines of the family write them. Eight-byte text keys
  // keep their trailing blanks: a file does not say whether such a tag holds
  // text or numbers, and a reader that takes them for numbers still decodes them.
  static int encodeTrail(int keyLength, int trail) { return keyLength == 8 && trail == ' ' ? kCdxNoTrail : trail; }
};
