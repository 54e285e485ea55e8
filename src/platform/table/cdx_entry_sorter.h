#pragma once
// Puts the entries of a tag build in index order: key bytes, then record number.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/table/cdx_index.h"

class CdxEntrySorter
{
public:
  // Rewrites `keys` in index order, a repeated (key, record number) pair
  // once, and marks them ordered. Large lists sort on several threads.
  static void order(CdxKeyList& keys);
  // Blocks that a build reads in scattered order ask for huge pages, which
  // spare a page-table walk on nearly every read. Advice only: without huge
  // pages the block works as it is.
  static void adviseHugePages(const void* data, size_t bytes);
};
