// Opens seen across engines: every engine of the family marks each file it opens on byte 0x7FFFFFFF, and so do we.

#include <gtest/gtest.h>

#include "other_engine_open.h"
#include "table_fixture.h"
#include "temp_dir.h"

namespace {

std::unique_ptr<WorkArea> tryOpen(const std::string& path, bool exclusive, TableStatus& status)
{
  return WorkArea::open(path, "T", OpenOptions{!exclusive, false}, status);
}

} // namespace

// Whoever opens first, an exclusive open on either side is refused while
// the other side has the table open; two shared opens go together.
TEST(OpenMarks, AnExclusiveOpenOnEitherSideIsRefusedWhileTheOtherHasTheTable)
{
  struct Case
  {
    const char* name;
    bool oursFirst;
    bool oursExclusive;
    bool theirsExclusive;
  };
  const Case cases[] = {
      {"ours shared, then theirs exclusive", true, false, true},
      {"ours exclusive, then theirs shared", true, true, false},
      {"ours exclusive, then theirs exclusive", true, true, true},
      {"theirs shared, then ours exclusive", false, true, false},
      {"theirs exclusive, then ours shared", false, false, true},
      {"theirs exclusive, then ours exclusive", false, true, true},
      {"ours shared, then theirs shared", true, false, false},
      {"theirs shared, then ours shared", false, false, false},
  };
  TempDir dir;
  const std::string path = makeNumbered(dir.file("t.dbf"), 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool refused = c.oursExclusive || c.theirsExclusive;
    TableStatus status;
    if (c.oursFirst) {
      auto ours = tryOpen(path, c.oursExclusive, status);
      ASSERT_TRUE(ours) << status.message();
      OtherEngineOpen theirs(path, c.theirsExclusive);
      EXPECT_EQ(theirs.granted(), !refused);
    } else {
      OtherEngineOpen theirs(path, c.theirsExclusive);
      ASSERT_TRUE(theirs.granted());
      auto ours = tryOpen(path, c.oursExclusive, status);
      EXPECT_EQ(ours == nullptr, refused);
      if (refused) {
        EXPECT_EQ(status.code(), TableStatus::InUse) << status.message();
      }
    }
  }
}

// Our two handles in one process still exclude each other beside the
// other engine's byte, and a shared open of the other engine is another
// handle that has the table open.
TEST(OpenMarks, TheOtherEnginesOpenCountsAsOpenElsewhere)
{
  TempDir dir;
  const std::string path = makeNumbered(dir.file("t.dbf"), 3);
  auto ours = openArea(path, true);
  EXPECT_FALSE(ours->openElsewhere());
  {
    OtherEngineOpen theirs(path, false);
    ASSERT_TRUE(theirs.granted());
    EXPECT_TRUE(ours->openElsewhere());
  }
  EXPECT_FALSE(ours->openElsewhere());
  TableStatus status;
  EXPECT_FALSE(tryOpen(path, true, status));
  EXPECT_EQ(status.code(), TableStatus::InUse);
  ours.reset();
  auto alone = tryOpen(path, true, status);
  ASSERT_TRUE(alone) << status.message();
  EXPECT_FALSE(tryOpen(path, false, status));
  EXPECT_EQ(status.code(), TableStatus::InUse);
}

// The family marks the memo and index files of an open table too: our open
// marks each of them, shared or exclusive as the table is opened.
TEST(OpenMarks, TheMemoAndIndexFilesCarryTheMarkToo)
{
  TempDir dir;
  const std::string path = dir.file("m.dbf");
  ASSERT_TRUE(WorkArea::create(path, {{"N", 'N', 6, 0}, {"T", 'M', 10, 0}}));
  {
    auto area = openArea(path);
    ASSERT_TRUE(area->appendBlank() && area->putDouble("N", 1) && area->putMemo("T", "memo"));
    ASSERT_TRUE(area->createTag(dir.file("m.cdx"), makeTagDef("N", 'N', 8, "N"),
                                [](WorkArea& a) { return cdxNumberKey(a.getDouble("N")); }));
  }
  const std::vector<TagBinding> tags{{"N", [](WorkArea& a) { return cdxNumberKey(a.getDouble("N")); }, {}, 'N'}};
  for (bool exclusive : {false, true}) {
    TableStatus status;
    auto area = tryOpen(path, exclusive, status);
    ASSERT_TRUE(area) << status.message();
    ASSERT_TRUE(area->openIndex(dir.file("m.cdx"), tags));
    for (const char* file : {"m.dbf", "m.fpt", "m.cdx"}) {
      SCOPED_TRACE(std::string(file) + (exclusive ? " of an exclusive open" : " of a shared open"));
      EXPECT_FALSE(OtherEngineOpen(dir.file(file), true).granted());
      EXPECT_EQ(OtherEngineOpen(dir.file(file), false).granted(), !exclusive);
    }
  }
}
