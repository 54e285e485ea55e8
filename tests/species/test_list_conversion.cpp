/*
 * Converts species lists from the old row numbering to the new one in real folders and checks what
 * is left on disk. An old list is written, converted directly or through the scan, and its rows
 * are read back as number triples. A hook shared by the whole process can stop the folder swap at
 * a chosen step, which stands in for a crash; recovery must then leave one whole list.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "species/convertspecieslist.h"
#include "species/list_folder_swap.h"
#include "species/species_list_table.h"
#include "species_fixture.h"

namespace fs = std::filesystem;

namespace {

class ListConversion : public SpeciesFixture
{
protected:
  // The hook outlives a test, and one test here ends with it still set. Left in place it would
  // stop the swaps of the tests that follow.
  void TearDown() override { setSwapCrashHook({}); }

  // The rows cover a synonym sharing number 4 with its accepted row, an accepted row already at
  // 50001, and a synonym whose number 7 has no accepted row. The side table shows whether files
  // other than the list itself survive.
  void makeOldList()
  {
    makeList("Old", {{4, "FESTRUB", "Festuca rubra", "Festuca commutata", true},
                     {4, "FESTRUB", "Festuca rubra", "Festuca rubra", false},
                     {50001, "POA ANN", "Poa annua", "Poa annua", false},
                     {7, "POA TRI", "Poa trivialis", "Poa pratensis subsp. trivialis", true}},
             false);
    dir.write("SPECIES/Old/ecology.dbf", "side table bytes");
  }

  // Each triple is the row's number, its valid taxon's number and the synonym flag. An old list
  // has 0 in the middle; conversion moves a synonym's old number there and gives the row a new
  // one, so {4, 0, 1} becomes {50002, 4, 1}.
  const std::vector<std::vector<int>> oldRows = {{4, 0, 1}, {4, 0, 0}, {50001, 0, 0}, {7, 0, 1}};
  // The synonyms skip 50001, which an accepted row already uses.
  const std::vector<std::vector<int>> newRows = {{50002, 4, 1}, {4, 4, 0}, {50001, 50001, 0}, {50003, 7, 1}};
};

TEST_F(ListConversion, ConvertsBesideTheOldListAndSwapsItIn)
{
  makeOldList();
  ASSERT_TRUE(CONVERTSPECIESLIST("Old"));
  EXPECT_EQ(numbers("Old"), newRows);
  EXPECT_TRUE(paths::isFile(folder("Old") + "backup_specieslist.zip"));
  EXPECT_EQ(TempDir::read(folder("Old") + "ecology.dbf"), "side table bytes") << "other files of the list stay";
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(species))
    left.push_back(entry.path().filename().string());
  // The backup lies inside the list's folder, so a second entry here would be a staged or
  // set-aside folder that was not removed.
  EXPECT_EQ(left, std::vector<std::string>{"Old"});
}

// A crash at each step of the swap leaves, after recovery, the old list or
// the new one whole.
TEST_F(ListConversion, CrashAtEveryStepLeavesOldOrNewList)
{
  struct Case
  {
    SwapStep step;
    // The new list counts from the moment it stands in place; a stop before that brings the old
    // one back.
    bool newListSurvives;
  };
  for (const Case& c : {Case{SwapStep::Staged, false}, Case{SwapStep::OldAside, false},
                        Case{SwapStep::NewInPlace, true}}) {
    SCOPED_TRACE(static_cast<int>(c.step));
    // Each round starts from an empty folder, so remnants of the previous crash cannot influence
    // the recovery or the entry count.
    fs::remove_all(species);
    fs::create_directories(species);
    makeOldList();
    setSwapCrashHook([&](SwapStep step) { return step == c.step; });
    // The call reports failure even for the last step, where the new list is already in place and
    // is the one that survives.
    EXPECT_FALSE(CONVERTSPECIESLIST("Old"));
    setSwapCrashHook({});
    recoverFolderSwaps(species);
    EXPECT_EQ(numbers("Old"), c.newListSurvives ? newRows : oldRows);
    EXPECT_EQ(TempDir::read(folder("Old") + "ecology.dbf"), "side table bytes");
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(species))
      ++entries;
    EXPECT_EQ(entries, 1u) << "no staged or set-aside folder is left";
  }
}

// The scan recovers an interrupted swap before it lists the folders, then
// converts a list that is still old.
TEST_F(ListConversion, ScanRecoversAndConverts)
{
  makeOldList();
  setSwapCrashHook([](SwapStep step) { return step == SwapStep::OldAside; });
  EXPECT_FALSE(CONVERTSPECIESLIST("Old"));
  setSwapCrashHook({});
  // The stop falls between moving the old folder away and moving the new one in, so no folder
  // bears the list's name. A scan without recovery would not find the list at all.
  EXPECT_FALSE(fs::exists(folder("Old")));
  flora.Scan();
  EXPECT_EQ(flora.aFloras, std::vector<std::string>{"Old"});
  EXPECT_EQ(numbers("Old"), newRows);
}

TEST_F(ListConversion, FailedConversionStopsTheProgram)
{
  makeOldList();
  // Answering true for every step stops the swap at the first one it reaches, before the old list
  // is touched.
  setSwapCrashHook([](SwapStep) { return true; });
  flora.Scan();
  EXPECT_TRUE(testUi.sawText("Quadrell has not been able to convert the species list 'Old'\n"
                             "Please make sure that your have WRITE access to " + species));
  EXPECT_EQ(numbers("Old"), oldRows) << "the old list is kept";
}

} // namespace

TEST_F(ListConversion, AReadableNarrowListStartingWithASynonymKeepsItsWidenedNamesReadable)
{
  // A synonym's short name is its valid taxon's: the first row alone does not make the list a scrambled one.
  fs::create_directories(folder("Narrow"));
  std::vector<DbfField> fields = newListFields();
  // Names are stored 37 wide here, while the converted list is expected to hold them 56 wide.
  for (DbfField& f : fields)
    if (f.name == "ABBREVIAT")
      f.length = 37;
  ASSERT_TRUE(WorkArea::create(table("Narrow"), fields).isOk());
  TableStatus status;
  auto area = WorkArea::open(table("Narrow"), "fill", {false, false}, status);
  // The synonym comes first on purpose: its short name and full name differ, which on its own
  // could look like scrambled text.
  for (const auto& [name, synonym] : {std::pair<const char*, bool>{"Festuca commutata", true}, {"Festuca rubra", false}}) {
    area->appendBlank();
    area->putDouble("SPECIES_NR", 4);
    area->putString("SHORTNAME", "Festuca rubra");
    area->putString("ABBREVIAT", name);
    area->putBool("SYNONYM", synonym);
  }
  area->close();
  ASSERT_TRUE(CONVERTSPECIESLIST("Narrow"));
  std::string expected = "Festuca commutata";
  expected.resize(56, ' ');
  // No accepted row uses 50001 here, so the first synonym gets it. The stored text must be the
  // plain name padded to the new width.
  EXPECT_EQ(storedName("Narrow", 50001), expected);
}
