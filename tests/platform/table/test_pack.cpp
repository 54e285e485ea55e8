// Pack rewrites the memo file with only the memos of the records it keeps, swapped in with the table.

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/table/dbf_value.h"
#include "platform/table/open_mark.h"
#include "platform/table/table_io.h"
#include "platform/table/work_area.h"
#include "table_fixture.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRecords = 40;
constexpr int kRewrites = 12;

// The memo of record `n` in version `v`: the same length in every version,
// so that only the rewrites themselves grow the memo file.
std::string memoOf(int n, int v)
{
  const std::string head = "n" + std::to_string(n) + "v" + std::to_string(v) + ":";
  return head + std::string(size_t(60 + n * 7 % 90) - head.size(), char('a' + n % 26));
}

bool deletedRecord(int n) { return n % 5 == 0; }

uint32_t be32At(const std::string& bytes, size_t at)
{
  return dbfvalue::be32(reinterpret_cast<const unsigned char*>(bytes.data() + at));
}

// How a memo file may be laid out: ours, or another engine's with binary
// block numbers in the table, small blocks, its own bytes in the memo
// header and a picture memo among the texts; or files named in capitals.
struct Layout
{
  const char* name;
  int pointerLength;   // 10: digits, 4: binary
  uint32_t blockSize;
  bool foreignHeader;  // bytes 8 to 511 of the memo header are the other engine's
  bool capitals;       // MEMOS.DBF and MEMOS.FPT
};

const Layout kLayouts[] = {
    {"ours", 10, 64, false, false},
    {"another engine's", 4, 32, true, false},
    {"capital names", 10, 64, false, true},
};

// The other engine's bytes of a memo header.
std::string foreignBytes() { return std::string("FOREIGN ENGINE HEADER ") + std::string(482, '\x5A'); }

struct Fixture
{
  std::string dbf, fpt;
  uint32_t pictureBlockOffset = 0;  // where the picture memo's block starts before the pack
};

// A table of kRecords records (N, memo T), every memo rewritten kRewrites
// times, every fifth record deleted; record 3's memo is a picture memo.
Fixture build(const TempDir& dir, const Layout& layout)
{
  Fixture f;
  f.dbf = dir.file(layout.capitals ? "MEMOS.DBF" : "memos.dbf");
  EXPECT_TRUE(WorkArea::create(f.dbf, {{"N", 'N', 6, 0}, {"T", 'M', layout.pointerLength, 0}}));
  f.fpt = dir.file(layout.capitals ? "MEMOS.fpt" : "memos.fpt");
  if (layout.capitals) {
    fs::rename(f.fpt, dir.file("MEMOS.FPT"));
    f.fpt = dir.file("MEMOS.FPT");
  }
  std::string header = TempDir::read(f.fpt);
  const uint32_t first = (512 + layout.blockSize - 1) / layout.blockSize;
  dbfvalue::putBe32(reinterpret_cast<unsigned char*>(header.data()), first);
  header[6] = char(layout.blockSize >> 8);
  header[7] = char(layout.blockSize & 0xFF);
  if (layout.foreignHeader)
    header.replace(8, 504, foreignBytes());
  fs::remove(f.fpt);
  dir.write(fs::path(f.fpt).filename().string(), header);

  auto area = openArea(f.dbf);
  for (int n = 1; n <= kRecords; ++n)
    EXPECT_TRUE(area->appendBlank() && area->putDouble("N", n) && area->putMemo("T", memoOf(n, 0)));
  for (int v = 1; v <= kRewrites; ++v)
    for (int n = 1; n <= kRecords; ++n)
      EXPECT_TRUE(area->goTo(uint32_t(n)) && area->putMemo("T", memoOf(n, v)) && area->commit());
  for (int n = 1; n <= kRecords; ++n) {
    if (deletedRecord(n)) {
      EXPECT_TRUE(area->goTo(uint32_t(n)) && area->deleteRecord() && area->commit());
    }
  }
  EXPECT_TRUE(area->goTo(3));
  const std::string pointer = area->getString("T");
  const uint32_t block = dbfvalue::parseMemoBlock(pointer.data(), int(pointer.size()));
  EXPECT_TRUE(area->close());
  // The picture memo: type 0 in its block.
  f.pictureBlockOffset = block * layout.blockSize;
  std::string bytes = TempDir::read(f.fpt);
  dbfvalue::putBe32(reinterpret_cast<unsigned char*>(bytes.data()) + f.pictureBlockOffset, 0);
  fs::remove(f.fpt);
  dir.write(fs::path(f.fpt).filename().string(), bytes);
  return f;
}

// The size of a memo file that holds the final memos of the live records only.
uint64_t compactSize(const Layout& layout)
{
  uint64_t bytes = 512;
  for (int n = 1; n <= kRecords; ++n)
    if (!deletedRecord(n))
      bytes += (memoOf(n, kRewrites).size() + 8 + layout.blockSize - 1) / layout.blockSize * layout.blockSize;
  return bytes;
}

// Every record holds its number's final memo: the one version of the old
// pair (all records) or of the packed one (the live ones).
void expectRecordsAndMemos(const std::string& dbf, bool packed)
{
  auto area = openArea(dbf, false, true);
  ASSERT_TRUE(area);
  int expected = 0;
  for (int n = 1; n <= kRecords; ++n)
    if (!packed || !deletedRecord(n))
      ++expected;
  ASSERT_EQ(area->recCount(), uint32_t(expected));
  for (uint32_t r = 1; r <= area->recCount(); ++r) {
    ASSERT_TRUE(area->goTo(r));
    const int n = int(area->getDouble("N"));
    SCOPED_TRACE("record " + std::to_string(r) + ", N " + std::to_string(n));
    EXPECT_EQ(area->deleted(), deletedRecord(n));
    std::string memo;
    ASSERT_TRUE(area->getMemo("T", memo));
    EXPECT_EQ(memo, memoOf(n, kRewrites));
  }
}

} // namespace

class PackLayouts : public ::testing::TestWithParam<Layout>
{
};

TEST_P(PackLayouts, ThePackedMemoFileHoldsOnlyTheLiveMemosInTheirOwnLayout)
{
  const Layout& layout = GetParam();
  TempDir dir;
  const Fixture f = build(dir, layout);
  const uint64_t grown = fs::file_size(f.fpt);
  ASSERT_GT(grown, 8 * compactSize(layout)) << "the rewrites took new blocks";

  auto area = openArea(f.dbf);
  const TableStatus packed = area->pack();
  ASSERT_TRUE(packed) << packed.message();
  std::string memo;
  ASSERT_TRUE(area->goTo(2) && area->getMemo("T", memo));
  EXPECT_EQ(memo, memoOf(2, kRewrites)) << "the open area reads the new memo file";
  EXPECT_TRUE(OpenMark::heldElsewhere(f.fpt)) << "other engines see the new memo file open";
  EXPECT_TRUE(OpenMark::heldElsewhere(f.dbf)) << "and the new table";
  ASSERT_TRUE(area->close());

  EXPECT_EQ(fs::file_size(f.fpt), compactSize(layout));
  expectRecordsAndMemos(f.dbf, true);
  const std::string bytes = TempDir::read(f.fpt);
  EXPECT_EQ(bytes[6] * 256 + bytes[7], int(layout.blockSize)) << "the block size stays";
  EXPECT_EQ(be32At(bytes, 0), bytes.size() / layout.blockSize) << "the next free block is the end";
  if (layout.foreignHeader) {
    EXPECT_EQ(bytes.substr(8, 504), foreignBytes()) << "the other engine's header bytes stay";
  }
  // Record 3 (N 3) kept its picture type, and the other memos their text type.
  {
    auto look = openArea(f.dbf, true, true);
    for (uint32_t r = 1; r <= look->recCount(); ++r) {
      ASSERT_TRUE(look->goTo(r));
      const std::string pointer = look->getString("T");
      const uint32_t block = dbfvalue::parseMemoBlock(pointer.data(), int(pointer.size()));
      EXPECT_EQ(be32At(bytes, size_t(block) * layout.blockSize), look->getDouble("N") == 3 ? 0u : 1u) << r;
    }
  }
  for (const auto& entry : fs::directory_iterator(dir.path()))
    EXPECT_TRUE(entry.path() == f.dbf || entry.path() == f.fpt) << "left behind: " << entry.path();

  // The packed table takes memos as before.
  auto again = openArea(f.dbf);
  ASSERT_TRUE(again->goTo(1) && again->putMemo("T", "after the pack") && again->commit());
  ASSERT_TRUE(again->close());
  auto reader = openArea(f.dbf, true, true);
  ASSERT_TRUE(reader->goTo(1) && reader->getMemo("T", memo));
  EXPECT_EQ(memo, "after the pack");
  ASSERT_TRUE(reader->goTo(2) && reader->getMemo("T", memo));
  EXPECT_EQ(memo, memoOf(2, kRewrites));
}

INSTANTIATE_TEST_SUITE_P(Pack, PackLayouts, ::testing::ValuesIn(kLayouts),
                         [](const testing::TestParamInfo<Layout>& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c)))
                               c = '_';
                           return name;
                         });

// A memo that cannot be read stops the pack before anything is replaced.
TEST(Pack, ADamagedMemoLeavesTheTableAndItsMemoFileAsTheyWere)
{
  TempDir dir;
  const Fixture f = build(dir, kLayouts[0]);
  // The picture memo's length made larger than the file.
  std::string bytes = TempDir::read(f.fpt);
  dbfvalue::putBe32(reinterpret_cast<unsigned char*>(bytes.data()) + f.pictureBlockOffset + 4, 0x7FFFFFF);
  fs::remove(f.fpt);
  dir.write("memos.fpt", bytes);
  const std::string dbfBefore = TempDir::read(f.dbf);

  auto area = openArea(f.dbf);
  const TableStatus packed = area->pack();
  EXPECT_EQ(packed.code(), TableStatus::Corrupt) << packed.message();
  ASSERT_TRUE(area->close());
  EXPECT_EQ(TempDir::read(f.dbf), dbfBefore);
  EXPECT_EQ(TempDir::read(f.fpt), bytes);
  for (const auto& entry : fs::directory_iterator(dir.path()))
    EXPECT_TRUE(entry.path() == f.dbf || entry.path() == f.fpt) << "left behind: " << entry.path();
}

namespace {

// A child process packs and kills itself with SIGKILL just before write or
// rename call number gKillAt: what it wrote stays, the next call never starts.
int gCalls = 0;
int gKillAt = 0;

ssize_t killingWrite(int fd, const void* buf, size_t count, off_t offset)
{
  if (++gCalls == gKillAt)
    ::raise(SIGKILL);
  return systemTableIo().pwrite(fd, buf, count, offset);
}

int killingRename(const char* from, const char* to)
{
  if (++gCalls == gKillAt)
    ::raise(SIGKILL);
  return systemTableIo().rename(from, to);
}

// True when the child was killed before it finished the pack.
bool packKilled(const std::string& dbf, int killAt)
{
  const pid_t pid = ::fork();
  if (pid == 0) {
    gCalls = 0;
    gKillAt = killAt;
    tableIo().pwrite = killingWrite;
    tableIo().rename = killingRename;
    TableStatus st;
    auto area = WorkArea::open(dbf, "K", {false, false}, st);
    const bool packed = area && area->pack() && area->close();
    ::_exit(packed ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
    return true;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the pack failed without a kill";
  return false;
}

} // namespace

// A kill at any write or rename of a pack leaves the old table with its old
// memo file or the packed table with its packed memo file; the next open
// finishes or undoes the swap and leaves nothing of it behind.
TEST(Pack, EveryKillLeavesTheOldPairOrTheNewPair)
{
  TempDir dir;
  const Fixture base = build(dir, kLayouts[0]);
  const std::string dbfBytes = TempDir::read(base.dbf);
  const std::string fptBytes = TempDir::read(base.fpt);
  TempDir work;
  int oldPairs = 0;
  int newPairs = 0;
  int killAt = 1;
  for (;; ++killAt) {
    SCOPED_TRACE("killed before call " + std::to_string(killAt));
    for (const auto& entry : fs::directory_iterator(work.path()))
      fs::remove(entry.path());
    const std::string dbf = work.write("memos.dbf", dbfBytes);
    work.write("memos.fpt", fptBytes);
    if (!packKilled(dbf, killAt))
      break;
    const bool packed = [&] {
      auto area = openArea(dbf, false, true);
      return area && area->recCount() < uint32_t(kRecords);
    }();
    (packed ? newPairs : oldPairs) += 1;
    expectRecordsAndMemos(dbf, packed);
    if (packed) {
      EXPECT_EQ(fs::file_size(work.file("memos.fpt")), compactSize(kLayouts[0]));
    } else {
      EXPECT_EQ(TempDir::read(work.file("memos.fpt")), fptBytes);
    }
    for (const auto& entry : fs::directory_iterator(work.path()))
      EXPECT_TRUE(entry.path().filename() == "memos.dbf" || entry.path().filename() == "memos.fpt")
          << "left behind: " << entry.path();
    if (HasFailure())
      return;
  }
  EXPECT_GT(oldPairs, 2);
  EXPECT_GT(newPairs, 0);
  expectRecordsAndMemos(work.file("memos.dbf"), true);
  EXPECT_EQ(fs::file_size(work.file("memos.fpt")), compactSize(kLayouts[0]));
}
