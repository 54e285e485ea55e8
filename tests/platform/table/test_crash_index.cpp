#include "platform/table/table_io.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/table/cdx_index.h"
#include "platform/table/table_clock.h"
#include "platform/table/work_area.h"
#include "table_fixture.h"
#include "temp_dir.h"

namespace {

// A child process runs the work and kills itself with SIGKILL just before
// write call number gKillAt: a killed process loses nothing it wrote, and
// the next write never starts. Every write point is tried in turn.
int gWrites = 0;
int gKillAt = 0;

ssize_t killingWrite(int fd, const void* buf, size_t count, off_t offset)
{
  if (++gWrites == gKillAt)
    ::raise(SIGKILL);
  return systemTableIo().pwrite(fd, buf, count, offset);
}

// Three tags of t.cdx: NUM on N (a number key), NAME on S, and ODD on S for
// odd N only.
std::vector<TagRequest> tagRequests()
{
  auto number = [](WorkArea& a) { return cdxNumberKey(a.getDouble("N")); };
  auto name = [](WorkArea& a) { return a.getString("S"); };
  auto odd = [](WorkArea& a) { return int(a.getDouble("N")) % 2 == 1; };
  return {{makeTagDef("NUM", 'N', 8, "N"), number, {}},
          {makeTagDef("NAME", 'C', 8, "S"), name, {}},
          {makeTagDef("ODD", 'C', 8, "S", "N % 2 = 1"), name, odd}};
}

std::vector<TagBinding> tagBindings()
{
  std::vector<TagBinding> out;
  for (TagRequest& r : tagRequests())
    out.push_back({r.def.name, r.key, r.forCondition, r.def.keyType});
  return out;
}

constexpr int kBase = 3;

// The table t.dbf with records 1..3 and its index, copied for every run.
void makeBase(const std::string& dbf, const std::string& cdx)
{
  makeNumbered(dbf, kBase);
  auto area = openArea(dbf);
  ASSERT_TRUE(area->createTags(cdx, tagRequests()));
  ASSERT_TRUE(area->close());
}

bool appendOne(WorkArea& area, int n)
{
  return area.appendBlank() && area.putDouble("N", n) && area.putString("S", "r" + std::to_string(n)) &&
         area.unlock();
}

// Appends, an update that moves keys, a deletion, and (exclusive) a pack
// followed by one more append.
void work(WorkArea& area, bool shared)
{
  for (int n = kBase + 1; n <= kBase + 5; ++n)
    if (!appendOne(area, n))
      return;
  if (!area.goTo(2) || !area.lockRecord() || !area.putDouble("N", 21) || !area.putString("S", "moved") ||
      !area.unlock())
    return;
  if (!area.goTo(1) || !area.lockRecord() || !area.deleteRecord() || !area.unlock())
    return;
  if (!shared && (!area.pack() || !appendOne(area, 99)))
    return;
  area.close();
}

// A bulk update: every key moves (N doubled, S renamed), one record is
// deleted and one appended; a shared table works under its file lock.
void bulkWork(WorkArea& area, bool shared)
{
  if ((shared && !area.lockFile()) || !area.beginBulk())
    return;
  for (uint32_t r = 1; r <= area.recCount(); ++r)
    if (!area.goTo(r) || !area.putDouble("N", 2 * r) || !area.putString("S", "b" + std::to_string(r)) ||
        !area.commit())
      return;
  if (!area.goTo(2) || !area.deleteRecord() || !area.appendBlank() || !area.putDouble("N", 7) || !area.commit())
    return;
  if (!area.endBulk() || !area.unlock())
    return;
  area.close();
}

using Work = void (*)(WorkArea&, bool);

// Whether a reader of another process could take the index lock of `cdx`
// now (one byte of the pool that starts after 0xFFFEFFFF).
bool indexReadable(const std::string& cdx)
{
  const int fd = ::open(cdx.c_str(), O_RDWR | O_CLOEXEC);
  struct flock fl = {};
  fl.l_type = F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0xFFFF0000;
  fl.l_len = 1;
  const bool free = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
  if (fd >= 0)
    ::close(fd);
  return free;
}

// Runs the work in a child killed before write `killAt` (0: never); true
// when the child was killed.
bool runKilled(const std::string& dbf, const std::string& cdx, bool shared, int killAt, Work work)
{
  const pid_t pid = ::fork();
  if (pid == 0) {
    gWrites = 0;
    gKillAt = killAt;
    tableIo().pwrite = killingWrite;
    TableStatus st;
    auto area = WorkArea::open(dbf, "K", {shared, false}, st);
    if (area && area->openIndex(cdx, tagBindings()))
      work(*area, shared);
    area.reset();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// ---- bulk updates with memos

constexpr uint32_t kMemoRecords = 40;

// The memo of record `r` in version `v`: its own text, of a length that
// varies so that many a new text would fit the blocks of the old one.
std::string memoText(uint32_t r, int v)
{
  return "r" + std::to_string(r) + "v" + std::to_string(v) + std::string(20 + (r * 37 + uint32_t(v) * 53) % 150, char('a' + (r + uint32_t(v)) % 26));
}

// Records 1..40 in version 0: N = record number, S = "r<N>", memo T.
void makeMemoBase(const std::string& dbf, const std::string& cdx)
{
  ASSERT_TRUE(WorkArea::create(dbf, {{"N", 'N', 6, 0}, {"S", 'C', 8, 0}, {"T", 'M', 10, 0}}));
  auto area = openArea(dbf);
  for (uint32_t r = 1; r <= kMemoRecords; ++r)
    ASSERT_TRUE(area->appendBlank() && area->putDouble("N", r) && area->putString("S", "r" + std::to_string(r)) &&
                area->putMemo("T", memoText(r, 0)));
  ASSERT_TRUE(area->createTags(cdx, tagRequests()));
  ASSERT_TRUE(area->close());
}

// Takes every record to version 1: N + 1000, S = "b<r>" and a new memo,
// each record in one commit.
bool toVersionOne(WorkArea& area)
{
  for (uint32_t r = 1; r <= kMemoRecords; ++r)
    if (!area.goTo(r) || !area.putDouble("N", r + 1000) || !area.putString("S", "b" + std::to_string(r)) ||
        !area.putMemo("T", memoText(r, 1)) || !area.commit())
      return false;
  return true;
}

// The updates in a bulk update.
void memoBulkWork(WorkArea& area, bool shared)
{
  if ((shared && !area.lockFile()) || !area.beginBulk() || !toVersionOne(area))
    return;
  if (!area.endBulk() || !area.unlock())
    return;
  area.close();
}

// The same updates one commit at a time (a shared table locks each record).
void memoSingleWork(WorkArea& area, bool shared)
{
  for (uint32_t r = 1; r <= kMemoRecords; ++r)
    if (!area.goTo(r) || (shared && !area.lockRecord()) || !area.putDouble("N", r + 1000) ||
        !area.putString("S", "b" + std::to_string(r)) || !area.putMemo("T", memoText(r, 1)) || !area.unlock())
      return;
  area.close();
}

// The same updates in one run of writes under the file lock of a shared
// table (an exclusive one takes no run, and commits one by one).
void memoRunWork(WorkArea& area, bool shared)
{
  if (shared && !area.lockFile())
    return;
  WorkArea::WriteRun run(area);
  if (!toVersionOne(area) || !run.end() || !area.unlock())
    return;
  area.close();
}

// A clock on which every look comes a slice after the one before, so that
// a run gives its lock back (its pages written) at every move.
int64_t gTicks = 0;
int64_t sliceAtEveryLook() { return gTicks += WorkArea::kRunSliceNs; }

void memoRunWorkInSlices(WorkArea& area, bool shared)
{
  tableClock() = sliceAtEveryLook;
  memoRunWork(area, shared);
}

// Every record holds one version whole, its fields and its memo alike; and
// the table takes memos again (a kill between a memo and the header that
// covers it must not leave every later memo write refused).
void expectNoTornPair(const std::string& dbf, bool shared)
{
  {
    auto area = openArea(dbf, false, true);
    ASSERT_TRUE(area);
    ASSERT_EQ(area->recCount(), kMemoRecords);
    for (uint32_t r = 1; r <= kMemoRecords; ++r) {
      SCOPED_TRACE("record " + std::to_string(r));
      ASSERT_TRUE(area->goTo(r));
      const int v = area->getDouble("N") > 1000 ? 1 : 0;
      EXPECT_EQ(area->getDouble("N"), double(r + uint32_t(v) * 1000));
      EXPECT_EQ(area->getString("S"), cdxCharKey((v ? "b" : "r") + std::to_string(r), 8));
      std::string memo;
      ASSERT_TRUE(area->getMemo("T", memo));
      EXPECT_EQ(memo, memoText(r, v));
    }
  }
  TableStatus st;
  auto area = WorkArea::open(dbf, "W", {shared, false}, st);
  ASSERT_TRUE(area) << st.message();
  ASSERT_TRUE(area->goTo(1) && area->lockRecord());
  st = area->putMemo("T", std::string(300, 'w'));
  EXPECT_TRUE(st) << st.message();
  ASSERT_TRUE(area->close());
}

// Every tag holds exactly the entries its key and condition give for the
// records of the table, and keeps the layout rules.
void expectTagsMatchTable(const std::string& dbf, CdxIndex& index)
{
  const TableStatus layout = index.check();
  ASSERT_TRUE(layout) << layout.message();
  for (const TagRequest& t : tagRequests()) {
    SCOPED_TRACE(t.def.name);
    EXPECT_EQ(tagEntries(index, t.def.name), wantedEntries(dbf, t.key, t.forCondition));
  }
}

// Kills the work at every write in turn, for a shared and an exclusive
// table; the next open must either find every tag equal to the table or
// know that the index is behind it (and so rebuild it).
using MakeBase = void (*)(const std::string& dbf, const std::string& cdx);
// What else a killed run must have left right (the table itself).
using CheckTable = void (*)(const std::string& dbf, bool shared);

void killAtEveryWrite(Work work, int leastWrites, MakeBase makeBase = ::makeBase, CheckTable checkTable = nullptr)
{
  TempDir dir;
  const std::string baseDbf = dir.file("base.dbf");
  const std::string baseCdx = dir.file("base.cdx");
  makeBase(baseDbf, baseCdx);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  const std::string dbfBytes = TempDir::read(baseDbf);
  const std::string cdxBytes = TempDir::read(baseCdx);
  const std::string fptBytes = TempDir::read(dir.file("base.fpt"));
  for (bool shared : {true, false}) {
    int matched = 0;
    int stale = 0;
    int killAt = 1;
    for (;; ++killAt) {
      SCOPED_TRACE(std::string(shared ? "shared" : "exclusive") + ", killed before write " + std::to_string(killAt));
      const std::string dbf = dir.write("t.dbf", dbfBytes);
      const std::string cdx = dir.write("t.cdx", cdxBytes);
      if (!fptBytes.empty())
        dir.write("t.fpt", fptBytes);
      std::remove(dir.file("t.pk$").c_str());
      if (!runKilled(dbf, cdx, shared, killAt, work))
        break;
      if (checkTable) {
        checkTable(dbf, shared);
        if (::testing::Test::HasFailure())
          return;
      }
      TableStatus st;
      auto index = CdxIndex::open(cdx, true, st);
      if (!index) {
        EXPECT_EQ(st.code(), TableStatus::Corrupt) << st.message();
        EXPECT_NE(st.message().find("interrupted"), std::string::npos) << st.message();
        ++stale;
        continue;
      }
      ++matched;
      expectTagsMatchTable(dbf, *index);
      if (::testing::Test::HasFatalFailure() || ::testing::Test::HasFailure())
        return;
    }
    // The work wrote something at each of these points, and both outcomes occurred.
    EXPECT_GT(killAt, leastWrites);
    EXPECT_GT(matched, 0);
    EXPECT_GT(stale, 0);
    // The finished work leaves a clean index that matches.
    TableStatus st;
    auto index = CdxIndex::open(dir.file("t.cdx"), true, st);
    ASSERT_TRUE(index) << st.message();
    expectTagsMatchTable(dir.file("t.dbf"), *index);
  }
}

} // namespace

// Appends, updates, a deletion and a pack.
TEST(CrashIndex, EveryKillLeavesAnIndexThatMatchesOrIsKnownStale)
{
  killAtEveryWrite(work, 20);
}

// A bulk update writes its records with the tags behind them: a kill before
// the rebuild is through must leave the mark.
TEST(CrashIndex, EveryKillInABulkUpdateLeavesAMatchingOrKnownStaleIndex)
{
  killAtEveryWrite(bulkWork, 5);
}

// An exclusive table keeps the mark from its first change until what it
// gathered is written: by flush, by closing its indexes, or by close.
TEST(CrashIndex, ExclusiveTablesClearTheMarkOnceWritten)
{
  TempDir dir;
  const std::string dbf = dir.file("t.dbf");
  const std::string cdx = dir.file("t.cdx");
  makeBase(dbf, cdx);
  ASSERT_FALSE(HasFatalFailure());
  auto opensClean = [&] {
    TableStatus st;
    return CdxIndex::open(cdx, true, st) != nullptr;
  };
  EXPECT_TRUE(opensClean());
  auto area = openArea(dbf);
  ASSERT_TRUE(area->openIndex(cdx, tagBindings()));
  EXPECT_TRUE(opensClean());  // reading marks nothing
  ASSERT_TRUE(area->appendBlank() && area->putDouble("N", 10) && area->commit());
  EXPECT_FALSE(opensClean());
  ASSERT_TRUE(area->flush());
  EXPECT_TRUE(opensClean());
  ASSERT_TRUE(area->goTo(2) && area->putString("S", "changed") && area->commit());
  EXPECT_FALSE(opensClean());
  area->closeIndexes();
  EXPECT_TRUE(opensClean());
  ASSERT_TRUE(area->openIndex(cdx, tagBindings()));
  ASSERT_TRUE(appendOne(*area, 11));
  ASSERT_TRUE(area->close());
  TableStatus st;
  auto index = CdxIndex::open(cdx, true, st);
  ASSERT_TRUE(index) << st.message();
  expectTagsMatchTable(dbf, *index);
}

// A shared table under its file lock and an exclusive one: while the bulk
// runs the index is behind the table (a shared one locked against readers,
// an exclusive one marked), moves go in record order, and the end rebuilds
// tags that match the table, back in the order active before.
TEST(BulkUpdate, RebuildsTheTagsOnceAtTheEnd)
{
  for (bool shared : {true, false}) {
    SCOPED_TRACE(shared ? "shared" : "exclusive");
    TempDir dir;
    const std::string dbf = dir.file("t.dbf");
    const std::string cdx = dir.file("t.cdx");
    makeBase(dbf, cdx);
    ASSERT_FALSE(HasFatalFailure());
    auto area = openArea(dbf, shared);
    ASSERT_TRUE(area->openIndex(cdx, tagBindings()));
    ASSERT_TRUE(area->setOrder("NAME"));
    if (shared) {
      EXPECT_EQ(area->beginBulk().code(), TableStatus::Locked);
      ASSERT_TRUE(area->lockFile());
    }
    ASSERT_TRUE(area->beginBulk());
    EXPECT_TRUE(area->inBulk());
    EXPECT_EQ(area->beginBulk().code(), TableStatus::Invalid);
    EXPECT_EQ(area->order(), "");
    EXPECT_EQ(area->setOrder("NUM").code(), TableStatus::Invalid);
    EXPECT_EQ(area->createTag(dir.file("u.cdx"), tagRequests()[0].def, tagRequests()[0].key).code(),
              TableStatus::Invalid);
    // Out of record order, so the writes gather in more than one run.
    for (uint32_t r : {3u, 1u, 2u}) {
      ASSERT_TRUE(area->goTo(r));
      ASSERT_TRUE(area->putDouble("N", 10 - r) && area->putString("S", "z" + std::to_string(r)) && area->commit());
    }
    for (uint32_t r = 1; r <= 3; ++r) {
      ASSERT_TRUE(area->goTo(r));
      EXPECT_EQ(area->getString("S"), "z" + std::to_string(r) + "      ");
    }
    ASSERT_TRUE(area->goTo(1) && area->deleteRecord());
    ASSERT_TRUE(area->appendBlank() && area->putDouble("N", 51) && area->putString("S", "a") && area->commit());
    if (shared) {
      EXPECT_FALSE(indexReadable(cdx));
    } else {
      TableStatus st;
      EXPECT_FALSE(CdxIndex::open(cdx, true, st));
      EXPECT_EQ(st.code(), TableStatus::Corrupt) << st.message();
    }
    ASSERT_TRUE(area->endBulk());
    EXPECT_FALSE(area->inBulk());
    EXPECT_TRUE(indexReadable(cdx));
    EXPECT_EQ(area->order(), "NAME");
    EXPECT_EQ(area->recno(), 4u);
    ASSERT_TRUE(area->seek("z2"));
    EXPECT_TRUE(area->found());
    EXPECT_EQ(area->recno(), 2u);
    ASSERT_TRUE(area->seek("r2"));
    EXPECT_FALSE(area->found());
    ASSERT_TRUE(area->close());
    TableStatus st;
    auto index = CdxIndex::open(cdx, true, st);
    ASSERT_TRUE(index) << st.message();
    expectTagsMatchTable(dbf, *index);
  }
}

// Another handle keeps its index file open through a bulk update of a
// shared table and finds the rebuilt keys; a read-only area takes no bulk.
TEST(BulkUpdate, OtherHandlesOfASharedTableSeeTheRebuiltTags)
{
  TempDir dir;
  const std::string dbf = dir.file("t.dbf");
  const std::string cdx = dir.file("t.cdx");
  makeBase(dbf, cdx);
  ASSERT_FALSE(HasFatalFailure());
  auto writer = openArea(dbf, true);
  auto reader = openArea(dbf, true);
  auto readOnly = openArea(dbf, true, true);
  ASSERT_TRUE(writer->openIndex(cdx, tagBindings()) && reader->openIndex(cdx, tagBindings()));
  ASSERT_TRUE(reader->setOrder("NAME") && reader->seek("r2"));
  ASSERT_TRUE(reader->found());
  ASSERT_TRUE(readOnly->lockFile().code() == TableStatus::ReadOnly);
  EXPECT_EQ(readOnly->beginBulk().code(), TableStatus::ReadOnly);
  ASSERT_TRUE(writer->lockFile() && writer->beginBulk());
  ASSERT_TRUE(writer->goTo(2) && writer->putString("S", "moved") && writer->commit());
  ASSERT_TRUE(writer->unlock());
  EXPECT_FALSE(writer->inBulk());
  ASSERT_TRUE(reader->seek("moved"));
  EXPECT_TRUE(reader->found());
  EXPECT_EQ(reader->recno(), 2u);
  ASSERT_TRUE(reader->seek("r2"));
  EXPECT_FALSE(reader->found());
}

// A bulk update of an exclusive table whose end cannot write leaves the
// index marked, through close, so the next open rebuilds it.
TEST(BulkUpdate, AFailedEndLeavesTheIndexMarked)
{
  TempDir dir;
  const std::string dbf = dir.file("t.dbf");
  const std::string cdx = dir.file("t.cdx");
  makeBase(dbf, cdx);
  ASSERT_FALSE(HasFatalFailure());
  auto area = openArea(dbf);
  ASSERT_TRUE(area->openIndex(cdx, tagBindings()));
  ASSERT_TRUE(area->beginBulk());
  ASSERT_TRUE(area->goTo(2) && area->putString("S", "moved") && area->commit());
  tableIo().pwrite = [](int, const void*, size_t, off_t) -> ssize_t {
    errno = EIO;
    return -1;
  };
  EXPECT_FALSE(area->endBulk());
  EXPECT_TRUE(area->inBulk());
  EXPECT_FALSE(area->close());
  tableIo().pwrite = systemTableIo().pwrite;
  TableStatus st;
  EXPECT_FALSE(CdxIndex::open(cdx, true, st));
  EXPECT_EQ(st.code(), TableStatus::Corrupt) << st.message();
}

// A bulk update with memos gathers its records and writes them in runs: a
// changed memo goes to new blocks, so a kill at any write leaves each record
// with the memo of its own version, and memos can be written on.
TEST(CrashIndex, EveryKillInABulkUpdateWithMemosLeavesNoTornPair)
{
  killAtEveryWrite(memoBulkWork, 40, makeMemoBase, expectNoTornPair);
}

// Single updates write each changed memo to new blocks too: no kill pairs
// the old fields of a record with its new memo.
TEST(CrashIndex, EveryKillInSingleUpdatesWithMemosLeavesNoTornPair)
{
  killAtEveryWrite(memoSingleWork, 100, makeMemoBase, expectNoTornPair);
}

// A run of writes changes the tags in memory under the mark: a kill before
// its end (or, in slices, before a slice's pages are written) leaves the
// mark, and one after leaves tags that match the table.
TEST(CrashIndex, EveryKillInARunOfWritesLeavesAMatchingOrKnownStaleIndex)
{
  for (Work work : {memoRunWork, memoRunWorkInSlices}) {
    SCOPED_TRACE(work == memoRunWork ? "one slice" : "a slice at every move");
    killAtEveryWrite(work, 40, makeMemoBase, expectNoTornPair);
  }
}
