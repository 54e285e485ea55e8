#include "platform/table/work_area.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "platform/table/cdx_index.h"
#include "table_fixture.h"
#include "temp_dir.h"

TEST(WorkArea, RoundTripsEveryFieldType)
{
  TempDir dir;
  const std::string path = dir.file("all.dbf");
  ASSERT_TRUE(WorkArea::create(path, allTypeFields()));
  const std::string longText = std::string(280, 'x') + "end";
  struct Row
  {
    const char* name;
    double count, price, ratio;
    XDate when;
    bool flag;
    std::string notes;
  };
  const std::vector<Row> rows = {
      {"Alpha", 12, 3.25, 0.1234, XDate::fromYmd(2024, 2, 29), true, ""},
      {"\x81\x82\xe9", -5, -0.5, -1234.5678, XDate(), false, std::string(63, 'a')},
      {"0123456789", 999999, 99999.99, 0, XDate::fromYmd(1900, 1, 1), true, std::string(64, 'b')},
      {"", 0, 0, 0.00005, XDate::fromYmd(2099, 12, 31), false, std::string(65, 'c')},
      {"big", 1, 1, 1, XDate::fromYmd(2000, 1, 1), true, std::string(100000, 'd')},
  };
  {
    auto area = openArea(path);
    for (const Row& r : rows) {
      ASSERT_TRUE(area->appendBlank());
      ASSERT_TRUE(area->putString("NAME", r.name));
      ASSERT_TRUE(area->putString("LONGTEXT", longText));
      ASSERT_TRUE(area->putDouble("COUNT", r.count));
      ASSERT_TRUE(area->putDouble("PRICE", r.price));
      ASSERT_TRUE(area->putDouble("RATIO", r.ratio));
      ASSERT_TRUE(area->putDate("WHEN", r.when));
      ASSERT_TRUE(area->putBool("FLAG", r.flag));
      ASSERT_TRUE(area->putMemo("NOTES", r.notes));
    }
  }
  auto area = openArea(path, true, true);
  ASSERT_EQ(area->recCount(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    const Row& r = rows[i];
    ASSERT_TRUE(area->goTo(uint32_t(i + 1)));
    std::string name = r.name;
    name.resize(10, ' ');
    EXPECT_EQ(area->getString("NAME"), name);
    EXPECT_EQ(area->getString("LONGTEXT"), longText + std::string(300 - longText.size(), ' '));
    EXPECT_EQ(area->getDouble("COUNT"), r.count);
    EXPECT_DOUBLE_EQ(area->getDouble("PRICE"), r.price);
    EXPECT_NEAR(area->getDouble("RATIO"), r.ratio, 0.00005);
    EXPECT_EQ(area->getDate("WHEN"), r.when);
    EXPECT_EQ(area->getBool("FLAG"), r.flag);
    std::string memo;
    ASSERT_TRUE(area->getMemo("NOTES", memo));
    EXPECT_EQ(memo, r.notes);
  }
}

TEST(WorkArea, StoresNumbersAsXbaseText)
{
  TempDir dir;
  const std::string path = dir.file("n.dbf");
  ASSERT_TRUE(WorkArea::create(path, {{"A", 'N', 6, 2}, {"B", 'N', 3, 0}}));
  struct Case
  {
    double value;
    const char* a;  // null: too wide, refused
    const char* b;
  };
  const Case cases[] = {{1.5, "  1.50", "  2"}, {-0.001, "  0.00", "  0"}, {-12.345, "-12.35", "-12"},
                        {1000, nullptr, nullptr}, {999.994, "999.99", nullptr}, {-99.5, "-99.50", nullptr},
                        {999.995, nullptr, nullptr}, {1e300, nullptr, nullptr},
                        // Halves go away from zero, never to the even neighbour.
                        {-0.125, " -0.13", "  0"}, {-24.5, "-24.50", "-25"}, {2.5, "  2.50", "  3"},
                        {0.5, "  0.50", "  1"}, {-0.5, " -0.50", " -1"}, {1.005, "  1.01", "  1"}};
  auto area = openArea(path);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    ASSERT_TRUE(area->appendBlank());
    // A refused number leaves the field as it was: never asterisks.
    ASSERT_TRUE(area->putDouble("A", 7) && area->putDouble("B", 7));
    const TableStatus a = area->putDouble("A", c.value);
    const TableStatus b = area->putDouble("B", c.value);
    EXPECT_EQ(a.code(), c.a ? TableStatus::Ok : TableStatus::TooWide);
    EXPECT_EQ(b.code(), c.b ? TableStatus::Ok : TableStatus::TooWide);
    EXPECT_EQ(area->getString("A"), c.a ? c.a : "  7.00");
    EXPECT_EQ(area->getString("B"), c.b ? c.b : "  7");
  }
  ASSERT_TRUE(area->appendBlank());
  const TableStatus refused = area->putString("B", "1234.5");
  EXPECT_EQ(refused.code(), TableStatus::TooWide);
  EXPECT_EQ(refused.message(), "Value 1234.5 too wide for field B (N 3,0)");
  EXPECT_EQ(area->getString("B"), "   ") << "a new record's field stays blank";
}

TEST(WorkArea, BlankLeavesAnyFieldButAMemoEmpty)
{
  TempDir dir;
  const std::string path = dir.file("blank.dbf");
  ASSERT_TRUE(WorkArea::create(path, allTypeFields()));
  auto area = openArea(path);
  ASSERT_TRUE(area->appendBlank());
  ASSERT_TRUE(area->putString("NAME", "Alpha"));
  ASSERT_TRUE(area->putDouble("PRICE", 3.25));
  ASSERT_TRUE(area->putDate("WHEN", XDate::fromYmd(2024, 2, 29)));
  ASSERT_TRUE(area->putBool("FLAG", true));
  ASSERT_TRUE(area->commit());
  for (const char* field : {"NAME", "PRICE", "WHEN", "FLAG"}) {
    SCOPED_TRACE(field);
    ASSERT_TRUE(area->putBlank(field));
    const DbfField& f = area->fields()[static_cast<size_t>(area->fieldIndex(field))];
    EXPECT_EQ(area->getString(field), std::string(static_cast<size_t>(f.length), ' '));
  }
  ASSERT_TRUE(area->commit());
  EXPECT_EQ(area->getDouble("PRICE"), 0);
  EXPECT_FALSE(area->getBool("FLAG"));
  EXPECT_FALSE(area->putBlank("NOTES"));
}

TEST(WorkArea, BlankTellsAnEmptyNumberOrDateFromZero)
{
  TempDir dir;
  const std::string path = dir.file("blank.dbf");
  ASSERT_TRUE(WorkArea::create(path, allTypeFields()));
  auto area = openArea(path);
  ASSERT_TRUE(area->appendBlank());
  for (const char* field : {"NAME", "PRICE", "WHEN"}) {
    SCOPED_TRACE(field);
    EXPECT_TRUE(area->isBlank(field));
  }
  ASSERT_TRUE(area->putDouble("PRICE", 0));
  ASSERT_TRUE(area->putString("NAME", "A"));
  ASSERT_TRUE(area->putDate("WHEN", XDate::fromYmd(2024, 2, 29)));
  ASSERT_TRUE(area->commit());
  for (const char* field : {"NAME", "PRICE", "WHEN"}) {
    SCOPED_TRACE(field);
    EXPECT_FALSE(area->isBlank(field));
    ASSERT_TRUE(area->putBlank(field));
    EXPECT_TRUE(area->isBlank(field));
  }
  EXPECT_TRUE(area->isBlank("MISSING"));
}

// A blank text is no value in every field type that can hold none: putString
// leaves a number or date blank instead of 0, whatever the field held before.
TEST(WorkArea, ABlankTextPutsNoValue)
{
  TempDir dir;
  const std::string path = dir.file("blank_text.dbf");
  ASSERT_TRUE(WorkArea::create(path, allTypeFields()));
  auto area = openArea(path);
  ASSERT_TRUE(area->appendBlank());
  ASSERT_TRUE(area->putDouble("PRICE", 12.5));
  ASSERT_TRUE(area->putDate("WHEN", XDate::fromYmd(2024, 2, 29)));
  ASSERT_TRUE(area->commit());
  const struct
  {
    const char* field;
    const char* text;
    bool blank;
  } cases[] = {{"PRICE", "", true}, {"PRICE", "   ", true}, {"PRICE", "0", false},
               {"PRICE", " 3.5 ", false}, {"WHEN", "", true}, {"WHEN", "        ", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " '" + c.text + "'");
    ASSERT_TRUE(area->putDouble("PRICE", 12.5));
    ASSERT_TRUE(area->putDate("WHEN", XDate::fromYmd(2024, 2, 29)));
    ASSERT_TRUE(area->putString(c.field, c.text));
    ASSERT_TRUE(area->commit());
    EXPECT_EQ(area->isBlank(c.field), c.blank);
  }
}

TEST(WorkArea, NavigatesTablesOfZeroOneAndManyRecords)
{
  TempDir dir;
  for (int count : {0, 1, 1000}) {
    SCOPED_TRACE(count);
    auto area = openArea(makeNumbered(dir.file("t" + std::to_string(count) + ".dbf"), count));
    ASSERT_TRUE(area->goTop());
    EXPECT_EQ(area->eof(), count == 0);
    EXPECT_EQ(area->bof(), count == 0);
    int seen = 0;
    double sum = 0;
    while (!area->eof()) {
      ++seen;
      EXPECT_EQ(area->recno(), uint32_t(seen));
      sum += area->getDouble("N");
      ASSERT_TRUE(area->skip());
    }
    EXPECT_EQ(seen, count);
    EXPECT_EQ(sum, count * (count + 1) / 2.0);
    EXPECT_EQ(area->recno(), uint32_t(count + 1));
    ASSERT_TRUE(area->skip(-1));
    EXPECT_EQ(area->recno(), count == 0 ? 1u : uint32_t(count));
    ASSERT_TRUE(area->goBottom());
    EXPECT_EQ(area->getDouble("N"), double(count));
    ASSERT_TRUE(area->skip(-count - 3));
    EXPECT_TRUE(area->bof());
    EXPECT_EQ(area->recno(), count == 0 ? 1u : 1u);
  }
}

// A shared table reads its records through a cache of blocks that grow as
// a walk goes on: walks forward, backward, and with looks at other records
// in between, read every record as stored, in a run of reads (where the
// cache outlives the looks) and outside one.
TEST(WorkArea, SharedWalksReadEveryRecordAsStored)
{
  constexpr uint32_t kCount = 3000;  // records of 207 bytes: blocks of 19 records growing to 1266
  TempDir dir;
  const std::string path = dir.file("w.dbf");
  ASSERT_TRUE(WorkArea::create(path, {{"N", 'N', 6, 0}, {"PAD", 'C', 200, 0}}));
  {
    auto area = openArea(path);
    for (uint32_t n = 1; n <= kCount; ++n)
      ASSERT_TRUE(area->appendBlank() && area->putDouble("N", n) && area->putString("PAD", "p" + std::to_string(n)));
  }
  const auto expectStored = [](WorkArea& area) {
    ASSERT_FALSE(area.eof());
    EXPECT_EQ(area.getDouble("N"), double(area.recno()));
    EXPECT_EQ(area.getString("PAD"), cdxCharKey("p" + std::to_string(area.recno()), 200));
  };
  const struct
  {
    const char* name;
    std::function<void(WorkArea&)> walk;
  } walks[] = {
      {"forward", [&](WorkArea& a) { for (a.goTop(); !a.eof(); a.skip()) expectStored(a); }},
      {"backward", [&](WorkArea& a) { for (a.goBottom(); !a.bof(); a.skip(-1)) expectStored(a); }},
      {"forward, looking elsewhere every seventh record",
       [&](WorkArea& a) {
         for (a.goTop(); !a.eof(); a.skip()) {
           expectStored(a);
           if (a.recno() % 7 != 0)
             continue;
           const uint32_t here = a.recno();
           a.goTo((here * 7919) % kCount + 1);
           expectStored(a);
           a.goTo(here);
         }
       }},
  };
  auto area = openArea(path, true, true);
  for (bool inRun : {false, true})
    for (const auto& w : walks) {
      SCOPED_TRACE(std::string(w.name) + (inRun ? ", in a run" : ""));
      std::optional<WorkArea::ReadRun> run;
      if (inRun)
        run.emplace(*area);
      w.walk(*area);
      if (HasFailure())
        return;
    }
}

TEST(WorkArea, HidesDeletedRecordsAndFilters)
{
  TempDir dir;
  auto area = openArea(makeNumbered(dir.file("t.dbf"), 10));
  for (uint32_t r : {1u, 4u, 5u, 10u}) {
    ASSERT_TRUE(area->goTo(r));
    ASSERT_TRUE(area->deleteRecord());
    EXPECT_TRUE(area->deleted());
  }
  auto visible = [&] {
    std::vector<int> out;
    for (area->goTop(); !area->eof(); area->skip())
      out.push_back(int(area->getDouble("N")));
    return out;
  };
  EXPECT_EQ(visible().size(), 10u);
  area->setHideDeleted(true);
  EXPECT_EQ(visible(), (std::vector<int>{2, 3, 6, 7, 8, 9}));
  area->setFilter([](WorkArea& a) { return int(a.getDouble("N")) % 3 == 0; });
  EXPECT_EQ(visible(), (std::vector<int>{3, 6, 9}));
  ASSERT_TRUE(area->goBottom());
  EXPECT_EQ(area->recno(), 9u);
  area->setFilter({});
  ASSERT_TRUE(area->goTo(4));
  ASSERT_TRUE(area->recall());
  EXPECT_EQ(visible(), (std::vector<int>{2, 3, 4, 6, 7, 8, 9}));
}

// Whether moves may step over records: a filter always may; hidden deleted
// records only when the table holds one, wherever in the file it stands.
TEST(WorkArea, TellsWhetherItStepsOverRecords)
{
  const struct
  {
    const char* name;
    int records;
    std::vector<uint32_t> deleted;
    bool hide, filter, shared, steps;
  } cases[] = {
      {"none deleted", 10, {}, true, false, false, false},
      {"one deleted", 10, {4}, true, false, false, true},
      {"deleted but shown", 10, {4}, false, false, false, false},
      {"filtered", 10, {}, false, true, false, true},
      {"empty table", 0, {}, true, false, false, false},
      {"deleted beyond the first block", 75000, {74000}, true, false, false, true},
      {"shared, none deleted", 75000, {}, true, false, true, false},
      {"shared, last deleted", 75000, {75000}, true, false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = makeNumbered(dir.file("t.dbf"), c.records);
    {
      auto area = openArea(path);
      for (uint32_t r : c.deleted) {
        ASSERT_TRUE(area->goTo(r));
        ASSERT_TRUE(area->deleteRecord());
      }
      ASSERT_TRUE(area->close());
    }
    auto area = openArea(path, c.shared);
    area->setHideDeleted(c.hide);
    if (c.filter)
      area->setFilter([](WorkArea&) { return true; });
    area->goTop();
    EXPECT_EQ(area->hidesRecords(), c.steps);
  }
}

TEST(WorkArea, PackKeepsLiveRecordsAndZapEmpties)
{
  TempDir dir;
  const std::string path = makeNumbered(dir.file("t.dbf"), 20);
  {
    auto area = openArea(path);
    for (area->goTop(); !area->eof(); area->skip()) {
      if (int(area->getDouble("N")) % 2 == 0) {
        ASSERT_TRUE(area->deleteRecord());
      }
    }
    ASSERT_TRUE(area->pack());
    EXPECT_EQ(area->recCount(), 10u);
    EXPECT_EQ(area->recno(), 1u);
  }
  {
    auto area = openArea(path);
    ASSERT_EQ(area->recCount(), 10u);
    for (uint32_t r = 1; r <= 10; ++r) {
      area->goTo(r);
      EXPECT_EQ(area->getDouble("N"), 2.0 * r - 1);
      EXPECT_FALSE(area->deleted());
    }
    ASSERT_TRUE(area->zap());
    EXPECT_EQ(area->recCount(), 0u);
    EXPECT_TRUE(area->eof());
  }
  EXPECT_EQ(openArea(path)->recCount(), 0u);
  auto shared = openArea(path, true);
  EXPECT_EQ(shared->pack().code(), TableStatus::Invalid);
  EXPECT_EQ(shared->zap().code(), TableStatus::Invalid);
}

// A changed memo never overwrites the blocks a stored record points at: it
// goes to new blocks at the end, which a second change before the commit
// reuses, and the other memos stay as they are.
TEST(WorkArea, MemoRewriteAppendsBlocksOnly)
{
  TempDir dir;
  const std::string path = dir.file("m.dbf");
  ASSERT_TRUE(WorkArea::create(path, {{"ID", 'N', 3, 0}, {"TXT", 'M', 10, 0}}));
  auto area = openArea(path);
  for (int i = 0; i < 3; ++i) {
    area->appendBlank();
    area->putDouble("ID", i);
    area->putMemo("TXT", std::string(50, char('a' + i)));
  }
  area->flush();
  const std::string fpt = dir.file("m.fpt");
  const std::string before = TempDir::read(fpt);
  area->goTo(2);
  ASSERT_TRUE(area->putMemo("TXT", std::string(40, 'x')));  // would fit its block
  const std::string changed = TempDir::read(fpt);
  EXPECT_EQ(changed.size(), before.size() + 64);
  // Only the next free block of the header moved; every old block is as it was.
  EXPECT_NE(changed.substr(0, 4), before.substr(0, 4));
  EXPECT_EQ(changed.substr(4, before.size() - 4), before.substr(4));
  ASSERT_TRUE(area->putMemo("TXT", std::string(30, 'z')));  // over its own new block
  EXPECT_EQ(TempDir::read(fpt).size(), changed.size());
  ASSERT_TRUE(area->commit());
  ASSERT_TRUE(area->putMemo("TXT", std::string(200, 'y')));  // a stored memo again: new blocks
  area->commit();
  EXPECT_EQ(TempDir::read(fpt).size(), changed.size() + 256);
  std::string text;
  for (uint32_t r : {1u, 3u}) {
    area->goTo(r);
    ASSERT_TRUE(area->getMemo("TXT", text));
    EXPECT_EQ(text, std::string(50, char('a' + r - 1)));
  }
  area->goTo(2);
  ASSERT_TRUE(area->getMemo("TXT", text));
  EXPECT_EQ(text, std::string(200, 'y'));
}

TEST(WorkArea, RefusesBadWrites)
{
  TempDir dir;
  const std::string path = makeNumbered(dir.file("t.dbf"), 2);
  auto ro = openArea(path, true, true);
  EXPECT_EQ(ro->appendBlank().code(), TableStatus::ReadOnly);
  EXPECT_EQ(ro->putDouble("N", 1).code(), TableStatus::ReadOnly);
  auto shared = openArea(path, true);
  shared->goTo(1);
  EXPECT_EQ(shared->putDouble("N", 5).code(), TableStatus::Locked);
  ASSERT_TRUE(shared->lockRecord());
  EXPECT_TRUE(shared->putDouble("N", 5));
  EXPECT_EQ(shared->putDate("N", XDate::today()).code(), TableStatus::Invalid);
  EXPECT_EQ(shared->putDouble("NOPE", 1).code(), TableStatus::Invalid);
  EXPECT_TRUE(shared->unlock());
  ro->goTo(1);
  EXPECT_EQ(ro->getDouble("N"), 5.0);
}

TEST(WorkArea, CopiesStructureAndFindsNamesWithoutCase)
{
  TempDir dir;
  ASSERT_TRUE(WorkArea::create(dir.file("Species.DBF"), allTypeFields()));
  auto area = openArea(dir.file("species.dbf"));
  ASSERT_TRUE(area);
  EXPECT_EQ(area->fieldIndex("ratio"), 4);
  ASSERT_TRUE(area->copyStructure(dir.file("copy.dbf")));
  auto copy = openArea(dir.file("copy.dbf"));
  ASSERT_EQ(copy->fields().size(), area->fields().size());
  for (size_t i = 0; i < copy->fields().size(); ++i) {
    EXPECT_EQ(copy->fields()[i].name, area->fields()[i].name);
    EXPECT_EQ(copy->fields()[i].length, area->fields()[i].length);
  }
  EXPECT_EQ(copy->recCount(), 0u);
  // Creating under another case replaces the table instead of adding a second
  // file, and never while the table is open.
  EXPECT_EQ(WorkArea::create(dir.file("SPECIES.dbf"), {{"ONLY", 'C', 3, 0}}).code(), TableStatus::InUse);
  area.reset();
  ASSERT_TRUE(WorkArea::create(dir.file("SPECIES.dbf"), {{"ONLY", 'C', 3, 0}}));
  EXPECT_TRUE(std::filesystem::exists(dir.file("Species.DBF")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("SPECIES.dbf")));
}

TEST(WorkArea, HoldsTheLargestFieldCount)
{
  TempDir dir;
  std::vector<DbfField> fields;
  for (int i = 0; i < DbfFile::kMaxFields; ++i)
    fields.push_back({"F" + std::to_string(i), 'N', 2, 0});
  ASSERT_TRUE(WorkArea::create(dir.file("wide.dbf"), fields));
  {
    auto area = openArea(dir.file("wide.dbf"));
    area->appendBlank();
    area->putDouble(2045, 42);
  }
  auto area = openArea(dir.file("wide.dbf"));
  EXPECT_EQ(area->fields().size(), 2046u);
  EXPECT_EQ(area->getDouble("F2045"), 42.0);
  fields.push_back({"ONEMORE", 'C', 1, 0});
  EXPECT_EQ(WorkArea::create(dir.file("wider.dbf"), fields).code(), TableStatus::Invalid);
}

TEST(WorkArea, ReadsAVisualFoxProTableWithBinaryMemoPointers)
{
  // Version 0x30: 263-byte backlink after the terminator, memo fields of 4
  // bytes holding the block number in binary.
  TempDir dir;
  const size_t headerLength = 32 + 2 * 32 + 1 + 263;
  std::string h(headerLength, '\0');
  h[0] = '\x30';
  h[1] = 124, h[2] = 5, h[3] = 6;
  h[4] = 1;
  h[8] = char(headerLength & 0xFF), h[9] = char(headerLength >> 8);
  h[10] = 1 + 5 + 4;
  auto field = [&](size_t at, const char* name, char type, int length) {
    std::copy(name, name + std::strlen(name), h.begin() + long(at));
    h[at + 11] = type;
    h[at + 16] = char(length);
  };
  field(32, "NAME", 'C', 5);
  field(64, "NOTE", 'M', 4);
  h[96] = '\x0D';
  const std::string record = std::string(" Fern ") + std::string("\x08\0\0\0", 4);
  dir.write("vfp.dbf", h + record + "\x1A");
  std::string fpt(512, '\0');
  fpt[3] = 9;  // next free block
  fpt[7] = 64;  // block size
  fpt += std::string("\0\0\0\x01\0\0\0\x05", 8) + "fronds" + std::string(50, '\0');
  dir.write("VFP.FPT", fpt);
  auto area = openArea(dir.file("vfp.dbf"), true, true);
  ASSERT_TRUE(area);
  EXPECT_EQ(area->getString("NAME"), "Fern ");
  std::string memo;
  ASSERT_TRUE(area->getMemo("NOTE", memo));
  EXPECT_EQ(memo, "frond");
  // Its structure copies with the foreign header kept.
  ASSERT_TRUE(area->copyStructure(dir.file("copy.dbf")));
  EXPECT_EQ(TempDir::read(dir.file("copy.dbf")).size(), headerLength + 1);
  EXPECT_EQ(TempDir::read(dir.file("copy.dbf"))[0], '\x30');
}
