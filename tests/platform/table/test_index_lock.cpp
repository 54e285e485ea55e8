#include "platform/table/cdx_index.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/table/work_area.h"
#include "table_fixture.h"
#include "temp_dir.h"

namespace {

uint32_t be32At(const std::string& bytes, size_t at)
{
  return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
         (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
}

CdxTagDef nameTag()
{
  CdxTagDef d;
  d.name = "NAME";
  d.keyExpr = "S";
  d.keyType = 'C';
  d.keyLength = 8;
  return d;
}

AreaKey nameKey()
{
  return [](WorkArea& a) { return a.getString("S"); };
}

} // namespace

// The bytes other engines of the family lock: a writer holds the start byte
// and the whole pool, a reader one byte of the pool.
TEST(IndexLock, TakesTheRegionOtherEnginesUse)
{
  TempDir dir;
  TableStatus st;
  auto index = CdxIndex::create(dir.file("l.cdx"), st);
  ASSERT_TRUE(index) << st.message();
  ASSERT_TRUE(index->addTag(nameTag(), std::vector<CdxEntry>{{"a       ", 1}}));
  const int other = ::open(dir.file("l.cdx").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(other, 0);

  ASSERT_TRUE(index->lock(true));
  EXPECT_FALSE(canLock(other, F_WRLCK, kLockStart, 1));
  EXPECT_FALSE(canLock(other, F_RDLCK, kLockStart + 1, 1));
  EXPECT_FALSE(canLock(other, F_RDLCK, kLockStart + kLockPool, 1));
  EXPECT_TRUE(canLock(other, F_WRLCK, kLockStart + kLockPool + 1, 1));
  EXPECT_TRUE(canLock(other, F_WRLCK, kLockStart - 1, 1));
  index->unlock();
  EXPECT_TRUE(canLock(other, F_WRLCK, kLockStart, kLockPool + 1));

  ASSERT_TRUE(index->lock(false));
  EXPECT_FALSE(canLock(other, F_WRLCK, kLockStart, kLockPool + 1));
  EXPECT_TRUE(canLock(other, F_WRLCK, kLockStart, 1));      // a reader leaves the start byte free
  EXPECT_TRUE(canLock(other, F_RDLCK, kLockStart, kLockPool + 1));  // and other readers in
  index->unlock();
  ::close(other);
}

// A writer raises the big-endian change counter at offset 8 as it flushes
// and leaves the free-list head at offset 4 as it stands.
TEST(IndexLock, FlushRaisesTheChangeCounter)
{
  TempDir dir;
  const std::string path = dir.file("c.cdx");
  TableStatus st;
  auto index = CdxIndex::create(path, st);
  ASSERT_TRUE(index) << st.message();
  ASSERT_TRUE(index->addTag(nameTag(), std::vector<CdxEntry>{{"a       ", 1}}));
  const std::string before = TempDir::read(path);
  ASSERT_TRUE(index->lock(true));
  ASSERT_TRUE(index->insertKey(0, "b       ", 2));
  ASSERT_TRUE(index->flush());
  index->unlock();
  const std::string after = TempDir::read(path);
  EXPECT_EQ(be32At(after, 8), be32At(before, 8) + 1);
  EXPECT_EQ(after.substr(4, 4), before.substr(4, 4));
  EXPECT_EQ(after.substr(16, 4), std::string(4, '\0'));  // no mark of unflushed writes left
}

// Our shared appends beside a second process that writes the same index as
// another engine does: it takes only the index lock (never our table's
// header byte), compares the header stamp, inserts, flushes and unlocks.
// Neither side's cached pages may outlive the other's change.
TEST(IndexLock, SharedAppendsBesideAnotherIndexWriterKeepTheIndexWhole)
{
  TempDir dir;
  const std::string dbf = makeNumbered(dir.file("s.dbf"), 50);
  const std::string cdx = dir.file("s.cdx");
  {
    auto area = openArea(dbf);
    ASSERT_TRUE(area->createTag(cdx, nameTag(), nameKey()));
  }
  constexpr int kEach = 300;
  const pid_t pid = ::fork();
  if (pid == 0) {
    TableStatus st;
    auto index = CdxIndex::open(cdx, false, st);
    bool ok = index != nullptr;
    for (int i = 0; ok && i < kEach; ++i) {
      if (!index->lock(true)) {
        ok = false;
        break;
      }
      char key[9];
      std::snprintf(key, sizeof key, "x%07d", i);
      ok = index->insertKey(0, key, uint32_t(900000 + i)) && index->flush();
      index->unlock();
    }
    ::_exit(ok ? 0 : 1);
  }
  TableStatus st;
  auto area = WorkArea::open(dbf, "S", {true, false}, st);
  ASSERT_TRUE(area) << st.message();
  ASSERT_TRUE(area->openIndex(cdx, {{"NAME", nameKey(), {}, 'C'}}));
  ASSERT_TRUE(area->setOrder("NAME"));
  for (int i = 0; i < kEach; ++i) {
    SCOPED_TRACE(i);
    const std::string s = "p" + std::to_string(100000 + i);
    ASSERT_TRUE(area->appendBlank());
    ASSERT_TRUE(area->putString("S", s));
    ASSERT_TRUE(area->unlock());
    ASSERT_TRUE(area->seek(s));
    ASSERT_TRUE(area->found());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ASSERT_TRUE(area->close());
  auto index = CdxIndex::open(cdx, true, st);
  ASSERT_TRUE(index) << st.message();
  const TableStatus layout = index->check();
  EXPECT_TRUE(layout) << layout.message();
  EXPECT_EQ(index->cursor(0)->keyCount(), uint32_t(50 + 2 * kEach));
}

// A read run holds the reader's lock of the index for all its moves, so no
// writer changes the index under it, and gives it back at its end; the moves
// inside it find what moves outside it find.
TEST(IndexLock, ReadRunHoldsTheReadLockForItsMoves)
{
  TempDir dir;
  const std::string dbf = makeNumbered(dir.file("r.dbf"), 30);
  const std::string cdx = dir.file("r.cdx");
  {
    auto area = openArea(dbf);
    ASSERT_TRUE(area->createTag(cdx, nameTag(), nameKey()));
  }
  auto area = openArea(dbf, true, true);
  ASSERT_TRUE(area->openIndex(cdx, {{"NAME", nameKey(), {}, 'C'}}));
  ASSERT_TRUE(area->setOrder("NAME"));
  const auto walk = [&] {
    std::vector<std::string> seen;
    area->seek("r2");
    for (int i = 0; i < 5 && !area->eof(); ++i, area->skip())
      seen.push_back(area->getString("S"));
    return seen;
  };
  const std::vector<std::string> outside = walk();
  const int other = ::open(cdx.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(other, 0);
  {
    const WorkArea::ReadRun run(*area);
    EXPECT_FALSE(canLock(other, F_WRLCK, kLockStart, kLockPool + 1));
    EXPECT_EQ(walk(), outside);
    {
      const WorkArea::ReadRun inner(*area);
      EXPECT_EQ(walk(), outside);
    }
    // The inner run's end leaves the outer one's lock in place.
    EXPECT_FALSE(canLock(other, F_WRLCK, kLockStart, kLockPool + 1));
  }
  EXPECT_TRUE(canLock(other, F_WRLCK, kLockStart, kLockPool + 1));
  EXPECT_EQ(outside, (std::vector<std::string>{"r2      ", "r20     ", "r21     ", "r22     ", "r23     "}));
  ::close(other);
}
