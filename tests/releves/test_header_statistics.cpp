/*
 * Checks the statistics over relevé header fields: which items and classes are offered, the
 * figures STATISTICS_ computes, and how rows are shown in the grid or written to file. The fixture
 * opens a small database, put and blank shape its header fields, addSpecies adds species rows, and
 * run collects the rows that expectRow compares. The computing tests therefore fill the tables
 * first and run afterwards, while the tests of display and output start from rows written by hand.
 */
#include "releves/header_statistics.h"

#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "../foundation/office_fixture.h"
#include "foundation/tables/workspace.h"
#include "platform/table/work_area.h"
#include "releve_fixture.h"
#include "releves/browse.h"
#include "releves/releve_species.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

// Header fields of the fixture: 2 AUTHOR (C 20), 4 ALTITUDE (N 4), 5 SURFACE (N 6,1).
constexpr int kAuthor = 2;
constexpr int kAltitude = 4;
constexpr int kSurface = 5;

class HeaderStatistics : public ::testing::Test
{
protected:
  void SetUp() override { env = std::make_unique<releve_fixture::Environment>(dir.path(), 3, 3); }
  void TearDown() override
  {
    OBROWSE(true);
    env.reset();
  }

  WorkArea& hab() { return *Workspace::instance().area("hab"); }
  WorkArea& abu() { return *Workspace::instance().area("abu"); }
  // Field `field` of relevés 1, 2, ... (record n is relevé n) gets the texts in order.
  void put(int field, const std::vector<std::string>& values)
  {
    ASSERT_TRUE(hab().lockFile().isOk());
    for (size_t i = 0; i < values.size(); ++i) {
      hab().goTo(static_cast<uint32_t>(i + 1));
      // Field numbers here count from 1, as in the statistics request, while putString counts
      // columns from 0.
      hab().putString(field - 1, values[i]);
    }
    hab().commit();
    hab().unlock();
  }
  // Field `field` of the relevés of the given records holds no value.
  void blank(int field, const std::vector<uint32_t>& records)
  {
    ASSERT_TRUE(hab().lockFile().isOk());
    for (const uint32_t record : records) {
      hab().goTo(record);
      hab().putBlank(field - 1);
    }
    hab().commit();
    hab().unlock();
  }
  void addSpecies(long releve, int species, int layer)
  {
    ASSERT_TRUE(abu().appendBlank().isOk());
    abu().putDouble("RELEVE_NR", static_cast<double>(releve));
    abu().putDouble("SPECIES_NR", species);
    abu().putString("COVER_CODE", "1");
    abu().putDouble("LAYER", layer);
    abu().commit();
    abu().unlock();
  }
  std::vector<StatisticsRow> run(const StatisticsRequest& request)
  {
    SilentMeter meter;
    std::vector<StatisticsRow> rows;
    // EXPECT is used because gtest's ASSERT macros contain a plain return, which does not compile
    // in a function that returns a value.
    EXPECT_TRUE(STATISTICS_(meter, request, rows));
    return rows;
  }

  TempDir dir;
  TestUi ui;
  std::unique_ptr<releve_fixture::Environment> env;
};

void expectRow(const StatisticsRow& row, const std::string& name, long count, double minimum, double maximum,
               double sum, double average, double deviation)
{
  SCOPED_TRACE(name);
  EXPECT_EQ(row.name, name);
  EXPECT_EQ(row.count, count);
  EXPECT_DOUBLE_EQ(row.minimum, minimum);
  EXPECT_DOUBLE_EQ(row.maximum, maximum);
  EXPECT_DOUBLE_EQ(row.sum, sum);
  EXPECT_DOUBLE_EQ(row.average, average);
  EXPECT_NEAR(row.deviation, deviation, 1e-12);
}

} // namespace

TEST_F(HeaderStatistics, OffersNumericItemsThenTheSpeciesCount)
{
  const auto items = statisticsItems();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0], (std::pair<int, std::string>{kAltitude, "Altitude"}));
  EXPECT_EQ(items[1], (std::pair<int, std::string>{kSurface, "Surface"}));
  EXPECT_EQ(items[2], (std::pair<int, std::string>{0, "Number of species"}));
  const auto classes = statisticsClassItems();
  EXPECT_EQ(classes.front(), (std::pair<int, std::string>{kAuthor, "Author"}));
  EXPECT_EQ(classes.size(), hab().fields().size() - 1);
  EXPECT_TRUE(statisticsClassIsText(kAuthor));
  EXPECT_FALSE(statisticsClassIsText(kAltitude));
}

TEST_F(HeaderStatistics, OneItemOverEveryReleve)
{
  put(kAltitude, {"2", "4", "6"});
  const auto rows = run({kAltitude, "Altitude"});
  ASSERT_EQ(rows.size(), 1u);
  // The deviation divides by n - 1: the squares sum to 56, less 12 * 12 / 3 = 48 leaves 8, and 8 /
  // 2 = 4 has root 2.
  expectRow(rows[0], "Altitude", 3, 2, 6, 12, 4, 2);
}

TEST_F(HeaderStatistics, EqualValuesHaveDeviationZeroNotAFailedRoot)
{
  // Summed in floating point, three times 5.7 gives a variance a hair below 0.
  put(kSurface, {"5.7", "5.7", "5.7"});
  const auto rows = run({kSurface, "Surface"});
  ASSERT_EQ(rows.size(), 1u);
  // An exact comparison with 0 also catches the root of a negative number, since NaN equals
  // nothing.
  EXPECT_EQ(rows[0].deviation, 0);
  EXPECT_NEAR(rows[0].average, 5.7, 1e-12);
}

TEST_F(HeaderStatistics, ClassesByLeadingCharactersOrWholeValues)
{
  put(kAltitude, {"2", "4", "6"});
  put(kAuthor, {"AB1", "AB2", "CD"});
  // Two leading characters put AB1 and AB2 in class AB with altitudes 2 and 4: average 3, squares
  // 20 - 36 / 2 = 2, divided by 1. Class CD has a single value, where n - 1 is 0 and the deviation
  // must still come out as 0.
  auto rows = run({kAltitude, "Altitude", true, kAuthor, 2});
  ASSERT_EQ(rows.size(), 2u);
  expectRow(rows[0], "AB", 2, 2, 4, 6, 3, std::sqrt(2.0));
  expectRow(rows[1], "CD", 1, 6, 6, 6, 6, 0);
  // Without leading characters every value is its own class.
  rows = run({kAltitude, "Altitude", true, kAuthor, 0});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].name, "AB2");
  // A numeric class item ignores the leading characters and sorts by value: 9 before 10.
  put(kSurface, {"10", "9", "10"});
  // Relevé 2 alone has surface 9, with altitude 4; relevés 1 and 3 have 10, with altitudes 2 and
  // 6. Sorted as text, 10.0 would come before 9.0.
  rows = run({kAltitude, "Altitude", true, kSurface, 1});
  ASSERT_EQ(rows.size(), 2u);
  expectRow(rows[0], "9.0", 1, 4, 4, 4, 4, 0);
  expectRow(rows[1], "10.0", 2, 2, 6, 8, 4, std::sqrt(8.0));
}

// A blank value is no value: it stays out of the count and the figures,
// and a blank class item makes a class of its own, apart from 0.
TEST_F(HeaderStatistics, BlankValuesAreLeftOut)
{
  put(kAltitude, {"4", "", "0"});
  blank(kAltitude, {2});
  auto rows = run({kAltitude, "Altitude"});
  ASSERT_EQ(rows.size(), 1u);
  // Altitudes 4 and 0 count, the blank of relevé 2 does not: sum 4, average 2, and 16 - 16 / 2 = 8
  // under the root.
  expectRow(rows[0], "Altitude", 2, 0, 4, 4, 2, std::sqrt(8.0));
  put(kSurface, {"", "0", "0"});
  blank(kSurface, {1});
  rows = run({kAltitude, "Altitude", true, kSurface, 0});
  ASSERT_EQ(rows.size(), 2u);
  expectRow(rows[0], "", 1, 4, 4, 4, 4, 0);
  // Relevés 2 and 3 both have surface 0, but relevé 2 has no altitude, so the class counts 1.
  expectRow(rows[1], "0.0", 1, 0, 0, 0, 0, 0);
  // Where every value is blank nothing is counted.
  blank(kAltitude, {1, 2, 3});
  rows = run({kAltitude, "Altitude"});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].count, 0);
}

TEST_F(HeaderStatistics, SpeciesCountTakesDistinctNumbersAcrossLayers)
{
  // Each relevé has species 101 to 103; relevé 1 gets 101 again in layer 9, relevé 2 a fourth species.
  addSpecies(1, 101, 9);
  addSpecies(2, 555, 6);
  const auto rows = run({0, "Number of species"});
  ASSERT_EQ(rows.size(), 1u);
  // The relevés have 3, 4 and 3 different species: 101 in a second layer adds nothing. The sum is
  // 10 and the squares sum to 34, so the variance is (34 - 100 / 3) / 2 = (3 * 34 - 100) / 6.
  expectRow(rows[0], "Number of species", 3, 3, 4, 10, 10.0 / 3, std::sqrt((3 * 34 - 100) / 6.0));
}

TEST_F(HeaderStatistics, OnlyTheFilteredRelevesCountAndThePlaceIsKept)
{
  put(kAltitude, {"2", "4", "6"});
  BROWSE* browse = WBROWSE();
  browse->New();
  browse->OpenHab();
  for (uint32_t n : {1u, 3u}) {
    hab().goTo(n);
    browse->MarkSel();
  }
  browse->Filter();
  ASSERT_TRUE(browse->filterOn());
  hab().goBottom();
  const long current = static_cast<long>(hab().getDouble("RELEVE_NR"));
  const auto rows = run({kAltitude, "Altitude"});
  ASSERT_EQ(rows.size(), 1u);
  expectRow(rows[0], "Altitude", 2, 2, 6, 8, 4, std::sqrt(8.0));
  EXPECT_EQ(hab().getDouble("RELEVE_NR"), current);
  // The species table is scoped to the current relevé again.
  std::vector<long> releves;
  // Walking the species table from top to end must meet the three rows of the current relevé and
  // no others, so the statistics have to put back both the position and the scope.
  for (abu().goTop(); !abu().eof(); abu().skip())
    releves.push_back(static_cast<long>(abu().getDouble("RELEVE_NR")));
  EXPECT_EQ(releves, (std::vector<long>(3, current)));
}

TEST_F(HeaderStatistics, CancelStopsTheWalk)
{
  SilentMeter meter;
  // Cancelled before the start, so run is not used here: it expects a true result. The row for the
  // item exists even so, with count 0.
  meter.cancel();
  std::vector<StatisticsRow> rows;
  EXPECT_FALSE(STATISTICS_(meter, {kAltitude, "Altitude"}, rows));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].count, 0);
}

TEST(HeaderStatisticsDisplay, GridCellsUseTheDecimalComma)
{
  StatisticsRow r{"Big", 1234, -0.5, 1234567.891, 12.5, 0, 2.006, 0};
  const std::vector<std::string> cells = FLDINFO({r}, 0);
  // The sixth member of the row does not appear among the seven cells; 2.006 is rounded to 2,01
  // and points group the thousands.
  EXPECT_EQ(cells, (std::vector<std::string>{"Big", "1.234", "-0,50", "1.234.567,89", "12,50", "2,01", "0,00"}));
  EXPECT_TRUE(FLDINFO({r}, 1).empty());
}

TEST_F(HeaderStatistics, TextFileHasAlignedColumns)
{
  std::vector<StatisticsRow> rows = {{"AB", 2, 2, 4, 6, 0, 3, 1.414213},
                                     {"Caricetum", 11, 0.5, 10, 27.25, 0, 2.4772, 0}};
  const std::string file = dir.path() + "stats.txt";
  ASSERT_TRUE(writeStatistics(rows, file));
  // Whole figures are written without decimals and others with two, so 10 stays 10 and 2.4772
  // becomes 2.48. A column is as wide as its longest cell or heading: Sum gets 5 places for 27.25.
  EXPECT_EQ(TempDir::read(file),
            "Name       Number Minimum Maximum   Sum Average Std_deviation\r\n"
            " --------- ------ ------- ------- ----- ------- -------------\r\n"
            "        AB      2       2       4     6       3          1.41\r\n"
            " Caricetum     11    0.50      10 27.25    2.48             0\r\n");
  EXPECT_FALSE(std::filesystem::exists(file + ".part"));
}

TEST_F(HeaderStatistics, AFileThatCannotBeCreatedIsNamed)
{
  const std::string file = dir.path() + "missing/stats.txt";
  EXPECT_FALSE(writeStatistics({{"A", 1, 1, 1, 1, 1, 1, 0}}, file));
  ASSERT_EQ(ui.texts("alert").size(), 1u);
  EXPECT_EQ(ui.texts("alert")[0].rfind("Unable to create ", 0), 0u);
  EXPECT_NE(ui.texts("alert")[0].find("MISSING/STATS.TXT"), std::string::npos);
}

TEST_F(HeaderStatistics, SpreadsheetReadByLibreOffice)
{
  const std::string file = dir.path() + "Stats.XLS";
  ASSERT_TRUE(writeStatistics({{"AB", 2, 2, 4, 6, 0, 3, 1.414213}}, file));
  const std::string workbook = dir.path() + "Stats.xlsx";
  ASSERT_TRUE(std::filesystem::exists(workbook));
  const std::string csv =
      convertWithLibreOffice(workbook, "csv:Text - txt - csv (StarCalc):9,34,76,1", ".csv", dir.path() + "csv/");
  ASSERT_FALSE(csv.empty()) << "soffice is installed by scripts/install-deps.sh";
  EXPECT_EQ(TempDir::read(csv), "\"Name\"\t\"Number\"\t\"Minimum\"\t\"Maximum\"\t\"Sum\"\t\"Average\"\t\"Std_deviation\"\n"
                                "\"AB\"\t\"2\"\t\"2\"\t\"4\"\t\"6\"\t\"3\"\t\"1.41\"\n");
}

TEST_F(HeaderStatistics, ExportAsksTheFileInTheExportFolder)
{
  env->global.cExportDir = dir.path();
  ui.answerText(dir.path() + "asked.txt");
  // Clearing drops what was shown so far, so that the file dialog is the first entry; the queued
  // answer survives it, as asked.txt shows below.
  ui.clear();
  EXPORT_STATISTICS({{"A", 1, 5, 5, 5, 25, 5, 0}});
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "asked.txt"));
  ASSERT_FALSE(ui.shown().empty());
  EXPECT_EQ(ui.shown().front().kind, "file");
  EXPECT_EQ(ui.shown().front().title, "Save statistics as...");
}
