#include "platform/table/work_area.h"

#include "platform/table/table_log.h"

#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "table_fixture.h"
#include "temp_dir.h"

namespace {

struct Sample
{
  std::string dbf;
  std::string fpt;
  std::vector<std::vector<std::string>> rows;  // stored bytes of every field, memo text for M
};

// Reads every field of every record; false when a read failed (its message
// must then name the file).
bool readAll(WorkArea& area, std::vector<std::vector<std::string>>& rows, const std::string& dir)
{
  rows.clear();
  for (uint32_t r = 1; r <= area.recCount(); ++r) {
    TableStatus st = area.goTo(r);
    std::vector<std::string> row;
    for (size_t f = 0; st && f < area.fields().size(); ++f) {
      std::string memo;
      if (area.fields()[f].type == 'M')
        st = area.getMemo(int(f), memo);
      row.push_back(area.fields()[f].type == 'M' ? memo : area.getString(int(f)));
    }
    if (!st) {
      EXPECT_NE(st.message().find(dir), std::string::npos) << st.message();
      return false;
    }
    rows.push_back(row);
  }
  return true;
}

Sample makeSample(TempDir& dir)
{
  const std::string path = dir.file("s.dbf");
  EXPECT_TRUE(WorkArea::create(path, allTypeFields()));
  {
    auto area = openArea(path);
    for (int i = 1; i <= 3; ++i) {
      area->appendBlank();
      area->putString("NAME", "n" + std::to_string(i));
      area->putDouble("COUNT", i * 7);
      area->putDate("WHEN", XDate::fromYmd(2020, i, 1));
      area->putBool("FLAG", i % 2);
      area->putMemo("NOTES", std::string(size_t(i * 30), char('a' + i)));
    }
  }
  Sample s{TempDir::read(path), TempDir::read(dir.file("s.fpt")), {}};
  auto area = openArea(path, true, true);
  EXPECT_TRUE(readAll(*area, s.rows, dir.path()));
  return s;
}

// Opens the damaged pair; an open that fails must say Corrupt and name the file.
// The pair are new files each time: truncating the last ones in place makes
// some file systems write them out on close, which the test would wait for.
std::unique_ptr<WorkArea> openDamaged(TempDir& dir, const std::string& dbf, const std::string& fpt)
{
  std::filesystem::remove(dir.file("d.dbf"));
  std::filesystem::remove(dir.file("d.fpt"));
  dir.write("d.dbf", dbf);
  dir.write("d.fpt", fpt);
  TableStatus st;
  auto area = WorkArea::open(dir.file("d.dbf"), "D", {true, true}, st);
  if (!area) {
    EXPECT_EQ(st.code(), TableStatus::Corrupt) << st.message();
    EXPECT_NE(st.message().find(dir.path()), std::string::npos) << st.message();
  }
  return area;
}

} // namespace

TEST(BadFiles, EveryTruncationGivesAnErrorOrWholeRecords)
{
  TempDir dir;
  const Sample s = makeSample(dir);
  for (size_t len = 0; len < s.dbf.size(); ++len) {
    SCOPED_TRACE("table cut at " + std::to_string(len));
    auto area = openDamaged(dir, s.dbf.substr(0, len), s.fpt);
    if (!area)
      continue;
    std::vector<std::vector<std::string>> rows;
    ASSERT_TRUE(readAll(*area, rows, dir.path()));
    ASSERT_LE(rows.size(), s.rows.size());
    for (size_t r = 0; r < rows.size(); ++r)
      EXPECT_EQ(rows[r], s.rows[r]);
  }
  for (size_t len = 0; len < s.fpt.size(); ++len) {
    SCOPED_TRACE("memo cut at " + std::to_string(len));
    auto area = openDamaged(dir, s.dbf, s.fpt.substr(0, len));
    if (!area)
      continue;
    std::vector<std::vector<std::string>> rows;
    if (readAll(*area, rows, dir.path())) {
      EXPECT_EQ(rows, s.rows);
    }
  }
}

TEST(BadFiles, NamedFaultsGiveClearMessages)
{
  TempDir dir;
  const Sample s = makeSample(dir);
  struct Case
  {
    const char* name;
    size_t offset;
    char value;
    const char* message;
  };
  const Case cases[] = {
      {"version", 0, 0x45, "version byte 0x45"},
      {"header length", 9, 0x7F, "exceeds the file size"},
      {"record length", 10, 0x10, "record length"},
      {"terminator", 32 * 9, 'X', "field descriptors run past"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string dbf = s.dbf;
    dbf[c.offset] = c.value;
    EXPECT_FALSE(openDamaged(dir, dbf, s.fpt));
    TableStatus st;
    WorkArea::open(dir.file("d.dbf"), "D", {}, st);
    EXPECT_NE(st.message().find(c.message), std::string::npos) << st.message();
  }
  // A memo block whose length runs past the end of the file.
  std::string fpt = s.fpt;
  fpt[512 + 4] = '\x7F';
  auto area = openDamaged(dir, s.dbf, fpt);
  ASSERT_TRUE(area);
  std::string memo;
  const TableStatus st = area->getMemo("NOTES", memo);
  EXPECT_EQ(st.code(), TableStatus::Corrupt);
  EXPECT_NE(st.message().find("memo block 8 is damaged"), std::string::npos) << st.message();
}

TEST(BadFiles, RandomByteFlipsNeverCrash)
{
  TempDir dir;
  const Sample s = makeSample(dir);
  std::mt19937 random(20240601);
  int opened = 0;
  for (int i = 0; i < 1000; ++i) {
    std::string dbf = s.dbf, fpt = s.fpt;
    std::string& target = i % 3 == 2 ? fpt : dbf;
    for (int flips = 1 + int(random() % 3); flips > 0; --flips)
      target[random() % target.size()] ^= char(1 + random() % 255);
    SCOPED_TRACE(i);
    auto area = openDamaged(dir, dbf, fpt);
    if (!area)
      continue;
    ++opened;
    std::vector<std::vector<std::string>> rows;
    readAll(*area, rows, dir.path());
    EXPECT_LE(rows.size(), s.rows.size());
  }
  EXPECT_GT(opened, 0);
}

// A damaged memo header must not send a write gigabytes past the end of the
// file, and a damaged block length must not make a read claim more memory
// than the file holds: both are refused as damage and the file keeps its size.
// A memo block whose length runs past the file is refused on reading.
TEST(BadFiles, DamagedMemoLengthIsRefused)
{
  TempDir dir;
  const Sample s = makeSample(dir);
  std::string fpt = s.fpt;
  fpt.replace(512 + 4, 4, std::string("\x7F\xFF\xFF\xFF", 4));
  dir.write("d.dbf", s.dbf);
  dir.write("d.fpt", fpt);
  TableStatus st;
  auto area = WorkArea::open(dir.file("d.dbf"), "D", {false, false}, st);
  ASSERT_TRUE(area) << st.message();
  std::string memo;
  st = area->getMemo("NOTES", memo);
  EXPECT_EQ(st.code(), TableStatus::Corrupt) << st.message();
  EXPECT_NE(st.message().find("memo block 8 is damaged"), std::string::npos) << st.message();
  area.reset();
  EXPECT_EQ(TempDir::read(dir.file("d.fpt")), fpt);
}

// A next free block past the end of the memo file is what a writer killed
// between the header and its memo leaves (or another engine's writer, for
// a moment). Opened alone, the table sets it back to the end; shared, a
// writer goes on after it. Either is logged. Past the end by more than the
// largest memo, it is a damaged header: a shared writer refuses it and
// leaves the file as it is.
TEST(BadFiles, NextFreeMemoBlockPastTheEnd)
{
  TempDir dir;
  const Sample s = makeSample(dir);
  const uint32_t endBlock = uint32_t(s.fpt.size() / 64);
  struct Case
  {
    const char* name;
    uint32_t nextFree;
    bool shared;
    uint64_t grownTo;  // memo file size after the write of 5,000 bytes (0: refused)
  };
  const uint64_t memoBytes = (5000 + 8 + 63) / 64 * 64;
  const Case cases[] = {
      {"two past, alone", endBlock + 2, false, s.fpt.size() + memoBytes},
      {"far past, alone", 0x7FFFFF00, false, s.fpt.size() + memoBytes},
      {"two past, shared", endBlock + 2, true, s.fpt.size() + 2 * 64 + memoBytes},
      {"far past, shared", 0x7FFFFF00, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> logged;
    tableLog() = [&](const std::string& line) { logged.push_back(line); };
    std::string fpt = s.fpt;
    const uint32_t v = c.nextFree;
    fpt.replace(0, 4, std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)});
    dir.write("d.dbf", s.dbf);
    dir.write("d.fpt", fpt);
    TableStatus st;
    auto area = WorkArea::open(dir.file("d.dbf"), "D", {c.shared, false}, st);
    ASSERT_TRUE(area) << st.message();
    std::string memo;
    ASSERT_TRUE(area->goTo(2) && area->getMemo("NOTES", memo));
    EXPECT_EQ(memo, s.rows[1][7]);
    if (c.shared) {
      ASSERT_TRUE(area->lockRecord());
    }
    st = area->putMemo("NOTES", std::string(5000, 'x'));
    if (c.grownTo == 0) {
      EXPECT_EQ(st.code(), TableStatus::Corrupt) << st.message();
      EXPECT_NE(st.message().find("beyond the end of the memo file"), std::string::npos) << st.message();
      EXPECT_TRUE(logged.empty());
      area.reset();
      EXPECT_EQ(TempDir::read(dir.file("d.fpt")), fpt);
      continue;
    }
    ASSERT_TRUE(st) << st.message();
    ASSERT_TRUE(area->commit() && area->close());
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("d.fpt"), std::string::npos) << logged[0];
    EXPECT_EQ(TempDir::read(dir.file("d.fpt")).size(), c.grownTo);
    auto reader = openArea(dir.file("d.dbf"), true, true);
    std::vector<std::vector<std::string>> rows;
    ASSERT_TRUE(readAll(*reader, rows, dir.path()));
    ASSERT_EQ(rows.size(), s.rows.size());
    EXPECT_EQ(rows[1][7], std::string(5000, 'x'));
    EXPECT_EQ(rows[0], s.rows[0]);
    EXPECT_EQ(rows[2], s.rows[2]);
  }
}
