/*
 * Runs the shapefile export in its two editions and checks the files it leaves: points at the
 * relevés' coordinates, and rectangles for grid cells when lRubusVersion is set. Sizes and
 * coordinates are read straight from the bytes of the .shp, while the attribute table is judged
 * through ogrinfo's report. The dictionary entries, options and meter of the fixture are shared by
 * the point tests, which change the options before calling EXP_SHAPEFILE. An empty return value
 * stands for a refusal, a cancel or nothing to write, and those tests then check that earlier
 * files are unchanged or that the folder is empty.
 */
#include "maps/exp_shapefile.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "../export/recording_meter.h"
#include "../export/text_export_fixture.h"
#include "map_test_support.h"
#include "maps/shapefile_output.h"
#include "maps/tshapefile.h"
#include "platform/table/work_area.h"

namespace fs = std::filesystem;
using map_test::doubleAt;
using text_fixture::Releve;

namespace {

// Relevés 1 to 3 have longitude and latitude texts, 4 has none.
class ExpShapefile : public TextExportTest
{
protected:
  ExpShapefile()
  {
    // The data are chosen for the later counts: relevé 1 has species 1 in two layers, relevé 4 has
    // species 1 but no position, and the PLOT_ID texts hold single bytes above 127 to test the
    // code page. The positions mix blank-separated degrees ("5 30") with decimal ones ("4.9").
    database("Plots",
             {{"LONGITUDE", 'C', 15, 0}, {"LATITUDE", 'C', 15, 0}, {"PLOT_ID", 'C', 6, 0}, {"UTM", 'C', 15, 0}},
             {Releve{1,
                     {{1, "3"}, {4, "1"}, {1, "r", 7}},
                     "02",
                     {{"LONGITUDE", "5 30"}, {"LATITUDE", "52 15 36"}, {"DATE", "20240501"}, {"KM_HOK_X", "155.5"},
                      {"KM_HOK_Y", "463.25"}, {"PLOT_ID", "caf\x82"}}},
              Releve{2, {{5, "+"}}, "02", {{"LONGITUDE", "4.9"}, {"LATITUDE", "52.37"}, {"KM_HOK_X", "121"},
                                           {"KM_HOK_Y", "487"}, {"PLOT_ID", "T\x81xen"}}},
              Releve{3, {{2, "2"}}, "02", {{"LONGITUDE", "6 34"}, {"LATITUDE", "53 13"}, {"KM_HOK_X", "187"},
                                           {"KM_HOK_Y", "430"}, {"PLOT_ID", "H\x94he"}}},
              Releve{4, {{1, "1"}}, "02", {{"DATE", "20230101"}}}});
    entries = testDictionary(0).header;
    // Only the first element spells out std::tuple; the list takes its type from that one, and the
    // braces after it are converted to it. _YEAR_ and NR_OF_SPEC are not among the fields given to
    // the database above: their values are derived from the date and the species.
    for (const auto& [name, type, length] : {std::tuple{"LONGITUDE", 'C', 15}, {"LATITUDE", 'C', 15},
                                             {"PLOT_ID", 'C', 6}, {"_YEAR_", 'C', 4}, {"NR_OF_SPEC", 'N', 3}})
      entries.push_back(makeDef(2, name, type, length));
    options.folder = out;
    options.xLabel = "LONGITUDE";
    options.yLabel = "LATITUDE";
  }

  // The 1-based position of a field in `entries`.
  int position(const std::string& name) const
  {
    // Element 1 of a dictionary entry is the field name, the key used for the search.
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i][1].asText() == name)
        return static_cast<int>(i) + 1;
    // Marks the test as failed but does not stop it; 0 can never be a real position, as these
    // start at 1.
    ADD_FAILURE() << name;
    return 0;
  }

  std::string file(const std::string& name) const { return out + name; }

  DictGroup entries;
  ShapefileOptions options;
  RecordingMeter meter;
};

TEST_F(ExpShapefile, ThreeRelevesWithTheirPositions)
{
  ASSERT_EQ(EXP_SHAPEFILE(meter, options, entries, {}), file("qdexport.shp"));
  const std::string shp = TempDir::read(file("qdexport.shp"));
  // 100 bytes of header plus three point records of 28 bytes (8 of record header, 20 of content)
  // make 184. The length field at byte 24 counts 16-bit words, hence 92, and the index has 100 + 3
  // x 8 = 124 bytes.
  EXPECT_EQ(shp.size(), 184u);
  EXPECT_EQ(map_test::bigAt(shp, 24), 92);
  EXPECT_EQ(TempDir::read(file("qdexport.shx")).size(), 124u);
  // The extent of the three points: 4.9 to 6 34', 52.26 to 53 13'.
  EXPECT_DOUBLE_EQ(doubleAt(shp, 36), 4.9);
  EXPECT_DOUBLE_EQ(doubleAt(shp, 44), 52.26);
  EXPECT_DOUBLE_EQ(doubleAt(shp, 52), 6 + 34.0 / 60);
  EXPECT_DOUBLE_EQ(doubleAt(shp, 60), 53 + 13.0 / 60);
  EXPECT_EQ(TempDir::read(file("qdexport.prj")), TSHAPEFILE::kWgs84);
  EXPECT_EQ(meter.texts, (std::vector<std::string>{"Collecting data...", "Writing data to Shapefile..."}));
  // Without picked fields the attribute table holds the relevé number alone.
  const std::string report = map_test::ogrinfo(file("qdexport.shp"), "-al -geom=YES");
  EXPECT_NE(report.find("Feature Count: 3"), std::string::npos) << report;
  EXPECT_NE(report.find("RELEVE_NR: Integer (6.0)\nOGRFeature"), std::string::npos) << report;
  EXPECT_NE(report.find("  RELEVE_NR (Integer) = 2\n  POINT (4.9 52.37)"), std::string::npos) << report;
  EXPECT_NE(report.find("GEOGCRS[\"WGS 84\""), std::string::npos) << report;
  // Coordinates in degrees get a projection file, so there is no log line about a missing one.
  EXPECT_TRUE(logged().empty());
}

TEST_F(ExpShapefile, PickedFieldsAndTheirValues)
{
  // The picks are positions in the dictionary entries, and the columns come out in the order
  // picked.
  const std::vector<int> picked = {position("RELEVE_NR"), position("KM_HOK_X"), position("_YEAR_"),
                                   position("NR_OF_SPEC"), position("PLOT_ID")};
  ASSERT_FALSE(EXP_SHAPEFILE(meter, options, entries, picked).empty());
  const std::string report = map_test::ogrinfo(file("qdexport.dbf"), "-al");
  // KM_HOK_X becomes the X coordinate; "_YEAR_" loses its "_"; texts in the
  // code page the table declares.
  EXPECT_NE(report.find("RELEVE_NR: Integer (6.0)\nX_COORD: Real (10.3)\nYEAR_: String (4.0)\n"
                        "NR_OF_SPEC: Integer (3.0)\nPLOT_ID: String (6.0)\n"),
            std::string::npos)
      << report;
  // X_COORD holds the coordinate of the point, 5.5 from "5 30", and not the 155.5 stored in
  // KM_HOK_X, because options.xLabel names LONGITUDE. NR_OF_SPEC is 2 for three species rows, as
  // species 1 in two layers counts once. The year is the start of the date 20240501.
  EXPECT_NE(report.find("OGRFeature(qdexport):0\n  RELEVE_NR (Integer) = 1\n  X_COORD (Real) = 5.500\n"
                        "  YEAR_ (String) = 2024\n  NR_OF_SPEC (Integer) = 2\n  PLOT_ID (String) = caf\xc3\xa9\n"),
            std::string::npos)
      << report;
  // GDAL numbers features from 0, so feature 2 is relevé 3, and 6 34' is 6.567 in three decimals.
  EXPECT_NE(report.find("OGRFeature(qdexport):2\n  RELEVE_NR (Integer) = 3\n  X_COORD (Real) = 6.567\n"),
            std::string::npos)
      << report;
}

// The .cpg names the code page the attribute texts are in, as the .dbf's
// language driver byte does (0x02: code page 850); GDAL, which takes the
// .cpg first, shows the accented names as written (stored here in OEM 850).
TEST_F(ExpShapefile, TheCodePageFileDeclaresTheTextsCodePage)
{
  ASSERT_FALSE(EXP_SHAPEFILE(meter, options, entries, {position("RELEVE_NR"), position("PLOT_ID")}).empty());
  EXPECT_EQ(TempDir::read(file("qdexport.cpg")), "850");
  const std::string dbf = TempDir::read(file("qdexport.dbf"));
  // Guards the index in the next check against a table that is too short.
  ASSERT_GT(dbf.size(), DbfFile::kLanguageDriverAt);
  EXPECT_EQ(static_cast<unsigned char>(dbf[DbfFile::kLanguageDriverAt]), 0x02);
  const std::string report = map_test::ogrinfo(file("qdexport.shp"), "-al");
  // The expected names are in UTF-8, to which GDAL converts the texts; a wrong code page would
  // change the accented letters, not the plain ones.
  for (const char* name : {"caf\xc3\xa9", "T\xc3\xbcxen", "H\xc3\xb6he"})
    EXPECT_NE(report.find(std::string("  PLOT_ID (String) = ") + name + "\n"), std::string::npos) << name << report;
  // The overwrite question names it with the others.
  EXPECT_EQ(ShapefileOutput::existingFiles(out, "qdexport").size(), 5u);
}

// Other coordinates than degrees are written unchanged, without a projection file.
TEST_F(ExpShapefile, GridKilometresHaveNoProjection)
{
  entries.push_back(makeDef(2, "X_KM", 'N', 7, 3));
  // Element 11 is the label that the user picks from, so the entry is lengthened to 12 elements
  // first. The choice "X (km)" must then lead to the field X_KM, the name that the alert shows.
  entries.back().resize(12);
  entries.back()[11] = XbValue::text("X (km)");
  options.xLabel = "X (km)";
  options.yLabel = "KM_HOK_Y";
  // A leftover projection file from an earlier export. The failed export below must leave it, and
  // the successful one must remove it.
  dir.write("out/qdexport.prj", "old");
  // X_KM is not in the database: no relevé has an X, nothing is written and the user is told.
  EXPECT_TRUE(EXP_SHAPEFILE(meter, options, entries, {}).empty());
  EXPECT_EQ(ui.texts("alert"),
            std::vector<std::string>{"The selected releves have no coordinates in X_KM and KM_HOK_Y: no Shapefile written"});
  EXPECT_FALSE(fs::exists(file("qdexport.shp")));
  EXPECT_EQ(TempDir::read(file("qdexport.prj")), "old");
  options.xLabel = "KM_HOK_X";
  // This time the picked KM_HOK fields and the coordinates are the same values, so X_COORD and
  // Y_COORD show the stored kilometres.
  ASSERT_FALSE(EXP_SHAPEFILE(meter, options, entries, {position("KM_HOK_X"), position("KM_HOK_Y")}).empty());
  const std::string report = map_test::ogrinfo(file("qdexport.dbf"), "-al");
  EXPECT_NE(report.find("  X_COORD (Real) = 155.500\n  Y_COORD (Real) = 463.250\n"), std::string::npos) << report;
  EXPECT_NE(report.find("Feature Count: 3"), std::string::npos) << "relevé 4 has no km: " << report;
  EXPECT_FALSE(fs::exists(file("qdexport.prj"))) << "the old projection would misdescribe the points";
  // back() on an empty log would be undefined, so an empty log ends the test here.
  ASSERT_FALSE(logged().empty());
  EXPECT_EQ(logged().back(), "      |No projection file written for qdexport: the coordinates (KM_HOK_X, KM_HOK_Y) "
                             "are not longitude and latitude");
}

TEST_F(ExpShapefile, OnePointPerSelectedSpeciesFoundWithinItsCover)
{
  // Achillea (1) at any cover, Quercus (5) up to 1 %: relevé 1 holds
  // Achillea twice (herb and juvenile layer), relevé 2 Quercus at "+".
  flora.aSelectedRows = {{1, 6, "", "", "Achillea millefolium", ""}, {5, 0, "    0", "    1", "Quercus robur", ""},
                         {2, 0, "   50", "  100", "Anthoxanthum odoratum", ""}};
  options.speciesNames = true;
  ASSERT_FALSE(EXP_SHAPEFILE(meter, options, entries, {position("RELEVE_NR")}).empty());
  const std::string report = map_test::ogrinfo(file("qdexport.dbf"), "-al");
  EXPECT_NE(report.find("Feature Count: 2"), std::string::npos) << report;
  // The two layers of species 1 give one record with one cover figure, not one record per layer.
  EXPECT_NE(report.find("  RELEVE_NR (Integer) = 1\n  SCI_NAME (String) = Achillea millefolium\n"
                        "  NAT_NAME (String) = Achillea millefolium\n  PERC_COVER (Real) = 37.50\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("  RELEVE_NR (Integer) = 2\n  SCI_NAME (String) = Quercus robur\n"), std::string::npos)
      << report;
  // Two points: 100 + 2 x 28 = 156 bytes, so relevés without a hit leave no empty shape behind.
  EXPECT_EQ(TempDir::read(file("qdexport.shp")).size(), 100u + 2 * 28);
}

// Relevés with coordinates but none of the selected species: no empty shapefile.
TEST_F(ExpShapefile, NoSpeciesFoundWritesNothing)
{
  // Species 2 does occur in relevé 3, but below 90 %, so it is the cover range and not the species
  // number that rules it out.
  flora.aSelectedRows = {{2, 0, "   90", "  100", "Anthoxanthum odoratum", ""}};
  options.speciesNames = true;
  EXPECT_TRUE(EXP_SHAPEFILE(meter, options, entries, {position("RELEVE_NR")}).empty());
  EXPECT_EQ(ui.texts("alert"),
            std::vector<std::string>{"None of the selected species was found in the selected releves: no Shapefile written"});
  // is_empty throws on a missing folder, so its existence is settled first.
  ASSERT_TRUE(fs::exists(out));
  EXPECT_TRUE(fs::is_empty(out));
}

TEST_F(ExpShapefile, TargetsThatAreRefused)
{
  // A shapefile whose table another handle holds is in use.
  fs::create_directories(out);
  ASSERT_FALSE(EXP_SHAPEFILE(meter, options, entries, {}).empty());
  TableStatus status;
  // Keeps the table open during the second export, which has to find this out before it replaces
  // the .shp.
  auto holder = WorkArea::open(file("qdexport.dbf"), "holder", {false, true}, status);
  ASSERT_TRUE(holder);
  const std::string before = TempDir::read(file("qdexport.shp"));
  EXPECT_TRUE(EXP_SHAPEFILE(meter, options, entries, {position("PLOT_ID")}).empty());
  // Released before the checks, so that a failing check cannot leave the table held.
  holder->close();
  EXPECT_EQ(ui.texts("stop"), std::vector<std::string>{"Shapefile 'qdexport' is currently in use!"});
  EXPECT_EQ(TempDir::read(file("qdexport.shp")), before);
  // A name whose .dbf is a table of a relevé database.
  ui.clear();
  // The folder of the relevé database itself, where "QDABUND.SHP" would bring along a qdabund.dbf.
  options.folder = fixture.env.global.aDbfNames.front().folder;
  options.file = "QDABUND.SHP";
  const std::string table = TempDir::read(options.folder + "qdabund.dbf");
  EXPECT_TRUE(EXP_SHAPEFILE(meter, options, entries, {}).empty());
  EXPECT_EQ(TempDir::read(options.folder + "qdabund.dbf"), table);
  ASSERT_EQ(ui.texts("stop").size(), 1u);
  // Only the first 32 characters are compared: enough to show that the name is given as typed,
  // without its extension.
  EXPECT_EQ(ui.texts("stop")[0].substr(0, 32), "Shapefile 'QDABUND' would overwr");
}

// A cancel leaves the files of an earlier export as they were, and nothing beside them.
TEST_F(ExpShapefile, CancelLeavesNoFiles)
{
  // Cancels at an early and at a later step, so that files begun before the cancel must be cleaned
  // up as well.
  for (const long steps : {1L, 3L}) {
    SCOPED_TRACE(steps);
    RecordingMeter cancelling(steps);
    EXPECT_TRUE(EXP_SHAPEFILE(cancelling, options, entries, {}).empty());
    ASSERT_TRUE(fs::exists(out));
    EXPECT_TRUE(fs::is_empty(out));
  }
  ASSERT_FALSE(EXP_SHAPEFILE(meter, options, entries, {}).empty());
  const std::string before = TempDir::read(file("qdexport.dbf"));
  RecordingMeter cancelling(2);
  // Picks another column than the first export did: had the new table replaced the old one, its
  // bytes would differ.
  EXPECT_TRUE(EXP_SHAPEFILE(cancelling, options, entries, {position("PLOT_ID")}).empty());
  EXPECT_EQ(TempDir::read(file("qdexport.dbf")), before);
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(out))
    ++files;
  EXPECT_EQ(files, 5u);  // .shp, .shx, .dbf, .cpg and .prj
}

TEST_F(ExpShapefile, ExistingFilesAreNamed)
{
  EXPECT_TRUE(ShapefileOutput::existingFiles(out, "qdexport.shp").empty());
  ASSERT_FALSE(EXP_SHAPEFILE(meter, options, entries, {}).empty());
  // The order counts, as the whole list is compared. The name is given once with .shp and once
  // without, and both must mean the same set.
  const std::vector<std::string> expected = {file("qdexport.shp"), file("qdexport.shx"), file("qdexport.dbf"),
                                             file("qdexport.cpg"), file("qdexport.prj")};
  EXPECT_EQ(ShapefileOutput::existingFiles(out, "qdexport"), expected);
  EXPECT_FALSE(ShapefileOutput::replacesReleveTable(out, "qdexport.shp"));
}

// The grid-cell edition writes a rectangle per relevé with a cell.
class GridCells : public TextExportTest
{
protected:
  GridCells()
  {
    // Set before any export runs, as this switch selects the rectangles instead of the points.
    fixture.env.global.lRubusVersion = true;
    const auto cell = [](const char* lon, const char* lat, const char* country, const char* code, const char* quadrant) {
      return std::map<std::string, std::string>{{"LONGITUDE", lon}, {"LATITUDE", lat}, {"COUNTRY", country},
                                                {"GRIDCODE", code}, {"UURHOK", quadrant}};
    };
    // Relevés 1 and 2 differ only in the quadrant mark. Relevés 3 and 5 differ in the last figure
    // of the grid code: 2 is a valid quadrant, 7 is not. Relevé 6 has a country but no position or
    // cell, so it gets no rectangle.
    database("Cells",
             {{"LONGITUDE", 'N', 11, 6}, {"LATITUDE", 'N', 11, 6}, {"GRIDCODE", 'C', 10, 0}, {"UURHOK", 'C', 1, 0}},
             {Releve{1, {{1, "1"}, {1, "2", 7}}, "02", cell("5", "52", "NL", "3215", "")},
              Releve{2, {}, "02", cell("5", "52", "NL", "3215", "j")},
              Releve{3, {{2, "1"}}, "02", cell("10", "51", "DU", "43212", "J")},
              Releve{4, {}, "02", cell("10", "51", "DK", "4321", "")},
              Releve{5, {}, "02", cell("10", "51", "DU", "43217", "J")},
              Releve{6, {}, "02", {{"COUNTRY", "NL"}}}});
  }
};

TEST_F(GridCells, RectanglesByCountryAndQuadrant)
{
  ShapefileOptions options;
  options.folder = out;
  RecordingMeter meter;
  ASSERT_EQ(EXP_SHAPEFILE(meter, options, {}, {}), out + "qdexport.shp");
  const std::string shp = TempDir::read(out + "qdexport.shp");
  // A polygon record: 8 bytes of record header, 48 of type, box, counts and part index, and five
  // points of 16 bytes, together 136. Five records and the header make 780 bytes.
  const size_t record = 8 + 48 + 16 * 5;
  ASSERT_EQ(shp.size(), 100 + 5 * record);
  // Half the width and height of a Dutch cell, in degrees around the relevé's position. The mark
  // "j" halves both about the same centre. The German and Danish cells reach 1/12 and 0.05 degree
  // to each side; quadrant 2 keeps only the north-east quarter, from (10, 51) up, and the invalid
  // quadrant 7 falls back to the whole cell.
  const double w = 0.0730915, h = 0.0434835;
  const ShapeExtent boxes[] = {{5 - w, 52 - h, 5 + w, 52 + h},
                               {5 - w / 2, 52 - h / 2, 5 + w / 2, 52 + h / 2},
                               {10, 51, 10 + 1.0 / 12, 51.05},
                               {10 - 1.0 / 12, 50.95, 10 + 1.0 / 12, 51.05},
                               {10 - 1.0 / 12, 50.95, 10 + 1.0 / 12, 51.05}};
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    // The box follows 8 bytes of record header and 4 of shape type, hence the 12; its four doubles
    // are in the order of ShapeExtent.
    for (size_t k = 0; k < 4; ++k)
      EXPECT_NEAR(doubleAt(shp, 100 + i * record + 12 + 8 * k), boxes[i][k], 1e-12);
  }
  // The one alert belongs to relevé 5. It does not stop the export, which still writes that
  // relevé's rectangle.
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Fout DU quadrant"});
  EXPECT_EQ(TempDir::read(out + "qdexport.prj"), TSHAPEFILE::kGcsWgs1984);
  const std::string report = map_test::ogrinfo(out + "qdexport.shp", "-al -geom=SUMMARY");
  EXPECT_NE(report.find("Geometry: Polygon"), std::string::npos) << report;
  // These columns come without any picked fields. NR_OF_SPEC counts species rows in this edition:
  // relevé 1 has a single species in two layers and gives 2. The ring has five points because its
  // first corner is repeated to close it.
  EXPECT_NE(report.find("OGRFeature(qdexport):0\n  ID (Integer) = 1\n  RELEVE_NR (Integer) = 1\n"
                        "  NR_OF_SPEC (Integer) = 2\n  POLYGON : 5 points"),
            std::string::npos)
      << report;
}

} // namespace
