/*
 * Checks how alike relevés are found to be, from the bare formula up to runs over whole databases.
 * The first tests stay in memory: pairs of key and cover become a CompareVector, and two vectors
 * give one similarity from 0 to 1. The database tests open relevés, call openResults, then
 * Calculate, and read the answer back from the shared work area "index", which Close removes
 * again. Generated data comes from fixed seeds, so a failure can be repeated with the same
 * numbers.
 */
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "analysis/compare_vector.h"
#include "analysis/tcompare.h"
#include "analysis_fixture.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/table/work_area.h"

using analysis_fixture::Record;
using analysis_fixture::Releve;

namespace {

CompareVector vec(const std::vector<std::pair<long, double>>& covers, int method)
{
  return CompareVector::fromCovers(covers, method);
}

TEST(CompareSimilarity, Cases)
{
  // The quantitative weight of a cover c is 2 ln(c + 1): cover 50 weighs about 7.86 and cover 0
  // weighs 0. Vectors with only zero covers therefore make the divisor a² + b² - ab zero, and the
  // expected answer is 0, not NaN.
  const double w50 = 2 * std::log(51.0);
  const double w10 = 2 * std::log(11.0);
  const struct
  {
    const char* name;
    std::vector<std::pair<long, double>> a, b;
    int method;
    double expected;
  } cases[] = {
      {"IdenticalQuantitative", {{1, 50}, {2, 10}}, {{1, 50}, {2, 10}}, kQuantitative, 1},
      {"IdenticalQualitative", {{1, 50}, {2, 10}}, {{1, 5}, {2, 90}}, kQualitative, 1},
      {"NothingShared", {{1, 50}}, {{2, 50}}, kQuantitative, 0},
      {"AllCoversZero", {{1, 0}, {2, 0}}, {{1, 0}, {2, 0}}, kQuantitative, 0},
      // Two shared of three each: 2 / (3 + 3 - 2).
      {"QualitativeShare", {{1, 1}, {2, 1}, {3, 1}}, {{2, 1}, {3, 1}, {4, 1}}, kQualitative, 0.5},
      // Shared species 1: ab = w50 w10; a² = w50² + w10², b² = w10².
      {"QuantitativeShare", {{1, 50}, {2, 10}}, {{1, 10}}, kQuantitative,
       w50 * w10 / (w50 * w50 + w10 * w10 + w10 * w10 - w50 * w10)},
      {"EmptyVectors", {}, {}, kQualitative, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case runs in both orders, because the similarity must not depend on which vector comes
    // first.
    EXPECT_NEAR(CompareVector::similarity(vec(c.a, c.method), vec(c.b, c.method)), c.expected, 1e-12);
    EXPECT_NEAR(CompareVector::similarity(vec(c.b, c.method), vec(c.a, c.method)), c.expected, 1e-12);
  }
}

// The packed set (a marked source probed by each target) and the pairwise
// merge give one answer; a key recorded twice is one entry of merged cover.
TEST(CompareSimilarity, PackedSetAgreesWithPairs)
{
  std::mt19937 random(11);
  std::vector<CompareVector> vectors;
  CompareVectors set;
  // Fifteen draws from only 60 keys make repeats within a vector and shared keys between vectors
  // likely. Odd and even vectors differ in method, so the two routes must also agree where a
  // qualitative vector meets a quantitative one.
  for (int v = 0; v < 40; ++v) {
    std::vector<std::pair<long, double>> covers;
    for (int s = 0; s < 15; ++s)
      covers.push_back({static_cast<long>(random() % 60) * 10 + 6, static_cast<double>(random() % 100)});
    vectors.push_back(vec(covers, v % 2 ? kQualitative : kQuantitative));
    set.add(vectors.back());
  }
  for (size_t a = 0; a < vectors.size(); ++a) {
    // The source has to be set before the probes, and setting the next one must leave no marks of
    // the previous, or later rows of this loop would differ from the pairwise result.
    set.setSource(vectors[a]);
    for (size_t b = 0; b < vectors.size(); ++b)
      EXPECT_NEAR(set.similarityToSource(b), CompareVector::similarity(vectors[a], vectors[b]), 1e-12) << a << " " << b;
  }
  // Covers of one key combine as independent layers: 50 + 50 - 50 * 50 / 100 = 75, hence the
  // perfect match with a single 75.
  const CompareVector twice = vec({{16, 50}, {16, 50}}, kQuantitative);
  EXPECT_EQ(twice.size(), 1u);
  EXPECT_NEAR(CompareVector::similarity(twice, vec({{16, 75}}, kQuantitative)), 1, 1e-12);
}

TEST(CompareIndex, KeepsTheFourBestAndSortsBySimilarity)
{
  // Index and resultText need no database or results table, so an empty DbEntry will do.
  TCOMPARE compare(DbEntry{}, analysis_fixture::scales());
  // 0.5625 is exact in binary, a true tie in the third decimal; it must round up to 0.563, where
  // rounding half to even would give 0.562.
  EXPECT_EQ(TCOMPARE::resultText("    12", 0.5625), "    12 (0.563)");
  EXPECT_EQ(TCOMPARE::resultText("     3", 1), "     3 (1.000)");
  compare.Index("     1", 0.2);
  compare.Index("     2", 0.9);
  EXPECT_EQ(compare.aIndex[0], "     2 (0.900)");
  EXPECT_EQ(compare.aIndex[1], "     1 (0.200)");
  EXPECT_EQ(compare.aIndex[2], std::string(13, ' '));
  // The list runs 2 3 1, then 2 3 1 4, then 2 5 3 1 as 0.7 pushes out 0.1, and last 2 6 5 3 as the
  // second 0.9 pushes out 0.2.
  for (const auto& [key, value] : std::vector<std::pair<const char*, double>>{
           {"     3", 0.5}, {"     4", 0.1}, {"     5", 0.7}, {"     6", 0.9}})
    compare.Index(key, value);
  // 0.1 fell out; of two equal 0.900 the earlier stays first.
  EXPECT_EQ(compare.aIndex[0], "     2 (0.900)");
  EXPECT_EQ(compare.aIndex[1], "     6 (0.900)");
  EXPECT_EQ(compare.aIndex[2], "     5 (0.700)");
  EXPECT_EQ(compare.aIndex[3], "     3 (0.500)");
  // Ten relevés form 10 * 9 / 2 = 45 pairs.
  EXPECT_EQ(TCOMPARE::Faculty(10), 45);
}

// Helpers to read the results while they are open, that is after openResults and before Close.
// Reading moves the record pointer of "index".
class CompareTest : public AnalysisTest
{
protected:
  // The results rows in the results' order: RELEVE, INDEX1 .. INDEX4 trimmed.
  std::vector<std::vector<std::string>> rows()
  {
    std::vector<std::vector<std::string>> all;
    WorkArea* results = Workspace::instance().area("index");
    for (results->goTop(); !results->eof(); results->skip()) {
      std::vector<std::string> row{results->getString("RELEVE")};
      for (int i = 1; i <= 4; ++i)
        row.push_back(results->getString("INDEX" + std::to_string(i)));
      all.push_back(row);
    }
    return all;
  }
  // The pointer refers into `all`, so it is valid only while that vector lives; a relevé without a
  // row gives null. The number is padded to six places because RELEVE is stored right-aligned.
  const std::vector<std::string>* rowOf(const std::vector<std::vector<std::string>>& all, long releve)
  {
    char key[8];
    std::snprintf(key, sizeof key, "%6ld", releve);
    for (const auto& row : all)
      if (row[0] == key)
        return &row;
    return nullptr;
  }
};

} // namespace

TEST_F(CompareTest, WithinOneDatabase)
{
  // Relevé 4 repeats relevé 1 in another year, 5 repeats it with one species moved to layer 1, 2
  // shares no species with it, and 3 is empty.
  openReleves({{1, {{1, "a"}, {2, "b"}}},
               {2, {{5, "a"}}},
               {3, {}},
               {4, {{1, "a"}, {2, "b"}}, "20230101"},
               {5, {{1, "a", 1}, {2, "b"}}}});
  TCOMPARE compare(global.aDbfSels.front(), analysis_fixture::scales());
  EXPECT_FALSE(compare.lDifferent);
  ASSERT_TRUE(compare.openResults());
  SilentMeter meter;
  ASSERT_TRUE(compare.Calculate(&meter));
  const auto all = rows();
  // Within one database a relevé is compared only with those after it, so five relevés give four
  // rows. The empty relevé 3 keeps its row but is nobody's target, which leaves the fourth place
  // of relevé 1 blank.
  ASSERT_EQ(all.size(), 4u) << "the last relevé gets no row";
  EXPECT_EQ(all.front()[1].substr(7), "(1.000)") << "the best similarity comes first";
  EXPECT_EQ(all.back()[1], "Not compared  ") << "relevés not compared come last";
  EXPECT_EQ(rowOf(all, 1)->at(1), "     4 (1.000)");
  EXPECT_EQ(rowOf(all, 1)->at(2), "     5 (1.000)") << "without layers the layers' covers merge";
  EXPECT_EQ(rowOf(all, 1)->at(3), "     2 (0.000)");
  EXPECT_EQ(rowOf(all, 1)->at(4), std::string(14, ' '));
  EXPECT_EQ(rowOf(all, 3)->at(1), "Not compared  ");
  EXPECT_EQ(rowOf(all, 2)->at(1), "     4 (0.000)");
  EXPECT_EQ(rowOf(all, 4)->at(1).substr(0, 6), "     5");
  EXPECT_EQ(rowOf(all, 5), nullptr);

  // Same year only: relevé 4 (2023) is no target of relevé 1 (2024).
  compare.lYear = true;
  ASSERT_TRUE(compare.Calculate(&meter));
  EXPECT_EQ(rowOf(rows(), 1)->at(1).substr(0, 6), "     5");
  // With layers, species 1 in layer 1 differs from species 1 in layer 6.
  compare.lYear = false;
  compare.lLayers = true;
  // Relevés 1 and 5 now share one of two entries each, 1 / (2 + 2 - 1) = 0.333; the qualitative
  // method keeps the covers out of it.
  compare.nMethod = kQualitative;
  ASSERT_TRUE(compare.Calculate(&meter));
  const auto layered = rows();
  EXPECT_EQ(rowOf(layered, 1)->at(1), "     4 (1.000)");
  EXPECT_EQ(rowOf(layered, 1)->at(2), "     5 (0.333)");

  const std::string path = dir.path() + "index.txt";
  ASSERT_TRUE(compare.Save(path));
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // One line is 72 characters: the number (6), the arrow with its blanks (4), four places of 14
  // plus a blank (60), and CR LF (2).
  EXPECT_EQ(text.str().substr(0, 72),
            "     1 ->      4 (1.000)      5 (0.333)      2 (0.000) " + std::string(15, ' ') + "\r\n");
  // Stop: a cancelled meter ends the run; the header record is as it was.
  WorkArea* hab = Workspace::instance().area("hab");
  hab->goTo(2);
  TCOMPARE stopped(global.aDbfSels.front(), analysis_fixture::scales());
  ASSERT_TRUE(stopped.openResults());
  SilentMeter stop;
  stop.cancel();
  // Being stopped is not a failure: Calculate still returns true, but leaves no rows.
  ASSERT_TRUE(stopped.Calculate(&stop));
  EXPECT_TRUE(rows().empty());
  EXPECT_EQ(hab->recno(), 2u);
  // Closing erases the results and scopes the species table to the current relevé again.
  stopped.Close();
  EXPECT_FALSE(Workspace::instance().used("index"));
  EXPECT_FALSE(std::filesystem::exists(stopped.cFile + ".dbf"));
  EXPECT_EQ(Workspace::instance().area("abu")->keyCount(), 1u) << "relevé 2 has one species record";
}

// A generated database of random relevés with planted copies (each copy a
// new relevé number, in another position of the table) and a second database
// that holds copies of some of them.
TEST_F(CompareTest, FindsPlantedDuplicates)
{
  std::mt19937 random(20261218);
  const char codes[] = "abcdefghi";
  std::vector<Releve> releves;
  for (long n = 1; n <= 60; ++n) {
    Releve r{n, {}};
    std::set<int> species;
    while (species.size() < 12)
      species.insert(static_cast<int>(random() % 300) + 1);
    // The braced list is evaluated left to right, so the cover code is drawn before the layer and
    // the data stays repeatable.
    for (int s : species)
      r.records.push_back({s, std::string(1, codes[random() % 9]), static_cast<int>(random() % 2) * 3 + 6});
    releves.push_back(r);
  }
  const std::map<long, long> planted = {{5, 61}, {17, 62}, {40, 63}};
  for (const auto& [original, copy] : planted) {
    // Relevé n sits at index n - 1. Copies go to the end, so the original's row names the copy and
    // not the reverse.
    Releve r = releves[original - 1];
    r.number = copy;
    releves.push_back(r);
  }
  openReleves(releves);
  TCOMPARE compare(global.aDbfSels.front(), analysis_fixture::scales());
  ASSERT_TRUE(compare.openResults());
  ASSERT_TRUE(compare.Calculate(nullptr));
  const auto all = rows();
  ASSERT_EQ(all.size(), 62u);
  for (size_t i = 0; i < planted.size(); ++i)
    EXPECT_EQ(all[i][1].substr(7), "(1.000)") << i;
  for (const auto& [original, copy] : planted)
    EXPECT_EQ(xbase_text::trim(rowOf(all, original)->at(1).substr(0, 6)), std::to_string(copy));
  EXPECT_EQ(all[3][1].substr(7, 3), "(0.") << "no other pair is identical";

  // Against another database holding copies of relevés 5 and 40 under new numbers.
  compare.Close();
  const std::string other = dir.path() + "Other/";
  analysis_fixture::writeDatabase(other, {{500, releves[4].records}, {900, {{1, "a"}}}, {400, releves[39].records}});
  DbEntry second;
  second.name = "Other";
  second.folder = other;
  TCOMPARE across(second, analysis_fixture::scales());
  EXPECT_TRUE(across.lDifferent);
  ASSERT_TRUE(across.openResults());
  ASSERT_TRUE(across.Calculate(nullptr));
  const auto found = rows();
  // Against another database there is no "later relevés only" rule, so all 63 sources get a row,
  // and 61, the copy of 5, finds 500 as well.
  ASSERT_EQ(found.size(), 63u) << "every source relevé gets a row";
  EXPECT_EQ(rowOf(found, 5)->at(1), "   500 (1.000)");
  EXPECT_EQ(rowOf(found, 40)->at(1), "   400 (1.000)");
  EXPECT_EQ(rowOf(found, 61)->at(1), "   500 (1.000)");
  const std::vector<std::string> lines = across.LoadReleve(500, true);
  EXPECT_EQ(lines.size(), releves[4].records.size());
  across.Close();
  EXPECT_FALSE(Workspace::instance().used("_hab"));
}

TEST_F(CompareTest, AnotherDatabaseThatCannotOpen)
{
  openReleves({{1, {{1, "a"}}}});
  DbEntry missing;
  missing.name = "Gone";
  missing.folder = dir.path() + "Gone/";
  TCOMPARE compare(missing, analysis_fixture::scales());
  // The results table does not depend on the other database, so the missing folder shows only in
  // Calculate, as false and an alert.
  ASSERT_TRUE(compare.openResults());
  EXPECT_FALSE(compare.Calculate(nullptr));
  const std::vector<std::string> alerts = testUi.texts("alert");
  ASSERT_FALSE(alerts.empty());
  EXPECT_EQ(alerts.back().substr(0, 29), "Unable to open database GONE\n");
}
