#include "foundation/text/degree_values.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

// Only a whole number with a decimal point is decimal degrees; every degree
// text, with or without separators, is not.
TEST(DegreeValues, DecimalDegreesAreNumbersWithAPoint)
{
  const struct
  {
    const char* value;
    std::optional<double> degrees;
  } cases[] = {
      {"52.083333", 52.083333}, {" -33.92 ", -33.92}, {"5.", 5},  {"+18.425", 18.425}, {"521536", std::nullopt},
      {"52-15-36", std::nullopt}, {"52 15 36", std::nullopt}, {"52.15.36", std::nullopt}, {"52.1 N", std::nullopt},
      {"", std::nullopt},         {".", std::nullopt},        {"1e2", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(degree_values::decimalDegrees(c.value), c.degrees);
  }
}

TEST(DegreeValues, PartsAndLimits)
{
  EXPECT_DOUBLE_EQ(degree_values::fromPairs("521536"), 52.26);
  EXPECT_DOUBLE_EQ(degree_values::fromPairs("0530"), 5.5);
  EXPECT_EQ(degree_values::written(-33.92, "d", "m", "s"), "-33d55m12s");
  EXPECT_EQ(degree_values::joined(18.425, ";"), "18;25;30");
  EXPECT_TRUE(degree_values::within(-180, degree_values::kLongitudeLimit));
  EXPECT_FALSE(degree_values::within(90.000001, degree_values::kLatitudeLimit));
  EXPECT_FALSE(degree_values::within(std::nan(""), degree_values::kLatitudeLimit));
}

// Negative values keep their minutes and seconds (cut from the magnitude) and
// carry one sign; a value that rounds to zero has none.
TEST(DegreeValues, SignedValuesGiveOneSignAndTheMagnitudesParts)
{
  const struct
  {
    double value;
    const char* joined;
  } cases[] = {
      {0, "00-00-00"},          {-0.5, "-00-30-00"},         {-2.9375, "-02-56-15"},
      {52.0, "52-00-00"},       {179.99, "179-59-24"},       {-179.999999, "-179-59-59"},
      {-90, "-90-00-00"},       {-0.0000000001, "00-00-00"}, {-12.999722222, "-12-59-58"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(degree_values::joined(c.value, "-"), c.joined);
  }
}

} // namespace
