#include "platform/table/work_area.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include <gtest/gtest.h>

#include "platform/table/record_key.h"
#include "table_fixture.h"
#include "temp_dir.h"

namespace {

// 3000 records (enough for the sort by codes): GRP cycles 0..12, NAME repeats every 5, every 7th record is deleted.
std::string makeMixed(TempDir& dir)
{
  const std::string path = dir.file("m.dbf");
  EXPECT_TRUE(WorkArea::create(path, {{"GRP", 'N', 3, 0}, {"NAME", 'C', 6, 0}, {"BIG", 'C', 40, 0}}));
  auto area = openArea(path);
  for (int i = 1; i <= 3000; ++i) {
    area->appendBlank();
    area->putDouble("GRP", (i * 7) % 13);
    area->putString("NAME", std::string(1, char('a' + i % 5)));
    area->putString("BIG", "x" + std::to_string((i * 31) % 17));
    if (i % 7 == 0)
      area->deleteRecord();
  }
  EXPECT_TRUE(area->close());
  return path;
}

bool notDeleted(WorkArea& a) { return !a.deleted(); }

CdxTagDef def(const char* name, char type, int length, bool unique, bool descending)
{
  CdxTagDef d;
  d.name = name;
  d.keyExpr = name;
  d.forExpr = "! Deleted()";
  d.keyType = type;
  d.keyLength = length;
  d.unique = unique;
  d.descending = descending;
  return d;
}

// Tags of every shape the sorter treats apart: one-word, two-word and long
// keys, numbers, unique and descending, with and without a FOR condition.
std::vector<TagRequest> requests()
{
  auto grpName = [](WorkArea& a) { return a.getString("GRP") + a.getString("NAME"); };
  auto big = [](WorkArea& a) { return a.getString("BIG") + a.getString("NAME"); };
  auto number = [](WorkArea& a) { return cdxNumberKey(a.getDouble("GRP")); };
  return {{def("GRPNAME", 'C', 9, false, false), grpName, notDeleted},
          {def("GRPDESC", 'C', 9, false, true), grpName, {}},
          {def("GRPUNIQ", 'C', 9, true, false), grpName, notDeleted},
          {def("BIG", 'C', 46, false, false), big, notDeleted},
          {def("BIGUNIQ", 'C', 46, true, true), big, {}},
          {def("NUM", 'N', 8, false, false), number, notDeleted},
          {def("NAME12", 'C', 12, true, false), [](WorkArea& a) { return a.getString("NAME") + "      "; }, {}}};
}

// The entries a tag must hold, computed here from the records themselves.
std::vector<std::pair<std::string, uint32_t>> expected(WorkArea& area, const TagRequest& t)
{
  std::vector<std::pair<std::string, uint32_t>> all;
  for (uint32_t r = 1; r <= area.recCount(); ++r) {
    area.goTo(r);
    if (!t.forCondition || t.forCondition(area))
      all.emplace_back(t.key(area), r);
  }
  std::sort(all.begin(), all.end());
  if (t.def.unique)
    all.erase(std::unique(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
              all.end());
  if (t.def.descending)
    std::reverse(all.begin(), all.end());
  return all;
}

std::vector<std::pair<std::string, uint32_t>> walk(WorkArea& area, const TagRequest& t)
{
  std::vector<std::pair<std::string, uint32_t>> out;
  EXPECT_TRUE(area.setOrder(t.def.name));
  for (area.goTop(); !area.eof(); area.skip())
    out.emplace_back(t.key(area), area.recno());
  return out;
}

std::string bytesOf(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(TagBuild, OnePassGivesTheIndexOfTagByTagBuilds)
{
  TempDir dir;
  auto area = openArea(makeMixed(dir));
  ASSERT_TRUE(area->createTags(dir.file("once.cdx"), requests()));
  for (const TagRequest& t : requests())
    ASSERT_TRUE(area->createTag(dir.file("each.cdx"), t.def, t.key, t.forCondition));
  ASSERT_TRUE(area->close());
  EXPECT_EQ(bytesOf(dir.file("once.cdx")), bytesOf(dir.file("each.cdx")));

  auto reopened = openArea(dir.file("m.dbf"));
  std::vector<TagBinding> bindings;
  for (const TagRequest& t : requests())
    bindings.push_back({t.def.name, t.key, t.forCondition, t.def.keyType});
  ASSERT_TRUE(reopened->openIndex(dir.file("once.cdx"), bindings));
  for (const TagRequest& t : requests()) {
    SCOPED_TRACE(t.def.name);
    const auto want = expected(*reopened, t);
    EXPECT_FALSE(want.empty());
    EXPECT_EQ(walk(*reopened, t), want);
  }
}

TEST(TagBuild, AFaultInAnyTagBuildsNoneOfThem)
{
  TempDir dir;
  auto area = openArea(makeMixed(dir));
  struct Case
  {
    const char* what;
    TagRequest bad;
    const char* message;
  };
  const Case cases[] = {
      {"key of another length", {def("SHORT", 'C', 9, false, false), [](WorkArea& a) { return a.getString("NAME"); }, {}},
       "a key is 6 bytes, not 9"},
      {"bad definition", {def("TOO LONG NAME", 'C', 6, false, false), [](WorkArea& a) { return a.getString("NAME"); }, {}},
       "a tag name has 1 to 10 characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TagRequest> tags = requests();
    tags.insert(tags.begin() + 1, c.bad);
    const TableStatus st = area->createTags(dir.file("f.cdx"), tags);
    EXPECT_EQ(st.code(), TableStatus::Invalid);
    EXPECT_NE(st.message().find(c.message), std::string::npos) << st.message();
    EXPECT_TRUE(area->tagNames().empty());
  }
}

TEST(TagBuild, PackRebuildsEveryOpenTagInOnePass)
{
  TempDir dir;
  auto area = openArea(makeMixed(dir));
  ASSERT_TRUE(area->createTags(dir.file("p.cdx"), requests()));
  ASSERT_TRUE(area->pack());
  EXPECT_EQ(area->recCount(), 2572u);
  for (const TagRequest& t : requests()) {
    SCOPED_TRACE(t.def.name);
    EXPECT_EQ(walk(*area, t), expected(*area, t));
  }
}

// Each pack of a reopened table writes its index anew: the file holds no
// dead pages from earlier packs and does not grow while the table shrinks.
// A tag the area does not know keeps its place in the file.
TEST(TagBuild, PacksOfAReopenedTableDoNotGrowTheIndex)
{
  TempDir dir;
  const std::string path = makeMixed(dir);
  const std::string cdx = dir.file("m.cdx");
  {
    auto area = openArea(path);
    ASSERT_TRUE(area->createTags(cdx, requests()));
  }
  std::vector<TagBinding> bindings;
  for (const TagRequest& t : requests())
    bindings.push_back({t.def.name, t.key, t.forCondition, t.def.keyType});
  std::vector<size_t> sizes;
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    auto area = openArea(path);
    ASSERT_TRUE(area->openIndex(cdx, bindings));
    ASSERT_TRUE(area->goTo(uint32_t(1 + round)));
    ASSERT_TRUE(area->deleteRecord());
    ASSERT_TRUE(area->pack());
    for (const TagRequest& t : requests())
      EXPECT_EQ(walk(*area, t), expected(*area, t)) << t.def.name;
    ASSERT_TRUE(area->close());
    sizes.push_back(TempDir::read(cdx).size());
  }
  for (size_t i = 1; i < sizes.size(); ++i)
    EXPECT_LE(sizes[i], sizes[0]) << "after pack " << i + 1;
  // With one tag left unbound the bound ones are rebuilt in place and the
  // unbound one stays in the file.
  bindings.pop_back();
  auto area = openArea(path);
  ASSERT_TRUE(area->openIndex(cdx, bindings));
  ASSERT_TRUE(area->pack());
  ASSERT_TRUE(area->close());
  TableStatus st;
  auto index = CdxIndex::open(cdx, true, st);
  ASSERT_TRUE(index) << st.message();
  EXPECT_EQ(index->tags().size(), requests().size());
  EXPECT_TRUE(index->check());
}

namespace {

// GRP and NAME side by side, read from the stored record: the bytes the
// callback grpName of requests() gives.
class GrpNameKey : public RecordKey
{
public:
  explicit GrpNameKey(const WorkArea& area)
  {
    for (const DbfField& f : area.fields())
      if (f.name == "GRP" || f.name == "NAME")
        m_fields.emplace_back(size_t(f.offset), size_t(f.length));
  }
  size_t length() const override { return 9; }
  void write(const char* record, char* out) const override
  {
    for (const auto& [offset, length] : m_fields) {
      std::memcpy(out, record + offset, length);
      out += length;
    }
  }

private:
  std::vector<std::pair<size_t, size_t>> m_fields;
};

// 30,000 records, enough for the keys to be computed on several threads;
// every 7th deleted.
std::string makeLarge(TempDir& dir)
{
  const std::string path = dir.file("large.dbf");
  EXPECT_TRUE(WorkArea::create(path, {{"GRP", 'N', 3, 0}, {"NAME", 'C', 6, 0}}));
  auto area = openArea(path);
  for (int i = 1; i <= 30000; ++i) {
    area->appendBlank();
    area->putDouble("GRP", (i * 7919) % 997);
    area->putString("NAME", std::string(1, char('a' + i % 26)) + std::to_string(i % 101));
    if (i % 7 == 0)
      area->deleteRecord();
  }
  EXPECT_TRUE(area->close());
  return path;
}

}  // namespace

// Keys that read the stored record alone are computed a block of records at
// a time on several threads; the index file, the progress told and a cancel
// are those of the build that asks the area record by record.
TEST(TagBuild, KeysFromStoredRecordsGiveTheIndexOfTheRecordByRecordBuild)
{
  TempDir dir;
  auto area = openArea(makeLarge(dir));
  auto grpName = [](WorkArea& a) { return a.getString("GRP") + a.getString("NAME"); };
  const AreaKey direct = RecordKey::bind(std::make_shared<GrpNameKey>(*area));
  std::vector<TagRequest> slow = {{def("LIVE", 'C', 9, false, false), grpName, notDeleted},
                                  {def("ALL", 'C', 9, false, false), grpName, {}},
                                  {def("FIRST", 'C', 9, true, false), grpName, notDeleted}};
  std::vector<TagRequest> fast = slow;
  for (TagRequest& t : fast) {
    t.key = direct;
    if (t.forCondition)
      t.forCondition = RecordKey::notDeleted();
  }
  std::map<std::string, std::vector<uint32_t>> told;
  auto progressInto = [&](const std::string& name) {
    return [&told, name](uint32_t done, uint32_t total) {
      EXPECT_EQ(total, 30000u);
      told[name].push_back(done);
      return true;
    };
  };
  ASSERT_TRUE(area->createTags(dir.file("slow.cdx"), slow, progressInto("slow")));
  ASSERT_TRUE(area->createTags(dir.file("fast.cdx"), fast, progressInto("fast")));
  EXPECT_EQ(area->keyOf(GrpNameKey(*area)), grpName(*area));
  ASSERT_TRUE(area->close());
  EXPECT_EQ(bytesOf(dir.file("fast.cdx")), bytesOf(dir.file("slow.cdx")));
  EXPECT_EQ(told["fast"].size(), 173u);  // every 173 records: the square root of 30,000
  EXPECT_EQ(told["fast"], told["slow"]);

  auto reopened = openArea(dir.file("large.dbf"));
  std::vector<TagBinding> bindings;
  for (const TagRequest& t : fast)
    bindings.push_back({t.def.name, t.key, t.forCondition, t.def.keyType});
  ASSERT_TRUE(reopened->openIndex(dir.file("fast.cdx"), bindings));
  for (const TagRequest& t : slow) {
    SCOPED_TRACE(t.def.name);
    EXPECT_EQ(walk(*reopened, t), expected(*reopened, t));
  }
  // A cancel stops the build and leaves no tag behind.
  const TableStatus st = reopened->createTags(dir.file("cancelled.cdx"), {fast[0]},
                                              [](uint32_t done, uint32_t) { return done < 10000; });
  EXPECT_EQ(st.code(), TableStatus::Invalid);
  EXPECT_NE(st.message().find("index build cancelled"), std::string::npos) << st.message();
  EXPECT_EQ(reopened->tagNames().size(), fast.size());
}
