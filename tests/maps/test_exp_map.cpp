/*
 * Runs the distribution map export on small relevé databases and compares the written file, the
 * alerts and the returned path. The text formats are checked line by line, while the QuickMap
 * table is reopened as a table and also read by GDAL's ogrinfo. The tests share one pattern: the
 * fixture fills the databases, EXP_MAP writes into the output folder, and an empty path means that
 * no file was delivered. The later tests guard what is already on disk: stale output is erased
 * when nothing is found, but a refusal or a cancel leaves the existing files alone.
 */
#include "maps/exp_map.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "../export/recording_meter.h"
#include "../export/text_export_fixture.h"
#include "map_test_support.h"
#include "platform/table/work_area.h"

namespace fs = std::filesystem;
using text_fixture::Releve;

namespace {

const std::vector<DbfField> kAtlasFields = {{"GRIDREF_SQ", 'C', 2, 0}, {"GRID_EAST", 'N', 3, 0},
                                            {"GRID_NORTH", 'N', 3, 0}, {"LONGITUDE", 'C', 6, 0},
                                            {"LATITUDE", 'C', 6, 0},   {"UTM", 'C', 15, 0}};

class ExpMap : public TextExportTest
{
protected:
  // Returns what EXP_MAP returns: the path of the written file, or an empty string when nothing
  // was written. The path can differ from the requested name, because QuickMap turns
  // "qdexport.map" into "qdexport.dbf".
  std::string exportAs(MapFileFormat format, const std::string& file = "qdexport.map")
  {
    MapFileOptions options;
    options.folder = out;
    options.file = file;
    options.format = format;
    return EXP_MAP(meter, options);
  }
  std::vector<std::string> lines(const std::string& path) { return text_fixture::linesOf(TempDir::read(path)); }

  RecordingMeter meter;
};

// Relevé 7 has every field, 8 none of formats 1 to 4, 9 no syntaxon and a short UTM code.
class ExpMapAtlas : public ExpMap
{
protected:
  ExpMapAtlas()
  {
    database("Atlas", kAtlasFields,
             {Releve{7, {}, "02",
                     {{"GRIDREF_SQ", "SU"}, {"GRID_EAST", "45"}, {"GRID_NORTH", "123"}, {"LONGITUDE", "182530"},
                      {"LATITUDE", "335512"}, {"SYNTAXON", "Fynbos"}, {"UTM", "30SWJ1234"}}},
              Releve{8, {}, "02", {{"GRIDREF_SQ", "T"}, {"SYNTAXON", "Karoo"}, {"UTM", "29tpe5678"}}},
              Releve{9, {}, "02",
                     {{"GRIDREF_SQ", "7"}, {"GRID_EAST", "5"}, {"GRID_NORTH", "6"}, {"LONGITUDE", "223000"},
                      {"LATITUDE", "390000"}, {"UTM", "31UDT12"}}}});
  }
};

TEST_F(ExpMapAtlas, TextFormats)
{
  // Each format takes only the relevés that have all its fields. GinMap gets 7 and 9, with the
  // square padded to two characters and the grid figures to three: "7", 5, 6 becomes "07 005006".
  // The degree formats also want a syntaxon, which leaves relevé 7: 182530 is 18 + 25/60 + 30/3600
  // = 18.425, and 335512 is 33.92, negative for South Africa.
  const struct
  {
    MapFileFormat format;
    std::vector<std::string> lines;
  } cases[] = {
      {MapFileFormat::GinMap, {"SU 045123 0", "07 005006 0"}},
      {MapFileFormat::SouthAfrica, {"7\t18.425000\t-33.920000\t\"Fynbos\""}},
      // Greek latitudes are northern.
      {MapFileFormat::Greece, {"7\t18.425000\t33.920000\t\"Fynbos\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.format));
    // The cases write to the same path, so each export must replace the file of the one before.
    ASSERT_EQ(exportAs(c.format), out + "qdexport.map");
    EXPECT_EQ(lines(out + "qdexport.map"), c.lines);
    EXPECT_EQ(TempDir::read(out + "qdexport.map").back(), '\n');
  }
  EXPECT_EQ(meter.texts.front(), "Writing data...");
  EXPECT_TRUE(ui.texts("alert").empty());
}

TEST_F(ExpMapAtlas, QuickMapTable)
{
  // Relevé 9 is missing from the table because its UTM code "31UDT12" has two digits where four
  // are needed; hence two records for three relevés.
  ASSERT_EQ(exportAs(MapFileFormat::QuickMap), out + "qdexport.dbf");
  EXPECT_FALSE(fs::exists(out + "qdexport.map"));
  TableStatus status;
  auto table = WorkArea::open(out + "qdexport.dbf", "quick", {true, true}, status);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->fields().size(), 23u);
  EXPECT_EQ(table->recCount(), 2u);
  // Relevé 8 stores its code as "29tpe5678"; the expected "T" and coordinates show that lower case
  // is accepted and written as a capital.
  const struct
  {
    const char* letter;
    double zone, east, north;
  } expected[] = {{"S", 30, 512000, 4334000}, {"T", 29, 656000, 4478000}};
  for (uint32_t r = 1; r <= 2; ++r) {
    SCOPED_TRACE(r);
    table->goTo(r);
    const auto& e = expected[r - 1];
    EXPECT_EQ(table->getString("MN_LETDES"), e.letter);
    EXPECT_EQ(table->getDouble("MN_ZONE"), e.zone);
    EXPECT_EQ(table->getDouble("MN_EAST"), e.east);
    EXPECT_EQ(table->getDouble("MN_NORTH"), e.north);
    EXPECT_EQ(table->getString("DATA_TYPE"), "S");
    EXPECT_EQ(table->getDouble("DATA_COLOR"), 3223016);
    EXPECT_EQ(table->getDouble("SYM_LN_TYP"), 13);
    EXPECT_EQ(table->getDouble("SIZE_THICK"), 10);
    EXPECT_EQ(table->getDouble("SYM_SIZEQV"), 500);
    EXPECT_EQ(table->getString("SYM_ANGLE"), "    ");
  }
  // The table is closed before ogrinfo opens the same file by its path.
  table->close();
  const std::string report = map_test::ogrinfo(out + "qdexport.dbf", "-al");
  EXPECT_NE(report.find("Feature Count: 2"), std::string::npos) << report;
  EXPECT_NE(report.find("MN_NORTH: Real (10.2)\nMN_EAST: Real (10.2)"), std::string::npos) << report;
  EXPECT_NE(report.find("  MN_EAST (Real) = 512000.00\n"), std::string::npos) << report;
}

// Every column letter: 100 km times its number plus the two digits in km.
TEST(Transformutm, ColumnsAndRows)
{
  // In "30SWJ1234" column W counts 5 and the digits 12 are kilometres: 5 x 100000 + 12 x 1000 =
  // 512000. Row J counts 43, and with 34 km that gives 4334000. East and north are filled
  // independently, so the unknown rows Z and T still leave an east of 512000.
  const struct
  {
    const char* code;
    double east, north;  // 0: left empty
  } cases[] = {
      {"30SWJ1234", 512000, 4334000}, {"29TPE5678", 656000, 4478000}, {"31UDJ1212", 1012000, 4312000},
      {"31UEF0000", 1100000, 4000000}, {"28RNA9999", 599000, 4099000},
      {"30SZJ1234", 0, 4334000},  // an unknown column reads its row as the columns after E do
      {"30SWZ1234", 512000, 0},   {"30SWT1234", 512000, 0},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string path = dir.file(std::string(c.code) + ".dbf");
    ASSERT_TRUE(WorkArea::create(path, {{"MN_LETDES", 'C', 1, 0}, {"MN_ZONE", 'N', 4, 0}, {"MN_NORTH", 'N', 10, 2},
                                        {"MN_EAST", 'N', 10, 2}})
                    .isOk());
    TableStatus status;
    auto table = WorkArea::open(path, "t", {false, false}, status);
    ASSERT_TRUE(table);
    // TRANSFORMUTM fills the current record and is given no record number, so there has to be a
    // blank one to write into.
    table->appendBlank();
    TRANSFORMUTM(*table, c.code);
    EXPECT_EQ(table->getDouble("MN_EAST"), c.east);
    EXPECT_EQ(table->getDouble("MN_NORTH"), c.north);
    // An empty number field also reads as 0, so the raw text is compared with ten blanks, the
    // field's width, to tell "not written" from a written zero.
    if (c.east == 0) {
      EXPECT_EQ(table->getString("MN_EAST"), std::string(10, ' ')) << "left empty";
    }
    if (c.north == 0) {
      EXPECT_EQ(table->getString("MN_NORTH"), std::string(10, ' ')) << "left empty";
    }
    table->close();
  }
}

// A value with a decimal point is decimal degrees, in a number field or a
// text field: each format gets its own degrees from it (52.1536 is 52 09' 12.96",
// 5.3 is 5 18'). Values beyond +-90 or +-180 are no position.
TEST_F(ExpMap, DecimalDegrees)
{
  // Relevés 3 and 4 must drop out: 123.5 is beyond 90 degrees of latitude, and 4 has no longitude.
  database("Decimal", {{"LONGITUDE", 'N', 11, 6}, {"LATITUDE", 'N', 11, 6}},
           {Releve{1, {}, "02", {{"LATITUDE", "52.1536"}, {"LONGITUDE", "5.3"}, {"SYNTAXON", "Nardetum"}}},
            Releve{2, {}, "02", {{"LATITUDE", "-33.92"}, {"LONGITUDE", "18.425"}, {"SYNTAXON", "Fynbos"}}},
            Releve{3, {}, "02", {{"LATITUDE", "123.5"}, {"LONGITUDE", "5.3"}, {"SYNTAXON", "Nowhere"}}},
            Releve{4, {}, "02", {{"LATITUDE", "52.1536"}}}});
  // Text fields can hold both notations: relevé 6 has degree figures without a point, its
  // neighbours decimal degrees. Relevé 7 drops out for its longitude of -190.25.
  database("Texts", {{"LONGITUDE", 'C', 10, 0}, {"LATITUDE", 'C', 10, 0}},
           {Releve{5, {}, "02", {{"LATITUDE", "-33.92"}, {"LONGITUDE", "18.425"}, {"SYNTAXON", "Karoo"}}},
            Releve{6, {}, "02", {{"LATITUDE", "335512"}, {"LONGITUDE", "182530"}, {"SYNTAXON", "Renoster"}}},
            Releve{7, {}, "02", {{"LATITUDE", "33.5"}, {"LONGITUDE", "-190.25"}, {"SYNTAXON", "Nowhere"}}},
            Releve{8, {}, "02", {{"LATITUDE", "-33.9"}, {"LONGITUDE", "151.2"}, {"SYNTAXON", "Sydney"}}}});
  // The sign rules differ by format. South Africa makes the unsigned 52.1536 southern and leaves
  // -33.92 as it is; Greece keeps the sign of a decimal value and reads 335512 as north. Dmap
  // frames its points with "-1" lines. There relevé 6 shows the fixed character positions at work:
  // "335512" gives 33, then characters 4-5 "51", then the remaining "2", so "33;51;2".
  const struct
  {
    MapFileFormat format;
    std::vector<std::string> lines;
  } cases[] = {
      {MapFileFormat::SouthAfrica,
       {"1\t5.300000\t-52.153600\t\"Nardetum\"", "2\t18.425000\t-33.920000\t\"Fynbos\"",
        "5\t18.425000\t-33.920000\t\"Karoo\"", "6\t18.425000\t-33.920000\t\"Renoster\"",
        "8\t151.200000\t-33.900000\t\"Sydney\""}},
      {MapFileFormat::Greece,
       {"1\t5.300000\t52.153600\t\"Nardetum\"", "2\t18.425000\t-33.920000\t\"Fynbos\"",
        "5\t18.425000\t-33.920000\t\"Karoo\"", "6\t18.425000\t33.920000\t\"Renoster\"",
        "8\t151.200000\t-33.900000\t\"Sydney\""}},
      // A degree text keeps its characters 1-2, 4-5 and 6-7.
      {MapFileFormat::Dmap,
       {"-1", "52;09;12+05;18;00", "-33;55;12+18;25;30", "-33;55;12+18;25;30", "33;51;2+18;53;0",
        "-33;54;00+151;12;00", "-1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.format));
    ASSERT_FALSE(exportAs(c.format).empty());
    EXPECT_EQ(lines(out + "qdexport.map"), c.lines);
  }
  EXPECT_TRUE(ui.texts("alert").empty());
}

// Nothing to write: the file is erased (also an earlier one) and the user told.
TEST_F(ExpMap, NothingFoundLeavesNoFile)
{
  // The fields exist but the relevé leaves them blank, so Dmap fails for lack of values, not for
  // lack of fields.
  database("Dmap", {{"LONGITUDE", 'N', 8, 4}, {"LATITUDE", 'N', 8, 4}}, {Releve{1, {}, "02", {}}});
  for (const MapFileFormat format : {MapFileFormat::Dmap, MapFileFormat::GinMap, MapFileFormat::QuickMap}) {
    SCOPED_TRACE(static_cast<int>(format));
    ui.clear();
    // Both names are planted so that the test sees which one goes: an export erases only the file
    // of its own format and leaves the other.
    dir.write("out/qdexport.map", "earlier");
    dir.write("out/qdexport.dbf", "earlier");
    EXPECT_TRUE(exportAs(format).empty());
    const bool table = format == MapFileFormat::QuickMap;
    EXPECT_EQ(fs::exists(out + "qdexport.map"), table);
    EXPECT_EQ(fs::exists(out + "qdexport.dbf"), !table);
    // The last alert is compared because a missing-field alert may come before it.
    EXPECT_EQ(ui.texts("alert").back(), "No distribution data found");
  }
  // The database lacks the fields of formats 1 and 5: named once.
  EXPECT_EQ(ui.texts("alert").front(), "Field 'UTM' not found in database DMAP");
}

TEST_F(ExpMap, DatabasesWithoutTheFieldsAreLeftOut)
{
  // Bare holds two relevés and still gives a single alert: the check is made per database, not per
  // relevé.
  database("Bare", {}, {Releve{1, {}, "02", {}}, Releve{2, {}, "02", {}}});
  database("Atlas", kAtlasFields,
           {Releve{7, {}, "02", {{"GRIDREF_SQ", "SU"}, {"GRID_EAST", "45"}, {"GRID_NORTH", "123"}}}});
  ASSERT_FALSE(exportAs(MapFileFormat::GinMap, "atlas.txt").empty());
  EXPECT_EQ(lines(out + "atlas.txt"), std::vector<std::string>{"SU 045123 0"});
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Field 'GRIDREF_SQ' not found in database BARE"});
}

// The QuickMap table never replaces a table of a relevé database: asked for
// one, the export stops before it writes anything. An earlier QuickMap table
// there is replaced only by the finished export.
TEST_F(ExpMapAtlas, QuickMapRefusesTheTablesOfAReleveDatabase)
{
  const std::string folder = fixture.env.global.aDbfNames.front().folder;
  // The comparison ignores case and puts .dbf in place of the typed extension, so "qdabund.map"
  // also hits the abundance table.
  const struct
  {
    const char* file;   // as the user names it
    const char* table;  // the table of that name on disk
  } cases[] = {{"qdhabita.dbf", "qdhabita.dbf"},
               {"QDHABITA", "qdhabita.dbf"},
               {"qdabund.map", "qdabund.dbf"},
               {"Remarks.DBF", "remarks.dbf"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ui.clear();
    // The bytes are kept from before the attempt, because a refusal after the table was opened for
    // writing would come too late.
    const std::string before = TempDir::read(folder + c.table);
    EXPECT_TRUE(EXP_MAP(meter, MapFileOptions{folder, c.file, MapFileFormat::QuickMap}).empty());
    ASSERT_EQ(ui.texts("stop").size(), 1u);
    EXPECT_NE(ui.texts("stop")[0].find("a table of the releve database in this folder"), std::string::npos);
    EXPECT_EQ(TempDir::read(folder + c.table), before);
  }
  EXPECT_EQ(map_file::quickMapRefusal(folder, "qdhabita.dbf"),
            "QuickMap file 'qdhabita' would overwrite QDHABITA.DBF, a table of the releve database in this folder");
  // A new name, and then the QuickMap table that export wrote, may be written.
  ui.clear();
  // The first run meets a free name, the second the table written by the first. Both must pass, so
  // the refusal cannot rest on the mere existence of a .dbf in the folder.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    EXPECT_TRUE(map_file::quickMapRefusal(folder, "spain.dbf").empty());
    EXPECT_EQ(EXP_MAP(meter, MapFileOptions{folder, "spain.dbf", MapFileFormat::QuickMap}), folder + "spain.dbf");
  }
  EXPECT_TRUE(ui.texts("stop").empty());
  // Outside a relevé database any name is free.
  EXPECT_TRUE(map_file::quickMapRefusal(out, "qdhabita.dbf").empty());
}

TEST_F(ExpMapAtlas, CancelKeepsTheEarlierFile)
{
  dir.write("out/qdexport.map", "earlier");
  // A meter that cancels during the export. The result is empty as when nothing is found, but here
  // no alert may appear and the earlier file must stay.
  RecordingMeter cancelling(1);
  EXPECT_TRUE(EXP_MAP(cancelling, MapFileOptions{out, "qdexport.map", MapFileFormat::GinMap}).empty());
  EXPECT_EQ(TempDir::read(out + "qdexport.map"), "earlier");
  EXPECT_TRUE(ui.texts("alert").empty());
  // One file left in the folder means that no partly written output remains beside the earlier
  // one.
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(out))
    ++files;
  EXPECT_EQ(files, 1u);
}

} // namespace
