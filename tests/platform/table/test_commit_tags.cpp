// A commit changes the record and every tag as one step: worked out before anything is written, and never stuck on keys another engine computed.

#include <fstream>

#include <gtest/gtest.h>

#include "platform/codepage/codepage.h"
#include "platform/table/cdx_index.h"
#include "platform/table/cdx_index_core.h"
#include "platform/table/table_log.h"
#include "platform/table/work_area.h"
#include "table_fixture.h"
#include "temp_dir.h"

namespace {

AreaKey numberKey() { return [](WorkArea& a) { return cdxNumberKey(a.getDouble("N")); }; }
AreaKey upperKey() { return [](WorkArea& a) { return codepage::upperOem(a.getString("S")); }; }

// Tags NUM (N) and NAME (Upper(S)) of t.cdx for records 1..count.
std::string makeTable(const TempDir& dir, int count)
{
  const std::string dbf = makeNumbered(dir.file("t.dbf"), count);
  auto area = openArea(dbf);
  std::vector<TagRequest> tags{{makeTagDef("NUM", 'N', 8, "N"), numberKey(), {}},
                               {makeTagDef("NAME", 'C', 8, "UPPER(S)"), upperKey(), {}}};
  EXPECT_TRUE(area->createTags(dir.file("t.cdx"), tags));
  EXPECT_TRUE(area->close());
  return dbf;
}

std::vector<TagBinding> bindings()
{
  return {{"NUM", numberKey(), {}, 'N'}, {"NAME", upperKey(), {}, 'C'}};
}

// Overwrites the key count of the page that holds the last entry of a tag,
// so that any step onto that page finds it damaged.
void damageLastLeaf(const std::string& cdx, const char* tag)
{
  uint32_t page = 0;
  {
    auto core = CdxIndexCore::open(cdx, true);
    const CdxIndexCore::Tag& t = core->tags()[size_t(core->tagIndex(tag))];
    page = core->tree(t).last().page;
  }
  std::fstream f(cdx, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(page + 2);
  f.write("\xFF\xFF", 2);
}

std::vector<std::string>* gLogged = nullptr;

void captureLog(std::vector<std::string>& lines)
{
  gLogged = &lines;
  tableLog() = [](const std::string& line) { gLogged->push_back(line); };
}

}  // namespace

// A key that a tag cannot hold is found before anything is written: the
// commit fails, and the record and every tag stay as they were.
TEST(CommitTags, AKeyATagCannotHoldWritesNothing)
{
  for (bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "shared" : "exclusive");
    TempDir dir;
    const std::string dbf = makeTable(dir, 5);
    {
      auto area = openArea(dbf, shared);
      // NAME's key comes out one byte short for a name that ends in "!".
      auto shortKey = [](WorkArea& a) {
        const std::string k = codepage::upperOem(a.getString("S"));
        return k.find('!') == std::string::npos ? k : k.substr(0, 7);
      };
      ASSERT_TRUE(area->openIndex(dir.file("t.cdx"), {{"NUM", numberKey(), {}, 'N'}, {"NAME", shortKey, {}, 'C'}}));
      ASSERT_TRUE(area->goTo(3) && area->lockRecord());
      ASSERT_TRUE(area->putDouble("N", 33) && area->putString("S", "bad!"));
      const TableStatus st = area->commit();
      EXPECT_EQ(st.code(), TableStatus::Invalid) << st.message();
      EXPECT_NE(st.message().find("tag NAME"), std::string::npos) << st.message();
      area.reset();
    }
    auto area = openArea(dbf, true, true);
    ASSERT_TRUE(area->goTo(3));
    EXPECT_EQ(area->getDouble("N"), 3);
    TableStatus st;
    auto index = CdxIndex::open(dir.file("t.cdx"), true, st);
    ASSERT_TRUE(index) << st.message();
    EXPECT_EQ(tagEntries(*index, "NUM"), wantedEntries(dbf, numberKey()));
    EXPECT_EQ(tagEntries(*index, "NAME"), wantedEntries(dbf, upperKey()));
  }
}

// A tag that fails part-way through a commit (a damaged page where the new
// key goes) leaves the index behind the table: the mark stays through later
// good commits, flush and close, so the next open rebuilds the index.
TEST(CommitTags, ATagFailingPartWayKeepsTheIndexMarked)
{
  for (bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "shared" : "exclusive");
    TempDir dir;
    const std::string dbf = makeTable(dir, 300);
    damageLastLeaf(dir.file("t.cdx"), "NAME");
    {
      auto area = openArea(dbf, shared);
      ASSERT_TRUE(area->openIndex(dir.file("t.cdx"), bindings()));
      ASSERT_TRUE(area->goTo(1) && area->lockRecord());
      ASSERT_TRUE(area->putDouble("N", 1001) && area->putString("S", "zzz"));
      EXPECT_EQ(area->commit().code(), TableStatus::Corrupt);
      ASSERT_TRUE(area->goTo(2) && area->lockRecord() && area->putDouble("N", 1002) && area->commit());
      ASSERT_TRUE(area->flush());
      ASSERT_TRUE(area->close());
    }
    TableStatus st;
    EXPECT_FALSE(CdxIndex::open(dir.file("t.cdx"), true, st));
    EXPECT_EQ(st.code(), TableStatus::Corrupt);
    EXPECT_NE(st.message().find("interrupted"), std::string::npos) << st.message();
  }
}

// A shared writer that finds the mark of unflushed writes left by another
// writer (one that died in the middle of its write) keeps it through its
// own writes, so that the next open still rebuilds the index.
TEST(CommitTags, AMarkAnotherWriterLeftStays)
{
  TempDir dir;
  const std::string dbf = makeTable(dir, 5);
  auto area = openArea(dbf, true);
  ASSERT_TRUE(area->openIndex(dir.file("t.cdx"), bindings()));
  ASSERT_TRUE(area->goTo(1) && area->lockRecord() && area->putDouble("N", 11) && area->unlock());
  TableStatus st;
  ASSERT_TRUE(CdxIndex::open(dir.file("t.cdx"), true, st)) << st.message();
  {
    // Where the mark lies: the last four bytes of the directory's second header page.
    std::fstream f(dir.file("t.cdx"), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(1020);
    f.write("QDUW", 4);
  }
  ASSERT_FALSE(CdxIndex::open(dir.file("t.cdx"), true, st));
  ASSERT_TRUE(area->goTo(2) && area->lockRecord() && area->putDouble("N", 12) && area->unlock());
  ASSERT_TRUE(area->close());
  EXPECT_FALSE(CdxIndex::open(dir.file("t.cdx"), true, st));
  EXPECT_NE(st.message().find("interrupted"), std::string::npos) << st.message();
}

// A unique tag holds each key once. A record whose key another record holds
// is not in the tag: it changes freely, and its new key goes in. When no
// record in the tag holds its old key any more (the holder changed first),
// that is the ordinary state of a unique tag, not damage: the tag takes the
// new key at once, as other engines of the family do, and the records that
// share the old key stay out of it. Nothing is rebuilt and nothing logged.
TEST(CommitTags, UniqueTagsTakeRecordsThatAreNotInThem)
{
  for (bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "shared" : "exclusive");
    TempDir dir;
    const std::string dbf = makeNumbered(dir.file("t.dbf"), 0);
    auto code = [](WorkArea& a) { return a.getString("S"); };
    std::vector<std::string> logged;
    captureLog(logged);
    {
      auto area = openArea(dbf);
      for (const char* s : {"A", "A", "A", "A", "B"})
        ASSERT_TRUE(area->appendBlank() && area->putString("S", s));
      ASSERT_TRUE(area->createTag(dir.file("t.cdx"), makeTagDef("CODEU", 'C', 8, "S", "", true), code));
      ASSERT_TRUE(area->close());
    }
    auto area = openArea(dbf, shared);
    ASSERT_TRUE(area->openIndex(dir.file("t.cdx"), {{"CODEU", code, {}, 'C'}}));
    auto edit = [&](uint32_t r, const char* s) {
      return area->goTo(r) && area->lockRecord() && area->putString("S", s) && area->commit() && area->unlock();
    };
    auto entries = [&] {
      TableStatus st;
      auto index = CdxIndex::open(dir.file("t.cdx"), true, st);
      EXPECT_TRUE(index) << st.message();
      return index ? tagEntries(*index, "CODEU") : std::vector<TagEntry>();
    };
    // Record 2 is not in the tag (record 1 holds "A").
    ASSERT_TRUE(edit(2, "C"));
    EXPECT_EQ(entries(), (std::vector<TagEntry>{{cdxCharKey("A", 8), 1}, {cdxCharKey("B", 8), 5}, {cdxCharKey("C", 8), 2}}));
    // The holder of "A" moves on; records 3 and 4 still have "A" and stay out.
    ASSERT_TRUE(edit(1, "D"));
    ASSERT_TRUE(edit(3, "E"));
    ASSERT_TRUE(area->close());
    EXPECT_EQ(entries(), (std::vector<TagEntry>{{cdxCharKey("B", 8), 5},
                                                {cdxCharKey("C", 8), 2},
                                                {cdxCharKey("D", 8), 1},
                                                {cdxCharKey("E", 8), 3}}));
    EXPECT_EQ(logged, std::vector<std::string>());
    tableLog() = {};
  }
}

// Keys another engine computed with its own folding of accented letters
// are not where this engine looks for them. The edit of such a record goes
// through: the tag is built anew from the table and the log says so in one
// line. So does a tag whose page on the way to the old key is damaged.
TEST(CommitTags, ATagLackingTheOldKeyIsRebuiltAndTheEditGoesThrough)
{
  struct Case
  {
    const char* name;
    bool shared;
    bool damaged;
  };
  for (const Case& c : {Case{"folded otherwise, exclusive", false, false}, Case{"folded otherwise, shared", true, false},
                        Case{"damaged page, exclusive", false, true}, Case{"damaged page, shared", true, true}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string dbf = makeNumbered(dir.file("t.dbf"), 200);
    {
      auto area = openArea(dbf);
      // "\x82" is e-acute in code page 850: this engine folds it to "\x90".
      ASSERT_TRUE(area->goTo(200) && area->putString("S", "caf\x82") && area->commit());
      // The other engine left accented letters as they are.
      auto asciiUpper = [](WorkArea& a) {
        std::string s = a.getString("S");
        for (char& ch : s)
          ch = ch >= 'a' && ch <= 'z' ? char(ch - 32) : ch;
        return s;
      };
      std::vector<TagRequest> tags{{makeTagDef("NUM", 'N', 8, "N"), numberKey(), {}},
                                   {makeTagDef("NAME", 'C', 8, "UPPER(S)"), asciiUpper, {}}};
      ASSERT_TRUE(area->createTags(dir.file("t.cdx"), tags));
      ASSERT_TRUE(area->close());
    }
    if (c.damaged)
      damageLastLeaf(dir.file("t.cdx"), "NAME");
    std::vector<std::string> logged;
    captureLog(logged);
    {
      auto area = openArea(dbf, c.shared);
      ASSERT_TRUE(area->openIndex(dir.file("t.cdx"), bindings()));
      // Record 200's key "CAF\x82" (or its damaged page) is the last of NAME.
      ASSERT_TRUE(area->goTo(200) && area->lockRecord());
      ASSERT_TRUE(area->putDouble("N", 7) && area->putString("S", "tea"));
      const TableStatus st = area->commit();
      ASSERT_TRUE(st) << st.message();
      ASSERT_TRUE(area->setOrder("NAME") && area->seek("TEA"));
      EXPECT_TRUE(area->found());
      EXPECT_EQ(area->recno(), 200u);
      ASSERT_TRUE(area->close());
    }
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("tag NAME"), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find("record 200"), std::string::npos) << logged[0];
    TableStatus st;
    auto index = CdxIndex::open(dir.file("t.cdx"), true, st);
    ASSERT_TRUE(index) << st.message();
    EXPECT_TRUE(index->check()) << index->check().message();
    EXPECT_EQ(tagEntries(*index, "NUM"), wantedEntries(dbf, numberKey()));
    EXPECT_EQ(tagEntries(*index, "NAME"), wantedEntries(dbf, upperKey()));
  }
}
