#pragma once
// The B-tree of one tag (or of the tag directory): seeks, steps, counts, and keys added and removed one at a time.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/table/cdx_node.h"

class CdxPageFile;

// A position on one entry of a leaf; invalid past either end.
struct CdxSpot
{
  std::shared_ptr<const CdxNode> leaf;
  uint32_t page = kCdxNoPage;
  size_t index = 0;

  bool valid() const { return leaf != nullptr; }
  const uint8_t* key() const { return leaf->key(index); }
  uint32_t recno() const { return leaf->recnos[index]; }
};

// Entries below each page, kept until the tag changes.
using CdxCounts = std::unordered_map<uint32_t, uint64_t>;

class CdxTree
{
public:
  // How find() compares: the whole entry (key, then record number), or the
  // first `length` key bytes, giving the first entry at or after them or
  // the first entry after them.
  enum class Bound
  {
    Entry,
    PrefixAtOrAfter,
    PrefixAfter,
  };

  // `header` is the page whose first four bytes point at the root.
  CdxTree(CdxPageFile& file, uint32_t header, int keyLength, int trail);

  uint32_t root();
  CdxSpot first();
  CdxSpot last();
  CdxSpot next(const CdxSpot& spot);
  CdxSpot prev(const CdxSpot& spot);
  CdxSpot find(Bound bound, const uint8_t* key, size_t length, uint32_t recno);

  void insert(const uint8_t* key, uint32_t recno);
  // False when the entry is not in the tree.
  bool erase(const uint8_t* key, uint32_t recno);

  uint64_t count(CdxCounts& counts);
  // 1-based position of an entry.
  uint64_t position(const CdxSpot& spot, CdxCounts& counts);
  CdxSpot atPosition(uint64_t position, CdxCounts& counts);
  // Every page of the tree (for handing them back when the tree goes).
  std::vector<uint32_t> pages();
  // Walks the whole tree level by level and fails (CdxError) on the first
  // broken rule: entries in order, each separator equal to its child's last
  // entry, leaves all at one depth, sibling links joining every level from
  // end to end, only the root empty or marked as root. Returns the entries.
  uint64_t check();

private:
  struct Step
  {
    uint32_t page;
    size_t index;
    std::shared_ptr<const CdxNode> node;  // see nodeAt()
  };

  std::shared_ptr<const CdxNode> load(uint32_t page);
  // The node of a step of a descent, decoded when first asked for.
  const CdxNode& nodeAt(Step& step);
  void raiseTo(std::vector<Step>& path, const uint8_t* key, uint32_t recno);
  void setRoot(uint32_t page);
  void checkDepth(size_t depth, uint32_t page);
  void put(uint32_t page, const CdxNode& node);
  template <class Below>
  std::shared_ptr<const CdxNode> descend(Below below, std::vector<Step>* path, uint32_t& leafPage);
  CdxSpot stepRight(uint32_t page, std::shared_ptr<const CdxNode> node, const uint8_t* lastKey, uint32_t lastRecno);
  CdxSpot stepLeft(uint32_t page, std::shared_ptr<const CdxNode> node, const uint8_t* firstKey, uint32_t firstRecno);
  void split(std::vector<Step>& path, uint32_t page, CdxNode node, size_t insertedAt);
  // The first entry of each page that an overfull node is split into.
  std::vector<size_t> splitBounds(const CdxNode& node, size_t insertedAt);
  bool mergeRight(std::vector<Step>& path, uint32_t page, const CdxNode& node);
  void removeEmptied(std::vector<Step>& path, uint32_t page, CdxNode node);
  // Sets the separators of path[0, levels) that lead to a child whose last
  // entry is now (key, recno), from the bottom up while each is its node's last.
  void raiseSeparators(std::vector<Step>& path, size_t levels, const uint8_t* key, uint32_t recno);
  // Links the neighbours of `page`, which leaves its level, to each other.
  void unlink(uint32_t page, uint32_t left, uint32_t right);
  // Points the sibling pointer at `at` of `page` from `from` to `value`.
  void setSibling(uint32_t page, size_t at, uint32_t from, uint32_t value);
  void collapseRoot();
  void checkChildren(uint32_t page, const CdxNode& node, std::vector<uint32_t>& below);
  uint64_t subtreeCount(uint32_t page, CdxCounts& counts, size_t depth);

  CdxPageFile& m_file;
  uint32_t m_header;
  int m_keyLength;
  int m_trail;
};
