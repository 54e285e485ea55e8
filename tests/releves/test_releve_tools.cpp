/*
 * Exercises the tools that rewrite species records or combine relevés, from conversion tables and
 * synonyms to merged relevés and averaged subplots. The table tests share a fixture that writes a
 * small database to disk and opens it; a test then calls one tool and compares the species
 * records, the logged lines and the alerts with what it expects. build() has to run before a tool
 * is called, and the log must be opened before its lines are read. Two further tests check the
 * weighting and averaging arithmetic directly on values in memory, without tables.
 */
#include "releves/combine_releves.h"
#include "releves/releve_tools.h"

#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "foundation/log/errors.h"
#include "foundation/settings/global.h"
#include "foundation/tables/index_def.h"
#include "foundation/tables/opendbase.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "releve_fixture.h"
#include "releves/selection.h"
#include "species/flora.h"
#include "species/species_list_table.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

using S = std::string;

// One species record: relevé, species, cover code, layer.
struct Rec
{
  long releve;
  int species;
  const char* code;
  int layer;
};

// One header row: number, cover scale, area, plot, subplot, a number with missing marks, a text.
struct Head
{
  long releve;
  const char* scale;
  double area;
  const char* plot;
  const char* subplot;
  // The mark is -999 in these tests; as "-999.0" it just fills the six characters of the PH field.
  double ph;
  const char* author;
};

// A database "Combine" made for these tests and opened as hab and abu.
class ReleveToolsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    env = std::make_unique<releve_fixture::Environment>(dir.path(), 1, 1);
    // Scale 00 takes the cover code itself as a percentage, so code "20" means 20 percent. Scale
    // 01 pairs codes, padded to the two characters of COVER_CODE, with covers. A header with scale
    // "77" matches neither row, which is how the tests get an unknown scale.
    env->global.aCoverScales = {CoverScaleRow{S("00"), S("Percentage"), S("PERC")},
                                CoverScaleRow{S("01"), S("Three codes"), S("TC"), S("1 "), 5.0, S("2 "), 20.0, S("3 "),
                                              40.0, S("4 "), 35.0}};
    env->global.aDict = {DictGroup(), DictGroup()};
    // The tools reach the log through this global pointer, so it must be set before one of them
    // runs.
    setOERRORS(&log);
  }
  void TearDown() override
  {
    log.CloseDatabase();
    // The log is a member of the fixture and dies with it; clearing the global pointer first keeps
    // it from dangling into the next test.
    setOERRORS(nullptr);
    env.reset();
  }

  // Writes both tables and the remarks table anew, then opens them for the tools. It can be called
  // repeatedly within one test, and what an earlier call or tool left behind is replaced.
  void build(const std::vector<Head>& heads, const std::vector<Rec>& records)
  {
    // The areas from an earlier build() still hold these files, so they are closed before the
    // files are created again.
    Workspace::instance().close("hab");
    Workspace::instance().close("abu");
    Workspace::instance().close("rem");
    folder = env->access.cLocQdDir + "Combine/";
    std::filesystem::create_directories(folder);
    // The order of the fields matters: the subplot tests name PLOT and SUBPLOT by their position
    // counted from 1, here 3 and 4. A field inserted before them shifts those numbers.
    WorkArea::create(folder + "qdhabita.dbf", {{"RELEVE_NR", 'N', 6, 0}, {"AUTHOR", 'C', 20, 0}, {"PLOT", 'C', 8, 0},
                                              {"SUBPLOT", 'C', 4, 0}, {"SURF_AREA", 'N', 8, 1}, {"COVERSCALE", 'C', 2, 0},
                                              {"PH", 'N', 6, 1}, {"REMARKS", 'C', 56, 0}});
    WorkArea::create(folder + "qdabund.dbf", {{"RELEVE_NR", 'N', 6, 0}, {"SPECIES_NR", 'N', 5, 0},
                                             {"COVER_CODE", 'C', 2, 0}, {"LAYER", 'N', 1, 0}});
    WorkArea::create(folder + "remarks.dbf", {{"RELEVE_NR", 'N', 6, 0}, {"REMARKS", 'C', 25, 0}});
    TableStatus status;
    {
      // The filling areas use names of their own and live only in this block, so both are closed
      // before openTables() opens the same files as hab and abu.
      auto hab = WorkArea::open(folder + "qdhabita.dbf", "fill_hab", {false, false}, status);
      for (const Head& h : heads) {
        hab->appendBlank();
        hab->putDouble("RELEVE_NR", h.releve);
        hab->putString("AUTHOR", h.author);
        hab->putString("PLOT", h.plot);
        hab->putString("SUBPLOT", h.subplot);
        hab->putDouble("SURF_AREA", h.area);
        hab->putString("COVERSCALE", h.scale);
        hab->putDouble("PH", h.ph);
        // The text differs for each relevé, so a test can tell from which one a combined relevé
        // took its remarks.
        hab->putString("REMARKS", "Remarks of " + std::to_string(h.releve));
        hab->commit();
      }
      auto abu = WorkArea::open(folder + "qdabund.dbf", "fill_abu", {false, false}, status);
      for (const Rec& r : records) {
        abu->appendBlank();
        abu->putDouble("RELEVE_NR", r.releve);
        abu->putDouble("SPECIES_NR", r.species);
        abu->putString("COVER_CODE", r.code);
        abu->putDouble("LAYER", r.layer);
        abu->commit();
      }
    }
    ASSERT_TRUE(releve_fixture::openTables(folder));
    DbEntry db;
    // Selection rows are matched by this name: a row added for "Elsewhere" does not count among
    // the relevés of the open database.
    db.name = "Combine";
    db.folder = folder;
    env->global.aDbfSels = {db};
  }

  // Every species record as "releve:species/layer=code", in record order, deleted ones left out.
  std::vector<std::string> records() const
  {
    std::vector<std::string> out;
    WorkArea* abu = Workspace::instance().area("abu");
    // The index order is set aside because the expected lists follow the sequence in which records
    // were written. It is put back at the end; the scope, cleared so that no record is hidden, is
    // not restored.
    const std::string order = abu->order();
    abu->clearScope();
    abu->setOrder("");
    for (abu->goTop(); !abu->eof(); abu->skip())
      out.push_back(std::to_string(static_cast<long>(abu->getDouble("RELEVE_NR"))) + ":" +
                    std::to_string(static_cast<long>(abu->getDouble("SPECIES_NR"))) + "/" +
                    std::to_string(static_cast<long>(abu->getDouble("LAYER"))) + "=" +
                    xbase_text::trim(abu->getString("COVER_CODE")));
    abu->setOrder(order);
    return out;
  }
  // Joins each logged line as "number|message". The relevé number comes right-aligned in six
  // characters, so relevé 3 reads "     3|...".
  std::vector<std::string> logged() const
  {
    std::vector<std::string> lines;
    for (const ErrorLine& line : log.Lines())
      lines.push_back(line.releveNr + "|" + line.message);
    return lines;
  }
  // Creates a conversion table and fills it. With `layers` false the two layer fields do not exist
  // at all, and the layer texts in the rows are ignored.
  void writeConversion(const std::string& path, const std::vector<SpeciesConversion>& rows, bool layers)
  {
    std::vector<DbfField> fields = {{"OLD_NR", 'N', 5, 0}, {"NEW_NR", 'N', 5, 0}};
    if (layers) {
      fields.push_back({"OLD_LAYER", 'C', 1, 0});
      fields.push_back({"NEW_LAYER", 'C', 1, 0});
    }
    WorkArea::create(path, fields);
    TableStatus status;
    auto conv = WorkArea::open(path, "fill_conv", {false, false}, status);
    for (const SpeciesConversion& r : rows) {
      conv->appendBlank();
      conv->putDouble("OLD_NR", static_cast<double>(r.oldNr));
      conv->putDouble("NEW_NR", static_cast<double>(r.newNr));
      if (layers) {
        conv->putString("OLD_LAYER", r.oldLayer);
        conv->putString("NEW_LAYER", r.newLayer);
      }
      conv->commit();
    }
  }

  // Declared first because the log is built from its path. Members are destroyed in reverse order,
  // so the directory object outlives the log and the environment.
  TempDir dir;
  TestUi ui;
  ERRORS log{dir.path()};
  std::unique_ptr<releve_fixture::Environment> env;
  std::string folder;
};

// Areas of 100 and 300 give weights of 1 to 3 in a merge. Both relevés are subplots of plot A, so
// the same data also serves the subplot tool.
const std::vector<Head> kTwoReleves = {{1, "00", 100, "A", "1", 5, "Ann"}, {2, "00", 300, "A", "2", 6, "Bob"}};

} // namespace

TEST_F(ReleveToolsTest, ConversionTablesChangeEachRecordOnce)
{
  struct Case
  {
    const char* name;
    std::vector<SpeciesConversion> rows;
    std::vector<std::string> expected;
    // The value the tool must return: records changed plus records deleted.
    long count;
  };
  // Species 1 occurs in layer 0 and in layer 3, so the cases can show which layers a row reaches.
  const std::vector<Rec> recs = {{1, 1, "5", 0}, {1, 2, "6", 0}, {2, 1, "7", 3}, {2, 9, "8", 0}};
  // In the first case record 1:1 becomes 2 and stays there; if the rows chained, it would end as
  // 3. A row from a species to itself with a blank old layer moves layer 0 alone, so 2:1 in layer
  // 3 keeps its place. In the last case a 0 on either side, or an identical pair and layer, makes
  // the row void.
  const std::vector<Case> cases = {
      {"rows 1->2 and 2->3 do not chain", {{1, 2, "", ""}, {2, 3, "", ""}}, {"1:2/0=5", "1:3/0=6", "2:2/3=7", "2:9/0=8"}, 3},
      {"-1 deletes", {{9, -1, "", ""}}, {"1:1/0=5", "1:2/0=6", "2:1/3=7"}, 1},
      {"a species onto itself with a new layer moves layer 0", {{1, 1, "", "4"}}, {"1:1/4=5", "1:2/0=6", "2:1/3=7", "2:9/0=8"}, 1},
      {"an old layer limits the row", {{1, 5, "3", ""}}, {"1:1/0=5", "1:2/0=6", "2:5/3=7", "2:9/0=8"}, 1},
      {"rows that change nothing are skipped", {{1, 1, "", ""}, {0, 4, "", ""}, {2, 0, "", ""}, {1, 1, "3", "3"}},
       {"1:1/0=5", "1:2/0=6", "2:1/3=7", "2:9/0=8"}, 0},
  };
  // The species table held alone (a bulk update), and open elsewhere too (record by record under the file lock).
  for (bool elsewhere : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (elsewhere ? ", table open elsewhere" : ""));
      // Each case needs fresh records, since the call before it has changed them.
      build(kTwoReleves, recs);
      const std::string path = dir.path() + "conv.dbf";
      writeConversion(path, c.rows, true);
      TableStatus status;
      std::unique_ptr<WorkArea> other;
      // A second area on the same file keeps the tool from holding the table alone. The result and
      // the count must be the same either way.
      if (elsewhere)
        other = WorkArea::open(folder + "qdabund.dbf", "other", {true, true}, status);
      // With a table path the pairs come from the file, so the single pair is passed as 0, 0 with
      // blank layers. The range 1 to 999999 covers all numbers a six-digit field can hold above 0.
      EXPECT_EQ(REPLACESPECIES_(true, 1, 999999, 0, 0, path, "", ""), c.count);
      // Closed here so that the next build() can create the file again.
      other.reset();
      EXPECT_EQ(records(), c.expected);
    }
}

// Without a table path the arguments after the range are old and new species, then, after the
// empty path, old and new layer.
TEST_F(ReleveToolsTest, OnePairInARangeAndLayer)
{
  const std::vector<Head> heads = {{1, "00", 1, "", "", 0, ""}, {2, "00", 1, "", "", 0, ""}, {3, "00", 1, "", "", 0, ""}};
  const std::vector<Rec> recs = {{1, 7, "5", 1}, {2, 7, "5", 1}, {2, 7, "6", 2}, {3, 7, "5", 1}};
  build(heads, recs);
  // Two records match: relevé 1 lies outside the range 2 to 3, and 2:7 in layer 2 is not in layer
  // 1.
  EXPECT_EQ(REPLACESPECIES_(true, 2, 3, 7, 8, "", "1", "5"), 2);
  EXPECT_EQ(records(), (std::vector<std::string>{"1:7/1=5", "2:8/5=5", "2:7/2=6", "3:8/5=5"}));
  // A blank old layer matches every layer.
  EXPECT_EQ(REPLACESPECIES_(true, 1, 2, 7, 9, "", "", ""), 2);
  // The blank new layer leaves layers 1 and 2 as they were. Relevé 3 lies outside the range 1 to
  // 2, and the earlier 2:8 no longer holds species 7.
  EXPECT_EQ(records(), (std::vector<std::string>{"1:9/1=5", "2:8/5=5", "2:9/2=6", "3:8/5=5"}));
}

TEST_F(ReleveToolsTest, ReplacementThatLeavesTwoRecordsIsLoggedAndKept)
{
  // Relevé 2 held species 3 twice before and is not changed: no line for it.
  build(kTwoReleves, {{1, 1, "5", 0}, {1, 2, "6", 0}, {2, 3, "5", 0}, {2, 3, "6", 0}});
  log.Open();
  // One record changes, 1:1 to 2, and it meets the 1:2 already there. The tool neither joins nor
  // deletes the pair; the doubling is only reported.
  EXPECT_EQ(REPLACESPECIES_(true, 1, 2, 1, 2, "", "", ""), 1);
  EXPECT_EQ(records(), (std::vector<std::string>{"1:2/0=5", "1:2/0=6", "2:3/0=5", "2:3/0=6"}));
  const std::vector<std::string> lines = logged();
  ASSERT_EQ(lines.size(), 1u);
  // Only the number and a fragment of the message are compared, so the rest of the wording can
  // change without breaking the test.
  EXPECT_EQ(lines[0].substr(0, 7), "     1|");
  EXPECT_NE(lines[0].find("more than once"), std::string::npos);
}

TEST_F(ReleveToolsTest, ProperConversionFiles)
{
  const std::string good = dir.path() + "good.dbf";
  // Written without layer fields: the two number fields are enough for a proper file.
  writeConversion(good, {{1, 2, "", ""}}, false);
  const std::string wrong = dir.path() + "wrong.dbf";
  // NEW_NR is present and only OLD_NR is missing; one absent name already makes the file improper.
  WorkArea::create(wrong, {{"OLD", 'N', 5, 0}, {"NEW_NR", 'N', 5, 0}});
  const std::string garbage = dir.path() + "garbage.dbf";
  { std::ofstream(garbage) << "not a table at all"; }
  struct Case
  {
    std::string path;
    bool proper;
    std::string message;
  };
  const Case cases[] = {
      {"", false, ""},
      {good, true, ""},
      {wrong, false, "Both field names 'NEW_NR' and 'OLD_NR' are not present in the dbase file!"},
      {garbage, false, codepage::upper(garbage) + " is not a proper file!"},
      {dir.path() + "missing.dbf", false, codepage::upper(dir.path() + "missing.dbf") + " is not a proper file!"},
  };
  for (const Case& c : cases) {
    // Alerts pile up in the test interface, so those of the previous case are dropped first.
    ui.clear();
    EXPECT_EQ(PROPERCONVFILE(c.path), c.proper) << c.path;
    // An empty message stands for no alert at all: an empty path is refused silently.
    const std::vector<std::string> expected = c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message};
    EXPECT_EQ(ui.texts("alert"), expected) << c.path;
  }
}

// Each cover is weighted by the area of its relevé and divided by the total area; a species absent
// from a relevé counts as 0 there. If one area is 0, all weights become 1 and the total is the
// number of relevés.
TEST(CombineArithmetic, AreaWeightedMeans)
{
  struct Case
  {
    const char* name;
    std::vector<WeightedReleve> releves;
    double area;
    bool missing;
    std::vector<std::pair<std::string, double>> covers;
  };
  // First case: (20 x 100 + 40 x 300) / 400 = 35. Second: three relevés weigh 1 each, so species 5
  // gets (20 + 40) / 3 = 20 and species 6 gets 30 / 3 = 10. Third: 0.01 x 100 / 200 = 0.005 is
  // raised to 0.1. The keys are the species number in five characters followed by the layer, so "
  // 62" is species 6 in layer 2.
  const std::vector<Case> cases = {
      {"100 and 300 square metres", {{100, {makeWorkSpecies(5, 0, "", 20)}}, {300, {makeWorkSpecies(5, 0, "", 40)}}}, 400, false,
       {{"    50", 35}}},
      {"an area of 0 weighs every relevé 1", {{0, {makeWorkSpecies(5, 0, "", 20)}}, {300, {makeWorkSpecies(5, 0, "", 40)}},
        {50, {makeWorkSpecies(6, 2, "", 30)}}}, 3, true, {{"    50", 20}, {"    62", 10}}},
      {"tiny covers stay at least 0.1", {{100, {makeWorkSpecies(5, 0, "", 0.01)}}, {100, {}}}, 200, false, {{"    50", 0.1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MergedReleve merged = mergeCovers(c.releves);
    EXPECT_DOUBLE_EQ(merged.totalArea, c.area);
    EXPECT_EQ(merged.areaMissing, c.missing);
    // The sizes must agree before the loop indexes both lists.
    ASSERT_EQ(merged.species.size(), c.covers.size());
    for (size_t i = 0; i < c.covers.size(); ++i) {
      EXPECT_EQ(merged.species[i].key, c.covers[i].first);
      EXPECT_NEAR(merged.species[i].value, c.covers[i].second, 1e-9);
    }
  }
}

TEST(CombineArithmetic, SubplotsAveragedOrSummed)
{
  // Fields: RELEVE_NR, PLOT, SUBPLOT, PH, AUTHOR.
  const std::vector<char> types = {'N', 'C', 'N', 'N', 'C'};
  auto header = [](double nr, const char* plot, double sub, double ph, const char* author) {
    return std::vector<XbValue>{XbValue::number(nr), XbValue::text(plot), XbValue::number(sub), XbValue::number(ph),
                                XbValue::text(author)};
  };
  for (bool sum : {false, true}) {
    SCOPED_TRACE(sum ? "sum" : "average");
    // The 2 and 3 are the positions of PLOT and SUBPLOT counted from 1, and -999 is the value
    // treated as missing. `sum` affects the covers only; numeric header fields are averaged in
    // both modes.
    SubplotCombiner c(types, 2, 3, -999, sum);
    // Plot A is interrupted by plot B, so the combiner has to gather subplots by plot value and
    // not by adjacency. Two subplots of A have no species but still count in the divisor of the
    // covers.
    c.add("A", header(1, "A", 1, 5, "Ann"), {{10, 10.0}});
    c.add("B", header(2, "B", 1, -999, "Bob"), {{11, 50.0}});
    c.add("A", header(3, "A", 2, -999, "Cy"), {});
    c.add("A", header(4, "A", 3, 7, "Di"), {{10, 10.0}, {12, 4.0}});
    c.add("A", header(5, "A", 4, 6, "Ed"), {});
    const std::vector<SubplotCombiner::Plot> plots = c.plots();
    ASSERT_EQ(plots.size(), 2u);
    EXPECT_EQ(plots[0].value, "A");
    EXPECT_EQ(plots[0].subplots, 4);
    // (5 + 7 + 6) / 3 = 6; the divisor is the number of values present, not the four subplots.
    EXPECT_DOUBLE_EQ(plots[0].header[3].asNumber(), 6);  // the missing mark left out of the mean
    // Text fields come from the first subplot added to the plot.
    EXPECT_EQ(plots[0].header[4].asText(), "Ann");
    ASSERT_EQ(plots[0].species.size(), 2u);
    // Species 10 has 10 + 10 = 20, divided by four subplots gives 5; species 12 has 4 in a single
    // subplot, hence 1.
    EXPECT_DOUBLE_EQ(plots[0].species[0].second, sum ? 20 : 5);
    EXPECT_DOUBLE_EQ(plots[0].species[1].second, sum ? 4 : 1);
    EXPECT_DOUBLE_EQ(plots[1].header[3].asNumber(), 0);  // every value missing
  }
}

TEST_F(ReleveToolsTest, MergesSelectedRelevesIntoANewOne)
{
  // Species 6 stands only in relevé 2, in two layers, so it tests both the joining of layers and
  // the weight of a relevé where a species is absent.
  build(kTwoReleves, {{1, 5, "20", 0}, {2, 5, "40", 0}, {2, 6, "10", 6}, {2, 6, "30", 7}});
  env->selection->AddRow(1, "Combine", "", "");
  env->selection->AddRow(2, "Combine", "", "");
  env->selection->AddRow(2, "Elsewhere", "", "");  // another database's relevé 2
  ASSERT_EQ(env->selection->RelevesOfOpen(), (std::vector<long>{1, 2}));
  // The new relevé gets the highest number in use plus one, and that number is returned.
  EXPECT_EQ(MERGERELEVES_(false), 3);
  // The new records are appended behind the old ones, so the last two belong to relevé 3. The 37
  // is the cover of overlapping layers: 1 - 0.9 x 0.7 = 0.37. The 27.75 is stored as the whole
  // percentage 28.
  const std::vector<std::string> all = records();
  // 5: (20 x 100 + 40 x 300) / 400 = 35; 6: layers 6 and 7 combined to 37 in relevé 2, weighed 300 of 400 (27.75).
  EXPECT_EQ(std::vector<std::string>(all.end() - 2, all.end()), (std::vector<std::string>{"3:5/0=35", "3:6/0=28"}));
  WorkArea* hab = Workspace::instance().area("hab");
  hab->setOrder("releve_nr");
  // The index key is the relevé number right-aligned in six characters; a shorter key would not
  // match.
  hab->seek("     3");
  ASSERT_TRUE(hab->found());
  // The area is the sum 100 + 300, while the text fields and the remarks come from the first
  // selected relevé.
  EXPECT_DOUBLE_EQ(hab->getDouble("SURF_AREA"), 400);
  EXPECT_EQ(xbase_text::trim(hab->getString("AUTHOR")), "Ann");
  EXPECT_EQ(xbase_text::trim(hab->getString("REMARKS")), "Remarks of 1");
}

// Relevé 3 has a scale that is not in the list, so it is logged and left out while the merge goes
// on. Relevé 1 has area 0, so the remaining two weigh 1 each: (20 + 40) / 2 = 30.
TEST_F(ReleveToolsTest, MergeWithAMissingAreaAndAnUnknownScale)
{
  build({{1, "00", 0, "", "", 0, "Ann"}, {2, "00", 300, "", "", 0, "Bob"}, {3, "77", 10, "", "", 0, "Cy"}},
        {{1, 5, "20", 0}, {2, 5, "40", 0}, {3, 5, "90", 0}});
  for (long r : {1, 2, 3})
    env->selection->AddRow(r, "Combine", "", "");
  log.Open();
  EXPECT_EQ(MERGERELEVES_(true), 4);
  EXPECT_EQ(records().back(), "4:5/0=30");
  EXPECT_EQ(ui.texts("alert"),
            std::vector<std::string>{"Unable to calculate the plot area\r\nbecause of missing values in one or more releves"});
  EXPECT_EQ(logged(), (std::vector<std::string>{"     3|Wrong coverscale, 77"}));
  WorkArea* hab = Workspace::instance().area("hab");
  hab->setOrder("releve_nr");
  hab->seek("     4");
  ASSERT_TRUE(hab->found());
  // With an area missing, the stored value is the sum of the weights, 1 + 1, not an area; relevé 3
  // and its 10 do not enter.
  EXPECT_DOUBLE_EQ(hab->getDouble("SURF_AREA"), 2);
}

// Relevé 5 has a blank PLOT and belongs to no plot, so its cover of 80 must not show up. The
// request sets no missing mark, yet the -999 of relevé 2 is skipped, so that mark is the default.
TEST_F(ReleveToolsTest, SubplotsBecomePlots)
{
  build({{1, "00", 1, "A", "1", 5, "Ann"},
         {2, "00", 1, "A", "2", -999, "Bob"},
         {3, "00", 1, "A", "3", 7, "Cy"},
         {4, "00", 1, "A", "4", 6, "Di"},
         {5, "00", 1, "", "5", 9, "Ed"}},
        {{1, 10, "10", 0}, {3, 10, "10", 2}, {3, 11, "40", 0}, {5, 10, "80", 0}});
  SubplotRequest request;
  request.plotField = 3;
  request.subplotField = 4;
  EXPECT_EQ(SUBPLOTS2PLOTS_(request), 1);
  const std::vector<std::string> all = records();
  // Covers are divided by the four subplots of A: species 10 gives (10 + 10) / 4 = 5, its layers 0
  // and 2 joined in layer 0, and species 11 gives 40 / 4 = 10.
  EXPECT_EQ(std::vector<std::string>(all.end() - 2, all.end()), (std::vector<std::string>{"6:10/0=5", "6:11/0=10"}));
  WorkArea* hab = Workspace::instance().area("hab");
  hab->setOrder("releve_nr");
  hab->seek("     6");
  ASSERT_TRUE(hab->found());
  EXPECT_DOUBLE_EQ(hab->getDouble("PH"), 6);
  EXPECT_EQ(xbase_text::trim(hab->getString("PLOT")), "A");
  EXPECT_EQ(xbase_text::trim(hab->getString("SUBPLOT")), "");
  EXPECT_EQ(xbase_text::trim(hab->getString("COVERSCALE")), "00");
  EXPECT_EQ(xbase_text::trim(hab->getString("AUTHOR")), "Ann");

  request.sum = true;
  // The second run meets relevé 6, which has plot A but a blank SUBPLOT, and does not take it for
  // a subplot: species 11 sums to 40, where including it would give 50.
  EXPECT_EQ(SUBPLOTS2PLOTS_(request), 1);
  EXPECT_EQ(records().back(), "7:11/0=40");
}

// A subplot whose number is blank holds no value there: the plot's mean is
// taken over the others, and a plot where no subplot holds one gets 0.
TEST_F(ReleveToolsTest, BlankSubplotNumbersAreLeftOutOfTheMean)
{
  build({{1, "00", 1, "A", "1", 5, "Ann"},
         {2, "00", 1, "A", "2", 0, "Bob"},
         {3, "00", 1, "A", "3", 6, "Cy"},
         {4, "00", 1, "B", "1", 0, "Di"}},
        {{1, 10, "10", 0}, {4, 10, "10", 0}});
  WorkArea* hab = Workspace::instance().area("hab");
  hab->setOrder("releve_nr");
  for (const char* key : {"     2", "     4"}) {
    hab->seek(key);
    ASSERT_TRUE(hab->found());
    // The tables are open for shared use here, so the record is locked before it is changed.
    ASSERT_TRUE(hab->lockRecord().isOk());
    // build() can only write a number, and a written 0 is a value. Blanking the field is what
    // makes it hold none.
    hab->putBlank("PH");
    hab->commit();
    hab->unlock();
  }
  SubplotRequest request;
  request.plotField = 3;
  request.subplotField = 4;
  EXPECT_EQ(SUBPLOTS2PLOTS_(request), 2);
  hab->setOrder("releve_nr");
  // PH is compared as text over its full width, so a written "0.0" is told from a blank. Plot A
  // gives (5 + 6) / 2 = 5.5; with the blank counted as 0 it would be 3.7.
  const struct
  {
    const char* key;
    const char* ph;
  } plots[] = {{"     5", "   5.5"}, {"     6", "   0.0"}};
  for (const auto& p : plots) {
    SCOPED_TRACE(p.key);
    hab->seek(p.key);
    ASSERT_TRUE(hab->found());
    EXPECT_EQ(hab->getString("PH"), p.ph);
  }
}

// Unlike the merge, which skips a relevé with an unknown scale, the subplot tool gives up as a
// whole and returns -1. Relevé 2 has no species records, so its header alone is enough to stop the
// run.
TEST_F(ReleveToolsTest, UnknownScaleStopsTheSubplotsWithoutWriting)
{
  build({{1, "00", 1, "A", "1", 5, "Ann"}, {2, "77", 1, "A", "2", 6, "Bob"}}, {{1, 10, "10", 0}});
  SubplotRequest request;
  request.plotField = 3;
  request.subplotField = 4;
  EXPECT_EQ(SUBPLOTS2PLOTS_(request), -1);
  EXPECT_EQ(records(), (std::vector<std::string>{"1:10/0=10"}));
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Unkown coverscale in releve_nr 2; operation will be aborted"});
}

TEST_F(ReleveToolsTest, SynonymsReplacedAndADoubledSpeciesNamed)
{
  // List: 10 and 11 are synonyms of 20, 12 is accepted, 13 a synonym without an accepted number.
  env->access.cFloraDir = dir.path() + "lists/";
  std::filesystem::create_directories(env->access.cFloraDir + "Test");
  std::vector<DbfField> fields = newListFields();
  // newListFields() does not supply the accepted number, so the field is added for this list.
  fields.push_back({"VALID_NR", 'N', 5, 0});
  const std::string list = env->access.cFloraDir + "Test/species.dbf";
  WorkArea::create(list, fields);
  {
    TableStatus status;
    auto rows = WorkArea::open(list, "fill_list", {false, false}, status);
    const struct
    {
      int number, valid;
      bool synonym;
    } taxa[] = {{10, 20, true}, {11, 20, true}, {12, 12, false}, {13, 0, true}, {20, 20, false}};
    for (const auto& t : taxa) {
      rows->appendBlank();
      rows->putDouble("SPECIES_NR", t.number);
      rows->putDouble("VALID_NR", t.valid);
      rows->putBool("SYNONYM", t.synonym);
      rows->putString("SHORTNAME", "Taxon " + std::to_string(t.number));
      rows->putString("ABBREVIAT", "Taxon " + std::to_string(t.number));
      rows->commit();
    }
  }
  // The tool finds the species list through the global pointer, and Set() must have loaded the
  // list before the tool runs.
  FLORA flora;
  setOFLORA(&flora);
  ASSERT_TRUE(flora.Set("Test"));
  build(kTwoReleves, {{1, 10, "5", 0}, {1, 12, "6", 0}, {2, 11, "7", 3}, {2, 13, "8", 0}, {2, 20, "9", 3}});
  log.Open();
  // Two records change, 1:10 and 2:11. Species 13 is marked a synonym but has 0 as its accepted
  // number, so its record stays.
  EXPECT_EQ(REPLACESYNONYMS_(), 2);
  EXPECT_EQ(records(), (std::vector<std::string>{"1:20/0=5", "1:12/0=6", "2:20/3=7", "2:13/0=8", "2:20/3=9"}));
  // Relevé 2 now holds species 20 twice in layer 3: named, both records kept.
  const std::vector<std::string> lines = logged();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 7), "     2|");
  // The list object is local to the test, so the global pointer is cleared before it goes out of
  // scope.
  setOFLORA(nullptr);
}

TEST_F(ReleveToolsTest, CombiningNeedsTwoSelectedRelevesAndBothLocks)
{
  build(kTwoReleves, {{1, 5, "20", 0}, {2, 5, "40", 0}});
  env->selection->AddRow(1, "Combine", "", "");
  // This is the entry that checks the selection first; with one relevé selected it alerts and goes
  // no further.
  MERGERELEVES();
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"For combining select more than one releve first"});

  // Another user holds the species table: nothing is written.
  env->selection->AddRow(2, "Combine", "", "");
  ui.clear();
  const std::vector<std::string> before = records();
  TableStatus status;
  auto other = WorkArea::open(folder + "qdabund.dbf", "other_user", {true, false}, status);
  ASSERT_TRUE(other && other->lockFile().isOk());
  // The answer is queued before the call, because the failed lock raises the question while the
  // tool is running.
  ui.answerNo();  // "Can not lock file. Retry ?"
  EXPECT_EQ(MERGERELEVES_(false), 0);
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Unable to lock the database"});
  other->unlock();
  other.reset();
  EXPECT_EQ(records(), before);
  WorkArea* hab = Workspace::instance().area("hab");
  // No header row was added either: the lock on the species table has to be held before the header
  // table is written.
  EXPECT_EQ(hab->recCount(), 2u);
}

// The next number is the highest one plus one, so 999999 in use would ask for 1000000, which does
// not fit the six digits of RELEVE_NR. Gaps such as 2 are not used. The merge then returns 0 and
// the subplot tool -1.
TEST_F(ReleveToolsTest, NoNumberAbove999999IsGiven)
{
  build({{1, "00", 100, "A", "1", 5, "Ann"}, {999999, "00", 300, "A", "2", 6, "Bob"}},
        {{1, 5, "20", 0}, {999999, 5, "40", 0}});
  env->selection->AddRow(1, "Combine", "", "");
  env->selection->AddRow(999999, "Combine", "", "");
  const std::vector<std::string> before = records();
  EXPECT_EQ(MERGERELEVES_(false), 0);
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"No relevé number above 999999 is free: nothing was combined"});
  EXPECT_EQ(records(), before);
  SubplotRequest request;
  request.plotField = 3;
  request.subplotField = 4;
  EXPECT_EQ(SUBPLOTS2PLOTS_(request), -1);
  EXPECT_EQ(records(), before);
  EXPECT_EQ(Workspace::instance().area("hab")->recCount(), 2u);
}

// Synonyms get their accepted numbers, with the species table held alone
// and open elsewhere: 5 is a synonym of 6; 7 is marked a synonym of itself
// and 8 is accepted, so neither changes.
TEST_F(ReleveToolsTest, SynonymsGetTheirAcceptedNumbers)
{
  env->access.cFloraDir = dir.path() + "lists/";
  std::filesystem::create_directories(env->access.cFloraDir + "Syn");
  std::vector<DbfField> fields = newListFields();
  fields.push_back({"VALID_NR", 'N', 5, 0});
  const std::string list = env->access.cFloraDir + "Syn/species.dbf";
  ASSERT_TRUE(WorkArea::create(list, fields));
  {
    TableStatus status;
    auto area = WorkArea::open(list, "fill_list", {false, false}, status);
    ASSERT_TRUE(area) << status.message();
    const std::vector<std::tuple<int, int, bool>> rows = {{5, 6, true}, {6, 6, false}, {7, 7, true}, {8, 8, false}};
    for (const auto& [n, valid, synonym] : rows) {
      area->appendBlank();
      area->putDouble("SPECIES_NR", n);
      area->putDouble("VALID_NR", valid);
      area->putBool("SYNONYM", synonym);
      area->putString("SHORTNAME", "Genus species" + std::to_string(n));
      area->putString("ABBREVIAT", "Genus species" + std::to_string(n));
    }
  }
  FLORA flora;
  setOFLORA(&flora);
  ASSERT_TRUE(flora.Set("Syn"));
  for (bool elsewhere : {false, true}) {
    SCOPED_TRACE(elsewhere ? "table open elsewhere" : "table held alone");
    build(kTwoReleves, {{1, 5, "5", 0}, {1, 8, "6", 0}, {2, 5, "7", 1}, {2, 7, "8", 0}});
    TableStatus status;
    std::unique_ptr<WorkArea> other;
    if (elsewhere)
      other = WorkArea::open(folder + "qdabund.dbf", "other", {true, true}, status);
    // The two records of species 5 change, in layers 0 and 1, and keep their layer and cover code.
    EXPECT_EQ(REPLACESYNONYMS_(), 2);
    // Closed before the records are compared; this test, too, shows that a second open area does
    // not alter the outcome.
    other.reset();
    EXPECT_EQ(records(), (std::vector<std::string>{"1:6/0=5", "1:8/0=6", "2:6/1=7", "2:7/0=8"}));
  }
  setOFLORA(nullptr);
}
