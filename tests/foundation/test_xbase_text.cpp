/*
 * Checks xBase-style text helpers against fixed inputs and expected results: reading the number at
 * the front of a text, rounding, writing numbers without trailing zeros, and trimming, padding,
 * replacing and splitting. The tests share no state.
 */
#include "foundation/text/xbase_text.h"

#include <gtest/gtest.h>

using namespace xbase_text;

TEST(XbaseText, ValReadsTheLeadingNumber)
{
  struct Case
  {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"45", 45},   {"  3", 3},     {".5", 0.5},    {"0.05", 0.05}, {"-12.5x", -12.5},
      {"abc", 0},   {"", 0},        {"9X", 9},      {"+7", 7},      {"12 34", 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(val(c.text), c.value);
  }
}

TEST(XbaseText, RoundAndNumberText)
{
  EXPECT_DOUBLE_EQ(round(2.5, 0), 3);
  EXPECT_DOUBLE_EQ(round(-2.5, 0), -3);
  // The double nearest 0.285 lies just below it, and multiplying by 100 gives 28.499999999999996;
  // plain scaling would round that down to 0.28.
  EXPECT_DOUBLE_EQ(round(0.285, 2), 0.29);
  EXPECT_DOUBLE_EQ(round(55.55511, 2), 55.56);
  EXPECT_EQ(numberText(0.05, 2), "0.05");
  EXPECT_EQ(numberText(0.5, 2), "0.5");
  EXPECT_EQ(numberText(45, 2), "45");
  EXPECT_EQ(numberText(100, 0), "100");
  EXPECT_EQ(numberText(-0.001, 2), "0");
}

TEST(XbaseText, TrimPadSplitReplace)
{
  EXPECT_EQ(trimRight("  a b  "), "  a b");
  EXPECT_EQ(trimLeft("  a b  "), "a b  ");
  EXPECT_EQ(trim("   "), "");
  EXPECT_EQ(padRight("ab", 4), "ab  ");
  EXPECT_EQ(padRight("abcdef", 4), "abcd");
  EXPECT_EQ(padRight("ab", 0), "");
  EXPECT_EQ(left("abc", 5), "abc");
  EXPECT_EQ(replaceAll("subsp. x subsp.", "subsp.", "s."), "s. x s.");
  // A replacement is not searched again: the first two letters become one "a" and the third is
  // copied.
  EXPECT_EQ(replaceAll("aaa", "aa", "a"), "aa");
  EXPECT_EQ(splitWords("  Poa   annua L. "), (std::vector<std::string>{"Poa", "annua", "L."}));
  EXPECT_TRUE(splitWords("   ").empty());
}
