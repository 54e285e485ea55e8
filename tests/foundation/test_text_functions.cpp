/*
 * Checks small text helpers: splitting, capitals, number tests, a binary search, one-line remarks,
 * the precision class of a location and strict number reading. Each function depends on its
 * arguments alone, so the tests are mostly tables of input and expected result and can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/text/text_functions.h"

namespace {

using Parts = std::vector<std::string>;

TEST(Cdadelimit, SplitsAtEveryDelimiter)
{
  struct
  {
    std::string text, delimiter;
    Parts parts;
  } cases[] = {
      {"a;b;", ";", {"a", "b", ""}},
      {"", ";", {""}},
      {"abc", ";", {"abc"}},
      {";", ";", {"", ""}},
      {"a<>b<>c", "<>", {"a", "b", "c"}},
      {"a;;b", ";", {"a", "", "b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CDADELIMIT(c.text, c.delimiter), c.parts);
  }
  EXPECT_EQ(CDADELIMIT("x;y"), (Parts{"x", "y"}));
}

TEST(TextFunctions, CapitalisesDefaultsAndNumberCharacters)
{
  EXPECT_EQ(STRCAPFIRST("hELLO wORLD"), "Hello world");
  // Letters beyond ASCII change case too, as ANSI bytes: 0xE9 becomes 0xC9 at the front and 0xC9
  // becomes 0xE9 after it.
  EXPECT_EQ(STRCAPFIRST("\xe9T\xc9"), "\xc9t\xe9");
  EXPECT_EQ(STRCAPFIRST(""), "");
  EXPECT_EQ(DEFAULTVALUE(std::optional<int>(), 7), 7);
  EXPECT_EQ(DEFAULTVALUE(std::optional<int>(3), 7), 3);
  for (const char* yes : {"0", "5", "9", "."})
    EXPECT_TRUE(ISNUMBER(yes)) << yes;
  for (const char* no : {"a", "-", " ", ","})
    EXPECT_FALSE(ISNUMBER(no)) << no;
}

TEST(Binscan, FindsByPrefixBetweenPositions)
{
  const Parts sorted = {"apple", "banana", "cherry", "date", "fig", "grape"};
  // Positions count from 1 and both ends are included; 0 means not found. The list must be sorted,
  // and a text matches when the element begins with it, so "gra" finds "grape".
  EXPECT_EQ(BINSCAN(sorted, "cherry", 1, 6), 3);
  EXPECT_EQ(BINSCAN(sorted, "gra", 1, 6), 6);
  EXPECT_EQ(BINSCAN(sorted, "apple", 1, 6), 1);
  EXPECT_EQ(BINSCAN(sorted, "coconut", 1, 6), 0);
  EXPECT_EQ(BINSCAN(sorted, "fig", 1, 3), 0) << "outside the given positions";
  EXPECT_EQ(BINSCAN(sorted, "zz", 1, 6), 0);
  EXPECT_EQ(BINSCAN(Parts{}, "a", 1, 0), 0);
  const std::vector<double> numbers = {1, 3, 5, 7, 9, 11, 13};
  // Each position is looked up once, so both ends and both halves of the search are reached.
  for (long i = 1; i <= 7; ++i)
    EXPECT_EQ(BINSCAN(numbers, numbers[static_cast<size_t>(i - 1)], 1, 7), i);
  EXPECT_EQ(BINSCAN(numbers, 4.0, 1, 7), 0);
}

TEST(Transformremarks, OneLineWithSingleBlanks)
{
  EXPECT_EQ(TRANSFORMREMARKS("a   b\r\nc"), "a b / c");
  // Blanks around a line end merge into the " / " that replaces it, and a line end at the very end
  // leaves one as well.
  EXPECT_EQ(TRANSFORMREMARKS("line one  \r\n  line two\r\n"), "line one / line two / ");
  EXPECT_EQ(TRANSFORMREMARKS("plain"), "plain");
}

TEST(Resolutie, PrecisionClasses)
{
  // A filled grid decides alone, by its length without blanks: 4 gives 1, 6 gives 2, other lengths
  // 0. With an empty grid the finer coordinate decides: 155121 is exact to the unit and gives 5,
  // 155120 to tens gives 4, hundreds give 3, thousands 2, and two zeros 0.
  struct
  {
    const char* grid;
    double x, y;
    int result;
  } cases[] = {
      {"", 0, 0, 0},         {"12", 0, 0, 0},          {"3245", 155123, 463457, 1},
      {"", 155121, 0, 5},    {"", 155000, 463001, 5},  {"", 155120, 463000, 4},
      {"", 155300, 463400, 3}, {"", 155000, 463000, 2}, {"324512", 0, 0, 2},
      {"32451", 0, 0, 0},    {"3245   ", 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.grid) + " " + std::to_string(c.x) + " " + std::to_string(c.y));
    EXPECT_EQ(RESOLUTIE(c.grid, c.x, c.y), c.result);
  }
}

} // namespace

// Numbers from web services and answer files are read with "." as their
// point whatever the locale; anything else in the text makes no number.
TEST(TextFunctions, DecimalNumberReadsWholeTextsOnly)
{
  struct Case
  {
    const char* text;
    std::optional<double> value;
  };
  // A leading plus is accepted, but blanks around the number are not. 1e999 is well formed yet too
  // large for a double, so it gives no value instead of infinity.
  const Case cases[] = {{"5.38", 5.38}, {"-12", -12.0}, {"+4.5", 4.5}, {"1e3", 1000.0}, {"", std::nullopt},
                        {"+", std::nullopt}, {"5,38", std::nullopt}, {" 5", std::nullopt}, {"5 ", std::nullopt},
                        {"12abc", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt}, {"1e999", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    EXPECT_EQ(decimalNumber(c.text), c.value);
  }
}
