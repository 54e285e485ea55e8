/*
 * Checks the commands that add calculated columns to the header table: indicator means, species
 * group spectra and stenocity figures. SetUp replaces the species list hooks, writes the small
 * list "Eco" with its indicator table and opens three relevés. A test then runs one command and
 * reads the new columns back through valueOf(), which first moves the header table to the relevé
 * asked for. The hooks and the current flora are global, so TearDown puts them back.
 */
#include <gtest/gtest.h>

#include "analysis_fixture.h"
#include "app/derived_columns.h"
#include "databases/opendatabase.h"
#include "foundation/tables/workspace.h"
#include "platform/table/work_area.h"
#include "releves/browse.h"
#include "species/flora.h"

using analysis_fixture::Releve;

namespace {

// Species 1, 2 and 4 with the indicator F (4 wide, 1 decimal) and the group columns.
class DerivedIndicators : public AnalysisTest
{
protected:
  void SetUp() override
  {
    speciesListSeam().set = [](const std::string&) { return true; };
    speciesListSeam().exists = [](const std::string&) { return true; };
    speciesListSeam().isLayer = [] { return true; };
    access.nLevel = 0;
    global.aCoverScales = analysis_fixture::scales();
    makeList("Eco",
             {{1, "A", "Alpha", "Alpha", false, 1, "", 1},
              {2, "B", "Beta", "Beta", false, 2, "", 1},
              {4, "D", "Delta", "Delta", false, 4, "", 3}},
             true, false, true);
    // A row is a species number with its values in column order. Species 1, 2 and 4 thus have F 4,
    // 6 and 8, and SG_ZUURG 3, 5 and 5.
    analysis_fixture::writeEcoTable(folder("Eco"),
                                    {{"F", 'N', 4, 1}, {"SG_VOCHT", 'C', 1, 0}, {"SG_TROFIE", 'C', 1, 0},
                                     {"SG_ZUURG", 'C', 1, 0}, {"SG_ZOUT", 'C', 1, 0}},
                                    {{1, {"4", "1", "2", "3", "0"}}, {2, {"6", "1", "2", "5", "0"}},
                                     {4, {"8", "5", "5", "5", "5"}}});
    ASSERT_TRUE(flora.Set("Eco"));
    setOFLORA(&flora);
    // The third value of the entry for relevé 3 is its layer, 9, which the ordinal test excludes.
    openReleves({{1, {{1, "a"}, {2, "c"}}}, {2, {{4, "b"}}}, {3, {{4, "b", 9}}}});
  }
  void TearDown() override
  {
    CLOSEDATABASE();
    setOFLORA(nullptr);
    speciesListSeam() = {};
  }
  double valueOf(long releve, const char* field)
  {
    goToReleve(releve);
    return Workspace::instance().area("hab")->getDouble(field);
  }
  // The entries are collected between EcoConnect() and EcoDisConnect(). Positions in this list are
  // what IndicatorChoice::items refers to.
  std::vector<IndicatorItem> items()
  {
    std::vector<IndicatorItem> list;
    EXPECT_TRUE(flora.EcoConnect());
    for (const EcoEntry& e : flora.aEcoSub)
      list.push_back({e.name, e.longAlias, e.width, e.decimals});
    flora.EcoDisConnect();
    return list;
  }
};

TEST_F(DerivedIndicators, OrdinalMeansGoIntoANewColumnPerItemAndStatistic)
{
  const std::vector<IndicatorItem> list = items();
  ASSERT_FALSE(list.empty());
  ASSERT_EQ(list.front().code, "F");
  IndicatorChoice choice;
  choice.scaling = IndicatorScaling::Ordinal;
  choice.items = {0};
  choice.statistics = {true, false, false, true};
  choice.excludedLayers = {9};
  choice.range = {1, 3};
  SilentMeter meter;
  ASSERT_TRUE(EXTRA_(list, choice, &meter));
  WorkArea* hab = Workspace::instance().area("hab");
  ASSERT_TRUE(hab);
  const int mean = hab->fieldIndex("F_Mea_O");
  ASSERT_GE(mean, 0);
  // The mean gets two decimals more than the indicator and is two wider: 4,1 becomes 6,3, which
  // holds the 4.875 of relevé 1 exactly.
  EXPECT_EQ(hab->fields()[static_cast<size_t>(mean)].length, 6);
  EXPECT_EQ(hab->fields()[static_cast<size_t>(mean)].decimals, 3);
  // Weights: the rounded square root of the cover, 75 % gives 9, 50 % 7, 25 % 5.
  EXPECT_DOUBLE_EQ(valueOf(1, "F_Mea_O"), (4 * 9 + 6 * 7) / 16.0);
  EXPECT_EQ(valueOf(1, "F_Obs_O"), 2);
  // A single species with F 8 gives 8 whatever its cover.
  EXPECT_EQ(valueOf(2, "F_Mea_O"), 8);
  // The only species of relevé 3 lies in an excluded layer: no result, the column keeps its value.
  EXPECT_EQ(valueOf(3, "F_Mea_O"), 0);
  EXPECT_EQ(valueOf(3, "F_Obs_O"), 0);
  EXPECT_TRUE(testUi.texts("stop").empty());
}

TEST_F(DerivedIndicators, SpeciesGroupSpectraFillSixColumnsPerGroup)
{
  SpeciesGroupChoice choice;
  choice.groups = {2};  // SG_Zuurgraad
  choice.range = {1, 2};
  ASSERT_TRUE(EXTRA2_(choice, nullptr));
  // The share counts species, not cover: classes 3 and 5 have one species each, so 50 and 50,
  // although the covers are 75 % and 50 %.
  EXPECT_EQ(valueOf(1, "SG_Zuurg_3"), 50);
  EXPECT_EQ(valueOf(1, "SG_Zuurg_5"), 50);
  EXPECT_EQ(valueOf(2, "SG_Zuurg_5"), 100);
  EXPECT_EQ(valueOf(2, "SG_Zuurg_0"), 0);
  EXPECT_LT(Workspace::instance().area("hab")->fieldIndex("SG_Vocht_0"), 0) << "only the chosen group";
}

} // namespace

namespace {

TEST_F(DerivedIndicators, StenocityOfTheVascularPlantsOfEveryReleve)
{
  BROWSE* browse = WBROWSE();
  browse->New();
  browse->OpenHab();
  const std::string table = folder("Eco") + "stenocity";
  // The table does not exist yet, so this run must end in the alert alone.
  ADDSTENOCITY();
  EXPECT_EQ(testUi.texts("alert"), std::vector<std::string>{"File '" + table + ".dbf' is missing"});
  WorkArea::create(table + ".dbf", {{"SPECIES_NR", 'N', 5, 0}, {"STENOCITY", 'N', 3, 0}});
  {
    TableStatus status;
    auto steno = WorkArea::open(table + ".dbf", "fill", {false, false}, status);
    for (const auto& [species, value] : std::vector<std::pair<int, int>>{{1, 60}, {2, 40}, {4, 70}}) {
      steno->appendBlank();
      steno->putDouble("SPECIES_NR", species);
      steno->putDouble("STENOCITY", value);
    }
  }
  // The alert of the first run is still in the recorded texts, which is why the loop below accepts
  // it again.
  ADDSTENOCITY();
  // Reopening this bare installation mentions its missing dictionary; nothing else is said.
  for (const std::string& alert : testUi.texts("alert"))
    EXPECT_TRUE(alert == "File '" + table + ".dbf' is missing" || alert.starts_with("Database dictionary")) << alert;
  // Stenocity 60 falls in HYPEROEK and 40 in MESOEK, so each takes half of the two classed
  // species.
  EXPECT_EQ(valueOf(1, "NR_OF_VASC"), 2);
  EXPECT_EQ(valueOf(1, "NR_OF_STEN"), 2);
  EXPECT_EQ(valueOf(1, "HYPEROEK"), 50);
  EXPECT_EQ(valueOf(1, "MESOEK"), 50);
  EXPECT_EQ(valueOf(1, "HEMO_INDEX"), 0.5);
  // Species 4 is no vascular plant.
  EXPECT_EQ(valueOf(2, "NR_OF_VASC"), 0);
  // Species 4 has a stenocity of 70, yet it must not reach any share.
  EXPECT_EQ(valueOf(2, "HYPEROEK"), 0);
  EXPECT_EQ(Workspace::instance().area("stenocity"), nullptr) << "closed again";
  OBROWSE(true);
}

} // namespace
