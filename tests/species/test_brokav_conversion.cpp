#include <algorithm>

#include <gtest/gtest.h>

#include "foundation/text/cdencode.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "species/species_list_table.h"
#include "species_fixture.h"

namespace {

class BrokavTable : public SpeciesFixture
{
protected:
  void makeLists()
  {
    makeList("Brokav_cz", {{1, "FESTRUB", "Festuca rubra", "Festuca rubra", false, 1},
                           {2, "POA ANN", "Poa annua", "Poa annua", false, 2},
                           {50001, "POA ANN", "Poa annua", "Poa anua", true, 2},
                           {50005, "FESTRUB", "Festuca rubra", "Festuca nigrescens", true, 1},
                           {70, "CARENIG", "Carex nigra", "Carex nigra", false, 70}},
             true, true);
    makeList("C_europe", {{1, "FESTRUB", "Festuca rubra", "Festuca rubra", false, 1},
                          {50001, "FESTRUB", "Festuca rubra", "Festuca nigrescens", true, 1},
                          {10, "CARENIG", "Carex nigra", "Carex nigra", false, 10},
                          {11, "JUNCNOV", "Juncus novus", "Juncus novus", false, 11},
                          {50010, "JUNCNOV", "Juncus novus", "Juncus alter", true, 11},
                          {500, "STIPSMI", "Stipa smirnovii", "Stipa smirnovii", false, 500}});
  }

  // {OLD_NR, OLD_NAME, NEW_NR, NEW_NAME} of every conversion row.
  std::vector<std::vector<std::string>> conversions()
  {
    std::vector<std::vector<std::string>> rows;
    TableStatus status;
    auto area = WorkArea::open(folder("Brokav_cz") + "convert.dbf", "peek", {true, true}, status);
    for (area->goTop(); !area->eof(); area->skip())
      rows.push_back({std::to_string(intField(*area, "OLD_NR")), trimRight(area->getString("OLD_NAME")),
                      std::to_string(intField(*area, "NEW_NR")), trimRight(area->getString("NEW_NAME"))});
    return rows;
  }
};

TEST_F(BrokavTable, ScanBuildsTheTableAndAlignsTheLists)
{
  makeLists();
  flora.Scan();
  EXPECT_TRUE(testUi.sawText("Creating conversion list for Brokav_cz species list..."));
  EXPECT_EQ(conversions(), (std::vector<std::vector<std::string>>{
                               {"50001", "\"Festuca nigrescens\"", "50005", "Festuca nigrescens"},
                               {"10", "\"Carex nigra\"", "70", "Carex nigra"},
                               {"500", "Stipa smirnovii", "40002", "Stipa smirnovii"}}));
  // Rows the Brokav list lacked were added; it stays scrambled.
  EXPECT_EQ(numbers("Brokav_cz"), (std::vector<std::vector<int>>{
                                      {1, 1, 0}, {2, 2, 0}, {50001, 2, 1}, {50005, 1, 1}, {70, 70, 0},
                                      {11, 11, 0}, {50010, 11, 1}, {500, 500, 0}}));
  std::string alter = "Juncus alter";
  alter.resize(56, ' ');
  EXPECT_EQ(storedName("Brokav_cz", 50010), CDENCODE(alter, kScramblerKey));
  // The Stipa row of the central-European list takes its fixed number.
  EXPECT_EQ(numbers("C_europe").back(), (std::vector<int>{40002, 40002, 0}));
  EXPECT_TRUE(paths::isFile(folder("C_europe") + "backup_specieslist.zip"));
  EXPECT_TRUE(paths::isFile(folder("Brokav_cz") + "convert.cdx"));

  testUi.clear();
  flora.Scan();
  EXPECT_FALSE(testUi.sawText("Creating conversion list for Brokav_cz species list..."))
      << "an up-to-date table is not built again";
  ASSERT_TRUE(flora.Set("Brokav_cz"));
  EXPECT_EQ(flora.GetSpeciesName(50010), "Juncus novus");
}

TEST_F(BrokavTable, AReadableListStartingWithASynonymIsMatchedByItsNamesAndLeftScrambled)
{
  // The first row's short name is its valid taxon's: only the first accepted row tells that the list is readable.
  makeList("Brokav_cz", {{50001, "POA ANN", "Poa annua", "Poa anua", true, 2},
                         {1, "FESTRUB", "Festuca rubra", "Festuca rubra", false, 1},
                         {2, "POA ANN", "Poa annua", "Poa annua", false, 2},
                         {50005, "FESTRUB", "Festuca rubra", "Festuca nigrescens", true, 1},
                         {70, "CARENIG", "Carex nigra", "Carex nigra", false, 70}});
  makeList("C_europe", {{1, "FESTRUB", "Festuca rubra", "Festuca rubra", false, 1},
                        {50001, "FESTRUB", "Festuca rubra", "Festuca nigrescens", true, 1},
                        {10, "CARENIG", "Carex nigra", "Carex nigra", false, 10}});
  flora.Scan();
  EXPECT_EQ(conversions(), (std::vector<std::vector<std::string>>{
                               {"50001", "\"Festuca nigrescens\"", "50005", "Festuca nigrescens"},
                               {"10", "\"Carex nigra\"", "70", "Carex nigra"}}));
  for (const auto& [number, name] : std::vector<std::pair<int, std::string>>{{50001, "Poa anua"}, {70, "Carex nigra"}}) {
    std::string padded = name;
    padded.resize(56, ' ');
    EXPECT_EQ(storedName("Brokav_cz", number), CDENCODE(padded, kScramblerKey)) << name;
  }
}

TEST_F(BrokavTable, StipaKeepsItsNumberWhileAnotherRowHasTheFixedOne)
{
  makeLists();
  makeList("C_europe", {{40002, "STIPCAP", "Stipa capillata", "Stipa capillata", false, 40002},
                        {500, "STIPSMI", "Stipa smirnovii", "Stipa smirnovii", false, 500}});
  flora.Scan();
  EXPECT_EQ(numbers("C_europe"), (std::vector<std::vector<int>>{{40002, 40002, 0}, {500, 500, 0}}));
  const auto rows = conversions();
  EXPECT_NE(std::find(rows.begin(), rows.end(),
                      std::vector<std::string>{"500", "Stipa smirnovii", "40002", "Stipa smirnovii"}),
            rows.end())
      << "the conversion to the other list's number still holds";
}

TEST_F(BrokavTable, OnlyThePairOfListsGetsATable)
{
  makeList("Brokav_cz", meadowRows());
  makeList("C_alps", meadowRows());
  flora.Scan();
  EXPECT_FALSE(paths::isFile(folder("Brokav_cz") + "convert.dbf"));
}

} // namespace
