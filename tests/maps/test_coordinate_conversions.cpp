#include "maps/coordinate_conversions.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include <gtest/gtest.h>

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

TEST(CoordinateConversions, UtmBothWays)
{
  std::string zone = "keep";
  double x = 0, y = 0;
  LNGLATTOUTMXY(5.38720621, 52.15517440, zone, x, y);
  EXPECT_EQ(zone, "31");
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

} // namespace
