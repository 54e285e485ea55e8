/*
 * Runs the Google Earth export on small databases and checks the KML or KMZ it leaves in the
 * output folder. A test fills a database through the base fixture, calls EXP_GOOGLEEARTH with a
 * meter and options, and reads the resulting file back as text, against a golden file or through
 * xmllint, unzip and ogrinfo. The function that opens a file on the desktop is replaced by a
 * recorder, so a launch shows up as an argument list instead of starting a program. The last test
 * needs no database and checks the text building and file naming directly.
 */
#include "maps/google_earth.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "../export/recording_meter.h"
#include "../export/text_export_fixture.h"
#include "foundation/files/program_ini.h"
#include "foundation/tables/workspace.h"
#include "foundation/files/zip_archive.h"
#include "map_test_support.h"
#include "platform/ini/ini_file.h"
#include "releves/selection.h"
#include "releves/selection_walker.h"

namespace fs = std::filesystem;
using text_fixture::Releve;

namespace {

// The fields every position source reads.
const std::vector<DbfField> kPositionFields = {
    {"DEG_LON", 'C', 12, 0}, {"DEG_LAT", 'C', 12, 0}, {"DEC_LON", 'C', 12, 0},   {"DEC_LAT", 'C', 12, 0},
    {"LON", 'C', 12, 0},     {"LAT", 'C', 12, 0},     {"LONGITUDE", 'N', 11, 6}, {"LATITUDE", 'N', 11, 6}};

class GoogleEarthExport : public TextExportTest
{
protected:
  // Every test builds its own fixture, so the shared opener hook points at this test's list before
  // the body runs. The lambda captures this and may be called only while the fixture lives.
  GoogleEarthExport()
  {
    options.folder = out;
    options.show = false;
    google_earth::desktopOpener() = [this](const std::vector<std::string>& arguments) {
      opened.push_back(arguments);
      return true;
    };
  }

  // The {name, coordinates} of each placemark of a KML text.
  static std::vector<std::pair<std::string, std::string>> placemarks(const std::string& kml)
  {
    std::vector<std::pair<std::string, std::string>> found;
    // Searching from at + 1 steps past the current tag, and the inner lookups start at the
    // placemark found, so a name or coordinate is taken from that placemark onwards. Both tag
    // pairs must be present in a placemark.
    for (size_t at = kml.find("<Placemark>"); at != std::string::npos; at = kml.find("<Placemark>", at + 1)) {
      const auto between = [&](const std::string& open, const std::string& close) {
        const size_t from = kml.find(open, at) + open.size();
        return kml.substr(from, kml.find(close, from) - from);
      };
      found.emplace_back(between("<name>", "</name>"), between("<coordinates>", "</coordinates>"));
    }
    return found;
  }

  void expectGoldenKml(const std::string& written, const std::string& name)
  {
    // With UPDATE_GOLDEN set to any value the golden file is rewritten first, and the comparison
    // then reads back what was just written. Binary mode keeps the CR LF line ends of the KML.
    const std::string golden = testDataDir() + "maps/google_earth/" + name;
    if (std::getenv("UPDATE_GOLDEN")) {
      fs::create_directories(fs::path(golden).parent_path());
      std::ofstream(golden, std::ios::binary) << written;
    }
    EXPECT_EQ(written, TempDir::read(golden)) << "golden file " << name;
  }

  GoogleEarthOptions options;
  RecordingMeter meter;
  // One entry per launch: the program followed by its arguments.
  std::vector<std::vector<std::string>> opened;
};

TEST_F(GoogleEarthExport, KmlOfOneReleve)
{
  // Degrees, minutes and seconds: converted coordinates carry seven decimals.
  database("Texts", {{"LON", 'C', 12, 0}, {"LAT", 'C', 12, 0}},
           {Releve{12, {}, "02", {{"LON", "5 23 14"}, {"LAT", "52 9 18.6"}}}});
  options.compress = false;
  options.file = "releve12.kmz";  // the extension follows the compression
  ASSERT_EQ(EXP_GOOGLEEARTH(meter, options), out + "releve12.kml");
  const std::string kml = TempDir::read(out + "releve12.kml");
  expectGoldenKml(kml, "releve12.kml");
  EXPECT_EQ(placemarks(kml), (std::vector<std::pair<std::string, std::string>>{
                                 {"relev&#233; 12", "5.3872222,52.1551667"}}));
  EXPECT_TRUE(opened.empty());
  // The exit status is 0 only if xmllint could be run and parsed the file, so the tool must be on
  // the path.
  const int status = std::system(("xmllint --noout '" + out + "releve12.kml' 2>/dev/null").c_str());
  EXPECT_EQ(status, 0) << "well-formed XML";
  const std::string report = map_test::ogrinfo(out + "releve12.kml", "-al -geom=YES");
  // The KML holds the accent as the reference &#233;, while ogrinfo reports the parsed name, hence
  // the different spelling from the placemark check above.
  EXPECT_NE(report.find("Name (String) = relevé 12"), std::string::npos) << report;
  EXPECT_NE(report.find("POINT (5.3872222 52.1551667"), std::string::npos) << report;
}

// The first source whose two fields are filled gives the position, or none.
TEST_F(GoogleEarthExport, SourcesInTheirOrder)
{
  // Relevé 2 lacks the second grid field and falls through to LONGITUDE and LATITUDE. Relevé 4
  // gets no placemark: its DEC pair is filled, so that pair decides, and the comma in 5,1 is not
  // replaced by the valid pair further on. Relevé 6 is dropped because 181 exceeds 180 degrees,
  // and relevé 8 because halves of two different sources do not make a pair.
  database("Sources", kPositionFields,
           {Releve{1, {}, "02", {{"KM_HOK_X", "155"}, {"KM_HOK_Y", "463"}, {"LONGITUDE", "4.5"}, {"LATITUDE", "52"}}},
            Releve{2, {}, "02", {{"KM_HOK_X", "155"}, {"LONGITUDE", "4.5"}, {"LATITUDE", "52.25"}}},
            Releve{3, {}, "02", {{"DEG_LON", " 5.12345"}, {"DEG_LAT", "52.5"}, {"DEC_LON", "9"}, {"DEC_LAT", "9"}}},
            Releve{4, {}, "02", {{"DEC_LON", "5,1"}, {"DEC_LAT", "52"}, {"LONGITUDE", "4.5"}, {"LATITUDE", "52"}}},
            Releve{5, {}, "02", {{"LON", "5 30"}, {"LAT", "52 15 36"}}},
            Releve{6, {}, "02", {{"DEC_LON", "181"}, {"DEC_LAT", "52"}}},
            Releve{7, {}, "02", {{"LONGITUDE", "-70.25"}, {"LATITUDE", "-33.5"}}},
            Releve{8, {}, "02", {{"LON", "5"}, {"LATITUDE", "52"}}}});
  options.compress = false;
  ASSERT_FALSE(EXP_GOOGLEEARTH(meter, options).empty());
  // The national grid through PROJ.
  const LongLat origin = RDLONGLATEX(155000, 463000);
  const std::string grid = google_earth::coordinateText(origin.first) + "," + google_earth::coordinateText(origin.second);
  EXPECT_EQ(placemarks(TempDir::read(out + "qdexport.kml")),
            (std::vector<std::pair<std::string, std::string>>{{"relev&#233; 1", grid},
                                                              {"relev&#233; 2", "4.5000000,52.2500000"},
                                                              {"relev&#233; 3", "5.12345,52.5"},
                                                              {"relev&#233; 5", "5.5000000,52.2600000"},
                                                              {"relev&#233; 7", "-70.2500000,-33.5000000"}}));
}

TEST_F(GoogleEarthExport, CompressedIntoOneEntry)
{
  database("Grid", {}, {Releve{12, {}, "02", {{"KM_HOK_X", "155"}, {"KM_HOK_Y", "463"}}}});
  options.show = true;
  ASSERT_EQ(EXP_GOOGLEEARTH(meter, options), out + "qdexport.kmz");
  // Listing the whole folder shows that no loose KML stays behind beside the archive.
  const std::vector<fs::path> files(fs::directory_iterator(out), {});
  EXPECT_EQ(files, std::vector<fs::path>{out + "qdexport.kmz"});
  std::vector<std::string> members;
  ASSERT_TRUE(zip_archive::members(out + "qdexport.kmz", members));
  EXPECT_EQ(members, std::vector<std::string>{"qdexport.kml"});
  const std::string listing = map_test::run("unzip -l '" + out + "qdexport.kmz'");
  EXPECT_NE(listing.find(" qdexport.kml\n"), std::string::npos) << listing;
  // The /vsizip/ prefix lets GDAL read the member inside the archive without unpacking it.
  const std::string report = map_test::ogrinfo("/vsizip/" + out + "qdexport.kmz/qdexport.kml", "-al -geom=YES");
  EXPECT_NE(report.find("Feature Count: 1"), std::string::npos) << report;
  EXPECT_NE(report.find("POINT (5.38"), std::string::npos) << report;
  const std::vector<std::vector<std::string>> expected = {{"xdg-open", out + "qdexport.kmz"}};
  EXPECT_EQ(opened, expected);
}

// Without a position the file is erased, also one an earlier export left.
TEST_F(GoogleEarthExport, NoCoordinatesNoFile)
{
  database("Bare", {}, {Releve{1, {}, "02", {{"DATE", "20240101"}}}});
  options.show = true;
  // The leftover has the name this export would use, so its absence afterwards proves removal and
  // not merely that nothing was written.
  dir.write("out/qdexport.kmz", "earlier");
  EXPECT_TRUE(EXP_GOOGLEEARTH(meter, options).empty());
  EXPECT_FALSE(fs::exists(out + "qdexport.kmz"));
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Geografical coordinates (Longitude/Latitude) not available"});
  // Although show is set, there is no file to open and the opener is not called.
  EXPECT_TRUE(opened.empty());
}

TEST_F(GoogleEarthExport, CancelWritesNothing)
{
  database("Grid", {}, {Releve{1, {}, "02", {{"KM_HOK_X", "155"}, {"KM_HOK_Y", "463"}}},
                        Releve{2, {}, "02", {{"KM_HOK_X", "156"}, {"KM_HOK_Y", "463"}}}});
  // A meter built with 0 stops the export. Both relevés have usable coordinates, so the empty
  // result comes from the cancel, and it raises no alert, unlike an export without positions.
  RecordingMeter cancelling(0);
  EXPECT_TRUE(EXP_GOOGLEEARTH(cancelling, options).empty());
  EXPECT_FALSE(fs::exists(out + "qdexport.kmz"));
  EXPECT_TRUE(ui.texts("alert").empty());
}

// The current relevé of the open database, in the temporary folder.
TEST_F(GoogleEarthExport, CurrentReleveShown)
{
  database("Grid", {}, {Releve{12, {}, "02", {{"KM_HOK_X", "155"}, {"KM_HOK_Y", "463"}}}});
  DbEntry entry = fixture.env.global.aDbfNames.back();
  ASSERT_TRUE(SelectionWalker::openReadOnly({12, "Grid", "", "P"}, entry));
  // SHOWGOOGLEEARTH takes no arguments and works from the open tables, so the header table must
  // stand on a record before the call.
  ASSERT_TRUE(Workspace::instance().area("hab")->goTop().isOk());
  SHOWGOOGLEEARTH();
  const std::string kml = fixture.env.global.cTempDir + "qdgoogleearth.kml";
  EXPECT_EQ(placemarks(TempDir::read(kml)).size(), 1u);
  const std::vector<std::vector<std::string>> expected = {{"xdg-open", kml}};
  EXPECT_EQ(opened, expected);
}

TEST_F(GoogleEarthExport, OnlineMapPage)
{
  // No database is opened in this test, and the page address carries lat=0 and lng=0. The first
  // call, without a configured root, gives one alert and launches nothing.
  GOOGLEMAPS();
  EXPECT_TRUE(opened.empty()) << "no web server set";
  ASSERT_EQ(ui.texts("alert").size(), 1u);
  IniFile::write(dir.file("qdmain.ini"), "Webservice", "Root", "https://maps.example.org/");
  // The program ini path is shared state, so it is set just around the second call.
  setProgramIniPath(dir.file("qdmain.ini"));
  GOOGLEMAPS();
  setProgramIniPath("");
  const std::vector<std::vector<std::string>> expected = {
      {"xdg-open", "https://maps.example.org/quadrell/.net/googlemaps.aspx?lat=0&lng=0&zoom=2&mark=1"}};
  EXPECT_EQ(opened, expected);
}

TEST(GoogleEarth, PlacemarkAndFileName)
{
  EXPECT_EQ(GoogleEarth::Placemark("5.1", "52.2", "relev&#233; 3"),
            "<Placemark>\r\n<name>relev&#233; 3</name>\r\n<Point>\r\n<coordinates>5.1,52.2</coordinates>\r\n"
            "</Point>\r\n</Placemark>\r\n");
  GoogleEarth earth;
  // FileName drops the extension and returns the base. path() adds the extension that fits the
  // compression state at that moment, so the same base gives .kmz after Compress(true).
  EXPECT_EQ(earth.FileName("/data/out/map.kml"), "/data/out/map");
  EXPECT_FALSE(earth.Compress());
  EXPECT_TRUE(earth.Compress(true));
  EXPECT_EQ(earth.path(), "/data/out/map.kmz");
  // Rounding to seven decimals can carry into the whole degrees: 179.99999996 becomes 180.0000000.
  EXPECT_EQ(google_earth::coordinateText(179.99999996), "180.0000000");
}

} // namespace
