/*
 * Checks the conversions between decimal degrees and degree texts in both directions. Two tables
 * pin the text written for longitudes and latitudes; the parameterised suite and the tests after
 * it read a pair of texts back into x (longitude) and y (latitude), or into no result. The reading
 * depends on a format number and a format string, passed in directly except in the last test,
 * which installs them through the process-wide GLOBAL pointer and ini path and has to undo both.
 */
#include "maps/degree_texts.h"

#include <gtest/gtest.h>

#include "foundation/settings/global.h"
#include "foundation/files/program_ini.h"
#include "platform/ini/ini_file.h"
#include "temp_dir.h"

namespace {

// Seconds are cut, not rounded: 12.999722222 is 12 59' 58.9999992" and must give 58. A value short
// of a whole degree by floating-point noise, such as 179.9999999999, must still carry through
// seconds and minutes to 180-00-00.
TEST(DegreeTexts, DegreesMinutesSecondsCutAfterRounding)
{
  const struct
  {
    double value;
    const char* longitude;
  } cases[] = {
      {5.5, "05-30-00"},   {52.26, "52-15-36"}, {52.156160556, "52-09-22"}, {0, "00-00-00"},
      {-5.5, "-05-30-00"}, {179.9999999999, "180-00-00"}, {12.999722222, "12-59-58"}, {-2.9375, "-02-56-15"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(DEC2LONG(c.value), c.longitude);
  }
}

// DEC2LAT writes a southern latitude: its "-" mark, then the degrees of the
// value's magnitude, whether the value comes signed or not.
TEST(DegreeTexts, SouthernLatitudesCarryOneMark)
{
  // 33.99999 is 33 59' 59.964", so the cut leaves 59 and nothing carries into 34. Zero gets the
  // mark too.
  const struct
  {
    double value;
    const char* latitude;
  } cases[] = {
      {0, "-00-00-00"},        {-0.5, "-00-30-00"}, {-2.9375, "-02-56-15"}, {2.9375, "-02-56-15"},
      {52.0, "-52-00-00"},     {33.25, "-33-15-00"}, {179.99, "-179-59-24"}, {-90, "-90-00-00"},
      {33.99999, "-33-59-59"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(DEC2LAT(c.value), c.latitude);
  }
}

struct ConversionCase
{
  const char* name;
  int format;
  const char* formatString;
  const char* longitude;
  const char* latitude;
  double x, y;
};

class LongLatConversion : public testing::TestWithParam<ConversionCase>
{
};

TEST_P(LongLatConversion, ReadsTheUsersFormat)
{
  const ConversionCase& c = GetParam();
  const auto result = longLatConversion(c.longitude, c.latitude, {c.format, c.formatString});
  // Stops here when there is no pair, since the next lines dereference the result.
  ASSERT_TRUE(result);
  EXPECT_NEAR(result->first, c.x, 1e-9);
  EXPECT_NEAR(result->second, c.y, 1e-9);
}

// Format 1 splits on blanks, but only if both texts have one: with "5.5" beside it, "52 15" is
// read as the number 52 and its minutes are lost. The sign covers the whole value, so "-5 30" is
// -5.5 and not -4.5. Under "DD.MMSS" the point of "52.1536" falls in with the seconds, making them
// .36.
INSTANTIATE_TEST_SUITE_P(
    Formats, LongLatConversion,
    testing::Values(
        ConversionCase{"BlankSeparated", 1, "", "5 30", "52 15 36", 5.5, 52.26},
        ConversionCase{"OneWithoutBlankReadsBothAsNumbers", 1, "", "5.5", "52 15", 5.5, 52},
        ConversionCase{"Decimal", 1, "", " 5.387639 ", "52.156161", 5.387639, 52.156161},
        ConversionCase{"NegativeDegreesHoldForTheWholeValue", 1, "", "-5 30", "-33 15", -5.5, -33.25},
        ConversionCase{"FixedPositionsWithoutFormatString", 2, "", "053000", "52.15.36", 5.5, 52.26},
        ConversionCase{"FormatStringDigits", 2, "DDMMSS", "053000", "521536", 5.5, 52.26},
        ConversionCase{"FormatStringBlanksSkipAndMinusUnderD", 2, "DD MM SS", "-5 30 00", "52 15 36", -5.5, 52.26},
        ConversionCase{"PointUnderPointGoesToSeconds", 2, "DD.MMSS", "05.3000", "52.1536", 5.5,
                       52 + 15.0 / 60 + 0.36 / 3600},
        ConversionCase{"TextBeyondTheFormatStringIsIgnored", 2, "DDMM", "053099", "521599", 5.5, 52.25},
        // A value with a decimal point is decimal degrees, not pairs of figures.
        ConversionCase{"DecimalWithoutFormatString", 2, "", "5.387639", "-33.92", 5.387639, -33.92},
        ConversionCase{"DecimalUnderFormatString", 2, "DDMMSS", "18.425", "52.26", 18.425, 52.26},
        ConversionCase{"DecimalWhereTheFormatStringHasNoPoint", 2, "DD.MMSS", "5.5", "52.1536", 5.5,
                       52 + 15.0 / 60 + 0.36 / 3600}),
    [](const testing::TestParamInfo<ConversionCase>& info) { return info.param.name; });

TEST(DegreeTexts, NothingWithoutBothValues)
{
  const LongLatFormat decimal{1, ""};
  EXPECT_FALSE(longLatConversion("", "52", decimal));
  EXPECT_FALSE(longLatConversion("5", "   ", decimal));
  // Four blank-separated parts are no degree text.
  EXPECT_FALSE(longLatConversion("5 30 10 2", "52 1", decimal));
  // Beyond 180 degrees of longitude or 90 of latitude there is no position.
  const struct
  {
    LongLatFormat format;
    const char* longitude;
    const char* latitude;
  } beyond[] = {{decimal, "190.5", "52"},   {decimal, "5", "-91"},      {decimal, "5 30", "95 10"},
                {{2, ""}, "5.5", "123.25"}, {{2, ""}, "053000", "955959"}, {{2, "DDMMSS"}, "-181.5", "52.1"}};
  // Several rows pair a good value with a bad one, so that one value out of range is enough to
  // refuse both.
  for (const auto& b : beyond) {
    SCOPED_TRACE(std::string(b.longitude) + " " + b.latitude);
    EXPECT_FALSE(longLatConversion(b.longitude, b.latitude, b.format));
  }
}

// The user's format comes from GLOBAL and the ini file.
TEST(DegreeTexts, TheUsersFormat)
{
  TempDir dir;
  GLOBAL global;
  global.nFormatLongLat = 2;
  setOGLOBAL(&global);
  IniFile::write(dir.file("qdmain.ini"), "User", "Formatstring long/lat", "dd mm ss");
  setProgramIniPath(dir.file("qdmain.ini"));
  const auto result = LONGLATCONVERSION("-5 30 00", "52 15 36");
  // Both settings outlive the test and one points at a local object, so they are reset before the
  // first assertion that can leave the function.
  setProgramIniPath("");
  setOGLOBAL(nullptr);
  ASSERT_TRUE(result);
  EXPECT_NEAR(result->first, -5.5, 1e-12);
  EXPECT_NEAR(result->second, 52.26, 1e-12);
}

} // namespace
