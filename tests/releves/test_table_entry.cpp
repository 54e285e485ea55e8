/*
 * Checks the entry of a whole table of relevés, in which columns are new relevés and rows are
 * species. Create makes a work table under the alias "tab", addRows and EVALEDIT fill it, and
 * SAVETABLE appends the columns to "hab" and "abu" with numbers after the highest relevé, then
 * turns the work table into the previous one. The tests move "tab" to a row before an edit, since
 * the current record decides which species is changed. Two helpers read the stored relevés back
 * through the open areas, and one reads the files through separate handles, after saves whose
 * writes were made to fail.
 */
#include "releves/table_entry.h"

#include <functional>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <regex>

#include "foundation/settings/global.h"
#include "foundation/tables/workspace.h"
#include "databases/tadmin.h"
#include "foundation/text/xbase_text.h"
#include "platform/table/table_io.h"
#include "platform/table/work_area.h"
#include "releve_fixture.h"
#include "species/flora.h"
#include "species/species.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace fs = std::filesystem;

namespace {

using S = std::string;

// The alias must be open, since the pointer is dereferenced untested.
WorkArea& area(const char* alias) { return *Workspace::instance().area(alias); }

// The species records of relevé `number`: species number -> {cover code, layer}.
std::map<long, std::pair<S, int>> speciesOf(long number)
{
  // Keyed on the species number, so a species stored in two layers of the relevé would show just
  // the record met last.
  std::map<long, std::pair<S, int>> found;
  WorkArea& abu = area("abu");
  for (abu.goTop(); !abu.eof(); abu.skip())
    if (static_cast<long>(abu.getDouble("RELEVE_NR")) == number)
      found[static_cast<long>(abu.getDouble("SPECIES_NR"))] = {abu.getString("COVER_CODE"),
                                                               static_cast<int>(abu.getDouble("LAYER"))};
  return found;
}

// The header rows: relevé number -> cover scale.
std::map<long, S> headerRows()
{
  std::map<long, S> rows;
  WorkArea& hab = area("hab");
  for (hab.goTop(); !hab.eof(); hab.skip())
    rows[static_cast<long>(hab.getDouble("RELEVE_NR"))] = hab.getString("COVERSCALE");
  return rows;
}

class TableEntryTest : public ::testing::Test
{
protected:
  void SetUp() override { open(3); }
  void TearDown() override
  {
    setOFLORA(nullptr);
    env.reset();
  }
  // The fixture database "Heide" with relevés 1 to `releves`, numbers allowed from 1 to 1000.
  void open(int releves)
  {
    // The old environment must be gone before the next is built in the same folder; the assignment
    // alone would build the new one first.
    env.reset();
    env = std::make_unique<releve_fixture::Environment>(dir.path(), releves, 1);
    // Scale 02 lists its cover codes in the order r, +, 1, 2a, 3, which is the order a choice by
    // index refers to. Scales 00 and 99 have no codes and take numbers.
    env->global.aCoverScales = {
        CoverScaleRow{S("02"), S("Braun-Blanquet"), S("BB"), S("r "), 0.1, S("+ "), 0.5, S("1 "), 3.0, S("2a"), 8.8,
                      S("3 "), 37.5},
        CoverScaleRow{S("00"), S("Percentage"), S("PC")},
        CoverScaleRow{S("99"), S("Numbers (< 24000)"), S("N")}};
    env->global.aDbfSels.change(0, [](DbEntry& db) {
      db.rangeMin = 1;
      db.rangeMax = 1000;
    });
    flora.lIsLayer = true;
    setOFLORA(&flora);
  }
  // Returned by value, so a TableEntry made from it starts with the settings of that moment.
  DbEntry database() const { return env->global.aDbfSels[0]; }
  // Changes the open database's entry as the attribute dialog would.
  void changeDatabase(const std::function<void(DbEntry&)>& edit) { env->global.aDbfSels.change(0, edit); }
  // A work table of `releves` columns in `scale` with the species rows {number, layer, name}.
  std::unique_ptr<TableEntry> table(int releves, const S& scale, const std::vector<TableRow>& rows = {})
  {
    // This function returns a value, so it can use EXPECT but not ASSERT; a failed Create is
    // reported and the test goes on.
    auto entry = std::make_unique<TableEntry>(database());
    EXPECT_TRUE(entry->Create({releves, scale, false}));
    entry->addRows(rows);
    return entry;
  }
  // Moves the work table to row `row` of its shown order.
  void goToRow(int row) { area("tab").goToKeyPosition(static_cast<uint32_t>(row) + 1); }

  TempDir dir;
  TestUi ui;
  std::unique_ptr<releve_fixture::Environment> env;
  FLORA flora;
};

const std::vector<TableRow> kThreeSpecies = {{101, 0, "Calluna vulgaris"}, {102, 0, "Erica tetralix"},
                                             {103, 6, "Molinia caerulea -hl"}};

TEST_F(TableEntryTest, TheWorkTableIsNamedAfterTheDatabaseButNeverAfterAFolderTable)
{
  const struct
  {
    const char* name;
    const char* area;
    S path;
  } cases[] = {
      {"Heide", "", dir.path() + "DATA/Heide.dbf"},
      {"Selected", "C", dir.path() + "DATA/Selected_table.dbf"},
      {"Mine", "P", dir.path() + "DATA/Mine/table.dbf"},
      {"..", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DbEntry db;
    db.name = c.name;
    db.area = c.area;
    db.folder = dir.path() + "DATA/" + c.name + "/";
    EXPECT_EQ(TableEntry(db).path(), c.path);
  }
}

TEST_F(TableEntryTest, TheColumnsFollowTheScale)
{
  const struct
  {
    const char* scale;
    int width;
    int pixels;
  } cases[] = {{"02", 2, 25}, {"00", 3, 25}, {"99", 5, 45}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    auto entry = table(4, c.scale);
    const std::vector<DbfField>& fields = area("tab").fields();
    // One name field, four relevé columns, SPECIES_NR and LAYER make 7. A column's name holds its
    // number and the scale, as in _4_02.
    ASSERT_EQ(fields.size(), 7u);
    EXPECT_EQ(fields[0].name, "SPECNAME");
    EXPECT_EQ(fields[1].name, S("_1_") + c.scale);
    EXPECT_EQ(fields[4].name, S("_4_") + c.scale);
    EXPECT_EQ(fields[4].length, c.width);
    EXPECT_EQ(fields[5].name, "SPECIES_NR");
    EXPECT_EQ(fields[6].name, "LAYER");
    EXPECT_EQ(entry->cellPixels(), c.pixels);
    // Removed so that the next scale can create its work table under the same path.
    entry->discard();
    EXPECT_FALSE(entry->exists());
  }
  auto entry = table(2, "02");
  EXPECT_EQ(entry->title(), "Add table to database HEIDE, coverscale is 'Braun-Blanquet'");
}

TEST_F(TableEntryTest, TheRangeTestSaysWhyTheNumberCannotBeTaken)
{
  const struct
  {
    const char* name;
    int releves;
    int level;
    const char* area;
    long rangeMax;
    bool out;
    const char* kind;
    const char* text;
  } cases[] = {
      {"none", 0, 1, "", 1000, true, "info", "Number of releves must be > than 0"},
      {"fits exactly", 997, 1, "", 1000, false, "", ""},
      {"one too many, user", 998, 1, "", 1000, true, "stop",
       "The releves will be out of range\r\nPlease contact the manager to redefine minimum and maximum releve number"},
      {"one too many, manager", 998, 0, "", 1000, true, "alert",
       "The releves will be out of range. Redefine minimum and maximum releve number"},
      {"one too many, private database", 998, 1, "P", 1000, true, "alert",
       "The releves will be out of range. Redefine minimum and maximum releve number"},
      {"beyond 999999", 999997, 0, "", 9999999, true, "alert",
       "The releves will be out of range. Redefine minimum and maximum releve number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui.clear();
    // Level 0 is told to redefine the range, level 1 to ask the manager. In a private database a
    // level 1 user gets the manager's text.
    env->access.nLevel = c.level;
    changeDatabase([&](DbEntry& db) {
      db.area = c.area;
      db.rangeMax = c.rangeMax;
    });
    EXPECT_EQ(OUTOFRANGE(c.releves), c.out);
    if (c.out) {
      ASSERT_FALSE(ui.texts(c.kind).empty());
      EXPECT_EQ(ui.texts(c.kind).front(), c.text);
    } else {
      EXPECT_TRUE(ui.shown().empty());
    }
  }
}

TEST_F(TableEntryTest, ThreeColumnsWithTheMiddleOneEmptyBecomeThreeRelevesAfterTheHighest)
{
  // Forty relevés make the new numbers start at 41.
  open(40);
  auto entry = table(3, "02", kThreeSpecies);
  goToRow(0);
  // The arguments are the column, counted from 1, the typed text and whether the edit was ended
  // with Escape.
  EXPECT_TRUE(entry->EVALEDIT(1, "1", false));
  EXPECT_TRUE(entry->EVALEDIT(3, "=", false));
  goToRow(2);
  EXPECT_TRUE(entry->EVALEDIT(1, "2a", false));
  ASSERT_TRUE(entry->SAVETABLE());
  const std::map<long, S> rows = headerRows();
  // 40 + 3: the empty second column still becomes a header row, 42, though it has no species
  // records.
  ASSERT_EQ(rows.size(), 43u);
  for (long number : {41L, 42L, 43L})
    EXPECT_EQ(rows.at(number), "02");
  EXPECT_EQ(speciesOf(41), (std::map<long, std::pair<S, int>>{{101, {"1 ", 0}}, {103, {"2a", 6}}}));
  EXPECT_TRUE(speciesOf(42).empty());
  // "=" is the scale's "+".
  EXPECT_EQ(speciesOf(43), (std::map<long, std::pair<S, int>>{{101, {"+ ", 0}}}));
  // The table is now the previous table.
  EXPECT_FALSE(entry->exists());
  EXPECT_TRUE(entry->previousExists());
  EXPECT_FALSE(Workspace::instance().used("tab"));
}

TEST_F(TableEntryTest, TheNextTableCanStartFromThePreviousSpecies)
{
  auto first = table(2, "02", kThreeSpecies);
  // Row 1 is Erica; the cover given here must not turn up in the second table.
  goToRow(1);
  first->EVALEDIT(2, "3", false);
  ASSERT_TRUE(first->SAVETABLE());
  TableEntry second(database());
  // The last value asks for the species of the previous table, which the save just made out of the
  // first one.
  ASSERT_TRUE(second.Create({1, "00", true}));
  WorkArea& tab = area("tab");
  ASSERT_EQ(tab.keyCount(), 3u);
  // The third position shows that the rows came over in their old order, with number, layer and
  // name.
  tab.goToKeyPosition(3);
  EXPECT_EQ(tab.getDouble("SPECIES_NR"), 103);
  EXPECT_EQ(tab.getDouble("LAYER"), 6);
  EXPECT_EQ(xbase_text::trim(tab.getString("SPECNAME")), "Molinia caerulea -hl");
  // Species only, no covers: the scale may differ.
  for (tab.goTop(); !tab.eof(); tab.skip())
    EXPECT_EQ(tab.getString("_1_00"), "   ");
}

TEST_F(TableEntryTest, CodesAreCheckedAndOnlyOrdinaryScalesOfferTheirList)
{
  const struct
  {
    const char* name;
    const char* scale;
    const char* typed;
    int choice;  // -2: no list expected, -1: list cancelled
    bool accepted;
    const char* cell;
  } cases[] = {
      {"known code", "02", "2a", -2, true, "2a"},
      {"equals sign", "02", " = ", -2, true, "+ "},
      {"empty clears", "02", "  ", -2, true, "  "},
      {"unknown code, chosen from the list", "02", "7", 3, true, "2a"},
      {"unknown code, list cancelled", "02", "7", -1, false, "3 "},
      {"percentage", "00", "45", -2, true, "45 "},
      {"wrong percentage is dropped", "00", "abc", -2, true, "   "},
      {"count", "99", "1234", -2, true, "1234 "},
      {"wrong count is dropped", "99", "0", -2, true, "     "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui.clear();
    auto entry = table(1, c.scale, {{101, 0, "Calluna vulgaris"}});
    goToRow(0);
    const S before = S(c.scale) == "02" ? "3 " : "";
    // The cell starts with a known code, so a cancelled list, which leaves "3 ", can be told from
    // one that clears the cell.
    if (!before.empty())
      entry->EVALEDIT(1, before, false);
    // An answer is queued just for the cases that should open the list. Index 3 in r, +, 1, 2a, 3
    // is 2a.
    if (c.choice >= 0)
      ui.answerChoice(c.choice);
    else if (c.choice == -1)
      ui.answerCancel();
    // A wrong percentage or count is accepted as an edit yet leaves the cell blank, so the return
    // value alone does not tell whether the text was stored.
    EXPECT_EQ(entry->EVALEDIT(1, c.typed, false), c.accepted);
    EXPECT_EQ(ui.texts("list").size(), c.choice == -2 ? 0u : 1u);
    EXPECT_EQ(area("tab").getString(entry->cellField(1)), c.cell);
    entry->discard();
  }
}

TEST_F(TableEntryTest, AnEditEndedWithEscapeStoresNothing)
{
  auto entry = table(1, "02", {{101, 0, "Calluna vulgaris"}});
  goToRow(0);
  // "1" is a valid code, so it is the Escape flag alone that refuses it.
  EXPECT_FALSE(entry->EVALEDIT(1, "1", true));
  EXPECT_EQ(area("tab").getString("_1_02"), "  ");
}

TEST_F(TableEntryTest, ASpeciesIsInTheTableOncePerLayer)
{
  auto entry = table(1, "02", kThreeSpecies);
  entry->addRows({{101, 0, "Calluna vulgaris "}, {101, 4, "Calluna vulgaris -s1"}, {103, 6, "Molinia caerulea -hl"}});
  // Species and layer together decide: 101 in layer 4 is new, while 101 in layer 0 and 103 in
  // layer 6 are refused one by one without stopping the others, giving 3 + 1 rows.
  EXPECT_EQ(ui.texts("alert"), (std::vector<S>{"Calluna vulgaris is already present in the table",
                                                "Molinia caerulea -hl is already present in the table"}));
  EXPECT_EQ(entry->rowCount(), 4);
  // The picker's rows go the same way; a pick of nothing adds nothing.
  TableEntry::pickSpecies = [] { return std::optional<std::vector<TableRow>>({{104, 0, "Nardus stricta"}}); };
  EXPECT_TRUE(entry->ADDSPEC());
  EXPECT_EQ(entry->rowCount(), 5);
  // A default TableRow stands for a pick of nothing.
  TableEntry::pickSpecies = [] { return std::optional<std::vector<TableRow>>({TableRow()}); };
  EXPECT_FALSE(entry->ADDSPEC());
}

TEST_F(TableEntryTest, TheCursorMovesAlongRowsOrDownColumns)
{
  auto entry = table(3, "02", kThreeSpecies);
  using C = TableCursor;
  const struct
  {
    C from;
    bool rowEdit;
    C to;
  } cases[] = {
      {{0, 1}, true, {0, 2}},  {{0, 3}, true, {1, 1}},  {{2, 3}, true, {2, 3}},
      {{0, 1}, false, {1, 1}}, {{2, 1}, false, {0, 2}}, {{2, 3}, false, {2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from.row) + "," + std::to_string(c.from.column) + (c.rowEdit ? " row" : " column"));
    EXPECT_EQ(entry->nextCell(c.from, c.rowEdit), c.to);
  }
  // GOTOBEGIN goes to the first column of the next row, and from the last row it stays where it
  // is.
  EXPECT_EQ(entry->GOTOBEGIN({0, 3}), (C{1, 1}));
  EXPECT_EQ(entry->GOTOBEGIN({2, 2}), (C{2, 2}));
}

TEST_F(TableEntryTest, TypedLettersFindTheNextNameAndWrap)
{
  auto entry = table(1, "02", {{1, 0, "Betula pubescens"}, {2, 0, "Achillea millefolium"}, {3, 0, "Bellis perennis"}});
  WorkArea& tab = area("tab");
  tab.goTop();
  const struct
  {
    const char* text;
    bool found;
    // The steps build on each other, as the search begins after the current row. From Betula, "b"
    // finds Bellis, "B" wraps round to Betula, "be" goes on to Bellis, "z" leaves the row alone,
    // and "a" wraps to Achillea.
    const char* at;
  } steps[] = {{"b", true, "Bellis perennis"}, {"B", true, "Betula pubescens"}, {"be", true, "Bellis perennis"},
               {"z", false, "Bellis perennis"}, {"a", true, "Achillea millefolium"}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.text);
    EXPECT_EQ(entry->INCRSEARCH(s.text), s.found);
    EXPECT_EQ(xbase_text::trim(tab.getString("SPECNAME")), s.at);
  }
  // Name order and back; the current row stays.
  EXPECT_TRUE(entry->SORT());
  // SORT returns true when name order is on. The row stays Achillea, which was second as entered
  // and is first by name.
  EXPECT_EQ(tab.keyPosition(), 1u);
  tab.goToKeyPosition(2);
  EXPECT_EQ(xbase_text::trim(tab.getString("SPECNAME")), "Bellis perennis");
  EXPECT_FALSE(entry->SORT());
  tab.goToKeyPosition(2);
  EXPECT_EQ(xbase_text::trim(tab.getString("SPECNAME")), "Achillea millefolium");
}

TEST_F(TableEntryTest, ARefusedLockKeepsTheTableToSaveLater)
{
  auto entry = table(2, "02", kThreeSpecies);
  goToRow(0);
  entry->EVALEDIT(1, "1", false);
  TableStatus status;
  auto other = WorkArea::open(env->folder + "qdabund.dbf", "other", {true, false}, status);
  // A second handle locks the species table, so the save gets the header table's lock but not this
  // one.
  ASSERT_TRUE(other && other->lockFile().isOk());
  // Answers the retry question; without a refusal the save would go on asking for the lock.
  ui.answerNo();
  EXPECT_FALSE(entry->SAVETABLE());
  EXPECT_EQ(ui.texts("yesno"), std::vector<S>{"Can not lock file. Retry ?"});
  EXPECT_EQ(headerRows().size(), 3u);
  EXPECT_TRUE(entry->exists());
  EXPECT_FALSE(entry->previousExists());
  // The header table's lock was given back with the refusal.
  auto header = WorkArea::open(env->folder + "qdhabita.dbf", "other_hab", {true, false}, status);
  ASSERT_TRUE(header);
  EXPECT_TRUE(header->lockFile().isOk());
  header->unlock();
  other->unlock();
  // With both locks given back the same work table saves without being filled again: 3 + 2 header
  // rows, and relevé 4 has the one species typed in column 1.
  ASSERT_TRUE(entry->SAVETABLE());
  EXPECT_EQ(headerRows().size(), 5u);
  EXPECT_EQ(speciesOf(4).size(), 1u);
}

namespace {

// From write number gFailAt on, every write of a table fails, as on a disk that gave out.
int gWrites = 0;
// Both counters outlive a test, so they are set right before the write function is put in place.
int gFailAt = 0;

// Passes good writes to systemTableIo and not to tableIo, whose pwrite points back here during a
// test and would recurse without end.
ssize_t failingWrite(int fd, const void* buf, size_t count, off_t offset)
{
  if (++gWrites >= gFailAt) {
    errno = ENOSPC;
    return -1;
  }
  return systemTableIo().pwrite(fd, buf, count, offset);
}

// What the database's files hold, read by a handle of its own: relevé number ->
// its species records (species number -> cover code), for relevés above 3.
std::map<long, std::map<long, S>> storedReleves(const std::string& folder)
{
  // Relevés 1 to 3 belong to the fixture, so numbers above 3 are the ones a save added.
  std::map<long, std::map<long, S>> stored;
  TableStatus status;
  auto hab = WorkArea::open(folder + "qdhabita.dbf", "look_hab", {true, true}, status);
  for (hab->goTop(); !hab->eof(); hab->skip())
    if (const long n = static_cast<long>(hab->getDouble("RELEVE_NR")); n > 3 && !hab->deleted())
      stored[n];
  auto abu = WorkArea::open(folder + "qdabund.dbf", "look_abu", {true, true}, status);
  for (abu->goTop(); !abu->eof(); abu->skip())
    if (const long n = static_cast<long>(abu->getDouble("RELEVE_NR")); n > 3 && !abu->deleted())
      stored[n][static_cast<long>(abu->getDouble("SPECIES_NR"))] = abu->getString("COVER_CODE");
  return stored;
}

} // namespace

// Write 1, 2, 3 ... of a save fails until one save gets through. Each failed
// save says which column stopped it and which columns are in the database;
// those are there whole, the rest are not, and the table stays to be saved.
TEST_F(TableEntryTest, AFailedWriteStopsTheSaveAndSaysWhatWasNotSaved)
{
  // Columns 1 to 3 become relevés 4 to 6, with "=" stored as "+ " and "r" padded to "r ".
  const std::map<long, std::map<long, S>> whole = {
      {4, {{101, "1 "}, {103, "3 "}}}, {5, {{102, "2a"}}}, {6, {{101, "+ "}, {102, "r "}}}};
  // The loop has no end condition: it leaves through the first complete save, a failed ASSERT or
  // the limit at the bottom.
  for (int failAt = 1;; ++failAt) {
    SCOPED_TRACE("write " + std::to_string(failAt) + " fails");
    // Each round builds the database again, so a partial save from the round before cannot shift
    // the numbers 4 to 6.
    open(3);
    TADMIN admin;
    ASSERT_TRUE(admin.Open(database(), true, false));
    setOADMIN(&admin);
    auto entry = table(3, "02", kThreeSpecies);
    goToRow(0);
    entry->EVALEDIT(1, "1", false);
    entry->EVALEDIT(3, "=", false);
    goToRow(1);
    entry->EVALEDIT(2, "2a", false);
    entry->EVALEDIT(3, "r", false);
    goToRow(2);
    entry->EVALEDIT(1, "3", false);
    ui.clear();
    // Reset after the edits, which write to the work table as well, so that write 1 is the first
    // write of the save.
    gWrites = 0;
    gFailAt = failAt;
    tableIo().pwrite = failingWrite;
    const bool saved = entry->SAVETABLE();
    // Put back at once, so that closing the tables and the next round write normally.
    tableIo() = systemTableIo();
    // The global pointer is cleared before `admin`, local to this round, is closed and destroyed.
    setOADMIN(nullptr);
    admin.Close();
    const std::vector<S> alerts = ui.texts("alert");
    const auto stored = storedReleves(env->folder);
    if (saved) {
      EXPECT_TRUE(alerts.empty());
      EXPECT_EQ(stored, whole);
      EXPECT_TRUE(entry->previousExists());
      // Guards the test itself: a save that passed this early would mean that the failing function
      // was not being called.
      EXPECT_GT(failAt, 3) << "the writes of three relevés cannot all fit in so few";
      break;
    }
    ASSERT_EQ(alerts.size(), 1u);
    std::smatch column;
    ASSERT_TRUE(std::regex_search(alerts[0], column, std::regex("^Unable to write releve ([4-6]) \\(column ([1-3])\\)")))
        << alerts[0];
    // k is the column that stopped the save, and its relevé must be 3 + k: column 2 goes with
    // relevé 5.
    const int k = std::stoi(column[2]);
    EXPECT_EQ(std::stol(column[1]), 3 + k);
    // The alert carries this sentence when the stopped column may have left records behind.
    const bool inPart = alerts[0].find("\r\nColumn " + std::to_string(k) + " (releve " + std::to_string(3 + k) +
                                       ") may be in the database in part") != S::npos;
    for (int c = 1; c <= 3; ++c) {
      SCOPED_TRACE("column " + std::to_string(c));
      const long number = 3 + c;
      if (c < k) {
        const auto found = stored.find(number);
        ASSERT_NE(found, stored.end()) << "reported saved";
        // A column reported as saved needs its species and codes complete, not just its header
        // row.
        EXPECT_EQ(found->second, whole.at(number));
      } else if (c > k || !inPart) {
        EXPECT_EQ(stored.count(number), 0u) << "not saved, and not in the database";
      }
    }
    // The wording depends on k: for 2 one column is named, for 3 a range, and for 1 the line must
    // be missing.
    if (k > 1)
      EXPECT_NE(alerts[0].find(k == 2 ? "\r\nSaved: column 1 (releve 4)" : "\r\nSaved: columns 1 to 2 (releves 4 to 5)"),
                S::npos)
          << alerts[0];
    else
      EXPECT_EQ(alerts[0].find("\r\nSaved: "), S::npos) << alerts[0];
    EXPECT_TRUE(entry->exists()) << "the table is kept";
    EXPECT_FALSE(entry->previousExists());
    // Keeps the loop from running for ever if a save can no longer succeed.
    ASSERT_LT(failAt, 400) << "the save never got through";
  }
}

// The text of a save that failed at its first write, whole.
TEST_F(TableEntryTest, ASaveThatWroteNothingSaysSo)
{
  auto entry = table(2, "02", kThreeSpecies);
  goToRow(0);
  entry->EVALEDIT(1, "1", false);
  gWrites = 0;
  // The first write of the save fails already, so no column can be reported as saved.
  gFailAt = 1;
  tableIo().pwrite = failingWrite;
  EXPECT_FALSE(entry->SAVETABLE());
  tableIo() = systemTableIo();
  const std::vector<S> alerts = ui.texts("alert");
  ASSERT_EQ(alerts.size(), 1u);
  // Compared up to the first colon; the text after it is left out of the comparison.
  EXPECT_EQ(alerts[0].substr(0, alerts[0].find(':')), "Unable to write releve 4 (column 1) into the database");
  EXPECT_NE(alerts[0].find("\r\nNot saved: columns 1 to 2 (releves 4 to 5)\r\nThe table is kept."), S::npos)
      << alerts[0];
  EXPECT_TRUE(storedReleves(env->folder).empty());
}

TEST_F(TableEntryTest, SavingChecksTheRangeAgain)
{
  auto entry = table(2, "02", kThreeSpecies);
  // The range shrinks after the table was made: relevés 4 and 5 would follow, and 5 is above the
  // new maximum. The work table has to survive so that it can be saved later.
  changeDatabase([](DbEntry& db) { db.rangeMax = 4; });
  EXPECT_FALSE(entry->SAVETABLE());
  EXPECT_EQ(headerRows().size(), 3u);
  EXPECT_TRUE(entry->exists());
}

TEST_F(TableEntryTest, CloseKeepsTheTableAndTheCommandTakesItUpWithoutSetUp)
{
  int setups = 0;
  int windows = 0;
  // Stands in for the set-up window: it changes the proposed number of relevés through the
  // reference, and returning true lets ADDTABLE go on.
  TableEntryDialogs::setup = [&](TableEntry&, TableSetup& setup) {
    ++setups;
    EXPECT_EQ(setup.scaleCode, "02");
    setup.releves = 2;
    return true;
  };
  TableEntryDialogs::entry = [&](TableEntry& entry) {
    ++windows;
    EXPECT_EQ(entry.releves(), 2);
    EXPECT_EQ(entry.scaleCode(), "02");
    // Rows are added in the first window alone, so the 3 rows counted in the second one come from
    // the table that EXITTABLE left on disk.
    if (windows == 1)
      entry.addRows(kThreeSpecies);
    EXPECT_EQ(entry.rowCount(), 3);
    entry.EXITTABLE();
  };
  ADDTABLE();
  ADDTABLE();
  // The second command found the kept table and went straight to the entry window.
  EXPECT_EQ(setups, 1);
  EXPECT_EQ(windows, 2);
}

TEST_F(TableEntryTest, ATableThatCannotBeOpenedOrWithoutTheRightIsSaid)
{
  env->access.nLevel = 3;
  // At level 3 the command ends with the message before a work table is made.
  ADDTABLE();
  EXPECT_EQ(ui.texts("stop"), std::vector<S>{"You have NO permission to add releves to the database HEIDE"});
  env->access.nLevel = 1;
  ui.clear();
  // A file of another layout under the work table's name.
  ASSERT_TRUE(WorkArea::create(dir.path() + "DATA/Heide.dbf", {{"NAME", 'C', 10, 0}}).isOk());
  ADDTABLE();
  // The message shows the path in capitals, so the temporary folder's part is raised along with
  // the file name.
  S upper = dir.path() + "DATA/HEIDE.DBF";
  for (char& c : upper)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(ui.texts("stop"), std::vector<S>{"Unable to create " + upper});
}

} // namespace
