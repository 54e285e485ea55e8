/*
 * Checks the phylogeny functions, the phylogen.csv and cover.csv export, the mean distance stored
 * in the header table, and the FLOR table. The PhylogenTest constructor writes a small
 * phylogen.dbf before a test body runs, so a test for a missing phylogeny has to delete that file
 * itself. Test bodies then fill databases and the selection, run an exporter or its interactive
 * entry, and read the results back from disk. MeanDistanceTest also keeps a database open in the
 * shared workspace, where areas are found by name; its destructor closes that database before the
 * base class closes the phylogeny.
 */
#include <cmath>
#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "databases/database_extension.h"
#include "databases/opendatabase.h"
#include "export/exp_flor.h"
#include "export/exp_phylogen.h"
#include "export/phylogen.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "import_front/import.h"
#include "platform/table/work_area.h"
#include "office_fixture.h"
#include "text_export_fixture.h"

namespace fs = std::filesystem;
using namespace text_fixture;

namespace {

// A phylogeny of four taxa: 1 and 2 below node A1, 4 below A2, 5 unplaced.
// Five distinct nodes: A, A1, A1B, A1C, A2.
void writePhylogeny(const std::string& popupFolder)
{
  // A species has one row for each node on its path, so species 1 gets A, A1 and A1B. Taxon 5 gets
  // no row, which is what makes it unplaced in the tests below.
  WorkArea::create(popupFolder + "phylogen.dbf", {{"SPECIES_NR", 'N', 5, 0}, {"PHYLOGEN", 'C', 10, 0}});
  TableStatus status;
  auto table = WorkArea::open(popupFolder + "phylogen.dbf", "fill", {false, false}, status);
  const std::pair<int, const char*> rows[] = {{1, "A"}, {1, "A1"}, {1, "A1B"}, {2, "A"}, {2, "A1"},
                                              {2, "A1C"}, {4, "A"}, {4, "A2"}};
  for (const auto& [species, node] : rows) {
    // The new record becomes the current one, and both puts write to the current record, so the
    // append has to come first.
    table->appendBlank();
    table->putDouble("SPECIES_NR", species);
    table->putString("PHYLOGEN", node);
  }
  table->close();
}

class PhylogenTest : public TextExportTest
{
protected:
  PhylogenTest() { writePhylogeny(fixture.env.access.cPopUpDir); }
  ~PhylogenTest() override { CLOSEPHYLOGENDB(); }

  // Relevé 1 mixes a synonym, an unplaced taxon and one taxon in two layers;
  // 2 holds one taxon in two 50 % layers; 3 only the unplaced taxon; 4 no
  // species; 99 is selected but missing from the database.
  void phylogenyDatabase()
  {
    // A record gives species, cover code and, where present, layer. 50001 is the synonym and
    // counts as taxon 4. Taxon 1 has 37.5 % in one layer and 0.1 % in another, which join to 100 -
    // 62.5 * 0.999 = 37.56 %.
    database("Phylo", {},
             {{1, {{1, "3"}, {50001, "1"}, {5, "+", 1}, {1, "r", 7}}, "02", {{"KM_HOK_X", "155.5"}, {"KM_HOK_Y", "463.25"}}},
              {2, {{2, "c", 6}, {2, "c", 7}}, "03", {{"DATE", "20240612"}, {"AUTHOR", "JS"}}},
              {3, {{5, "1"}}, "02"},
              {4, {}, "02"}});
    fixture.selection->AddRows({99}, "Phylo", "", "P");
  }
};

} // namespace

// The distance is what is left of both codes after their common beginning, plus one. "A1B2" and
// "A1C" share "A1", leaving two characters and one, so 2 + 1 + 1 = 4. Equal codes therefore give
// 1, not 0, and the order of the arguments does not matter.
TEST(Phylogeny, DistanceCountsTheCharactersAfterTheCommonBeginning)
{
  struct Case
  {
    const char* a;
    const char* b;
    int distance;
  };
  const Case cases[] = {{"A1B2", "A1C", 4}, {"A1C", "A1C", 1}, {"A1", "A1B", 2}, {"B", "A1C", 5}, {"", "", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(DISTANCE(c.a, c.b), c.distance);
    EXPECT_EQ(DISTANCE(c.b, c.a), c.distance);
  }
}

// The pairs sit on or just past a bound: 4 is still class 4 while 4.1 is class 5, and 68 is class
// 8 while 68.1 is class 9. A change from "up to and including" to "below" would move the values on
// the bound.
TEST(Phylogeny, CoverClassesEndAtTheirUpperBound)
{
  const std::pair<double, int> cases[] = {{0.1, 1}, {1, 1},  {1.5, 2},  {3, 3},   {4, 4},  {4.1, 5},
                                          {8, 5},   {18, 6}, {37.5, 7}, {68, 8}, {68.1, 9}, {75, 9}, {100, 9}};
  for (const auto& [percentage, cls] : cases) {
    SCOPED_TRACE(percentage);
    EXPECT_EQ(TRANSCOVER(percentage), cls);
  }
}

TEST(Phylogeny, StandardDeviationAroundTheStoredMean)
{
  // Three distances 4, 4 and 2: the mean 3.33 as a field keeps it, the deviation 1.15.
  std::vector<double> distances = {4, 4, 2};
  const double mean = xbase_text::round((4 + 4 + 2) / 3.0, 2);
  EXPECT_DOUBLE_EQ(mean, 3.33);
  // The sum of squares is divided by n - 1: 0.67² + 0.67² + 1.33² is 2.67, half of that 1.33, and
  // its root 1.15. Dividing by 3 would give 0.94.
  EXPECT_EQ(xbase_text::round(STDEV(distances, mean), 2), 1.15);
  EXPECT_NEAR(distances[2], 2 - 3.33, 1e-9) << "the values become their deviations";
  // With one value n - 1 is zero and with none there is nothing to divide, so both cases must come
  // back as 0.
  std::vector<double> one = {7};
  EXPECT_EQ(STDEV(one, 7), 0);
  std::vector<double> none;
  EXPECT_EQ(STDEV(none, 0), 0);
}

TEST_F(PhylogenTest, NodeCodesAreTheDeepestOfEachPlacedSpecies)
{
  ASSERT_TRUE(OPENPHYLOGENDB());
  // The result follows the order of the species asked for, and the unplaced 5 leaves no gap in it.
  // The pool counts distinct nodes, so A, which three species share, counts once.
  EXPECT_EQ(GETDATA({4, 5, 1, 2}), (std::vector<std::string>{"A2", "A1B", "A1C"}));
  EXPECT_EQ(phylogen::poolSize(), 5);
}

// In relevé 1 four nodes are met 1, 1, 1 and 2 times: the mean is 5 / 4 = 1.25 and the deviation
// 0.500. Over the pool of five nodes the fifth counts 0, which gives mean 1.00 and deviation
// 0.707. Relevé 2 meets one node of five, hence 0.20 and 0.447.
TEST_F(PhylogenTest, StatisticsAndCoverClassesPerReleve)
{
  phylogenyDatabase();
  ASSERT_TRUE(EXP_PHYLOGEN(out));
  const std::string phylogen = TempDir::read(out + "phylogen.csv");
  const std::string cover = TempDir::read(out + "cover.csv");
  // Relevé 1: taxa 1 (37.56 %), 4 (3 %) and 5 (0.5 %); 1 and 4 placed, sharing
  // node A, which moves to the end: A1 1, A1B 1, A2 1, A 2.
  EXPECT_EQ(linesOf(phylogen)[1], "1;3;2;4;5;1.25;1.00;0.500;0.707;3;2;");
  // Relevé 2: one taxon at 50 % in two layers is 75 %, class 9; only its deepest node stays.
  EXPECT_EQ(linesOf(phylogen)[2], "2;1;1;1;5;1.00;0.20;0.000;0.447;1;");
  // Index 1 is relevé 2 in this file, while the same index in phylogen.csv is relevé 1.
  EXPECT_EQ(linesOf(cover)[1], "2;0;0;0;0;0;0;0;0;1;");
  // Relevé 3: nothing placed, every quotient 0.
  EXPECT_EQ(linesOf(phylogen)[3], "3;1;0;0;5;0.00;0.00;0.000;0.000;0;");
  expectGolden(phylogen, "phylogen.csv");
  expectGolden(cover, "cover.csv");
}

TEST_F(PhylogenTest, WithoutThePhylogenyNothingIsWritten)
{
  phylogenyDatabase();
  fs::remove(fixture.env.access.cPopUpDir + "phylogen.dbf");
  EXPECT_FALSE(EXP_PHYLOGEN(out));
  EXPECT_FALSE(fs::exists(out + "phylogen.csv"));
  EXPECT_FALSE(fs::exists(out + "cover.csv"));
}

TEST_F(PhylogenTest, FolderPickerStartsTheExport)
{
  phylogenyDatabase();
  ui.answerText(out);
  runPhylogenExport();
  EXPECT_EQ(ui.texts("wait"), std::vector<std::string>{"Export to spreadsheet files..."});
  EXPECT_TRUE(fs::exists(out + "phylogen.csv"));
  ui.answerCancel();
  // The file of the first run has to go, or its presence would hide whether the cancelled picker
  // still exported.
  fs::remove(out + "phylogen.csv");
  runPhylogenExport();
  EXPECT_FALSE(fs::exists(out + "phylogen.csv"));
}

// ---------------------------------------------------------------- mean distance

class MeanDistanceTest : public PhylogenTest
{
protected:
  MeanDistanceTest() { import_front::installDatabaseExtender(); }
  ~MeanDistanceTest() override { CLOSEDATABASE(true); }

  // Relevé 1 holds 1, 2 and 4 (distances 3, 4, 4); 2 one species; 3 two
  // species of which one is placed. With `fields` the header table has the
  // two result fields, preset to 9.99.
  DbEntry open(const std::string& name, bool fields)
  {
    std::vector<DbfField> extra;
    std::map<std::string, std::string> preset;
    if (fields) {
      extra = {{"PHYLO_DIST", 'N', 6, 2}, {"PHYLO_STDV", 'N', 6, 2}};
      preset = {{"PHYLO_DIST", "9.99"}, {"PHYLO_STDV", "9.99"}};
    }
    // Taxon 4 stands in two layers of relevé 1 but must enter the pairs once. Counted twice it
    // would add another 3-pair set of 4, 4 and 1, and the mean would be 20 / 6 = 3.33 instead of
    // 3.67.
    database(name, extra,
             {{1, {{1, "1"}, {2, "1"}, {4, "1"}, {4, "+", 1}}, "02", preset},
              {2, {{1, "1"}}, "02", preset},
              {3, {{1, "1"}, {5, "1"}}, "02", preset}});
    DbEntry entry = *fixture.env.global.DbfInfo(name, "", "P");
    EXPECT_TRUE(OPENDATABASE_(entry));
    EXPECT_TRUE(fixture.base.admin.lOpen);
    fixture.env.global.aDbfSels = {entry};
    return entry;
  }

  // Reads the two result fields from the open "hab" area, keyed by relevé number. It needs an open
  // database that has both fields, and it leaves the area at the end of the table.
  std::map<long, std::pair<std::string, std::string>> results()
  {
    std::map<long, std::pair<std::string, std::string>> rows;
    WorkArea* hab = Workspace::instance().area("hab");
    for (hab->goTop(); !hab->eof(); hab->skip())
      rows[static_cast<long>(hab->getDouble("RELEVE_NR"))] = {xbase_text::trim(hab->getString("PHYLO_DIST")),
                                                                xbase_text::trim(hab->getString("PHYLO_STDV"))};
    return rows;
  }
};

TEST_F(MeanDistanceTest, MeanAndDeviationOfThePairwiseDistances)
{
  for (const bool present : {false, true}) {
    SCOPED_TRACE(present ? "fields present" : "fields added");
    const std::string kept = present ? "9.99" : "";
    // The two passes use different database names, so the second starts from a fresh header table
    // and not from the fields added by the first.
    const DbEntry entry = open(present ? "Present" : "Added", present);
    ASSERT_TRUE(MEANPHYLOGENETICDISTANCE());
    const auto rows = results();
    // Distances 3, 4, 4: mean 3.67, deviation around it 0.58.
    EXPECT_EQ(rows.at(1), (std::pair<std::string, std::string>{"3.67", "0.58"}));
    EXPECT_EQ(rows.at(2), (std::pair<std::string, std::string>{kept, kept}));
    EXPECT_EQ(rows.at(3), (std::pair<std::string, std::string>{kept, kept}));
    // The header lock is given back: another handle may lock the table.
    TableStatus status;
    auto other = WorkArea::open(Workspace::instance().area("hab")->path(), "other", {true, false}, status);
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->lockFile().isOk());
    other->close();
    EXPECT_EQ(Workspace::instance().area("phylo"), nullptr);
    CLOSEDATABASE(true);
    // The provenance of the changed relevé records the change.
    TableStatus read;
    // The database is closed by now, so the table is reached through the folder kept in the entry.
    // Relevé 2 got no result and must not be stamped as modified.
    auto admin = WorkArea::open(entry.folder + "qdadmin.dbf", "look", {true, true}, read);
    ASSERT_TRUE(admin);
    std::map<long, std::string> modified;
    for (admin->goTop(); !admin->eof(); admin->skip())
      modified[static_cast<long>(admin->getDouble("RELEVE_NR"))] = xbase_text::trim(admin->getString("MOD_DATE"));
    EXPECT_FALSE(modified[1].empty());
    EXPECT_TRUE(modified[2].empty());
  }
}

TEST_F(MeanDistanceTest, WithoutThePhylogenyOnlyTheFieldsAreAdded)
{
  fs::remove(fixture.env.access.cPopUpDir + "phylogen.dbf");
  open("Mean", false);
  // The call fails, yet the header table has already been extended: both fields are there and stay
  // empty.
  EXPECT_FALSE(MEANPHYLOGENETICDISTANCE());
  WorkArea* hab = Workspace::instance().area("hab");
  ASSERT_NE(hab, nullptr);
  EXPECT_GE(hab->fieldIndex("PHYLO_DIST"), 0);
  EXPECT_GE(hab->fieldIndex("PHYLO_STDV"), 0);
  EXPECT_EQ(results().at(1), (std::pair<std::string, std::string>{"", ""}));
}

// ---------------------------------------------------------------- FLOR table

namespace {

// Returns the records as maps from field name to trimmed value. A table that cannot be opened
// gives an empty list, so callers check the number of rows before they index.
std::vector<std::map<std::string, std::string>> tableRows(const std::string& path)
{
  std::vector<std::map<std::string, std::string>> rows;
  TableStatus status;
  auto table = WorkArea::open(path, "look", {true, true}, status);
  if (!table)
    return rows;
  for (table->goTop(); !table->eof(); table->skip()) {
    std::map<std::string, std::string> row;
    for (const DbfField& f : table->fields())
      row[f.name] = xbase_text::trim(table->getString(f.name));
    rows.push_back(row);
  }
  return rows;
}

} // namespace

TEST_F(PhylogenTest, FlorTableHoldsOneRowPerSpeciesRow)
{
  phylogenyDatabase();
  ASSERT_TRUE(EXP_FLOR(out + "flor.dbf"));
  EXPECT_FALSE(fs::exists(out + "flor.part.dbf"));
  const auto rows = tableRows(out + "flor.dbf");
  // Relevés 1 (four rows), 2 (two) and 3 (one); 4 has no species, 99 is missing.
  ASSERT_EQ(rows.size(), 7u);
  using Row = std::map<std::string, std::string>;
  // Coordinates are multiplied by 1000, so 155.5 becomes 155500. The whole-number cover is
  // rounded, 37.50 to 38 and 0.10 to 0. Without a date the three date parts stay empty.
  EXPECT_EQ(rows[0], (Row{{"RELEVE_NR", "1"}, {"KM_HOK_X", "155500"}, {"KM_HOK_Y", "463250"}, {"AUTHOR", ""},
                          {"YEAR", ""}, {"MONTH", ""}, {"DAY", ""}, {"IPI", ""}, {"SPECIES_NR", "1"},
                          {"COVER_CODE", "3"}, {"COVER_DEC", "37.50"}, {"COVER_INT", "38"}}));
  EXPECT_EQ(rows[1].at("COVER_CODE"), "r");
  EXPECT_EQ(rows[1].at("COVER_DEC"), "0.10");
  EXPECT_EQ(rows[1].at("COVER_INT"), "0");
  EXPECT_EQ(rows[4], (Row{{"RELEVE_NR", "2"}, {"KM_HOK_X", "0"}, {"KM_HOK_Y", "0"}, {"AUTHOR", "JS"},
                          {"YEAR", "2024"}, {"MONTH", "06"}, {"DAY", "12"}, {"IPI", ""}, {"SPECIES_NR", "2"},
                          {"COVER_CODE", "c"}, {"COVER_DEC", "50.00"}, {"COVER_INT", "50"}}));
  // GDAL reads the table with its field types.
  const std::string info = readerOutput({"ogrinfo", "-ro", "-al", "-q", out + "flor.dbf"}, dir.path() + "ogr.txt");
  for (const char* expected : {"KM_HOK_X (Integer) = 155500", "COVER_DEC (Real) = 37.50", "COVER_CODE (String) = c",
                               "YEAR (String) = 2024", "SPECIES_NR (Integer) = 50001"})
    EXPECT_NE(info.find(expected), std::string::npos) << expected << "\n" << info;
}

TEST_F(PhylogenTest, FlorCoordinateTooWideIsLoggedAndLeftEmpty)
{
  DbDictionary wide = testDictionary(0);
  for (DictEntry& def : wide.header)
    if (dict::at(def, dict::kFieldName).asText() == "KM_HOK_X")
      def[dict::kFieldLen - 1] = XbValue::number(9);
  const DbEntry entry = fixture.add("Wide", wide, 1, 1);
  installDictionary(fixture.env.global, wide);
  {
    TableStatus status;
    auto hab = WorkArea::open(entry.folder + "qdhabita.dbf", "edit", {false, false}, status);
    hab->goTop();
    // Times 1000 this is 1234500, seven digits for a field of six. The other coordinate becomes
    // 300000 and just fits, so one field is left empty and the row is still written.
    hab->putDouble("KM_HOK_X", 1234.5);
    hab->putDouble("KM_HOK_Y", 300);
    hab->putString("COVERSCALE", "02");
    hab->close();
  }
  ASSERT_TRUE(EXP_FLOR(out + "wide"));
  const auto rows = tableRows(out + "wide.dbf");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("KM_HOK_X"), "");
  EXPECT_EQ(rows[0].at("KM_HOK_Y"), "300000");
  EXPECT_EQ(logged(), std::vector<std::string>{"     1|Value 1234500 too wide for field KM_HOK_X (N 6,0), left empty"});
}

TEST_F(PhylogenTest, FlorTableThatCannotBeMadeSaysSo)
{
  phylogenyDatabase();
  fs::create_directories(out);
  // A folder in the table's place: the table cannot be put there.
  fs::create_directories(out + "flor.dbf");
  EXPECT_FALSE(EXP_FLOR(out + "flor.dbf"));
  EXPECT_FALSE(fs::exists(out + "flor.part.dbf"));
  fs::remove_all(out + "flor.dbf");
  // Now the work file itself cannot be created. The message still names the table the user asked
  // for, not the work file.
  fs::create_directories(out + "flor.part.dbf");
  EXPECT_FALSE(EXP_FLOR(out + "flor.dbf"));
  EXPECT_EQ(ui.texts("stop").back(), "Unable to open file '" + out + "flor.dbf'!");
}

TEST_F(PhylogenTest, FlorSaveDialogStartsTheExport)
{
  phylogenyDatabase();
  ui.answerText(out + "picked.dbf");
  runFlorExport();
  EXPECT_TRUE(ui.lastFileDialogWasSave());
  EXPECT_EQ(ui.texts("wait"), std::vector<std::string>{"Export to FLOR input file..."});
  EXPECT_EQ(tableRows(out + "picked.dbf").size(), 7u);
}
