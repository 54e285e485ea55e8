#include "platform/table/work_area.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "platform/paths/paths.h"
#include "platform/table/table_clock.h"
#include "platform/table/table_io.h"
#include "child_process.h"
#include "table_fixture.h"
#include "temp_dir.h"

namespace {

// The engine's clock, moved on by hand.
int64_t gNow = 0;
int64_t fakeNow() { return gNow; }

AreaKey nameKey()
{
  return [](WorkArea& a) { return a.getString("S"); };
}

// <name>.dbf with records 1..count (N = record number, S = "r<N>") and
// <name>.cdx with the tag NAME on S.
std::string makeIndexed(const TempDir& dir, int count, const std::string& name = "t")
{
  const std::string dbf = makeNumbered(dir.file(name + ".dbf"), count);
  auto area = openArea(dbf);
  EXPECT_TRUE(area->createTag(dir.file(name + ".cdx"), makeTagDef("NAME", 'C', 8, "S"), nameKey()));
  return dbf;
}

// The table open shared in NAME order.
std::unique_ptr<WorkArea> openInOrder(const std::string& dbf, bool readOnly = false)
{
  auto area = openArea(dbf, true, readOnly);
  if (area && (!area->openIndex(paths::replaceExtension(dbf, ".cdx"), {{"NAME", nameKey(), {}, 'C'}}) ||
               !area->setOrder("NAME")))
    return nullptr;
  return area;
}

// Waits until another handle holds a write lock on the byte at `offset` of
// the file open as `probe` (a writer or reader that shows it waits), or the
// child ended; true in the first case.
bool untilTaken(int probe, off_t offset, Child& child)
{
  while (canLock(probe, F_WRLCK, offset, 1))
    if (!child.running())
      return false;
    else
      std::this_thread::yield();
  return true;
}

// Writes to one file counted by the file-call hook.
ino_t gCountedFile = 0;
int gCountedWrites = 0;

ssize_t countingWrite(int fd, const void* buf, size_t count, off_t offset)
{
  struct stat st;
  if (::fstat(fd, &st) == 0 && st.st_ino == gCountedFile)
    ++gCountedWrites;
  return systemTableIo().pwrite(fd, buf, count, offset);
}

} // namespace

// A reader holds the lock for its whole run until the slice is over; then,
// at its next move, a writer that waits goes first, and the walk goes on
// in the changed index from the key it stood on.
TEST(Runs, AReadRunLetsAWaitingWriterInOnceItsSliceIsOver)
{
  TempDir dir;
  const std::string dbf = makeIndexed(dir, 200);
  Signal go;
  Child writer([&] {
    if (!go.wait())
      return false;
    auto area = openInOrder(dbf);
    return area && area->goTo(150) && area->lockRecord() && area->putString("S", "a-moved") && area->unlock();
  });
  tableClock() = fakeNow;
  auto area = openInOrder(dbf, true);
  ASSERT_TRUE(area);
  const int probe = ::open(dir.file("t.cdx").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(probe, 0);
  std::vector<std::string> seen;
  {
    const WorkArea::ReadRun run(*area);
    ASSERT_TRUE(area->goTop());
    go.send();
    ASSERT_TRUE(untilTaken(probe, kLockStart, writer)) << "the writer never waited";
    for (int i = 0; i < 5; ++i, area->skip())
      seen.push_back(area->getString("S"));
    EXPECT_TRUE(writer.running()) << "the writer got in within the slice";
    gNow += WorkArea::kRunSliceNs;
    for (; !area->eof(); area->skip())
      seen.push_back(area->getString("S"));
    EXPECT_EQ(writer.wait(), 0);
    ASSERT_TRUE(area->seek("a-moved"));
    EXPECT_TRUE(area->found());
    EXPECT_EQ(area->recno(), 150u);
  }
  ::close(probe);
  std::vector<std::string> expected;
  for (int n = 1; n <= 200; ++n)
    if (n != 150)
      expected.push_back(cdxCharKey("r" + std::to_string(n), 8));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(seen, expected);
}

// The child of a relation seeks at every move of its parent: it holds its
// own read lock while the parent's run lasts, and gives it back with the
// run or when the relation goes.
TEST(Runs, ARelationChildReadsInTheRunOfItsParent)
{
  TempDir dir;
  auto parent = openInOrder(makeIndexed(dir, 30, "p"), true);
  auto child = openInOrder(makeIndexed(dir, 30, "c"), true);
  ASSERT_TRUE(parent && child);
  parent->setRelation(*child, nameKey());
  const int probe = ::open(dir.file("c.cdx").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(probe, 0);
  const auto childLocked = [&] { return !canLock(probe, F_WRLCK, kLockStart, kLockPool + 1); };
  EXPECT_FALSE(childLocked());
  {
    const WorkArea::ReadRun run(*parent);
    EXPECT_TRUE(childLocked());
    for (parent->goTop(); !parent->eof(); parent->skip()) {
      ASSERT_TRUE(child->found());
      EXPECT_EQ(child->getString("S"), parent->getString("S"));
    }
    parent->clearRelationsTo(*child);
    EXPECT_FALSE(childLocked());
    parent->setRelation(*child, nameKey());
    EXPECT_TRUE(childLocked());
  }
  EXPECT_FALSE(childLocked());
  ::close(probe);
}

// An area closed while a run of it lives gives the lock back as it closes;
// the run's end afterwards has nothing left to do.
TEST(Runs, AnAreaClosedFirstEndsItsRuns)
{
  TempDir dir;
  const std::string dbf = makeIndexed(dir, 10);
  const int probe = ::open(dir.file("t.cdx").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(probe, 0);
  for (bool write : {false, true}) {
    SCOPED_TRACE(write ? "run of writes" : "run of reads");
    auto area = openInOrder(dbf);
    ASSERT_TRUE(area && area->lockFile());
    std::optional<WorkArea::ReadRun> reads;
    std::optional<WorkArea::WriteRun> writes;
    write ? (void)writes.emplace(*area) : (void)reads.emplace(*area);
    ASSERT_TRUE(area->goTo(4));
    if (write) {
      ASSERT_TRUE(area->putString("S", "closed"));
    }
    EXPECT_FALSE(canLock(probe, F_WRLCK, kLockStart, kLockPool + 1));
    ASSERT_TRUE(area->close());
    area.reset();
    EXPECT_TRUE(canLock(probe, F_WRLCK, kLockStart, kLockPool + 1));
    if (writes) {
      EXPECT_TRUE(writes->end());
    }
  }
  ::close(probe);
  auto area = openInOrder(dbf, true);
  ASSERT_TRUE(area && area->seek("closed"));
  EXPECT_EQ(area->recno(), 4u);
}

// A run of writes changes the tags in memory and writes the index file
// once at its end; single commits write it at each. Either way the tags
// hold what the table holds afterwards.
TEST(Runs, AWriteRunWritesTheIndexOnceAtItsEnd)
{
  for (bool inRun : {false, true}) {
    SCOPED_TRACE(inRun ? "in a run" : "single commits");
    TempDir dir;
    const std::string dbf = makeIndexed(dir, 60);
    struct stat st;
    ASSERT_EQ(::stat(dir.file("t.cdx").c_str(), &st), 0);
    gCountedFile = st.st_ino;
    gCountedWrites = 0;
    {
      auto area = openInOrder(dbf);
      ASSERT_TRUE(area);
      ASSERT_TRUE(area->setOrder(""));
      ASSERT_TRUE(area->lockFile());
      tableIo().pwrite = countingWrite;
      std::optional<WorkArea::WriteRun> run;
      if (inRun)
        run.emplace(*area);
      for (uint32_t r = 1; r <= 40; ++r)
        ASSERT_TRUE(area->goTo(r) && area->putString("S", "w" + std::to_string(1000 - r)) && area->commit());
      ASSERT_TRUE(area->appendBlank() && area->putString("S", "new") && area->goTo(3) && area->deleteRecord());
      if (run) {
        ASSERT_TRUE(run->end());
      }
      tableIo() = systemTableIo();
      ASSERT_TRUE(area->unlock());
    }
    if (inRun)
      EXPECT_LE(gCountedWrites, 6);
    else
      EXPECT_GE(gCountedWrites, 40 * 3);
    TableStatus status;
    auto index = CdxIndex::open(dir.file("t.cdx"), true, status);
    ASSERT_TRUE(index) << status.message();
    EXPECT_TRUE(index->check());
    EXPECT_EQ(tagEntries(*index, "NAME"), wantedEntries(dbf, nameKey()));
  }
}

// Between two slices of a run of writes, a reader of another process that
// waits for the index gets it, and finds what the run wrote so far.
TEST(Runs, AWriteRunLetsAWaitingReaderInBetweenItsSlices)
{
  TempDir dir;
  const std::string dbf = makeIndexed(dir, 50);
  Signal ready;
  Signal go;
  Child reader([&] {
    auto area = openInOrder(dbf, true);
    ready.send();
    if (!area || !go.wait())
      return false;
    return area->seek("w1") && area->found() && area->recno() == 1;
  });
  ASSERT_TRUE(ready.wait());
  tableClock() = fakeNow;
  auto area = openInOrder(dbf);
  ASSERT_TRUE(area);
  const int probe = ::open(dir.file("t.cdx").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(probe, 0);
  ASSERT_TRUE(area->lockFile());
  {
    WorkArea::WriteRun run(*area);
    ASSERT_TRUE(area->goTo(1) && area->putString("S", "w1"));
    go.send();
    ASSERT_TRUE(untilTaken(probe, kLockStart - 1, reader)) << "the reader never waited";
    gNow += WorkArea::kRunSliceNs;
    ASSERT_TRUE(area->goTo(2));
    // The run goes on after the reader had its turn.
    EXPECT_EQ(reader.wait(), 0);
    ASSERT_TRUE(area->putString("S", "w2"));
    ASSERT_TRUE(run.end());
  }
  ::close(probe);
  ASSERT_TRUE(area->unlock());
  ASSERT_TRUE(area->seek("w2"));
  EXPECT_EQ(area->recno(), 2u);
}

// A writer of another process beside a reader that scans the table over
// and over in one run: the writer never waits long, and no scan misses a
// record or meets a key that its record no longer holds. Odd records never
// change; even ones move between "m..." and "a...", and records are added.
TEST(Runs, AWriterBesideAScanningReaderWaitsLittleAndTheScansStayWhole)
{
  constexpr int kRecords = 20000;
  constexpr int kUpdates = 200;
  TempDir dir;
  const std::string dbf = dir.file("t.dbf");
  ASSERT_TRUE(WorkArea::create(dbf, {{"N", 'N', 6, 0}, {"S", 'C', 8, 0}}));
  const auto keyOf = [](char prefix, int n) {
    char key[16];
    std::snprintf(key, sizeof key, "%c%06d", prefix, n);
    return std::string(key);
  };
  {
    auto area = openArea(dbf);
    for (int n = 1; n <= kRecords; ++n)
      ASSERT_TRUE(area->appendBlank() && area->putDouble("N", n) && area->putString("S", keyOf(n % 2 ? 's' : 'm', n)));
    ASSERT_TRUE(area->createTag(dir.file("t.cdx"), makeTagDef("NAME", 'C', 8, "S"), nameKey()));
  }
  int longest[2] = {-1, -1};
  ASSERT_EQ(::pipe(longest), 0);
  Signal started;
  Child writer([&] {
    auto area = openInOrder(dbf);
    if (!area || !started.wait())
      return false;
    int64_t worst = 0;
    for (int i = 0; i < kUpdates; ++i) {
      const int n = 2 * (1 + (i * 7919) % (kRecords / 2));
      const auto from = std::chrono::steady_clock::now();
      const bool ok = i % 4 == 3
                          ? area->appendBlank() && area->putDouble("N", kRecords + i) &&
                                area->putString("S", keyOf('n', kRecords + i)) && area->unlock()
                          : area->goTo(uint32_t(n)) && area->lockRecord() &&
                                area->putString("S", keyOf(area->getString("S")[0] == 'm' ? 'a' : 'm', n)) &&
                                area->unlock();
      const auto took = std::chrono::steady_clock::now() - from;
      worst = std::max<int64_t>(worst, std::chrono::duration_cast<std::chrono::microseconds>(took).count());
      if (!ok)
        return false;
    }
    return ::write(longest[1], &worst, sizeof worst) == sizeof worst;
  });
  auto area = openInOrder(dbf, true);
  ASSERT_TRUE(area);
  int scans = 0;
  {
    const WorkArea::ReadRun run(*area);
    started.send();
    bool writing = true;
    while (writing) {
      writing = writer.running();
      SCOPED_TRACE("scan " + std::to_string(scans));
      std::set<int> stable;
      std::string last;
      TableStatus moved = area->goTop();
      ASSERT_TRUE(moved) << moved.message();
      for (; !area->eof(); moved = area->skip()) {
        ASSERT_TRUE(moved) << moved.message();
        const std::string key = area->getString("S");
        const int n = int(area->getDouble("N"));
        ASSERT_LE(last, key) << "keys out of order";
        last = key;
        // A record another handle has just appended is blank, with blank
        // keys, until its fields are written.
        if (n == 0 && key == std::string(key.size(), ' ') && area->getString("S") == std::string(8, ' '))
          continue;
        ASSERT_EQ(key.substr(1), cdxCharKey(keyOf('x', n), 8).substr(1)) << "record " << area->recno() << " under key " << key;
        if (n % 2 && n <= kRecords) {
          ASSERT_TRUE(stable.insert(n).second) << "record " << n << " seen twice";
        }
      }
      ASSERT_EQ(stable.size(), size_t(kRecords / 2));
      ++scans;
    }
  }
  EXPECT_EQ(writer.wait(), 0);
  int64_t worst = -1;
  ASSERT_EQ(::read(longest[0], &worst, sizeof worst), ssize_t(sizeof worst));
  ::close(longest[0]);
  ::close(longest[1]);
  EXPECT_LT(worst, 50000) << "microseconds the writer waited at most";
  EXPECT_GT(scans, 1);
  ASSERT_TRUE(area->close());
  TableStatus status;
  auto index = CdxIndex::open(dir.file("t.cdx"), true, status);
  ASSERT_TRUE(index) << status.message();
  EXPECT_EQ(tagEntries(*index, "NAME"), wantedEntries(dbf, nameKey()));
}

namespace {

// What one process that locks the index as another engine of the family
// does saw beside a run of writes.
struct KernelTurns
{
  int64_t longestUs = 0;  // the longest wait for the lock
  int64_t totalUs = 0;    // all its waits
  int turns = 0;          // times it had the lock
  int marked = 0;         // times it found the index marked as behind its table
  int lost = 0;           // times its raise of the change counter was gone
};

// Waits in the kernel for a process-owned lock, as that engine does.
bool waitForLock(int fd, short type, off_t start, off_t length)
{
  struct flock fl = {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = length;
  while (::fcntl(fd, F_SETLKW, &fl) != 0)
    if (errno != EINTR)
      return false;
  return true;
}

// For `seconds`, takes the index lock of `cdx` as another engine does: a
// reader one byte of the pool, a writer the start byte and then the pool,
// each waiting in the kernel. Holding it, it reads the mark of unflushed
// writes (offsets 1020 to 1023), and a writer raises the header's change
// counter (offsets 8 to 11, big-endian) as that engine does when it writes.
// What it saw goes to `report`.
bool takeTurnsInTheKernel(const std::string& cdx, bool write, int seconds, int report)
{
  const int fd = ::open(cdx.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0)
    return false;
  KernelTurns seen;
  uint32_t raised = 0;
  std::minstd_rand pick(write ? 7 : 11);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < until) {
    const off_t byte = kLockStart + 1 + off_t(pick() % kLockPool);
    const auto from = std::chrono::steady_clock::now();
    if (write ? !waitForLock(fd, F_WRLCK, kLockStart, 1) || !waitForLock(fd, F_WRLCK, kLockStart + 1, kLockPool)
              : !waitForLock(fd, F_RDLCK, byte, 1))
      return false;
    const auto waited = std::chrono::steady_clock::now() - from;
    const int64_t us = std::chrono::duration_cast<std::chrono::microseconds>(waited).count();
    seen.longestUs = std::max(seen.longestUs, us);
    seen.totalUs += us;
    ++seen.turns;
    uint8_t mark[4] = {};
    uint8_t counter[4] = {};
    if (::pread(fd, mark, 4, 1020) != 4 || ::pread(fd, counter, 4, 8) != 4)
      return false;
    seen.marked += std::memcmp(mark, "QDUW", 4) == 0;
    if (write) {
      const uint32_t now = uint32_t(counter[0]) << 24 | uint32_t(counter[1]) << 16 | uint32_t(counter[2]) << 8 | counter[3];
      seen.lost += seen.turns > 1 && now < raised;
      raised = now + 1;
      const uint8_t next[4] = {uint8_t(raised >> 24), uint8_t(raised >> 16), uint8_t(raised >> 8), uint8_t(raised)};
      if (::pwrite(fd, next, 4, 8) != 4)
        return false;
    }
    if (!waitForLock(fd, F_UNLCK, kLockStart, kLockPool + 1))
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ::close(fd);
  return ::write(report, &seen, sizeof seen) == sizeof seen;
}

} // namespace

// A run of writes that lasts seconds, beside readers and writers of another
// engine that wait for the index lock in the kernel: between two slices the
// run gives the lock to whoever waits before it asks again, so none waits
// long, however often it asks; readers never find the index behind its
// table, a writer's changes to the index header are never lost, and the
// tags hold every key the run wrote.
TEST(Runs, AWriteRunLetsWaitersInTheKernelInBetweenItsSlices)
{
  constexpr int kRecords = 20000;
  constexpr int kSeconds = 2;
  const struct
  {
    const char* name;
    std::vector<bool> writers;  // one process each, a writer or a reader
  } cases[] = {{"a reader", {false}}, {"a writer", {true}}, {"a reader and a writer", {false, true}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string dbf = makeIndexed(dir, kRecords);
    const std::string cdx = dir.file("t.cdx");
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    auto area = openInOrder(dbf);
    ASSERT_TRUE(area && area->setOrder("") && area->lockFile());
    long updates = 0;
    {
      WorkArea::WriteRun run(*area);
      std::vector<std::unique_ptr<Child>> children;
      for (bool write : c.writers)
        children.push_back(std::make_unique<Child>([&] { return takeTurnsInTheKernel(cdx, write, kSeconds, report[1]); }));
      const auto anyRunning = [&] {
        return std::any_of(children.begin(), children.end(), [](auto& child) { return child->running(); });
      };
      while (anyRunning()) {
        const uint32_t recno = uint32_t(1 + updates % kRecords);
        char key[16];
        std::snprintf(key, sizeof key, "%c%06u", char('a' + updates / kRecords % 26), recno);
        ASSERT_TRUE(area->goTo(recno) && area->putString("S", key));
        ++updates;
      }
      for (auto& child : children)
        EXPECT_EQ(child->wait(), 0);
      ASSERT_TRUE(run.end());
    }
    ASSERT_TRUE(area->unlock());
    for (size_t i = 0; i < c.writers.size(); ++i) {
      KernelTurns seen;
      ASSERT_EQ(::read(report[0], &seen, sizeof seen), ssize_t(sizeof seen));
      std::printf("%s: %d turns, longest wait %.1f ms, mean %.2f ms; %ld updates of the run\n", c.name, seen.turns,
                  double(seen.longestUs) / 1000, double(seen.totalUs) / 1000 / std::max(seen.turns, 1), updates);
      EXPECT_LT(seen.longestUs, 500000) << "microseconds waited at most";
      EXPECT_LT(seen.totalUs, seen.turns * int64_t{25000}) << "microseconds waited in all, in " << seen.turns << " turns";
      EXPECT_EQ(seen.marked, 0);
      EXPECT_EQ(seen.lost, 0);
    }
    ::close(report[0]);
    ::close(report[1]);
    ASSERT_TRUE(area->close());
    TableStatus status;
    auto index = CdxIndex::open(cdx, true, status);
    ASSERT_TRUE(index) << status.message();
    EXPECT_TRUE(index->check());
    EXPECT_EQ(tagEntries(*index, "NAME"), wantedEntries(dbf, nameKey()));
  }
}
