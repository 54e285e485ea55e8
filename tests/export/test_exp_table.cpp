/*
 * Runs EXP_TABLE on a small database and checks the files it leaves behind. Text formats are
 * compared with golden files, and the spreadsheet is read back through LibreOffice. The other
 * tests cover excluded layers, the limits on the number of relevés, a cancelled run, an output
 * that cannot be created and the conversion of percentages to ordinals. Each test starts from
 * optionsFor and changes only the settings it is about.
 */
#include "export/exp_table.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "../foundation/office_fixture.h"
#include "header_table_fixture.h"

namespace {

// The fixture object builds its data under dir, so dir has to be declared before it.
class ExpTable : public ::testing::Test
{
protected:
  // An empty array makes fromInfo return its defaults; only the target, the format and the species
  // fields are then replaced. Format 1 is the spreadsheet; 2, 3 and 4 are text with tabs,
  // semicolons and commas.
  TableExportOptions optionsFor(int format, const std::string& file)
  {
    TableExportOptions o = TableExportOptions::fromInfo({});
    o.folder = fixture.out;
    o.file = file;
    o.format = format;
    o.cumAbuFlds = fieldsOf(fixture.dictionary.species);
    return o;
  }

  TempDir dir;
  TestUi ui;
  HeaderTableFixture fixture{dir.path()};
};

// Only the switch is set; the layer choices keep the defaults of LayerCombination.
LayerCombination combined()
{
  LayerCombination c;
  c.combine = true;
  return c;
}

} // namespace

// Each text format against a table written by hand. The selection holds
// relevés 1, 2, 3 (without species) and 7 (not in the database).
TEST_F(ExpTable, TextFormatsMatchTheirGoldenFiles)
{
  // The golden name serves twice: as the name of the file to write and as that of the expected
  // file.
  struct Case
  {
    const char* name;
    int format;
    int orientation;
    int speciesData;
    bool combine;
    bool recordedNames;
    int sociability;
    std::vector<int> header;
    std::vector<int> eco;
    bool syntaxon;
    const char* golden;
  };
  const Case cases[] = {
      {"tab, layers apart", 2, 2, 1, false, false, 2, {2, 3, 4, 6, 7}, {1}, false, "tab_layers.sht"},
      {"semicolon, combined, vertical", 3, 1, 2, true, true, 1, {3}, {1}, false, "semicolon_combined.sht"},
      {"comma, ordinal values", 4, 2, 3, false, false, 1, {}, {}, false, "comma_ordinal.sht"},
      {"syntaxon", 2, 2, 1, false, false, 1, {}, {}, true, "syntaxon.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableExportOptions o = optionsFor(c.format, c.golden);
    o.orientation = c.orientation;
    o.speciesData = c.speciesData;
    if (c.combine)
      o.combine = combined();
    o.recordedNames = c.recordedNames;
    o.sociabilityField = c.sociability;
    // Bounds are given only to the case that writes ordinals; the other cases keep the defaults.
    if (c.speciesData == TableExportOptions::Ordinals)
      o.perc2Ord = {1, 5, 10};
    SilentMeter meter;
    ASSERT_TRUE(EXP_TABLE(meter, o, fixture.fields, c.header, c.eco, c.syntaxon));
    EXPECT_EQ(TempDir::read(fixture.out + c.golden), golden("exp_table", c.golden));
  }
  EXPECT_TRUE(ui.texts("stop").empty());
}

TEST_F(ExpTable, ExcludedLayersLeaveTheirRows)
{
  TableExportOptions o = optionsFor(2, "herbs.sht");
  // A set flag takes the layer out, even though combine itself stays off.
  o.combine.layers[0] = true;  // the high tree layer
  SilentMeter meter;
  ASSERT_TRUE(EXP_TABLE(meter, o, fixture.fields, {}, {}));
  const std::string text = TempDir::read(fixture.out + "herbs.sht");
  // The tabs around the layer code limit the search to a whole cell, so the letters inside a name
  // do not count.
  EXPECT_EQ(text.find("\tt1\t"), std::string::npos);
  EXPECT_NE(text.find("Agrostis capillaris\thl\t2\tr\t.\t.\t100\tL.\tG1\r\n"), std::string::npos);
}

TEST_F(ExpTable, LimitsStopBeforeAnythingIsWritten)
{
  // The fixture selects 4 relevés, and 1997 more make 2001, one above the limit for text. The
  // added numbers need not exist in the database, since the limit counts the selection.
  std::vector<long> more;
  for (long n = 1000; more.size() < 1997; ++n)
    more.push_back(n);
  fixture.scan.selection->AddRows(more, "Heide", "", "P");
  ASSERT_EQ(fixture.scan.selection->count(), 2001);
  SilentMeter meter;
  EXPECT_FALSE(EXP_TABLE(meter, optionsFor(2, "big.sht"), fixture.fields, {}, {}));
  EXPECT_EQ(ui.texts("stop"), std::vector<std::string>{"Sorry, the maximum number of releves to be exported is 2000"});
  EXPECT_FALSE(std::filesystem::exists(fixture.out + "big.sht"));
  // The spreadsheet takes up to 2040.
  ui.clear();
  // The same 2001 relevés fit into a spreadsheet, and the name big.xls becomes big.xlsx.
  EXPECT_TRUE(EXP_TABLE(meter, optionsFor(1, "big.xls"), fixture.fields, {}, {}));
  EXPECT_TRUE(ui.texts("stop").empty());
  EXPECT_TRUE(std::filesystem::exists(fixture.out + "big.xlsx"));
  more.clear();
  // Another 40 make 2041, one above the limit of 2040.
  for (long n = 5000; more.size() < 40; ++n)
    more.push_back(n);
  fixture.scan.selection->AddRows(more, "Heide", "", "P");
  EXPECT_FALSE(EXP_TABLE(meter, optionsFor(1, "bigger.xls"), fixture.fields, {}, {}));
  EXPECT_EQ(ui.texts("stop"),
            std::vector<std::string>{"For export to a MS Excel file the number of releves may not exceed 2040"});
}

// The meter is already cancelled when the export starts. Neither the table nor its ".part" file
// may remain, whereas EXP_RELEVES keeps the sheets written before a cancel.
TEST_F(ExpTable, CancelWritesNoFile)
{
  ui.cancelMeterAfter(0);
  SilentMeter meter;
  meter.cancel();
  EXPECT_FALSE(EXP_TABLE(meter, optionsFor(2, "cancelled.sht"), fixture.fields, {}, {}));
  EXPECT_FALSE(std::filesystem::exists(fixture.out + "cancelled.sht"));
  EXPECT_FALSE(std::filesystem::exists(fixture.out + "cancelled.sht.part"));
}

// The result is the index, counted from 0, of the first bound that is not below the percentage. 15
// lies above 12 and below 25, which gives 6; 1 equals the second bound and gives 1. Above the last
// bound the last index holds, so 150 gives 9.
TEST_F(ExpTable, OrdinalValuesFollowTheBounds)
{
  const std::vector<double> bounds = {0.01, 1, 2, 3, 6, 12, 25, 50, 75, 100};
  const std::pair<double, int> cases[] = {{0, 0}, {0.01, 0}, {0.5, 1}, {1, 1}, {15, 6}, {100, 9}, {150, 9}};
  for (const auto& [percentage, expected] : cases)
    EXPECT_EQ(exp_table::ordinal(percentage, bounds), expected) << percentage;
}

TEST_F(ExpTable, LibreOfficeReadsTheSpreadsheetWithCodesAsText)
{
  TableExportOptions o = optionsFor(1, "qdexport.xls");
  // With this sociability field the Agrostis cell reads 2.2 instead of the plain 2 in the test on
  // excluded layers.
  o.sociabilityField = 2;
  SilentMeter meter;
  ASSERT_TRUE(EXP_TABLE(meter, o, fixture.fields, {2}, {}));
  const std::string csv = convertWithLibreOffice(fixture.out + "qdexport.xlsx",
                                                 "csv:Text - txt - csv (StarCalc):9,34,76,1", ".csv", dir.path());
  ASSERT_FALSE(csv.empty()) << "soffice is installed by scripts/install-deps.sh";
  const std::string text = TempDir::read(csv);
  // Every cell is text: the relevé numbers, the cover 2.2 and the species numbers are quoted.
  EXPECT_EQ(text.substr(0, text.find('\n')), "\"Table number\"\t\t\"1\"\t\"2\"\t\"3\"\t\"4\"\t\t\t");
  // Header values keep the blanks that fill up their field, and a relevé without a value gives a
  // cell of blanks.
  EXPECT_NE(text.find("\"Table\"\t\t\"12.5;x  \"\t\"T2      \"\t\"        \"\t\t\t\t\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\"Agrostis capillaris\"\t\"hl\"\t\"2.2\"\t\"r\"\t\".\"\t\".\"\t\"100\"\t\"L.\"\t\"G1\"\n"),
            std::string::npos)
      << text;
}

TEST_F(ExpTable, AnOutputThatCannotBeMadeIsReported)
{
  // The folder is a file, so nothing can be written inside it.
  const std::string blocked = dir.write("blocked", "x");
  // The text and the spreadsheet output each have their own message, so both are tried.
  for (const int format : {2, 1}) {
    SCOPED_TRACE(format);
    ui.clear();
    TableExportOptions o = optionsFor(format, "table.sht");
    o.folder = blocked;
    SilentMeter meter;
    EXPECT_FALSE(EXP_TABLE(meter, o, fixture.fields, {}, {}));
    // Calling back() on an empty list is undefined, so the test has to stop here if no message
    // came.
    ASSERT_FALSE(ui.texts("stop").empty());
    EXPECT_EQ(ui.texts("stop").back(), format == 1 ? "Unable to create Excel file" : "Unable to create output file");
  }
}
