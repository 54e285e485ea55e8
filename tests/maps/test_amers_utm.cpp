#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

#include "maps/amers_utm.h"

namespace {

// The 100 km column and row number a square's letters stand for.
int columnOf(const UtmSquare& s)
{
  const std::string letters = s.zone == "31" ? "     EFG" : "  KL";
  return static_cast<int>(letters.find(s.letters[0]));
}

int rowOf(const UtmSquare& s)
{
  const std::string letters = s.zone == "31" ? "STUV" : "BCDE";
  return 56 + static_cast<int>(letters.find(s.letters[1]));
}

struct Reference
{
  double easting, northing;  // km
};

// PROJ's cs2cs (installed by scripts/install-deps.sh) converts the national
// grid to UTM on the European datum of 1950, the datum the fit was made for.
Reference projected(double x, double y, const std::string& zone)
{
  const std::string command = "echo '" + std::to_string(x * 1000) + " " + std::to_string(y * 1000) +
                              "' | cs2cs -f %.3f EPSG:28992 EPSG:230" + zone + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[256] = {};
  const bool read = pipe && std::fgets(buffer, sizeof buffer, pipe);
  if (pipe)
    pclose(pipe);
  Reference r{-1, -1};
  if (read) {
    std::istringstream in(buffer);
    in >> r.easting >> r.northing;
    r.easting /= 1000;
    r.northing /= 1000;
  }
  return r;
}

TEST(AmersUtm, AmersfoortLiesInZone31)
{
  UtmSquare s;
  ASSERT_EQ(AMERS_UTM(155, 463, s), 0);
  EXPECT_EQ(s.zone, "31");
  EXPECT_EQ(s.letters, "FT");
  EXPECT_FALSE(s.beyondZone);
}

// Over the whole grid, and near the zone border above all, the square letters
// and the position within the square agree with PROJ within 20 m.
TEST(AmersUtm, AgreesWithProjAcrossTheGrid)
{
  const std::pair<double, double> points[] = {
      {155, 463}, {10, 380},  {60, 440},  {120, 490}, {250, 600}, {270, 560}, {180, 330},  // inland and edges
      {195, 520}, {196, 400}, {192, 450}, {200, 500}, {205, 560}, {199, 340}, {190, 610},  // near the border
  };
  int beyond = 0;
  for (const auto& [x, y] : points) {
    SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
    UtmSquare s;
    ASSERT_EQ(AMERS_UTM(x, y, s), 0);
    const Reference r = projected(x, y, s.zone);
    ASSERT_GE(r.easting, 0) << "cs2cs answered";
    EXPECT_NEAR(columnOf(s) * 100 + s.easting, r.easting, 0.02) << s.zone << s.letters;
    EXPECT_NEAR(rowOf(s) * 100 + s.northing, r.northing, 0.02) << s.zone << s.letters;
    beyond += s.beyondZone;
  }
  EXPECT_GE(beyond, 2) << "both zones' border columns were tried";
}

TEST(AmersUtm, BorderColumnsKeepTheirOwnLetters)
{
  UtmSquare s;
  ASSERT_EQ(AMERS_UTM(195, 520, s), 0);  // zone 31, east of 6 degrees: 700-800 km
  EXPECT_EQ(s.zone + s.letters, "31GU");
  EXPECT_TRUE(s.beyondZone);
  ASSERT_EQ(AMERS_UTM(200, 500, s), 0);  // zone 32, west of 6 degrees: 200-300 km
  EXPECT_EQ(s.zone + s.letters, "32KD");
  EXPECT_TRUE(s.beyondZone);
}

TEST(AmersUtm, OutsideTheLetteredSquares)
{
  UtmSquare s;
  EXPECT_EQ(AMERS_UTM(-150, 300, s), -1);  // west of column E
  EXPECT_EQ(AMERS_UTM(155, 50, s), -1);    // south of row 56
  EXPECT_EQ(AMERS_UTM(155, 1100, s), -1);  // north of row 59
}

} // namespace

namespace {

TEST(AmersUtm, SquareCodeOfGridKilometres)
{
  const struct
  {
    double x, y;
    const char* code;
  } cases[] = {
      {155, 463, "31UFT6339881194"},
      {250, 480, "32ULC4870896908"},
      {195, 463, "31UGT0338282512"},  // the column beyond zone 31 keeps its true letter
      {-150, 300, ""},                // outside the lettered squares
      {NAN, 463, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    EXPECT_EQ(utmSquareCode(c.x, c.y), c.code);
  }
}

} // namespace
