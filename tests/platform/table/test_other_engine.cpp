// Tables and indexes that another engine of the family wrote stay writable here and readable there.

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "platform/codepage/codepage.h"
#include "platform/table/cdx_index.h"
#include "platform/table/work_area.h"
#include "table_fixture.h"
#include "temp_dir.h"

namespace {

std::string cdxOf(const std::string& dbf) { return dbf.substr(0, dbf.size() - 4) + ".cdx"; }

// Copies the files of one fixture folder into `dir` (tests/data stays untouched).
std::string copyFixture(const TempDir& dir, const std::string& folder, const std::string& stem)
{
  const std::string from = testDataDir() + "platform/table/other-engine/" + folder + "/" + stem;
  for (const char* ext : {".dbf", ".cdx"})
    dir.write(stem + ext, TempDir::read(from + ext));
  return dir.file(stem + ".dbf");
}

// The tags of the number-leaves and header-extension tables, keyed as that
// engine keys them: WRITER + Str(SEQ, 8), Upper(NAME) for records not
// deleted, and VAL (descending).
std::vector<TagBinding> writerBindings()
{
  auto seq = [](WorkArea& a) { return a.getString("WRITER") + a.getString("SEQ"); };
  auto name = [](WorkArea& a) { return codepage::upperOem(a.getString("NAME")); };
  auto live = [](WorkArea& a) { return !a.deleted(); };
  auto val = [](WorkArea& a) { return cdxNumberKey(a.getDouble("VAL")); };
  return {{"WSEQ", seq, {}, 'C'}, {"NAME", name, live, 'C'}, {"VALD", val, {}, 'N'}};
}

// Tags DT (dates) and N (numbers) of the date-leaves table.
std::vector<TagBinding> dateBindings()
{
  auto dt = [](WorkArea& a) { return cdxDateKey(a.getDate("DT")); };
  auto n = [](WorkArea& a) { return cdxNumberKey(a.getDouble("N")); };
  return {{"DT", dt, {}, 'D'}, {"N", n, {}, 'N'}};
}

// Every tag holds exactly the entries its binding gives for the records,
// and its tree keeps the rules that other engines rely on.
void expectTagsMatchTable(const std::string& dbf, const std::vector<TagBinding>& bindings)
{
  TableStatus st;
  auto index = CdxIndex::open(cdxOf(dbf), true, st);
  ASSERT_TRUE(index) << st.message();
  const TableStatus layout = index->check();
  ASSERT_TRUE(layout) << layout.message();
  for (const TagBinding& b : bindings) {
    SCOPED_TRACE(b.tag);
    EXPECT_EQ(tagEntries(*index, b.tag), wantedEntries(dbf, b.key, b.forCondition));
  }
}

// Bytes 16 to 501 of every header page of an index (the file header and
// each tag header): space that engines of the family use for their own.
std::vector<std::string> foreignHeaderBytes(const std::string& cdx)
{
  const std::string bytes = TempDir::read(cdx);
  std::vector<std::string> out{bytes.substr(16, 486)};
  // The tag headers follow from the directory leaf: its entries' record
  // numbers are the header offsets, in the order of the tag names.
  auto le = [&](size_t at, int width) {
    uint32_t v = 0;
    for (int b = width - 1; b >= 0; --b)
      v = v << 8 | uint8_t(bytes[at + size_t(b)]);
    return v;
  };
  const uint32_t root = le(0, 4);
  const size_t count = le(root + 2, 2);
  const int recBits = uint8_t(bytes[root + 20]);
  const int entry = uint8_t(bytes[root + 23]);
  for (size_t i = 0; i < count; ++i) {
    uint64_t v = 0;
    for (int b = entry - 1; b >= 0; --b)
      v = v << 8 | uint8_t(bytes[root + 24 + i * size_t(entry) + size_t(b)]);
    const size_t header = size_t(v & ((uint64_t{1} << recBits) - 1));
    out.push_back(bytes.substr(header + 16, 486));
  }
  return out;
}

// Where two lists of header bytes first differ ("" when they agree), short enough to read.
std::string firstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
  if (a.size() != b.size())
    return std::to_string(a.size()) + " headers, not " + std::to_string(b.size());
  for (size_t h = 0; h < a.size(); ++h)
    for (size_t i = 0; i < a[h].size(); ++i)
      if (a[h][i] != b[h][i])
        return "header " + std::to_string(h) + ", byte " + std::to_string(16 + i);
  return {};
}

enum class Work
{
  Append,
  Update,
  Delete,
  Pack,
  Bulk,
};

struct WorkCase
{
  const char* name;
  Work work;
  bool shared;
};

class HeaderBytes : public ::testing::TestWithParam<WorkCase>
{
};

bool runWork(WorkArea& area, Work work)
{
  switch (work) {
  case Work::Append:
    return area.appendBlank() && area.putString("WRITER", "Q") && area.putDouble("SEQ", 1) &&
           area.putString("NAME", "new") && area.putDouble("VAL", 2.25) && area.unlock();
  case Work::Update:
    return area.appendBlank() && area.putString("NAME", "a") && area.unlock() && area.goTo(1) &&
           area.lockRecord() && area.putString("NAME", "b") && area.putDouble("VAL", -1) && area.unlock();
  case Work::Delete:
    return area.appendBlank() && area.unlock() && area.goTo(1) && area.lockRecord() && area.deleteRecord() &&
           area.unlock();
  case Work::Pack:
    return area.appendBlank() && area.deleteRecord() && area.pack();
  case Work::Bulk:
    return area.lockFile() && area.beginBulk() && area.appendBlank() && area.putDouble("VAL", 4) &&
           area.endBulk() && area.unlock();
  }
  return false;
}

}  // namespace

// The file header of this index carries the other engine's header and page
// lengths and its signature at bytes 16 to 23, its tag headers the two
// lengths: no write of ours, shared or exclusive, changes them, and while a
// write is under way the bytes are as they were.
TEST_P(HeaderBytes, SurviveOurWrites)
{
  TempDir dir;
  const std::string dbf = copyFixture(dir, "header-ext", "lk");
  const std::vector<std::string> before = foreignHeaderBytes(cdxOf(dbf));
  ASSERT_EQ(before.size(), 4u);
  ASSERT_EQ(before[0].substr(0, 8), std::string("\x00\x04\x00\x02RCHB", 8));
  {
    auto area = openArea(dbf, GetParam().shared);
    ASSERT_TRUE(area);
    ASSERT_TRUE(area->openIndex(cdxOf(dbf), writerBindings()));
    ASSERT_TRUE(runWork(*area, GetParam().work));
    EXPECT_EQ(firstDifference(foreignHeaderBytes(cdxOf(dbf)), before), "");
    ASSERT_TRUE(area->close());
  }
  EXPECT_EQ(firstDifference(foreignHeaderBytes(cdxOf(dbf)), before), "");
  expectTagsMatchTable(dbf, writerBindings());
}

INSTANTIATE_TEST_SUITE_P(OtherEngine, HeaderBytes,
                         ::testing::Values(WorkCase{"AppendShared", Work::Append, true},
                                           WorkCase{"AppendExclusive", Work::Append, false},
                                           WorkCase{"UpdateShared", Work::Update, true},
                                           WorkCase{"UpdateExclusive", Work::Update, false},
                                           WorkCase{"DeleteShared", Work::Delete, true},
                                           WorkCase{"PackExclusive", Work::Pack, false},
                                           WorkCase{"BulkShared", Work::Bulk, true},
                                           WorkCase{"BulkExclusive", Work::Bulk, false}),
                         [](const ::testing::TestParamInfo<WorkCase>& info) { return std::string(info.param.name); });

// A tag added to such a file takes the header and page lengths of the file
// header into its own header, as the other engine's tags have them.
TEST(OtherEngine, NewTagHeadersTakeTheLengthsOfTheFileHeader)
{
  TempDir dir;
  const std::string dbf = copyFixture(dir, "header-ext", "lk");
  auto area = openArea(dbf);
  ASSERT_TRUE(area->openIndex(cdxOf(dbf), writerBindings()));
  CdxTagDef def{"SEQ", "SEQ", "", 'N', 8, false, false};
  ASSERT_TRUE(area->createTag(cdxOf(dbf), def, [](WorkArea& a) { return cdxNumberKey(a.getDouble("SEQ")); }));
  ASSERT_TRUE(area->close());
  const std::vector<std::string> after = foreignHeaderBytes(cdxOf(dbf));
  ASSERT_EQ(after.size(), 5u);
  for (const std::string& header : after)
    EXPECT_EQ(header.substr(0, 4), std::string("\x00\x04\x00\x02", 4));
}

// The other engine packed the leaves of the descending number tag full,
// leaving out the trailing zero bytes of its keys: one more record still
// gets its key, in every tag.
TEST(OtherEngine, AnAppendToPackedNumberLeavesPutsItsKeyIn)
{
  for (bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "shared" : "exclusive");
    TempDir dir;
    const std::string dbf = copyFixture(dir, "number-leaves", "lk");
    {
      auto area = openArea(dbf, shared);
      ASSERT_TRUE(area->openIndex(cdxOf(dbf), writerBindings()));
      ASSERT_EQ(area->recCount(), 130u);
      ASSERT_TRUE(area->appendBlank());
      ASSERT_TRUE(area->putString("WRITER", "Q") && area->putDouble("SEQ", 131) && area->putString("NAME", "new"));
      ASSERT_TRUE(area->putDouble("VAL", 12.5) && area->unlock());
      ASSERT_TRUE(area->setOrder("VALD"));
      ASSERT_TRUE(area->seek(cdxNumberKey(12.5)));
      EXPECT_TRUE(area->found());
      EXPECT_EQ(area->recno(), 131u);
      ASSERT_TRUE(area->close());
    }
    expectTagsMatchTable(dbf, writerBindings());
  }
}

// 3,000 records of successive days, their tags built by the other engine
// in one go; 200 more records with later dates and numbers each put their
// key in both tags, and both trees stay whole.
TEST(OtherEngine, AppendsToPackedDateLeavesPutEveryKeyIn)
{
  for (bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "shared" : "exclusive");
    TempDir dir;
    const std::string dbf = copyFixture(dir, "date-leaves", "dt");
    {
      auto area = openArea(dbf, shared);
      ASSERT_TRUE(area->openIndex(cdxOf(dbf), dateBindings()));
      ASSERT_EQ(area->recCount(), 3000u);
      ASSERT_TRUE(area->goBottom());
      const XDate last = area->getDate("DT");
      for (int i = 1; i <= 200; ++i) {
        ASSERT_TRUE(area->appendBlank());
        ASSERT_TRUE(area->putDate("DT", last.addDays(i)) && area->putDouble("N", 3000 + i) && area->unlock());
      }
      ASSERT_TRUE(area->close());
    }
    TableStatus st;
    auto index = CdxIndex::open(cdxOf(dbf), true, st);
    ASSERT_TRUE(index) << st.message();
    for (const char* tag : {"DT", "N"}) {
      auto c = index->cursor(index->tagIndex(tag));
      EXPECT_EQ(c->keyCount(), 3200u) << tag;
    }
    expectTagsMatchTable(dbf, dateBindings());
  }
}
