#include "platform/table/cdx_index.h"
#include "platform/table/cdx_page_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "temp_dir.h"

namespace {

using Entry = std::pair<std::string, uint32_t>;

CdxTagDef tagDef(const std::string& name, char type, int length, bool unique = false, bool descending = false)
{
  CdxTagDef d;
  d.name = name;
  d.keyExpr = "KEY_" + name;
  d.keyType = type;
  d.keyLength = length;
  d.unique = unique;
  d.descending = descending;
  return d;
}

std::vector<Entry> walk(CdxCursor& c, bool backwards = false)
{
  std::vector<Entry> out;
  for (bool ok = backwards ? c.last() : c.first(); ok; ok = backwards ? c.prev() : c.next())
    out.emplace_back(c.key(), c.recno());
  EXPECT_TRUE(c.status().isOk()) << c.status().message();
  if (backwards)
    std::reverse(out.begin(), out.end());
  return out;
}

std::unique_ptr<CdxIndex> createIndex(const std::string& path)
{
  TableStatus st;
  auto index = CdxIndex::create(path, st);
  EXPECT_TRUE(st.isOk()) << st.message();
  return index;
}

std::unique_ptr<CdxIndex> openIndex(const std::string& path)
{
  TableStatus st;
  auto index = CdxIndex::open(path, false, st);
  EXPECT_TRUE(st.isOk()) << st.message();
  return index;
}

}  // namespace

// Values of each kind, listed in their index order; each tag is filled once by
// a sorted build and once key by key, then read back after reopening.
TEST(CdxIndex, KeysSeekAndIterateInOrderForEveryKind)
{
  struct Case
  {
    const char* name;
    char type;
    int length;
    std::vector<std::string> keys;
  };
  std::vector<std::string> numbers, dates, texts;
  for (double v : {-1e300, -123456.75, -2.5, -1.0, -0.001, 0.0, 1e-9, 0.5, 1.0, 2.25, 3.0, 99999.5, 1e15, 1e300})
    numbers.push_back(cdxNumberKey(v));
  for (auto [y, m, d] : {std::tuple{1, 1, 1}, {1899, 12, 31}, {1900, 1, 1}, {1999, 12, 31}, {2000, 1, 1}, {2024, 2, 29}, {2099, 7, 4}})
    dates.push_back(cdxDateKey(XDate::fromYmd(y, m, d)));
  dates.insert(dates.begin(), cdxDateKey(XDate()));
  for (const char* t : {"\x01", "", " A", "A\x01", "A", "AB", "ABC", "Abc", "B", "Z", "a", "\x7f", "\x80", "\xe9t\xe9", "\xff"})
    texts.push_back(cdxCharKey(t, 6));
  const Case cases[] = {{"CHARS", 'C', 6, texts}, {"NUMBERS", 'N', 8, numbers}, {"DATES", 'D', 8, dates}};
  TempDir dir;
  for (bool sortedBuild : {true, false}) {
    const std::string path = dir.file(sortedBuild ? "built.cdx" : "inserted.cdx");
    {
      auto index = createIndex(path);
      for (const Case& c : cases) {
        std::vector<Entry> entries;
        for (size_t i = 0; i < c.keys.size(); ++i)
          entries.emplace_back(c.keys[i], static_cast<uint32_t>(100 - i));
        std::shuffle(entries.begin(), entries.end(), std::mt19937(7));
        ASSERT_TRUE(index->addTag(tagDef(c.name, c.type, c.length), sortedBuild ? entries : std::vector<Entry>{}));
        for (const Entry& e : sortedBuild ? std::vector<Entry>{} : entries)
          ASSERT_TRUE(index->insertKey(index->tagIndex(c.name), e.first, e.second));
      }
      ASSERT_TRUE(index->flush());
    }
    auto index = openIndex(path);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (sortedBuild ? " built" : " inserted"));
      auto cursor = index->cursor(index->tagIndex(c.name));
      std::vector<Entry> expected;
      for (size_t i = 0; i < c.keys.size(); ++i)
        expected.emplace_back(c.keys[i], static_cast<uint32_t>(100 - i));
      EXPECT_EQ(walk(*cursor), expected);
      EXPECT_EQ(walk(*cursor, true), expected);
      for (size_t i = 0; i < c.keys.size(); ++i) {
        ASSERT_TRUE(cursor->seek(c.keys[i]));
        EXPECT_EQ(cursor->recno(), 100 - i);
      }
    }
    // The file does not say whether eight-byte keys are numbers or text.
    EXPECT_EQ(index->tags()[index->tagIndex("dates")].keyType, 'N');
    ASSERT_TRUE(index->setKeyType(index->tagIndex("dates"), 'D'));
    EXPECT_EQ(index->tags()[index->tagIndex("dates")].keyType, 'D');
    EXPECT_EQ(index->setKeyType(index->tagIndex("chars"), 'N').code(), TableStatus::Invalid);
  }
}

TEST(CdxIndex, NumberKeysRoundTrip)
{
  for (double v : {-1e300, -2.5, -0.0, 0.0, 1e-300, 3.0, 123456.125, 1e308}) {
    SCOPED_TRACE(v);
    EXPECT_EQ(cdxKeyNumber(cdxNumberKey(v)), v);
  }
  EXPECT_EQ(cdxNumberKey(-0.0), cdxNumberKey(0.0));
  EXPECT_EQ(cdxNumberKey(1.0), std::string("\xBF\xF0\0\0\0\0\0\0", 8));
  EXPECT_EQ(cdxNumberKey(-1.0), std::string("\x40\x0F\xFF\xFF\xFF\xFF\xFF\xFF", 8));
  EXPECT_EQ(cdxCharKey("abc", 5), "abc  ");
  EXPECT_EQ(cdxCharKey("abcdef", 4), "abcd");
}

TEST(CdxIndex, UniqueAndDescendingTags)
{
  TempDir dir;
  auto index = createIndex(dir.file("t.cdx"));
  std::vector<Entry> entries;
  for (uint32_t r = 1; r <= 300; ++r)
    entries.emplace_back(cdxCharKey(std::to_string(r % 7), 3), r);
  ASSERT_TRUE(index->addTag(tagDef("UNI", 'C', 3, true), entries));
  ASSERT_TRUE(index->addTag(tagDef("DESC", 'C', 3, false, true), entries));
  ASSERT_TRUE(index->addTag(tagDef("BOTH", 'C', 3, true, true), entries));

  auto uni = index->cursor(index->tagIndex("uni"));
  EXPECT_EQ(walk(*uni), (std::vector<Entry>{{"0  ", 7}, {"1  ", 1}, {"2  ", 2}, {"3  ", 3}, {"4  ", 4}, {"5  ", 5}, {"6  ", 6}}));
  // A unique tag keeps its entry for a key and takes no second one.
  ASSERT_TRUE(index->insertKey(index->tagIndex("UNI"), "3  ", 1000));
  ASSERT_TRUE(index->insertKey(index->tagIndex("UNI"), "9  ", 1001));
  ASSERT_TRUE(uni->seek("3"));
  EXPECT_EQ(uni->recno(), 3u);
  EXPECT_EQ(uni->keyCount(), 8u);

  auto desc = index->cursor(index->tagIndex("DESC"));
  const std::vector<Entry> d = walk(*desc);
  ASSERT_EQ(d.size(), 300u);
  EXPECT_EQ(d.front(), Entry("6  ", 300));
  EXPECT_EQ(d.back(), Entry("0  ", 7));
  EXPECT_TRUE(std::is_sorted(d.rbegin(), d.rend()));
  // Soft seek in a descending tag stands on the first entry at or below the key.
  ASSERT_TRUE(desc->seek("3"));
  EXPECT_EQ(desc->recno(), 297u);
  ASSERT_TRUE(desc->seek("3", true));
  EXPECT_EQ(desc->recno(), 3u);
  EXPECT_FALSE(desc->seek("35"));
  EXPECT_EQ(desc->key(), "3  ");
  EXPECT_FALSE(desc->seek("/"));
  EXPECT_FALSE(desc->valid());
  ASSERT_TRUE(desc->next() == false);

  auto both = index->cursor(index->tagIndex("BOTH"));
  EXPECT_EQ(walk(*both), (std::vector<Entry>{{"6  ", 6}, {"5  ", 5}, {"4  ", 4}, {"3  ", 3}, {"2  ", 2}, {"1  ", 1}, {"0  ", 7}}));
}

// Builds of every key size sort alike: by key bytes, then record number,
// with a repeated (key, record number) pair kept once.
TEST(CdxIndex, BuildSortsEveryKeySizeAndDropsRepeats)
{
  TempDir dir;
  auto index = createIndex(dir.file("t.cdx"));
  std::mt19937 rng(5);
  for (int length : {3, 8, 12, 40}) {
    SCOPED_TRACE(length);
    std::vector<Entry> entries;
    for (int i = 0; i < 3000; ++i) {
      std::string key(static_cast<size_t>(length), ' ');
      for (char& c : key)
        c = static_cast<char>("  ab\x01\xff"[rng() % 6]);
      entries.emplace_back(key, 1 + rng() % 700);
    }
    entries.push_back(entries[17]);
    std::set<Entry> want(entries.begin(), entries.end());
    const std::string name = "L" + std::to_string(length);
    ASSERT_TRUE(index->addTag(tagDef(name, 'C', length), entries));
    EXPECT_EQ(walk(*index->cursor(index->tagIndex(name))), std::vector<Entry>(want.begin(), want.end()));
  }
}

namespace {

struct SortCase
{
  int length;
  std::string alphabet;
  bool unique;
  int blankMiddle = 0;       // bytes in the middle that every key holds blank
  bool recnosMixed = false;  // record numbers in no order
  int entries = 5000;
};

// Builds a tag of random keys of the case's shape and compares it with a
// plain sort of the same entries: a repeated (key, record number) pair once,
// the first entry of each key in a unique tag.
void checkSortedBuild(CdxIndex& index, const SortCase& c, const std::string& name, std::mt19937& rng)
{
  SCOPED_TRACE(std::to_string(c.length) + (c.unique ? " unique" : "") + " of " + std::to_string(c.alphabet.size()) +
               ", blank middle " + std::to_string(c.blankMiddle) + (c.recnosMixed ? ", mixed" : "") + ", " +
               std::to_string(c.entries) + " entries");
  CdxKeyList keys(c.length);
  std::vector<Entry> want;
  uint32_t recno = 0;
  const size_t middleFrom = static_cast<size_t>(c.length - c.blankMiddle) / 2;
  for (int i = 0; i < c.entries; ++i) {
    std::string key(static_cast<size_t>(c.length), ' ');
    for (size_t at = 0; at < key.size(); ++at)
      if (at < middleFrom || at >= middleFrom + size_t(c.blankMiddle))
        key[at] = c.alphabet[rng() % c.alphabet.size()];
    recno = c.recnosMixed ? 1 + rng() % 100000 : recno + 1 + rng() % 3;
    ASSERT_TRUE(keys.add(key, recno));
    want.emplace_back(key, recno);
  }
  std::sort(want.begin(), want.end());
  want.erase(std::unique(want.begin(), want.end()), want.end());
  if (c.unique)
    want.erase(std::unique(want.begin(), want.end(), [](const Entry& a, const Entry& b) { return a.first == b.first; }),
               want.end());
  ASSERT_TRUE(index.addTag(tagDef(name, 'C', c.length, c.unique), std::move(keys)));
  EXPECT_EQ(walk(*index.cursor(index.tagIndex(name))), want);
}

// Each case built as a tag of its own into one file.
void checkSortedBuilds(const std::vector<SortCase>& cases, unsigned seed)
{
  TempDir dir;
  auto index = createIndex(dir.file("t.cdx"));
  std::mt19937 rng(seed);
  int n = 0;
  for (const SortCase& c : cases)
    checkSortedBuild(*index, c, "C" + std::to_string(++n), rng);
  const TableStatus layout = index->check();
  EXPECT_TRUE(layout) << layout.message();
}

const std::string kDigits = " 0123456789";
const std::string kWide = std::string("\x00\x01 9az\x7f\x80\xfe\xff", 10) + "AB";

}  // namespace

// Keys gathered by a scan (record numbers ascending) of digit-like keys sort
// through codes of their byte positions; keys with too many values per
// position, or too long, sort the general way. Every case must give the
// order of a plain sort, with the first entry of each key in a unique tag.
TEST(CdxIndex, BuildFromAScanSortsLikeAPlainSort)
{
  checkSortedBuilds({{3, kDigits, false}, {12, kDigits, false}, {12, kDigits, true}, {6, "ab", true},
                     {32, "xy", false}, {32, kWide, false}, {33, kDigits, false}, {8, kWide, true},
                     // Long keys whose middle never varies sort on the rest.
                     {68, "ab", false, 50}, {68, "abc", false, 58, true}, {68, kDigits, true, 40},
                     {100, kWide, false, 40, true}, {60, "ab", false, 0, true}},
                    9);
}

// Lists this long sort on several threads, cut into buckets by sampled
// splitters: the order across bucket edges, repeats that straddle them and
// the keys' shapes (codes, one word, several words, long keys) must all
// come out as a plain sort gives them.
TEST(CdxIndex, LargeBuildsSortedOnSeveralThreadsMatchAPlainSort)
{
  checkSortedBuilds({{10, kDigits, false, 0, false, 100000}, {6, "ab", true, 0, true, 100000},
                     {5, kWide, false, 0, true, 100000}, {68, kWide, false, 30, true, 100000},
                     {68, "ab", true, 58, false, 100000}, {100, kWide, false, 10, true, 100000}},
                    11);
}

TEST(CdxIndex, SoftSeekPrefixAndSeekLast)
{
  TempDir dir;
  auto index = createIndex(dir.file("t.cdx"));
  std::vector<Entry> entries = {{"ab   ", 5}, {"ab   ", 2}, {"abc  ", 9}, {"abd  ", 1}, {"b    ", 4}, {"ba   ", 3}};
  ASSERT_TRUE(index->addTag(tagDef("T", 'C', 5), entries));
  auto c = index->cursor(0);
  struct Case
  {
    const char* key;
    bool last;
    bool found;
    uint32_t recno;  // 0: past the end
  };
  const Case cases[] = {
      {"ab", false, true, 2},  {"ab", true, true, 1},    {"ab ", true, true, 5},  {"abc", false, true, 9},
      {"abb", false, false, 9}, {"abb", true, false, 9}, {"a", true, true, 1},   {"b", true, true, 3},
      {"", false, true, 2},    {"c", false, false, 0},   {"0", false, false, 2}, {"ab   x", false, true, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.key) + (k.last ? " last" : ""));
    EXPECT_EQ(c->seek(k.key, k.last), k.found);
    EXPECT_EQ(c->valid(), k.recno != 0);
    EXPECT_EQ(c->recno(), k.recno);
  }
  EXPECT_TRUE(c->gotoEntry("ab   ", 5));
  EXPECT_TRUE(c->next());
  EXPECT_EQ(c->recno(), 9u);
  EXPECT_FALSE(c->gotoEntry("ab   ", 6));
  EXPECT_FALSE(c->valid());
}

TEST(CdxIndex, ManyTagsInOneFileAndRebuiltTagReplacesOld)
{
  TempDir dir;
  const std::string path = dir.file("many.cdx");
  const int kTags = 70;  // more names than one directory leaf holds
  {
    auto index = createIndex(path);
    for (int t = 0; t < kTags; ++t) {
      std::vector<Entry> entries;
      for (uint32_t r = 1; r <= 50; ++r)
        entries.emplace_back(cdxNumberKey(t * 1000.0 + r), r);
      ASSERT_TRUE(index->addTag(tagDef("TAG" + std::to_string(t), 'N', 8), entries));
    }
  }
  auto index = openIndex(path);
  ASSERT_EQ(index->tags().size(), static_cast<size_t>(kTags));
  for (int t = 0; t < kTags; ++t) {
    SCOPED_TRACE(t);
    const int i = index->tagIndex("tag" + std::to_string(t));
    ASSERT_GE(i, 0);
    EXPECT_EQ(index->tags()[i].keyExpr, "KEY_TAG" + std::to_string(t));
    auto c = index->cursor(i);
    ASSERT_TRUE(c->first());
    EXPECT_EQ(cdxKeyNumber(c->key()), t * 1000.0 + 1);
    EXPECT_EQ(c->keyCount(), 50u);
  }
  const auto sizeBefore = TempDir::read(path).size();
  for (int round = 0; round < 3; ++round) {
    CdxTagDef def = tagDef("TAG5", 'C', 4, true);
    def.forExpr = "!DELETED()";
    ASSERT_TRUE(index->addTag(def, {{"new ", 7}, {"aaa ", 8}}));
  }
  ASSERT_EQ(index->tags().size(), static_cast<size_t>(kTags));
  const CdxTagDef rebuilt = index->tags()[index->tagIndex("TAG5")];
  EXPECT_EQ(rebuilt.keyLength, 4);
  EXPECT_EQ(rebuilt.forExpr, "!DELETED()");
  EXPECT_TRUE(rebuilt.unique);
  EXPECT_EQ(walk(*index->cursor(index->tagIndex("TAG5"))), (std::vector<Entry>{{"aaa ", 8}, {"new ", 7}}));
  EXPECT_EQ(TempDir::read(path).size(), sizeBefore) << "pages of the replaced tree are used again";
  ASSERT_TRUE(index->removeTag("tag7"));
  EXPECT_EQ(index->tagIndex("TAG7"), -1);
  index.reset();
  index = openIndex(path);
  EXPECT_EQ(index->tags().size(), static_cast<size_t>(kTags - 1));
  EXPECT_EQ(walk(*index->cursor(index->tagIndex("TAG5"))).size(), 2u);
}

TEST(CdxIndex, KeyCountPositionAndGotoPosition)
{
  TempDir dir;
  auto index = createIndex(dir.file("t.cdx"));
  std::vector<Entry> entries;
  for (uint32_t r = 1; r <= 5000; ++r)
    entries.emplace_back(cdxCharKey(std::to_string(r * 7919 % 5000), 12), r);
  ASSERT_TRUE(index->addTag(tagDef("ASC", 'C', 12), entries));
  ASSERT_TRUE(index->addTag(tagDef("DESC", 'C', 12, false, true), entries));
  for (const char* name : {"ASC", "DESC"}) {
    SCOPED_TRACE(name);
    auto c = index->cursor(index->tagIndex(name));
    const std::vector<Entry> all = walk(*c);
    EXPECT_EQ(c->keyCount(), 5000u);
    for (uint32_t p : {1u, 2u, 77u, 2500u, 4999u, 5000u}) {
      ASSERT_TRUE(c->gotoPosition(p));
      EXPECT_EQ(Entry(c->key(), c->recno()), all[p - 1]);
      EXPECT_EQ(c->keyPosition(), p);
    }
    EXPECT_FALSE(c->gotoPosition(0));
    EXPECT_FALSE(c->gotoPosition(5001));
    // Counts follow changes of the tag.
    ASSERT_TRUE(index->deleteKey(index->tagIndex(name), all[10].first, all[10].second));
    EXPECT_EQ(c->keyCount(), 4999u);
    ASSERT_TRUE(c->gotoEntry(all[20].first, all[20].second));
    EXPECT_EQ(c->keyPosition(), 20u);
    ASSERT_TRUE(index->insertKey(index->tagIndex(name), all[10].first, all[10].second));
    EXPECT_EQ(c->keyPosition(), 21u);
  }
}

// Random inserts and deletes against a model; the tree must match it at
// every check, after reopening too. Cases differ in key length (one byte,
// the longest key, whose interior nodes hold two entries) and in whether
// the tag starts from a sorted build of full pages.
struct RandomCase
{
  const char* name;
  int keyLength;
  int opsPerRound;
  uint32_t builtEntries;
  // Pages the index keeps in memory (0: as the program does). A small cache
  // makes the changes drop pages, write changed ones early and read them anew.
  size_t cachedPages = 0;
};

class CdxRandom : public testing::TestWithParam<RandomCase>
{
};

TEST_P(CdxRandom, InsertDeleteMatchesModel)
{
  const RandomCase& param = GetParam();
  if (param.cachedPages)
    CdxPageFile::cachedPageLimit() = param.cachedPages;
  TempDir dir;
  const std::string path = dir.file("r.cdx");
  std::mt19937 rng(20240617);
  std::multiset<Entry> ascModel;
  std::vector<Entry> live;
  uint32_t nextRecno = 1;
  auto makeKey = [&] {
    // Few distinct prefixes, so that leaves share bytes and keys repeat.
    const std::string text = std::to_string(rng() % 40) + std::string(rng() % (param.keyLength / 2 + 1), 'x') + std::to_string(rng() % 9);
    return Entry{cdxCharKey(text, param.keyLength), nextRecno++};
  };
  auto numberKey = [](uint32_t recno) { return cdxNumberKey(static_cast<double>(recno % 97) - 48.5); };
  std::vector<Entry> built, builtNumbers;
  for (uint32_t i = 0; i < param.builtEntries; ++i) {
    built.push_back(makeKey());
    builtNumbers.emplace_back(numberKey(built.back().second), built.back().second);
    ascModel.insert(built.back());
    live.push_back(built.back());
  }
  auto index = createIndex(path);
  ASSERT_TRUE(index->addTag(tagDef("K", 'C', param.keyLength), built));
  ASSERT_TRUE(index->addTag(tagDef("N", 'N', 8, false, true), builtNumbers));
  auto check = [&](CdxIndex& idx) {
    const TableStatus layout = idx.check();
    EXPECT_TRUE(layout) << layout.message();
    std::vector<Entry> want(ascModel.begin(), ascModel.end());
    auto k = idx.cursor(idx.tagIndex("K"));
    EXPECT_EQ(walk(*k), want);
    EXPECT_EQ(walk(*k, true), want);
    EXPECT_EQ(k->keyCount(), want.size());
    auto n = idx.cursor(idx.tagIndex("N"));
    EXPECT_EQ(n->keyCount(), want.size());
    double previous = 1e300;
    for (bool ok = n->first(); ok; ok = n->next()) {
      EXPECT_LE(cdxKeyNumber(n->key()), previous);
      previous = cdxKeyNumber(n->key());
    }
  };
  for (int round = 0; round < 6; ++round) {
    for (int op = 0; op < param.opsPerRound; ++op) {
      const bool insert = live.empty() || rng() % 100 < (round % 2 == 0 ? 75u : 30u);
      if (insert) {
        const Entry e = makeKey();
        ASSERT_TRUE(index->insertKey(0, e.first, e.second));
        ASSERT_TRUE(index->insertKey(1, numberKey(e.second), e.second));
        ascModel.insert(e);
        live.push_back(e);
      } else {
        const size_t at = rng() % live.size();
        const Entry e = live[at];
        live[at] = live.back();
        live.pop_back();
        ASSERT_TRUE(index->deleteKey(0, e.first, e.second));
        ASSERT_TRUE(index->deleteKey(1, numberKey(e.second), e.second));
        ascModel.erase(ascModel.find(e));
      }
    }
    SCOPED_TRACE(round);
    check(*index);
    ASSERT_TRUE(index->flush());
    check(*openIndex(path));
  }
  while (!live.empty()) {
    ASSERT_TRUE(index->deleteKey(0, live.back().first, live.back().second));
    ASSERT_TRUE(index->deleteKey(1, numberKey(live.back().second), live.back().second));
    ascModel.erase(ascModel.find(live.back()));
    live.pop_back();
  }
  check(*index);
  auto k = index->cursor(0);
  EXPECT_FALSE(k->first());
  EXPECT_TRUE(k->status().isOk());
}

INSTANTIATE_TEST_SUITE_P(KeyShapes, CdxRandom,
                         testing::Values(RandomCase{"Key14", 14, 2500, 0}, RandomCase{"Key14Built", 14, 2500, 5000},
                                         RandomCase{"Key1", 1, 1500, 0}, RandomCase{"Key100Built", 100, 800, 1500},
                                         RandomCase{"Key240", 240, 600, 0}, RandomCase{"Key240Built", 240, 600, 800},
                                         RandomCase{"Key100SmallCache", 100, 800, 1500, 40}),
                         [](const testing::TestParamInfo<RandomCase>& info) { return std::string(info.param.name); });

TEST(CdxIndex, CursorKeepsItsPlaceWhileTheTagChanges)
{
  TempDir dir;
  auto index = createIndex(dir.file("t.cdx"));
  std::vector<Entry> entries;
  for (uint32_t r = 1; r <= 2000; ++r)
    entries.emplace_back(cdxNumberKey(r), r);
  ASSERT_TRUE(index->addTag(tagDef("N", 'N', 8), entries));
  auto c = index->cursor(0);
  ASSERT_TRUE(c->seek(cdxNumberKey(1000)));
  // The entry under the cursor goes; the next step lands on its neighbours.
  ASSERT_TRUE(index->deleteKey(0, cdxNumberKey(1000), 1000));
  ASSERT_TRUE(c->next());
  EXPECT_EQ(c->recno(), 1001u);
  ASSERT_TRUE(index->deleteKey(0, cdxNumberKey(1001), 1001));
  ASSERT_TRUE(c->prev());
  EXPECT_EQ(c->recno(), 999u);
  for (uint32_t r = 1; r <= 2000; r += 2) {
    if (r != 1001) {
      ASSERT_TRUE(index->deleteKey(0, cdxNumberKey(r), r));
    }
  }
  ASSERT_TRUE(c->next());
  EXPECT_EQ(c->recno(), 1002u);
}

TEST(CdxIndex, RefreshSeesChangesOfAnotherHandle)
{
  TempDir dir;
  const std::string path = dir.file("shared.cdx");
  auto writer = createIndex(path);
  ASSERT_TRUE(writer->addTag(tagDef("N", 'N', 8), {{cdxNumberKey(1), 1}}));
  auto reader = openIndex(path);
  auto c = reader->cursor(0);
  EXPECT_EQ(c->keyCount(), 1u);
  for (uint32_t r = 2; r <= 3000; ++r)
    ASSERT_TRUE(writer->insertKey(0, cdxNumberKey(r), r));
  ASSERT_TRUE(writer->flush());
  ASSERT_TRUE(reader->refresh());
  EXPECT_EQ(c->keyCount(), 3000u);
  ASSERT_TRUE(c->seek(cdxNumberKey(2999)));
  EXPECT_EQ(c->recno(), 2999u);
  // A change that keeps the size and the first pages is still seen.
  ASSERT_TRUE(writer->deleteKey(0, cdxNumberKey(2999), 2999));
  ASSERT_TRUE(writer->insertKey(0, cdxNumberKey(2999), 5));
  ASSERT_TRUE(writer->flush());
  ASSERT_TRUE(reader->refresh());
  ASSERT_TRUE(c->seek(cdxNumberKey(2999)));
  EXPECT_EQ(c->recno(), 5u);
  // Without a change refresh keeps what is cached.
  ASSERT_TRUE(reader->refresh());
  EXPECT_EQ(c->keyCount(), 3000u);
}

TEST(CdxIndex, RefusesBadArgumentsAndReadOnlyWrites)
{
  TempDir dir;
  const std::string path = dir.file("t.cdx");
  auto index = createIndex(path);
  struct Case
  {
    CdxTagDef def;
    std::vector<Entry> entries;
  };
  const Case bad[] = {
      {tagDef("", 'C', 4), {}},
      {tagDef("ELEVENCHARS", 'C', 4), {}},
      {tagDef("A B", 'C', 4), {}},
      {tagDef("T", 'C', 0), {}},
      {tagDef("T", 'C', 241), {}},
      {tagDef("T", 'N', 6), {}},
      {tagDef("T", 'X', 4), {}},
      {tagDef("T", 'C', 4), {{"abc", 1}}},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.def.name);
    EXPECT_EQ(index->addTag(c.def, c.entries).code(), TableStatus::Invalid);
  }
  ASSERT_TRUE(index->addTag(tagDef("T", 'C', 4), {{"abcd", 1}}));
  EXPECT_EQ(index->insertKey(0, "abc", 2).code(), TableStatus::Invalid);
  EXPECT_EQ(index->insertKey(5, "abcd", 2).code(), TableStatus::Invalid);
  index.reset();
  TableStatus st;
  auto ro = CdxIndex::open(path, true, st);
  ASSERT_TRUE(st.isOk());
  EXPECT_EQ(ro->insertKey(0, "abcd", 2).code(), TableStatus::ReadOnly);
  EXPECT_FALSE(CdxIndex::open(dir.file("missing.cdx"), false, st));
  EXPECT_EQ(st.code(), TableStatus::NotFound);
}

// Deleting the last key of a leaf must carry its new last key up to the
// separators above: another engine's seek trusts them and aborts on a page
// where they differ. Every deletion is followed by the layout check.
TEST(CdxLayoutRules, SeparatorsFollowDeletionsFromLeafEnds)
{
  TempDir dir;
  const std::string path = dir.file("sep.cdx");
  std::vector<Entry> built;
  for (uint32_t r = 1; r <= 20000; ++r)
    built.emplace_back(cdxCharKey("k" + std::to_string(100000 + r), 10), r);
  auto index = createIndex(path);
  ASSERT_TRUE(index->addTag(tagDef("K", 'C', 10), built));
  std::mt19937 rng(17);
  std::shuffle(built.begin(), built.end(), rng);
  for (size_t i = 0; i < 400; ++i) {
    ASSERT_TRUE(index->deleteKey(0, built[i].first, built[i].second));
    const TableStatus st = index->check();
    ASSERT_TRUE(st) << "after " << i + 1 << " deletions: " << st.message();
  }
  ASSERT_TRUE(index->flush());
  auto reopened = openIndex(path);
  EXPECT_TRUE(reopened->check());
  EXPECT_EQ(reopened->cursor(0)->keyCount(), 19600u);
}

// A key that the tag should hold but does not is damage, not something to pass over.
TEST(CdxLayoutRules, DeletingAMissingKeyIsDamage)
{
  TempDir dir;
  auto index = createIndex(dir.file("miss.cdx"));
  ASSERT_TRUE(index->addTag(tagDef("K", 'C', 4), std::vector<Entry>{{"aaaa", 1}, {"bbbb", 2}}));
  ASSERT_TRUE(index->addTag(tagDef("U", 'C', 4, true), std::vector<Entry>{{"aaaa", 1}, {"aaaa", 3}}));
  const TableStatus missing = index->deleteKey(index->tagIndex("K"), "cccc", 3);
  EXPECT_EQ(missing.code(), TableStatus::Corrupt) << missing.message();
  EXPECT_NE(missing.message().find("lacks the key of record 3"), std::string::npos) << missing.message();
  // Record 3 never got an entry in the unique tag: record 1 holds its key.
  EXPECT_TRUE(index->deleteKey(index->tagIndex("U"), "aaaa", 3));
  EXPECT_EQ(index->deleteKey(index->tagIndex("U"), "zzzz", 3).code(), TableStatus::Corrupt);
}
