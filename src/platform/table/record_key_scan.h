#pragma once
// Gathers the keys of tags that read the stored records alone: records are read a block at a time and each block's keys computed on several threads.

#include <cstdint>
#include <vector>

#include "platform/table/work_area.h"

class RecordKeyScan
{
public:
  // Whether every tag suits the scan: its key a RecordKey of the tag's key
  // length, its FOR condition none or "not deleted".
  static bool suits(const std::vector<TagRequest>& tags);
  // The entries of every tag in record order, as a scan record by record
  // gives them. `progress` hears of every `every` records, as the records
  // are done; cancelling stops the scan.
  static TableStatus run(DbfFile& dbf, const std::vector<TagRequest>& tags, uint32_t every,
                         const AreaProgress& progress, std::vector<CdxKeyList>& lists);
};
