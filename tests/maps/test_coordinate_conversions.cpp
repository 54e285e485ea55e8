#include "maps/coordinate_conversions.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include <gtest/gtest.h>

#include "foundation/settings/global.h"
#include "foundation/files/program_ini.h"
#include "loopback_server.h"
#include "maps/national_grid.h"
#include "platform/ini/ini_file.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

// The national-grid metres cs2cs gives for a WGS 84 position; nothing when it cannot run.
std::optional<std::pair<double, double>> cs2cs(double longitude, double latitude)
{
  const std::string command = "echo '" + std::to_string(latitude) + " " + std::to_string(longitude) +
                              "' | cs2cs -f %.3f EPSG:4326 EPSG:28992 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  double x = 0, y = 0;
  if (!pipe || std::fscanf(pipe.get(), "%lf %lf", &x, &y) != 2)
    return std::nullopt;
  return std::make_pair(x, y);
}

// The {longitude, latitude} cs2cs gives for a UTM position of `zone` (1 to
// 60) in the hemisphere named; nothing when it cannot run.
std::optional<LongLat> cs2csUtm(double x, double y, int zone, bool south)
{
  const std::string command = "echo '" + std::to_string(x) + " " + std::to_string(y) + "' | cs2cs -f %.9f EPSG:" +
                              std::to_string((south ? 32700 : 32600) + zone) + " EPSG:4326 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  double latitude = 0, longitude = 0;
  if (!pipe || std::fscanf(pipe.get(), "%lf %lf", &latitude, &longitude) != 2)
    return std::nullopt;
  return LongLat{longitude, latitude};
}

// Metres between two positions a few hundred km apart at most.
double metresApart(const LongLat& a, const LongLat& b)
{
  const double north = (a.second - b.second) * 111320;
  const double east = (a.first - b.first) * 111320 * std::cos(a.second * M_PI / 180);
  return std::hypot(north, east);
}

TEST(CoordinateConversions, GeographicToNationalGrid)
{
  TestUi ui;
  // The grid's origin lies at Amersfoort's tower.
  const auto [x, y] = LONGLATRDEX(5.38720621, 52.15517440);
  EXPECT_NEAR(x, 155000, 1);
  EXPECT_NEAR(y, 463000, 1);
  const struct
  {
    double longitude, latitude;
  } points[] = {{4.9, 52.37}, {6.57, 53.22}, {5.69, 50.85}, {3.6, 51.5}};
  for (const auto& p : points) {
    SCOPED_TRACE(std::to_string(p.longitude) + " " + std::to_string(p.latitude));
    const auto [gx, gy] = LONGLATRDEX(p.longitude, p.latitude);
    const auto reference = cs2cs(p.longitude, p.latitude);
    if (!reference)
      GTEST_SKIP() << "cs2cs is not installed";
    EXPECT_NEAR(gx, reference->first, 0.01);
    EXPECT_NEAR(gy, reference->second, 0.01);
  }
  EXPECT_TRUE(ui.shown().empty());
  EXPECT_EQ(LONGLATRDEX(NAN, 52), std::make_pair(0.0, 0.0));
  EXPECT_EQ(LONGLATRDEX(5, 123), std::make_pair(0.0, 0.0));
  EXPECT_EQ(ui.texts("alert"), (std::vector<std::string>{"Error", "Error"}));
}

// PROJ's national grid back to degrees, and the round trip to the millimetre.
TEST(CoordinateConversions, NationalGridToGeographicByProj)
{
  const LongLat origin = RDLONGLATEX(155000, 463000);
  EXPECT_NEAR(origin.first, 5.38720, 1e-5);
  EXPECT_NEAR(origin.second, 52.15517, 1e-5);
  for (const auto& [x, y] : {std::pair{155000.0, 463000.0}, {13500.0, 371000.0}, {257000.0, 598000.0},
                              {190000.0, 310000.0}}) {
    SCOPED_TRACE(std::to_string(x) + " " + std::to_string(y));
    const LongLat p = RDLONGLATEX(x, y);
    const auto [bx, by] = LONGLATRDEX(p.first, p.second);
    EXPECT_NEAR(bx, x, 0.001);
    EXPECT_NEAR(by, y, 0.001);
  }
}

// The series is exact at its origin and, with its datum shift folded into the
// origin, within 10 m of PROJ in the middle of the country and 25 m at its edges.
TEST(CoordinateConversions, SeriesAroundAmersfoort)
{
  const LongLat origin = RDLONGLAT(155035.1, 463105.155595);
  EXPECT_NEAR(origin.first, 5.387638889, 1e-9);
  EXPECT_NEAR(origin.second, 52.156160556, 1e-9);
  const struct
  {
    double x, y, metres;
  } cases[] = {
      {155000, 463000, 10}, {121000, 487000, 15}, {187000, 430000, 10},  // middle
      {13500, 371000, 25},  {257000, 598000, 25}, {190000, 310000, 25},  // edges
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y));
    EXPECT_LT(metresApart(RDLONGLAT(c.x, c.y), RDLONGLATEX(c.x, c.y)), c.metres);
  }
}

TEST(CoordinateConversions, AtlasGridCodeWhenNoPosition)
{
  // With metres the code is not read.
  const auto metres = AMERSFRT2LONGLAT(155000, 463000, "3215");
  ASSERT_TRUE(metres);
  EXPECT_EQ(*metres, RDLONGLATEX(155000, 463000));
  // Without, the south-west corner of the code's square.
  const auto corner = AMERSFRT2LONGLAT(0, 0, " 3217 ");
  const std::optional<GridPoint> square = UH2AMERSFRT("3217");
  ASSERT_TRUE(corner && square);
  EXPECT_EQ(*corner, RDLONGLATEX(square->x * 1000, square->y * 1000));
  EXPECT_FALSE(AMERSFRT2LONGLAT(0, 0, "321"));  // too short
  EXPECT_FALSE(AMERSFRT2LONGLAT(0, 0, "0000"));  // no sheet 0
  EXPECT_FALSE(AMERSFRT2LONGLAT(155000, 0, "3217"));  // one coordinate missing
}

TEST(CoordinateConversions, UtmBothWaysWithoutService)
{
  std::string zone = "keep";
  double x = 0, y = 0;
  LNGLATTOUTMXY(5.38720621, 52.15517440, zone, x, y);
  EXPECT_EQ(zone, "31U");
  double longitude = 0, latitude = 0;
  UTMXYTOLNGLAT(x, y, zone, longitude, latitude);
  EXPECT_NEAR(longitude, 5.38720621, 1e-7);
  EXPECT_NEAR(latitude, 52.15517440, 1e-7);
  // Failures leave 0 values and the zone as it was.
  zone = "keep";
  LNGLATTOUTMXY(5, 86, zone, x, y);
  EXPECT_EQ(zone, "keep");
  EXPECT_EQ(x, 0);
  UTMXYTOLNGLAT(500000, 5000000, "zone", longitude, latitude);
  EXPECT_EQ(longitude, 0);
  EXPECT_EQ(latitude, 0);
}

// A position goes to UTM and back within a metre in either hemisphere: the
// zone carries the latitude band, which tells the southern hemisphere.
TEST(CoordinateConversions, UtmRoundTripKeepsTheHemisphere)
{
  struct Case
  {
    double longitude, latitude;
    const char* zone;
  };
  const Case cases[] = {{151.2, -33.9, "56H"},    {10, 0.0001, "32N"},   {10, -0.0001, "32M"},
                        {-78.5, -0.2, "17M"},     {-43.2, -22.9, "23K"}, {5.3872, 52.1552, "31U"},
                        {174.78, -41.29, "60G"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.longitude) + " " + std::to_string(c.latitude));
    std::string zone;
    double x = 0, y = 0;
    LNGLATTOUTMXY(c.longitude, c.latitude, zone, x, y);
    EXPECT_EQ(zone, c.zone);
    double longitude = 0, latitude = 0;
    UTMXYTOLNGLAT(x, y, zone, longitude, latitude);
    constexpr double kMetresPerDegree = 111320;
    EXPECT_LT(std::fabs(latitude - c.latitude) * kMetresPerDegree, 1);
    EXPECT_LT(std::fabs(longitude - c.longitude) * kMetresPerDegree * std::cos(c.latitude * M_PI / 180), 1);
  }
}

// A zone given without its band letter: a northing beyond that of 84 degrees
// north, which only a southern zone has, is read as southern; other northings
// stay northern. A result beyond +-180 or +-90 is no position.
TEST(CoordinateConversions, UtmZoneWithoutItsBand)
{
  const struct
  {
    double longitude, latitude;
  } cases[] = {{-78.5, -0.2}, {10, -0.0001}, {151.2, -3.5}, {-43.2, -5.9}, {5.3872, 52.1552}, {20, 83.9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.longitude) + " " + std::to_string(c.latitude));
    std::string zone;
    double x = 0, y = 0;
    LNGLATTOUTMXY(c.longitude, c.latitude, zone, x, y);
    ASSERT_GE(zone.size(), 2u);
    zone.pop_back();
    double longitude = 0, latitude = 0;
    UTMXYTOLNGLAT(x, y, zone, longitude, latitude);
    EXPECT_NEAR(latitude, c.latitude, 1e-6);
    EXPECT_NEAR(longitude, c.longitude, 1e-6);
    const std::optional<LongLat> reference = cs2csUtm(x, y, std::stoi(zone), c.latitude < 0);
    if (!reference)
      GTEST_SKIP() << "cs2cs is not installed";
    EXPECT_NEAR(longitude, reference->first, 1e-6);
    EXPECT_NEAR(latitude, reference->second, 1e-6);
  }
  // Beyond the northern zones a northern band gives longitudes past 180 degrees.
  double longitude = 1, latitude = 1;
  UTMXYTOLNGLAT(800000, 9900000, "31X", longitude, latitude);
  EXPECT_EQ(longitude, 0);
  EXPECT_EQ(latitude, 0);
}

// The coordinate web service at the address of [Webservice] Root.
class CoordinateService : public testing::Test
{
protected:
  void serve(const std::string& reply)
  {
    server = std::make_unique<LoopbackServer>(200, reply);
    IniFile::write(ini, "Webservice", "Root", server->url(""));
    setProgramIniPath(ini);
    setOGLOBAL(&global);
  }
  void TearDown() override
  {
    setProgramIniPath("");
    setOGLOBAL(nullptr);
  }

  TestUi ui;
  TempDir dir;
  GLOBAL global;
  const std::string ini = dir.file("qdmain.ini");
  std::unique_ptr<LoopbackServer> server;
};

TEST_F(CoordinateService, LongitudeAndLatitudeOfUtm)
{
  serve("4.89|52.37");
  double longitude = 0, latitude = 0;
  UTMXYTOLNGLAT(629000.5, 5804000, "31U", longitude, latitude);
  EXPECT_EQ(longitude, 4.89);
  EXPECT_EQ(latitude, 52.37);
  // A zone text that is more than a zone goes out percent-encoded.
  UTMXYTOLNGLAT(1, -2, "31U&x=9", longitude, latitude);
  EXPECT_EQ(server->requests(),
            (std::vector<std::string>{
                "GET /quadrell/.net/xytolnglat.aspx?grid=1&zone=31U&x=629000.50000&y=5804000.00000 HTTP/1.1",
                "GET /quadrell/.net/xytolnglat.aspx?grid=1&zone=31U%26x%3D9&x=1.00000&y=-2.00000 HTTP/1.1"}));
  // Zones outside 1 to 60 are not asked.
  for (const char* zone : {"0", "61", "U", ""}) {
    SCOPED_TRACE(zone);
    UTMXYTOLNGLAT(1, 2, zone, longitude, latitude);
    EXPECT_EQ(longitude, 0);
  }
  EXPECT_EQ(server->requests().size(), 2u);
}

TEST_F(CoordinateService, UtmOfLongitudeAndLatitude)
{
  serve("629000.5|5804000|31U");
  std::string zone = "keep";
  double x = 0, y = 0;
  LNGLATTOUTMXY(4.89, 52.37, zone, x, y);
  EXPECT_EQ(x, 629000.5);
  EXPECT_EQ(y, 5804000);
  EXPECT_EQ(zone, "31U");
  EXPECT_EQ(server->requests(),
            std::vector<std::string>{"GET /quadrell/.net/lnglattoxy.aspx?grid=1&lng=4.89000000&lat=52.37000000 HTTP/1.1"});
}

// A zone the service gives without its band gets the band of the latitude,
// as the program's own series gives it.
TEST_F(CoordinateService, AZoneWithoutBandGetsTheBandOfTheLatitude)
{
  serve("334000|6248000|56");
  std::string zone;
  double x = 0, y = 0;
  LNGLATTOUTMXY(151.2, -33.9, zone, x, y);
  EXPECT_EQ(zone, "56H");
  EXPECT_EQ(y, 6248000);
}

TEST_F(CoordinateService, AReplyOutOfFormOrRangeCountsAsEmpty)
{
  serve("629000.5|5804000");  // two parts from the UTM service
  std::string zone = "keep";
  double x = 1, y = 1;
  LNGLATTOUTMXY(4.89, 52.37, zone, x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(zone, "keep");

  using coordinate_service::readLngLat;
  using coordinate_service::readXyZone;
  EXPECT_TRUE(readLngLat(" -4.89|52.37\r\n"));
  for (const char* reply : {"", "4.89", "4.89|52.37|1", "181|52", "4.89|-91", "x|52", "4.89|52abc", "nan|1"}) {
    SCOPED_TRACE(reply);
    EXPECT_FALSE(readLngLat(reply));
  }
  EXPECT_TRUE(readXyZone("629000|5804000|31"));
  for (const char* reply : {"629000|5804000|61", "0|5804000|31", "629000|-1|31", "629000|5804000|", "1e7|1|31"}) {
    SCOPED_TRACE(reply);
    EXPECT_FALSE(readXyZone(reply));
  }
}

} // namespace
