#pragma once
// The private parts of CdxIndex and CdxCursor, shared by their two source files.

#include <memory>
#include <string>

#include "platform/table/cdx_index.h"
#include "platform/table/cdx_index_core.h"

struct CdxIndex::Impl
{
  std::shared_ptr<CdxIndexCore> core;
  bool unflushed = false;  // the mark of unflushed writes is on, through this handle
  bool keepMark = false;   // and stays until the tags are rebuilt
};

// A cursor keeps the entry it stands on by value, so that after the tag
// changed under it, it finds its place again from (key, record number).
struct CdxCursorState
{
  std::weak_ptr<CdxIndexCore> core;
  uint32_t header = 0;
  uint64_t generation = 0;
  CdxSpot spot;
  std::string key;
  uint32_t recno = 0;
  TableStatus status;
};

struct CdxCursor::Impl : CdxCursorState
{
};
