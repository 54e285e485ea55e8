/*
 * Checks the functions that combine and exclude layers, transform percentages, scale values to a
 * total, regroup layers by old letter codes and leave out species by ecological value. The tests
 * feed a short list or value to one function and compare what comes back. Work species are known
 * by a key of six characters, the species number in five and the layer in one. FakeCodes stands in
 * for the code list and the ecological table, so the letter code and exclusion tests read from
 * maps.
 */
#include "releves/layer_combination.h"

#include <cmath>
#include <map>

#include <gtest/gtest.h>

#include "foundation/log/errors.h"
#include "foundation/settings/global.h"
#include "foundation/dictionary/tcover.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

using S = std::string;

// Scale 02 pairs codes with percentages, such as 2 with 15; the other two have no pairs, and
// COMBINELAYERS reads their codes as a percentage or a count.
CoverScaleList scales()
{
  return {
      CoverScaleRow{S("00"), S("Percentage"), S("PERC")},
      CoverScaleRow{S("02"), S("Pair scale"), S(" PS "), S("r "), 1.0, S("+ "), 2.0, S("1 "), 5.0, S("2 "), 15.0},
      CoverScaleRow{S("99"), S("Numbers (< 24000)"), S("Numbers (< 24000)")},
  };
}

// An old-code list and an ecological table in memory: rows by species and layer.
class FakeCodes : public SpeciesCodeSource
{
public:
  std::optional<std::string> oldLetterCode(int species, int layer) override
  {
    auto it = oldCodes.find({species, layer});
    return it == oldCodes.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  std::optional<std::string> ecoValue(int species, int field) override
  {
    auto it = eco.find({species, field});
    return it == eco.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  std::map<std::pair<int, int>, std::string> oldCodes;
  std::map<std::pair<int, int>, std::string> eco;
};

class LayerCombinationTest : public ::testing::Test
{
protected:
  void SetUp() override { setOERRORS(&log); }
  void TearDown() override
  {
    log.CloseDatabase();
    // The global pointer is cleared before the member log is destroyed.
    setOERRORS(nullptr);
  }
  std::vector<std::string> logged() const
  {
    std::vector<std::string> lines;
    for (const ErrorLine& line : log.Lines())
      lines.push_back(line.releveNr + "|" + line.message);
    return lines;
  }
  static std::vector<std::string> summary(const WorkSpeciesList& list)
  {
    std::vector<std::string> out;
    for (const WorkSpecies& e : list) {
      char text[64];
      std::snprintf(text, sizeof text, "%s=%.2f%s", e.key.c_str(), e.value, e.shown.empty() ? "" : ("/" + e.shown).c_str());
      out.emplace_back(text);
    }
    return out;
  }

  TempDir dir;
  TestUi ui;
  // Members are built in the order declared: log needs dir, and scale needs m_scales, so neither
  // pair may be swapped.
  ERRORS log{dir.path()};
  CoverScaleList m_scales = scales();
  TCOVER scale{m_scales};
};

LayerCombination excluding(std::initializer_list<int> layers, bool combine = false)
{
  LayerCombination c;
  c.combine = combine;
  // Layer 7 is stored at index 6; layer 0 has no slot, as l - 1 would wrap round to a huge index.
  for (int l : layers)
    c.layers[static_cast<size_t>(l - 1)] = true;
  return c;
}

} // namespace

// Layers combine as if their covers overlapped by chance: 50 and 40 give 100 - 50 * 60 / 100 = 70,
// and 30 with 1 gives 30.70. For 90 and 95 the same formula gives 99.5, which is held at 99.
// Combined entries get layer 0, so species 12 ends up under key 120, padded to six characters.
TEST_F(LayerCombinationTest, CombinesAndExcludesLayers)
{
  struct Case
  {
    const char* name;
    const char* scaleCode;
    WorkSpeciesList list;
    LayerCombination combine;
    bool keep;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"two layers combined", "00", {makeWorkSpecies(12, 7, "50"), makeWorkSpecies(12, 6, "40")}, excluding({}, true), false,
       {"   120=70.00"}},
      {"excluded layer, no combining", "00", {makeWorkSpecies(12, 6, "40"), makeWorkSpecies(12, 7, "50")}, excluding({7}), false,
       {"   126=40.00"}},
      {"layer 0 is never excluded", "00", {makeWorkSpecies(3, 0, "10"), makeWorkSpecies(3, 1, "20")}, excluding({1, 2, 3, 4, 5, 6, 7, 8, 9}),
       false, {"    30=10.00"}},
      {"sorted by key, species kept apart", "00",
       {makeWorkSpecies(200, 6, "5"), makeWorkSpecies(7, 9, "1"), makeWorkSpecies(7, 1, "30")}, excluding({}, true), false,
       {"    70=30.70", "  2000=5.00"}},
      {"combination never above 99", "00", {makeWorkSpecies(5, 1, "90"), makeWorkSpecies(5, 2, "95")}, excluding({}, true), false,
       {"    50=99.00"}},
      {"scale codes become percentages, codes kept", "02", {makeWorkSpecies(5, 6, "2 "), makeWorkSpecies(8, 6, "r ")},
       excluding({}), true, {"    56=15.00/2", "    86=1.00/r"}},
      {"number scale takes the count", "99", {makeWorkSpecies(5, 6, SQZN2(12))}, excluding({}), false,
       {"    56=12.00"}},
      {"everything excluded gives an empty list", "00", {makeWorkSpecies(5, 6, "12")}, excluding({6}, true), false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(scale.Set(c.scaleCode));
    EXPECT_EQ(summary(COMBINELAYERS(c.list, scale, c.combine, c.keep)), c.expected);
  }
  EXPECT_TRUE(logged().empty());
}

TEST_F(LayerCombinationTest, OtherParametersComeBackUnchanged)
{
  ASSERT_TRUE(scale.Set("00"));
  WorkSpeciesList list = {makeWorkSpecies(9, 7, "", 3.5), makeWorkSpecies(9, 6, "", 2.5)};
  // The last argument 2 asks for another parameter than cover: layer 7 stays although excluded,
  // nothing is combined, and 97 stays before 96, so the list is not even sorted.
  const WorkSpeciesList out = COMBINELAYERS(list, scale, excluding({7}, true), false, 2);
  EXPECT_EQ(summary(out), (std::vector<std::string>{"    97=3.50", "    96=2.50"}));
}

TEST_F(LayerCombinationTest, UnknownCoverCodeIsLoggedUnderTheReleve)
{
  log.Open();
  ASSERT_TRUE(scale.Set("02"));
  COMBINELAYERS({makeWorkSpecies(5, 6, "9 ")}, scale, {}, false, 1, "    17");
  const std::vector<std::string> lines = logged();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "    17|Cover code '9' not part of Pair scale scale, value set to 1");
}

TEST(TransPerc, TransformsValues)
{
  GLOBAL global;
  setOGLOBAL(&global);
  // Transformation 2 gives the position, counted from 0, of the first bound that is not below the
  // value: 1.5 lies above 1 and within 2, so 2; 60 lies within 75, so 8. A value above the last
  // bound, such as 250, is cut to it and gives 9.
  global.aPerc2Ord = {0.01, 1, 2, 3, 6, 12, 25, 50, 75, 100};
  struct Case
  {
    double value;
    int transformation;
    double expected;
  };
  // Transformations 1 and 5 leave 37.5 alone, 3 gives the natural logarithm plus 1 but still 1 for
  // 0.5, 4 gives the square root, and 6 gives presence as 0 or 1.
  const Case cases[] = {
      {37.5, 1, 37.5}, {37.5, 5, 37.5}, {0, 2, 0},      {0.01, 2, 0}, {0.5, 2, 1},  {1, 2, 1},    {1.5, 2, 2},
      {60, 2, 8},      {100, 2, 9},     {250, 2, 9},    {0.5, 3, 1},  {1, 3, 1},    {100, 3, std::log(100.0) + 1},
      {16, 4, 4},      {0, 4, 0},       {0, 6, 0},      {0.1, 6, 1},  {80, 6, 1},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(TRANSPERC(c.value, c.transformation), c.expected) << c.value << " by " << c.transformation;
  // The user's own table: the value is first limited to its last bound.
  global.aPerc2Ord = {1, 5, 10, 20, 30, 40, 50, 60, 70, 80};
  EXPECT_DOUBLE_EQ(TRANSPERC(95, 2), 9);
  EXPECT_DOUBLE_EQ(TRANSPERC(5, 2), 1);
  setOGLOBAL(nullptr);
}

TEST(Standardize, MakesPercentagesOfTheTotal)
{
  const WorkSpeciesList out = STANDARDIZE({makeWorkSpecies(1, 0, "", 20), makeWorkSpecies(2, 0, "", 60)});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_DOUBLE_EQ(out[0].value, 25);
  EXPECT_DOUBLE_EQ(out[1].value, 75);
  const WorkSpeciesList zero = STANDARDIZE({makeWorkSpecies(1, 0, "", 0)});
  EXPECT_DOUBLE_EQ(zero[0].value, 0);
}

TEST(LetterCodes, RegroupsLayersByTheOldCodes)
{
  FakeCodes codes;
  codes.oldCodes = {{{10, 0}, "QUER_ROB"}, {{10, 1}, "QUER_RO1"}, {{20, 0}, "FAGU_SYL"}};
  const WorkSpeciesList out = LETTERCODE8_({makeWorkSpecies(10, 2, "", 30), makeWorkSpecies(10, 3, "", 20),
                                            makeWorkSpecies(10, 5, "", 10), makeWorkSpecies(20, 6, "", 40),
                                            makeWorkSpecies(20, 9, "", 50)},
                                           codes);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].key, "   100");  // layer 5 -> group 4, which the list lacks
  EXPECT_DOUBLE_EQ(out[0].value, 10);
  EXPECT_EQ(out[1].key, "   101");  // layers 2 and 3 -> group 1, merged
  // 30 and 20 merge as covers do: 100 - 70 * 80 / 100 = 44, not 50.
  EXPECT_DOUBLE_EQ(out[1].value, 44);
  EXPECT_EQ(out[2].key, "   200");  // layers 6 (lacking) and 9 -> 0, merged
  EXPECT_DOUBLE_EQ(out[2].value, 70);

  struct Case
  {
    const char* key;
    const char* expected;
  };
  // Species 10 has no code for layer 4 and falls back on its layer 0 code. A species missing from
  // the list gets its number centred in eight places filled with stars, the odd star at the right,
  // and the layer is dropped: 1236 is species 123 in layer 6.
  const Case cases[] = {{"   101", "QUER_RO1"}, {"   104", "QUER_ROB"}, {"   200", "FAGU_SYL"},
                        {"  1236", "**123***"}, {"123456", "*12345**"}, {"    77", "***7****"}};
  for (const Case& c : cases)
    EXPECT_EQ(LETTERCODE(c.key, codes), c.expected) << c.key;
}

TEST(ExclSpecies, LeavesOutSpeciesByTheirEcologicalValue)
{
  FakeCodes codes;
  codes.eco = {{{1, 2}, "T"}, {{2, 2}, "H"}, {{3, 1}, "1.00"}, {{4, 1}, "2.50"}};
  struct Case
  {
    int species;
    SpeciesExclusion exclusion;
    bool expected;
  };
  // An exclusion without field or values leaves out nothing. With the flag true, 1.00 equals 1 and
  // 2.50 equals 2.5; as texts they would differ.
  const Case cases[] = {
      {1, {}, false},
      {1, {2, {"T", "G"}, false}, true},
      {2, {2, {"T", "G"}, false}, false},
      {5, {2, {"T"}, false}, false},       // no ecological record
      {1, {1, {"T"}, false}, false},       // another field
      {3, {1, {"1"}, true}, true},         // numbers compare as numbers
      {4, {1, {"2.5", "7"}, true}, true},
      {4, {1, {"2"}, true}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EXCLSPECIES(c.species, c.exclusion, codes), c.expected) << c.species;
}
