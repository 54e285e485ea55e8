/*
 * Builds the key lists of several tags in one pass over the table. Records are read block by
 * block, and threads write each record's keys into slots sized beforehand. Deleted records get
 * entries too, which are dropped at the end for tags with a condition. The caller must check the
 * tags with suits() first, as run() uses their record keys without a null test.
 */
#include "platform/table/record_key_scan.h"

#include <algorithm>
#include <cstring>

#include "platform/table/parallel_work.h"
#include "platform/table/record_key.h"

namespace {

// Bytes of records read in one block; a block is a whole number of progress
// steps, so progress is told at the same records as a scan one by one.
constexpr size_t kBlockBytes = size_t{16} << 20;
// Records one piece of work on a thread takes at least.
constexpr uint32_t kPieceRecords = 4096;

// Drops the entries of deleted records from a list that holds one entry per record.
void dropDeleted(CdxKeyList& keys, const std::vector<uint8_t>& deleted)
{
  const size_t length = static_cast<size_t>(keys.keyLength);
  size_t at = 0;
  for (size_t r = 0; r < deleted.size(); ++r) {
    if (deleted[r])
      continue;
    if (at != r) {
      // With the second of three records deleted, the third entry moves to slot 1 and both vectors
      // shrink to 2.
      std::memcpy(keys.bytes.data() + at * length, keys.bytes.data() + r * length, length);
      keys.recnos[at] = keys.recnos[r];
    }
    ++at;
  }
  keys.bytes.resize(at * length);
  keys.recnos.resize(at);
}

}  // namespace

bool RecordKeyScan::suits(const std::vector<TagRequest>& tags)
{
  return std::all_of(tags.begin(), tags.end(), [](const TagRequest& t) {
    const RecordKey* key = RecordKey::of(t.key);
    // The lengths must agree: write() puts length() bytes into slots keyLength apart.
    return key && key->length() == static_cast<size_t>(t.def.keyLength) &&
           (!t.forCondition || RecordKey::isNotDeleted(t.forCondition));
  });
}

TableStatus RecordKeyScan::run(DbfFile& dbf, const std::vector<TagRequest>& tags, uint32_t every,
                               const AreaProgress& progress, std::vector<CdxKeyList>& lists)
{
  const uint32_t total = dbf.recordCount();
  const size_t recordLength = static_cast<size_t>(dbf.recordLength());
  std::vector<const RecordKey*> keys;
  lists.clear();
  for (const TagRequest& t : tags) {
    keys.push_back(RecordKey::of(t.key));
    lists.emplace_back(t.def.keyLength);
    lists.back().reserve(total);
    lists.back().bytes.resize(size_t{total} * static_cast<size_t>(t.def.keyLength));
    lists.back().recnos.resize(total);
  }
  // One byte per record, so threads can set neighbouring marks without a lock.
  std::vector<uint8_t> deleted(total, 0);
  // With 100-byte records and `every` 1000, 167772 records fit, giving a block of 167000. A step
  // larger than kBlockBytes still gives one whole step.
  const uint32_t block = every * static_cast<uint32_t>(std::max<size_t>(1, kBlockBytes / recordLength / every));
  std::vector<char> records(std::min<size_t>(block, total) * recordLength);
  for (uint32_t first = 1; first <= total; first += block) {
    const uint32_t count = std::min(block, total - first + 1);
    if (TableStatus st = dbf.readRecords(first, count, records.data()); !st)
      return st;
    const uint32_t pieces = std::clamp<uint32_t>(count / kPieceRecords, 1, static_cast<uint32_t>(ParallelWork::threads()));
    ParallelWork::run(pieces, [&](size_t p) {
      // Neighbouring pieces share a bound, so no record is missed or done twice: 10 records in 3
      // pieces split at 3 and 6.
      for (uint32_t i = count * uint32_t(p) / pieces; i < count * uint32_t(p + 1) / pieces; ++i) {
        const char* record = records.data() + i * recordLength;
        const uint32_t r = first + i;
        deleted[r - 1] = record[0] == DbfFile::kDeleted;
        for (size_t t = 0; t < keys.size(); ++t) {
          keys[t]->write(record, lists[t].bytes.data() + size_t{r - 1} * static_cast<size_t>(lists[t].keyLength));
          lists[t].recnos[r - 1] = r;
        }
      }
    });
    // Starts at the first multiple of `every` in this block, so a last partial step goes
    // unreported.
    for (uint32_t done = (first - 1) / every * every + every; progress && done < first + count; done += every)
      if (!progress(done, total))
        return {TableStatus::Invalid, dbf.path() + ": index build cancelled"};
  }
  if (std::find(deleted.begin(), deleted.end(), 1) != deleted.end())
    for (size_t t = 0; t < tags.size(); ++t)
      if (tags[t].forCondition)
        dropDeleted(lists[t], deleted);
  return {};
}
