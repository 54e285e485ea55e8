/*
 * Checks the indicator values of a relevé: the side-table values of its species are gathered per
 * column, weighted by cover, and reduced to mean, deviation, median and number of observations.
 * The first tests call the static helpers on plain values; the others build a species list with a
 * side table, go to a relevé and let Collect fill aInd with the texts and aResult with the
 * statistics. Settings such as method, groups and excluded layers act at the next Collect, so it
 * is called again after each change. The last test does the same for the shares of species groups.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "releves/tindicator.h"
#include "analysis/tspeciesgroups.h"
#include "analysis_fixture.h"
#include "foundation/tables/workspace.h"

using analysis_fixture::EcoRow;
using analysis_fixture::Record;
using analysis_fixture::Releve;

namespace {

// Each pair is a value and its weight. Weights enter the mean and, through their sum W, the
// deviation sqrt((S2 - S1² / W) / (W - 1)), where S1 and S2 sum the plain and squared deviations
// without weights. The median ignores weights and is absent when there are no values.
struct StatsCase
{
  const char* name;
  std::vector<TINDICATOR::ValuePair> pairs;
  double mean;
  double deviation;
  std::optional<double> median;
};

// In the even case the mean is 18 / 4 = 4.5, the squared deviations sum to 35, and the median lies
// between the sorted middle values 3 and 5. A single value would divide by W - 1 = 0, so its
// deviation is set to 0.
const std::vector<StatsCase> kStats = {
    {"PresenceThreeValues", {{4, 1}, {6, 1}, {8, 1}}, 6, 2, 6},
    // W = 100, deviations -1 and 3: S1 = 2, S2 = 10, sd = sqrt(9.96 / 99).
    {"PercentagesTwoValues", {{2, 75}, {6, 25}}, 3, std::sqrt(9.96 / 99), 4},
    {"NoValues", {}, 0, 0, std::nullopt},
    {"OneValue", {{7, 1}}, 7, 0, 7},
    {"EvenCountUnsorted", {{9, 1}, {1, 1}, {5, 1}, {3, 1}}, 4.5, std::sqrt(35.0 / 3), 4},
};

TEST(IndicatorStatistics, DocumentedCases)
{
  for (const StatsCase& c : kStats) {
    SCOPED_TRACE(c.name);
    // A copy is passed, so the constant table keeps its order.
    std::vector<TINDICATOR::ValuePair> pairs = c.pairs;
    const IndicatorStats s = TINDICATOR::statistics(pairs);
    EXPECT_NEAR(s.mean, c.mean, 1e-9);
    EXPECT_NEAR(s.deviation, c.deviation, 1e-9);
    EXPECT_EQ(s.median.has_value(), c.median.has_value());
    if (c.median) {
      EXPECT_NEAR(*s.median, *c.median, 1e-9);
    }
    EXPECT_EQ(s.observations, static_cast<long>(c.pairs.size()));
  }
  std::vector<TINDICATOR::ValuePair> pairs = {{2, 75}, {6, 25}};
  // The literal checks the formula in the table against a number worked out separately.
  EXPECT_NEAR(TINDICATOR::statistics(pairs).deviation, 0.317, 5e-4);
}

TEST(IndicatorWeights, ByMethod)
{
  // Ordinal weights are classes from 1 to 10, so even cover 0 weighs 1 and the species still
  // counts. Presence gives 1 at cover 75, and percentages use the cover itself.
  const struct
  {
    int method;
    double cover, weight;
  } cases[] = {{kOrdinal, 0.5, 1}, {kOrdinal, 100, 10}, {kOrdinal, 30, 5},       {kOrdinal, 0, 1},
               {kPresence, 75, 1}, {kPercentages, 75, 75}, {kPercentages, 0.5, 0.5}};
  for (const auto& c : cases)
    EXPECT_EQ(TINDICATOR::weightOf(c.method, c.cover), c.weight) << c.method << " " << c.cover;
}

TEST(IndicatorIsNumber, ReadsFromTheLeft)
{
  const struct
  {
    const char* text;
    bool number;
    double value;
  } cases[] = {{"7", true, 7}, {" 5.5 ", true, 5.5}, {"7a", true, 7}, {"-2", false, 0}, {"", false, 0},
               {"   ", false, 0}, {"x", false, 0}, {"0", true, 0}, {"12?", true, 12}};
  // The return value matters because "0" is a number and reads as 0. When it is false the value is
  // not looked at.
  for (const auto& c : cases) {
    double value = -99;
    EXPECT_EQ(TINDICATOR::IsNumber(c.text, value), c.number) << c.text;
    if (c.number) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

// The list "Eco": 1-4 and 6 accepted (groups 1, 1, 1, 3, 1), 50001 a synonym
// of 4; the side table has F (number), R (text), SG_* group columns, and no
// row for species 3.
class IndicatorTest : public AnalysisTest
{
protected:
  // The order counts: the list and its side table must exist before Set makes the list current,
  // and EcoConnect then attaches the side table to it.
  void SetUp() override
  {
    makeList("Eco",
             {{1, "A", "Alpha", "Alpha", false, 1, "", 1},
              {2, "B", "Beta", "Beta", false, 2, "", 1},
              {3, "C", "Gamma", "Gamma", false, 3, "", 1},
              {4, "D", "Delta", "Delta", false, 4, "", 3},
              {50001, "D", "Delta syn", "Delta syn", true, 4, "", 3},
              {6, "E", "Eps", "Eps", false, 6, "", 1}},
             true, false, true);
    analysis_fixture::writeEcoTable(folder("Eco"),
                                    {{"F", 'N', 4, 1},
                                     {"R", 'C', 3, 0},
                                     {"SG_VOCHT", 'C', 1, 0},
                                     {"SG_TROFIE", 'C', 1, 0},
                                     {"SG_ZUURG", 'C', 1, 0},
                                     {"SG_ZOUT", 'C', 1, 0}},
                                    {{1, {"4", "3", "1", "2", "3", "0"}},
                                     {2, {"6", "x", "1", "2", "9", "0"}},
                                     {4, {"8", "7a", "5", "5", "5", "5"}},
                                     {6, {"", "-2", "", "", "", ""}}});
    ASSERT_TRUE(flora.Set("Eco"));
    ASSERT_TRUE(flora.EcoConnect());
  }
  void TearDown() override { flora.EcoDisConnect(); }

  // Statistic 0 is the mean, 1 the deviation, 2 the median and 3 the observations. An absent
  // result becomes -999, so a comparison fails instead of reading an empty optional.
  double result(const TINDICATOR& ind, int statistic, int column) const
  {
    const auto& value = ind.aResult[statistic][column];
    return value ? *value : -999;
  }
};

} // namespace

TEST_F(IndicatorTest, PresenceMeansOverTheReleve)
{
  // Species 3 has no side row, 99 is not in the list; 50001 reads its valid taxon's row.
  openReleves({{1, {{1, "a"}, {2, "b"}, {3, "c"}, {50001, "c"}, {99, "c"}}}});
  goToReleve(1);
  TINDICATOR ind(flora, analysis_fixture::scales());
  ASSERT_EQ(ind.aDescriptions.size(), 6u);
  EXPECT_EQ(ind.aDescriptions[0], " F");
  ind.Collect();
  // Five records give four entries: 99 is left out, while species 3 keeps an empty text that holds
  // its place but is not counted. The mean is (4 + 6 + 8) / 3 = 6.
  EXPECT_EQ(ind.aInd[0], (std::vector<std::string>{"4.0", "6.0", "", "8.0"}));
  EXPECT_EQ(ind.aInd[1], (std::vector<std::string>{"3", "x", "", "7a"}));
  EXPECT_NEAR(result(ind, 0, 0), 6, 1e-9);
  EXPECT_NEAR(result(ind, 1, 0), 2, 1e-9);
  EXPECT_NEAR(result(ind, 2, 0), 6, 1e-9);
  EXPECT_EQ(result(ind, 3, 0), 3);
  // Column R: "3" and "7a" (7) are numbers, "x" and "" are not.
  EXPECT_NEAR(result(ind, 0, 1), 5, 1e-9);
  EXPECT_EQ(result(ind, 3, 1), 2);
}

TEST_F(IndicatorTest, PercentagesCombinedOverLayers)
{
  // Species 1 with 50 % in two layers enters once with 75; species 2 with 25.
  openReleves({{1, {{1, "c", 1}, {1, "c", 6}, {2, "b"}}}});
  goToReleve(1);
  TINDICATOR ind(flora, analysis_fixture::scales());
  ind.nMethod = kPercentages;
  ind.lCombine = true;
  ind.Collect();
  EXPECT_EQ(ind.aInd[0].size(), 2u);
  // The weighted mean is 450 / 100 = 4.5, but the median takes 4 and 6 once each and gives 5.
  // Uncombined, the weights sum to 125 and the mean falls to 4.4.
  EXPECT_NEAR(result(ind, 0, 0), (4 * 75 + 6 * 25) / 100.0, 1e-9);
  EXPECT_NEAR(result(ind, 2, 0), 5, 1e-9);
  // Without combining the two layers are two entries.
  ind.lCombine = false;
  ind.Collect();
  EXPECT_EQ(ind.aInd[0].size(), 3u);
  EXPECT_NEAR(result(ind, 0, 0), (4 * 50 + 4 * 50 + 6 * 25) / 125.0, 1e-9);
}

TEST_F(IndicatorTest, GroupsLayersAndEmptyColumns)
{
  openReleves({{1, {{1, "a", 1}, {2, "b", 6}, {4, "c", 9}, {6, "c", 6}}}});
  goToReleve(1);
  TINDICATOR ind(flora, analysis_fixture::scales());
  ind.Groups({true, false, false, false, false, false});
  ind.Collect();
  EXPECT_EQ(ind.aInd[0].size(), 3u) << "species 4 is of group 3";
  // The group choice stays in force, so leaving out layer 1 drops species 1 and keeps 2 and 6.
  ind.aExclLayers = {1};
  ind.Collect();
  EXPECT_EQ(ind.aInd[0], (std::vector<std::string>{"6.0", ""}));
  // Column SG_ZOUT of species 6 alone: no value, so mean 0, no median, 0 observations.
  ind.Groups({false, false, false, false, false, false});
  ind.Collect();
  EXPECT_EQ(result(ind, 0, 5), 0);
  EXPECT_EQ(result(ind, 1, 5), 0);
  EXPECT_FALSE(ind.aResult[2][5].has_value());
  EXPECT_EQ(result(ind, 3, 5), 0);
  // A group number beyond the six flags counts as not selected.
  EXPECT_FALSE(ind.IsSelectedGroup(99));
}

TEST_F(IndicatorTest, GivenSpeciesListIgnoresFilters)
{
  // No relevé is opened here: the covers come from the list given and the scale named. All groups
  // are off and layer 6 is excluded, yet both species count, 70 / 15 or about 4.67.
  TINDICATOR ind(flora, analysis_fixture::scales());
  ind.nMethod = kOrdinal;
  ind.Groups({false, false, false, false, false, false});
  ind.aExclLayers = {6};
  // Weights: 100 % gives 10, 30 % gives 5.
  ind.Collect(std::vector<TINDICATOR::SpeciesCover>{{1, "e"}, {2, "f"}}, "01");
  EXPECT_NEAR(result(ind, 0, 0), (4 * 10 + 6 * 5) / 15.0, 1e-9);
}

TEST_F(IndicatorTest, SpeciesGroupShares)
{
  openReleves({{1, {{1, "a"}, {2, "b"}, {4, "c"}, {4, "c", 9}}}, {2, {{3, "a"}, {99, "a"}}}, {3, {}}});
  TSPECIESGROUPS groups(flora);
  goToReleve(1);
  groups.Collect();
  // Four records: SG_VOCHT classes 1, 1, 5, 5.
  EXPECT_EQ(groups.aData[0], (std::array<double, 6>{0, 50, 0, 0, 0, 50}));
  // SG_ZUURG of species 2 is 9, outside 0 to 5: class 0.
  EXPECT_EQ(groups.aData[2], (std::array<double, 6>{25, 0, 0, 25, 0, 50}));
  // Species without side rows (3) or outside the list (99): all in class 0.
  goToReleve(2);
  groups.Collect();
  for (const auto& group : groups.aData)
    EXPECT_EQ(group, (std::array<double, 6>{100, 0, 0, 0, 0, 0}));
  // A relevé without records gives zeros throughout, not a division by zero.
  goToReleve(3);
  groups.Collect();
  for (const auto& group : groups.aData)
    EXPECT_EQ(group, (std::array<double, 6>{0, 0, 0, 0, 0, 0}));
}
