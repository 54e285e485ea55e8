/*
 * Runs CONVERTSPECIES against real species tables in a temporary folder and checks which records
 * get a new number, are deleted or come back. A case writes its conversion table, opens the
 * species table in the shared workspace as "abu", calls the conversion and reads the file back
 * through a separate handle. CONVERTSPECIES gets no path or table as an argument, so the species
 * folder in ACCESS and the open area have to be in place before the call. The last test covers the
 * runs that must leave the table as it was.
 */
#include "databases/convertspecies.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "db_builder.h"
#include "foundation/settings/access.h"
#include "foundation/tables/index_def.h"
#include "foundation/tables/opendbase.h"
#include "foundation/tables/workspace.h"
#include "platform/table/work_area.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

// One row of the conversion table.
struct ConvRow
{
  int oldNr;
  int newNr;
  bool recall;
};

// A species record as the test sees it: its number and whether it is deleted.
struct SpeciesRecord
{
  int number;
  bool deleted;
  bool operator==(const SpeciesRecord&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SpeciesRecord& r)
{
  return out << r.number << (r.deleted ? " deleted" : "");
}

class ConvertSpecies : public ::testing::Test
{
protected:
  void SetUp() override
  {
    retryTiming() = {1, 1, 1, 1};
    access.cFloraDir = dir.path() + "species/";
    setOACCESS(&access);
    // Relevés 1 and 2 with species 100, 101 and 102: records 1 to 6.
    buildDatabase(dir.path(), testDictionary(), 2, 3);
  }
  void TearDown() override
  {
    // The workspace is a singleton that outlives the fixture, while the table files lie in `dir`,
    // a member destroyed only after TearDown. The areas are therefore closed first.
    Workspace::instance().closeAll();
    setOACCESS(nullptr);
    retryTiming() = {};
  }

  void writeConversion(const std::vector<ConvRow>& rows)
  {
    const std::string folder = access.cFloraDir + "floranld/";
    std::filesystem::create_directories(folder);
    // A failing ASSERT returns from this helper only, not from the test that called it.
    ASSERT_TRUE(
        WorkArea::create(folder + "convert.dbf", {{"OLD_NR", 'N', 5, 0}, {"NEW_NR", 'N', 5, 0}, {"RECALL", 'L', 1, 0}})
            .isOk());
    TableStatus status;
    auto t = WorkArea::open(folder + "convert.dbf", "fill", {false, false}, status);
    ASSERT_TRUE(t);
    for (const ConvRow& row : rows) {
      t->appendBlank();
      t->putDouble("OLD_NR", row.oldNr);
      t->putDouble("NEW_NR", row.newNr);
      t->putBool("RECALL", row.recall);
    }
    t->close();
  }

  // Opens the species table as the open database has it, with record
  // `deletedRecord` (0: none) deleted first.
  WorkArea& openSpecies(uint32_t deletedRecord = 0)
  {
    const std::string table = dir.file("qdabund");
    EXPECT_TRUE(OPENDBASE(table, "abu", true, true, false, false, releveIndexDefs("qdabund", table)));
    // The workspace owns the area: the reference holds until "abu" is closed.
    WorkArea& abu = *Workspace::instance().area("abu");
    if (deletedRecord) {
      abu.goTo(deletedRecord);
      abu.lockRecord();
      abu.deleteRecord();
      // Unlocked again so that CONVERTSPECIES does not start with a record lock left from the
      // set-up.
      abu.unlock();
    }
    return abu;
  }

  // Reads through a handle of its own, so it sees the file and not the state of the "abu" area. A
  // table that cannot be opened gives an empty list.
  std::vector<SpeciesRecord> records() const
  {
    TableStatus status;
    auto t = WorkArea::open(dir.file("qdabund.dbf"), "look", {true, true}, status);
    std::vector<SpeciesRecord> out;
    if (!t)
      return out;
    // Deleted records have to show up too: the expected lists name all six records.
    t->setHideDeleted(false);
    for (t->goTop(); !t->eof(); t->skip())
      out.push_back({static_cast<int>(t->getDouble("SPECIES_NR")), t->deleted()});
    return out;
  }

  TempDir dir;
  TestUi ui;
  ACCESS access;
};

TEST_F(ConvertSpecies, RenumbersDeletesAndRecallsAsTheTableSays)
{
  // The species numbers start as 100, 101, 102, 100, 101, 102, with record 5 deleted. In the first
  // case records 1 and 4 become 200 and record 2 is deleted by the -1, which makes 3; record 5 was
  // deleted already and does not count.
  const struct
  {
    const char* name;
    bool recall;
    std::vector<ConvRow> rows;
    // Records changed, not rows used. With recall, 100 to 200 changes records 1 and 4, and 101 to
    // 150 changes records 2 and 5, so 4.
    long count;
    std::vector<SpeciesRecord> after;
  } cases[] = {
      {"renumber and delete; rows without an old or a new number are skipped",
       false,
       {{100, 200, false}, {101, -1, false}, {102, 0, false}, {0, 300, false}},
       3,
       {{200, false}, {101, true}, {102, false}, {200, false}, {101, true}, {102, false}}},
      {"recall: only the marked rows, and the deleted record comes back",
       true,
       {{100, 200, true}, {101, 150, true}, {102, 300, false}},
       4,
       {{200, false}, {150, false}, {102, false}, {200, false}, {150, false}, {102, false}}},
      {"without recall a deleted record stays as it is",
       false,
       {{101, 150, true}},
       1,
       {{100, false}, {150, false}, {102, false}, {100, false}, {101, true}, {102, false}}},
      {"a record is renumbered once, and a number mapped onto itself is left",
       false,
       {{100, 101, false}, {101, 102, false}, {102, 102, false}},
       3,
       {{101, false}, {102, false}, {102, false}, {101, false}, {101, true}, {102, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    buildDatabase(dir.path(), testDictionary(), 2, 3);
    // An index file from the previous case would belong to its renumbered records, not to the
    // table just built.
    std::filesystem::remove(dir.file("qdabund.cdx"));
    writeConversion(c.rows);
    WorkArea& abu = openSpecies(5);
    EXPECT_EQ(CONVERTSPECIES(c.recall), c.count);
    EXPECT_FALSE(Workspace::instance().used("conv"));
    EXPECT_EQ(abu.order(), "RELEVE_NR") << "back in the first order";
    EXPECT_TRUE(abu.lockFile().isOk()) << "the file lock is released";
    abu.unlock();
    // Closed before the file is read through another handle and before the next case builds the
    // table again.
    Workspace::instance().close("abu");
    EXPECT_EQ(records(), c.after);
  }
}

TEST_F(ConvertSpecies, ChangesNothingWithoutTableOrLock)
{
  std::filesystem::remove(dir.file("qdabund.cdx"));
  openSpecies();
  const std::vector<SpeciesRecord> before = records();
  EXPECT_EQ(CONVERTSPECIES(false), 0) << "no conversion table";

  writeConversion({{100, 200, false}});
  TableStatus status;
  auto holder = WorkArea::open(dir.file("qdabund.dbf"), "holder", {true, false}, status);
  ASSERT_TRUE(holder);
  holder->goTo(2);
  // A lock on one record by another handle is enough to keep the conversion from locking the whole
  // file.
  ASSERT_TRUE(holder->lockRecord().isOk());
  ui.answerNo();
  EXPECT_EQ(CONVERTSPECIES(false), 0) << "the species table is locked by someone else";
  EXPECT_EQ(ui.texts("yesno"), std::vector<std::string>{"Can not lock file. Retry ?"});
  EXPECT_FALSE(Workspace::instance().used("conv"));
  holder.reset();
  EXPECT_EQ(records(), before);
}

} // namespace
