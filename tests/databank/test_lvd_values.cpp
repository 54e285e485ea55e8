// The value rules of the databank uploads: cleaned and coded texts, decades, positions and their precision squares.
#include <gtest/gtest.h>

#include "databank/lvd_values.h"
#include "databank/tlvdpostgis.h"
#include "maps/grid_code_install.h"

namespace {

// Each pair of spaces becomes one space in a single pass, so three spaces leave two and not one.
// Apostrophes and the empty text come back unchanged.
TEST(LvdValues, TextsAreCleanedForTheMySqlDatabank)
{
  const std::pair<std::string, std::string> cases[] = {
      {"a  b", "a b"}, {"a   b", "a  b"}, {"a\\b\\c", "a/b/c"}, {"O'Brien", "O'Brien"}, {"", ""}};
  for (const auto& [text, cleaned] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(lvd::cleanText(text), cleaned);
  }
}

// Unlike cleanText, a whole run of spaces shrinks to one here. A line end, together with the
// carriage return or tab before it, becomes a semicolon and a space; another control character
// such as 0x07 becomes a question mark.
TEST(LvdValues, RemarksAreCodedAsPlainAsciiWithUnicodeReferences)
{
  const std::pair<std::string, std::string> cases[] = {
      // OEM 0x82 is e acute (U+00E9), 0x9F the florin sign (U+0192).
      {"caf\x82", "caf&#233;"},
      {"\x9F", "&#402;"},
      {"it's \"so\"", "it&quot;s &apos;so&apos;"},
      {"a&b<c>d", "a&amp;b&lt;c&gt;d"},
      {"line 1\r\nline 2\t\nend", "line 1; line 2; end"},
      {"bell\x07", "bell?"},
      {"a\\b", "a/b"},
      {"wide     gap", "wide gap"},
  };
  for (const auto& [oem, coded] : cases) {
    SCOPED_TRACE(oem);
    EXPECT_EQ(lvd::remarksCode(oem), coded);
  }
}

TEST(LvdValues, DecadesCountFrom1900)
{
  struct Case
  {
    std::string year, decade;
    bool before1900;
  };
  // The decade counts tens of years since 1900: 2019 is 119 years on and gives "11". A missing
  // year and a year before 1900 both give "00", so only the flag tells them apart.
  const Case cases[] = {{"1987", "08", false}, {"2005", "10", false}, {"2019", "11", false}, {"1900", "00", false},
                        {"", "00", false},     {"1850", "00", true},   {"1899", "00", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    // The flag starts as the opposite of the expected value, so a call that leaves it unset fails
    // whichever value is due.
    bool before = !c.before1900;
    EXPECT_EQ(lvd::decade(c.year, &before), c.decade);
    EXPECT_EQ(before, c.before1900);
    EXPECT_EQ(DECADE(c.year), c.decade);
  }
}

class LvdPositions : public testing::Test
{
protected:
  LvdPositions() { installGridCodeLink(); }
};

TEST_F(LvdPositions, PositionAndGridCodeCompleteEachOther)
{
  struct Case
  {
    double xKm, yKm;
    std::string blok;
    double x, y;
    std::string code;
  };
  // Input is in kilometres, the result in metres. Coordinates 0, 0 count as absent: "3234" then
  // supplies its lower left corner, while "32" is too coarse to give a position. With coordinates,
  // a missing or four-digit code becomes one of six digits, but an eight-digit code is kept.
  const Case cases[] = {
      {155, 463, "", 155000, 463000, "323421"},
      {155.5, 463.5, "3234", 155500, 463500, "323421"},
      {155, 463, "32342100", 155000, 463000, "32342100"},
      {0, 0, "3234", 155000, 460000, "3234"},
      {0, 0, "32342100", 155000, 463000, "32342100"},
      {0, 0, "32", 0, 0, "32"},
      {0, 0, "", 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blok + " at " + std::to_string(c.xKm));
    const lvd::GridPosition p = lvd::completedPosition(c.xKm, c.yKm, c.blok);
    EXPECT_DOUBLE_EQ(p.x, c.x);
    EXPECT_DOUBLE_EQ(p.y, c.y);
    EXPECT_EQ(p.code, c.code);
  }
}

TEST_F(LvdPositions, EachPrecisionClassHasItsSquare)
{
  struct Case
  {
    int precision;
    lvd::GridPosition position;
    std::vector<std::string> corners;
  };
  // Class 5 is a square of 2 m around the position. Classes 4 to 1 round it down to a multiple of
  // 10 m, 100 m, 1 km and 5 km, so 463456 starts at 463450 in class 4. The ring runs clockwise
  // from the lower left and repeats its first corner.
  const Case cases[] = {
      {5, {155123, 463456, "32342114"},
       {"155122 463455", "155122 463457", "155124 463457", "155124 463455", "155122 463455"}},
      {4, {155123, 463456, "32342114"},
       {"155120 463450", "155120 463460", "155130 463460", "155130 463450", "155120 463450"}},
      {3, {155500, 463700, "32342157"},
       {"155500 463700", "155500 463800", "155600 463800", "155600 463700", "155500 463700"}},
      {2, {155500, 463700, "323421"},
       {"155000 463000", "155000 464000", "156000 464000", "156000 463000", "155000 463000"}},
      {1, {155000, 460000, "3234"},
       {"155000 460000", "155000 465000", "160000 465000", "160000 460000", "155000 460000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.precision);
    EXPECT_EQ(lvd::squareCorners(c.position, c.precision), c.corners);
  }
  EXPECT_FALSE(lvd::squareCorners({155000, 463000, "3234"}, 0));
}

} // namespace
