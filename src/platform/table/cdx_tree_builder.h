#pragma once
// Writes a whole tag tree bottom-up from entries in index order: the leaves first, then each level above.

#include <cstdint>
#include <vector>

#include "platform/table/cdx_node.h"

class CdxPageFile;
struct CdxKeyList;

class CdxTreeBuilder
{
public:
  CdxTreeBuilder(CdxPageFile& file, int keyLength, int trail);

  // Writes the tree of `keys`, which must be in index order, and returns its
  // root page. Leaves are planned and encoded on several threads; their
  // pages are taken from the file in leaf order, as one by one.
  uint32_t build(const CdxKeyList& keys);

private:
  struct Level
  {
    std::vector<uint8_t> keys;
    std::vector<uint32_t> recnos;
    std::vector<uint32_t> pages;
  };

  void planStretch(const CdxKeyList& keys, size_t from, size_t to, std::vector<size_t>& starts) const;
  std::vector<size_t> planLeaves(const CdxKeyList& keys) const;
  void writeLeaves(const CdxKeyList& keys, const std::vector<size_t>& bounds, Level& leaves);
  uint32_t buildLevel(const Level& below, Level& above);

  CdxPageFile& m_file;
  int m_keyLength;
  int m_trail;
};
