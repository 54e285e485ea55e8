#pragma once
// Small tables built in code for the table-engine tests.

#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/table/cdx_index.h"
#include "platform/table/work_area.h"

// A table of every field type: NAME C10, LONGTEXT C300, COUNT N6, PRICE N8.2,
// RATIO F10.4, WHEN D, FLAG L, NOTES M.
inline std::vector<DbfField> allTypeFields()
{
  return {{"NAME", 'C', 10, 0}, {"LONGTEXT", 'C', 300, 0}, {"COUNT", 'N', 6, 0}, {"PRICE", 'N', 8, 2},
          {"RATIO", 'F', 10, 4}, {"WHEN", 'D', 8, 0}, {"FLAG", 'L', 1, 0}, {"NOTES", 'M', 10, 0}};
}

inline std::unique_ptr<WorkArea> openArea(const std::string& path, bool shared = false, bool readOnly = false)
{
  TableStatus st;
  auto area = WorkArea::open(path, "T", OpenOptions{shared, readOnly}, st);
  EXPECT_TRUE(st) << st.message();
  return area;
}

// Creates a table with fields N (N6) and S (C8) holding records 1..count
// (N = record number, S = "r<number>") and returns its path.
inline std::string makeNumbered(const std::string& path, int count)
{
  EXPECT_TRUE(WorkArea::create(path, {{"N", 'N', 6, 0}, {"S", 'C', 8, 0}}));
  auto area = openArea(path);
  for (int i = 1; i <= count; ++i) {
    EXPECT_TRUE(area->appendBlank());
    area->putDouble("N", i);
    area->putString("S", "r" + std::to_string(i));
  }
  EXPECT_TRUE(area->close());
  return path;
}

inline CdxTagDef makeTagDef(const char* name, char type, int length, const char* expr, const char* forExpr = "",
                            bool unique = false)
{
  CdxTagDef d;
  d.name = name;
  d.keyType = type;
  d.keyLength = length;
  d.keyExpr = expr;
  d.forExpr = forExpr;
  d.unique = unique;
  return d;
}

using TagEntry = std::pair<std::string, uint32_t>;

// Every entry of a tag, sorted by key and record number whatever the tag's
// order; a damaged page fails the test.
inline std::vector<TagEntry> tagEntries(CdxIndex& index, const std::string& tag)
{
  std::vector<TagEntry> out;
  auto c = index.cursor(index.tagIndex(tag));
  EXPECT_TRUE(c) << tag;
  for (bool ok = c && c->first(); ok; ok = c->next())
    out.emplace_back(c->key(), c->recno());
  if (c) {
    EXPECT_TRUE(c->status()) << c->status().message();
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The entries a tag must hold for the records of a table: the key of each
// record that passes the FOR condition (in a unique tag, of the first record
// with each key), sorted.
inline std::vector<TagEntry> wantedEntries(const std::string& dbf, const AreaKey& key,
                                           const AreaCondition& forCondition = {}, bool unique = false)
{
  auto area = openArea(dbf, true, true);
  std::vector<TagEntry> out;
  for (uint32_t r = 1; area && r <= area->recCount(); ++r) {
    EXPECT_TRUE(area->goTo(r));
    if (forCondition && !forCondition(*area))
      continue;
    const std::string k = key(*area);
    if (!unique || std::none_of(out.begin(), out.end(), [&](const TagEntry& e) { return e.first == k; }))
      out.emplace_back(k, r);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The index lock region of a .cdx file: a start byte, then a pool of 0x10000 bytes.
constexpr off_t kLockStart = 0xFFFEFFFF;
constexpr off_t kLockPool = 0x10000;

// Whether another open file description could take this lock now.
inline bool canLock(int fd, short type, off_t start, off_t length)
{
  struct flock fl = {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = length;
  if (fcntl(fd, F_OFD_SETLK, &fl) != 0)
    return false;
  fl.l_type = F_UNLCK;
  fcntl(fd, F_OFD_SETLK, &fl);
  return true;
}
