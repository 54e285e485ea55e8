#include "platform/table/table_swap.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/table/table_io.h"
#include "platform/table/work_area.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

// A table with a memo field holding one record whose text names its version.
void makeTable(const std::string& path, const std::string& version)
{
  ASSERT_TRUE(WorkArea::create(path, {{"NAME", 'C', 10, 0}, {"NOTE", 'M', 10, 0}}).isOk());
  TableStatus status;
  auto area = WorkArea::open(path, "t", {false, false}, status);
  ASSERT_TRUE(area) << status.message();
  area->appendBlank();
  area->putString("NAME", version);
  area->putMemo("NOTE", "memo of " + version);
  area->close();
}

// The version a table holds, read through the engine; "" when unreadable.
std::string versionOf(const std::string& path)
{
  TableStatus status;
  auto area = WorkArea::open(path, "t", {true, true}, status);
  if (!area)
    return {};
  area->goTop();
  std::string memo;
  area->getMemo("NOTE", memo);
  const std::string name = area->getString("NAME").substr(0, 3);
  return memo == "memo of " + name ? name : "torn";
}

} // namespace

TEST(TableSwap, ACrashAtAnyStepLeavesTheOldTableOrTheNewOne)
{
  for (int stop = 0; stop <= 5; ++stop) {
    SCOPED_TRACE(stop);
    TempDir dir;
    const std::string table = dir.file("qdadmin.dbf");
    makeTable(table, "old");
    dir.write("qdadmin.cdx", "stale index");
    makeTable(beginTableSwap(table), "new");
    // stop 0: the build never reached the swap; 1-4: a crash after that step; 5: whole.
    if (stop >= 1) {
      ASSERT_TRUE(swapInTable(table, stop == 5 ? -1 : stop));
    }
    recoverTableSwap(table);
    EXPECT_EQ(versionOf(table), stop == 0 ? "old" : "new");
    for (const char* leftover : {"qdadmin_new.dbf", "qdadmin_new.fpt", "qdadmin_old.dbf", "qdadmin_old.fpt",
                                 "qdadmin.swap"})
      EXPECT_FALSE(fs::exists(dir.file(leftover))) << leftover;
    EXPECT_EQ(fs::exists(dir.file("qdadmin.cdx")), stop == 0);
  }
}

TEST(TableSwap, NothingToSwapIsRefused)
{
  TempDir dir;
  const std::string table = dir.file("remarks.dbf");
  makeTable(table, "old");
  EXPECT_FALSE(swapInTable(table));
  EXPECT_FALSE(recoverTableSwap(table));
  EXPECT_EQ(versionOf(table), "old");
}

TEST(TableSwap, FilesNoJournalOfOursNamesAreLeftAlone)
{
  // A user's own copies beside a table, with no swap of ours under way.
  TempDir dir;
  const std::string table = dir.file("qdhabita.dbf");
  makeTable(table, "cur");
  makeTable(dir.file("qdhabita_old.dbf"), "old");
  makeTable(dir.file("qdhabita_new.dbf"), "new");
  EXPECT_FALSE(recoverTableSwap(table));
  EXPECT_EQ(versionOf(table), "cur");
  EXPECT_EQ(versionOf(dir.file("qdhabita_old.dbf")), "old");
  EXPECT_EQ(versionOf(dir.file("qdhabita_new.dbf")), "new");
  // A build that was never announced is not swapped in either.
  EXPECT_FALSE(swapInTable(table));
  EXPECT_EQ(versionOf(table), "cur");
}

TEST(TableSwap, ABuildInterruptedBeforeItsSwapIsRemovedOnlyByItsJournal)
{
  TempDir dir;
  const std::string table = dir.file("remarks.dbf");
  makeTable(table, "cur");
  const std::string built = beginTableSwap(table);
  ASSERT_EQ(built, dir.file("remarks_new.dbf"));
  makeTable(built, "hal");
  EXPECT_TRUE(recoverTableSwap(table));
  EXPECT_FALSE(fs::exists(built));
  EXPECT_FALSE(fs::exists(dir.file("remarks.swap")));
  EXPECT_EQ(versionOf(table), "cur");
}

namespace {

// Makes the rename numbered `failAt` (from 1) fail, once or from then on.
struct FailingRename
{
  static inline int calls = 0;
  static inline int failAt = 0;
  static inline bool persistent = false;
  static int rename(const char* from, const char* to)
  {
    ++calls;
    if (calls == failAt || (persistent && calls > failAt))
      return -1;
    return systemTableIo().rename(from, to);
  }
};

} // namespace

TEST(TableSwap, AFailedRenameIsNeverSwappedInAfterTheOldTableStayedInUse)
{
  // Renames 1 and 2 move the old memo and table aside, 3 and 4 move the new
  // ones in. Until the old table is aside a failure keeps it and drops the
  // build (unless its memo cannot go back); afterwards the swap goes on, now
  // or at the next opening.
  for (int failAt = 1;; ++failAt) {
    bool fired = false;
    for (const bool persistent : {false, true}) {
      SCOPED_TRACE(testing::Message() << "rename " << failAt << (persistent ? " from then on" : " once"));
      TempDir dir;
      const std::string table = dir.file("qdhabita.dbf");
      makeTable(table, "old");
      makeTable(beginTableSwap(table), "new");
      FailingRename::calls = 0;
      FailingRename::failAt = failAt;
      FailingRename::persistent = persistent;
      tableIo().rename = FailingRename::rename;
      const bool swapped = swapInTable(table);
      tableIo() = systemTableIo();
      const bool firedHere = FailingRename::calls >= failAt;
      fired = fired || firedHere;
      const bool oldKept = firedHere && (failAt == 1 || (failAt == 2 && !persistent));
      EXPECT_EQ(swapped, !firedHere || (!oldKept && !persistent));
      if (oldKept) {
        EXPECT_EQ(versionOf(table), "old") << "in use while nothing else is done";
        EXPECT_FALSE(recoverTableSwap(table)) << "no journal left to act on";
      }
      recoverTableSwap(table);
      EXPECT_EQ(versionOf(table), oldKept ? "old" : "new");
      for (const char* leftover : {"qdhabita_new.dbf", "qdhabita_new.fpt", "qdhabita_old.dbf", "qdhabita_old.fpt",
                                   "qdhabita.swap"})
        EXPECT_FALSE(fs::exists(dir.file(leftover))) << leftover;
    }
    if (!fired)
      break;
  }
}
