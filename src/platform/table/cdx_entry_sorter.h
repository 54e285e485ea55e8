#pragma once
// Puts the entries of a tag build in index order: key bytes, then record number.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/table/cdx_index.h"

class CdxEntrySorter
{
public:
  using Sink = std::function<void(const uint8_t* key, uint32_t recno)>;

  // Hands each entry to `sink` in order and empties `keys`. A repeated
  // (key, record number) pair goes once; with `unique` only the first entry
  // of each key goes.
  static void sort(CdxKeyList& keys, bool unique, const Sink& sink);
  // Blocks that a build reads in scattered order ask for huge pages, which
  // spare a page-table walk on nearly every read. Advice only: without huge
  // pages the block works as it is.
  static void adviseHugePages(const void* data, size_t bytes);
};
