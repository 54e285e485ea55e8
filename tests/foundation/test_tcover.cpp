/*
 * Checks the conversion between cover percentages and the codes of a cover scale, on a small scale
 * list built here. The fixture gives each test a fresh TCOVER over that list; Set() picks a scale
 * by its code, and the conversions that follow work on the scale last set. Ordinary scales take
 * their codes from the row, while 00, 98 and 99 work them out from the number itself. A failed
 * lookup still returns a value, so lWrongCode() has to be read before the next lookup changes it.
 */
#include "foundation/dictionary/tcover.h"

#include <gtest/gtest.h>

#include "test_ui.h"

namespace {

using Row = CoverScaleRow;

// A small cover-scale list: the percentage scale, a scale of the older
// {code, percentage} layout (codes out of order), a scale with class bounds
// (one code in OEM), and the two number scales.
CoverScaleList scaleList()
{
  using S = std::string;
  // After the code, name and identity, a row repeats groups of fields: {code, percentage} in 02,
  // {code, percentage, minimum, maximum} in 05 and 06. The order in the row is free, since the
  // codes are sorted when the scale is set.
  return {
      Row{S("00"), S("Percentage"), S("PERC")},
      Row{S("02"), S("Pair scale"), S(" PS "), S("1 "), 1.0, S("15"), 15.0, S("5 "), 5.0},
      Row{S("05"), S("Bounds scale"), S("TV$5"),
          S("2 "), 15.0, 5.0, 25.0,
          S("r "), 1.0, 0.0, 0.0,
          S("+ "), 5.0, 2.0, 0.0,
          S("\x81 "), 60.0, 50.0, 75.0,
          S("3 "), 37.5, 25.0, 50.0},
      Row{S("06"), S("Stops at an empty code"), S("X"), S("a "), 10.0, 0.0, 0.0, S("  "), 20.0, 0.0, 0.0,
          S("c "), 30.0, 0.0, 0.0},
      Row{S("98"), S("Numbers (< 65025)"), S("Numbers (< 65025)")},
      Row{S("99"), S("Numbers (< 24000)"), S("Numbers (< 24000)")},
  };
}

std::string bytes(unsigned first, unsigned second)
{
  // The braces choose the constructor that takes a list of characters, and that list allows no
  // narrowing, hence the casts.
  return {static_cast<char>(first), static_cast<char>(second)};
}

class TcoverTest : public ::testing::Test
{
protected:
  // Has to stay above m_cover: members are initialised in the order of declaration, and m_cover is
  // constructed from this list.
  CoverScaleList m_scales = scaleList();
  TCOVER m_cover{m_scales};
};

} // namespace

TEST_F(TcoverTest, NewStartsWithNoScale)
{
  EXPECT_EQ(m_cover.cScale(), "xx");
  EXPECT_EQ(m_cover.nMaxWidth(), 1);
  EXPECT_EQ(m_cover.cPict(), "XX");
  EXPECT_TRUE(m_cover.aCode().empty());
}

TEST_F(TcoverTest, UnknownScaleGivesQuestionMarksAndNoCodes)
{
  ASSERT_TRUE(m_cover.Set("02"));
  EXPECT_FALSE(m_cover.Set("77"));
  EXPECT_EQ(m_cover.cName(), "??");
  EXPECT_EQ(m_cover.cIdentityCode(), "??");
  EXPECT_EQ(m_cover.cIdentityScale(), "??");
  EXPECT_EQ(m_cover.Method(), "?");
  EXPECT_TRUE(m_cover.aCode().empty());
  // With no codes to search, the lookup falls back to 1, the same value an unknown code gives on a
  // known scale.
  EXPECT_DOUBLE_EQ(m_cover.Code2Num("5"), 1);
  EXPECT_TRUE(m_cover.lWrongCode());
  // Setting the same code again changes nothing and gives the same answer.
  EXPECT_FALSE(m_cover.Set("77"));
  EXPECT_TRUE(m_cover.Set("02"));
  EXPECT_TRUE(m_cover.Set("02"));
}

TEST_F(TcoverTest, PairLayoutSortsCodesByPercentage)
{
  ASSERT_TRUE(m_cover.Set("02"));
  EXPECT_EQ(m_cover.aCode(), (std::vector<std::string>{"1 ", "5 ", "15"}));
  EXPECT_EQ(m_cover.aPerc(), (std::vector<double>{1, 5, 15}));
  // Borders halfway between neighbouring percentages, with 0 for the lowest code: (1 + 5) / 2 = 3
  // and (5 + 15) / 2 = 10.
  EXPECT_EQ(m_cover.aPercPlus(), (std::vector<double>{0, 3, 10}));
  EXPECT_FALSE(m_cover.lMinMax());
  EXPECT_TRUE(m_cover.aMin().empty());
  EXPECT_EQ(m_cover.cName(), "Pair scale");
  EXPECT_EQ(m_cover.Method(), "Pair scale");
  EXPECT_EQ(m_cover.cIdentityCode(), "PS");
  EXPECT_EQ(m_cover.cIdentityScale(), "PS");
  EXPECT_EQ(m_cover.nMaxWidth(), 2);
  EXPECT_FALSE(m_cover.lPerc());
  EXPECT_FALSE(m_cover.lNumb());
}

TEST_F(TcoverTest, PercentageToCodeByBordersAndByPercentages)
{
  ASSERT_TRUE(m_cover.Set("02"));
  struct Case
  {
    double perc;
    const char* code;
    const char* codeEx;
  };
  // Num2Code takes the last code whose border in aPercPlus is not above the value, Num2CodeEx the
  // last whose own percentage is not above it. So 3 reaches the border of "5 " but not its
  // percentage 5, and gives "5 " and "1 ". Values below the lowest step, negative ones included,
  // give the lowest code.
  const Case cases[] = {
      {3, "5 ", "1 "},   {2.9, "1 ", "1 "}, {10, "15", "5 "},  {0, "1 ", "1 "},
      {-4, "1 ", "1 "},  {0.5, "1 ", "1 "}, {5, "5 ", "5 "},   {15, "15", "15"}, {100, "15", "15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.perc);
    EXPECT_EQ(m_cover.Num2Code(c.perc), c.code);
    EXPECT_EQ(m_cover.Num2CodeEx(c.perc), c.codeEx);
  }
}

TEST_F(TcoverTest, CodeToPercentageOnOrdinaryScales)
{
  ASSERT_TRUE(m_cover.Set("02"));
  EXPECT_DOUBLE_EQ(m_cover.Code2Num("5"), 5);
  EXPECT_FALSE(m_cover.lWrongCode());
  EXPECT_DOUBLE_EQ(m_cover.Code2Num(" 5"), 5);
  EXPECT_DOUBLE_EQ(m_cover.Code2Num("15"), 15);
  // 7 is not a code of this scale, so 1 comes back. Only the flag tells this from the real code
  // "1" looked up below, which clears it again.
  EXPECT_DOUBLE_EQ(m_cover.Code2Num("7"), 1);
  EXPECT_TRUE(m_cover.lWrongCode());
  EXPECT_DOUBLE_EQ(m_cover.Code2Num("1"), 1);
  EXPECT_FALSE(m_cover.lWrongCode());
  // Without bounds the class limits are the percentage itself.
  EXPECT_DOUBLE_EQ(m_cover.Code2Min("15"), 15);
  EXPECT_DOUBLE_EQ(m_cover.Code2Max("15"), 15);
}

TEST_F(TcoverTest, FourFieldLayoutGivesClassBounds)
{
  ASSERT_TRUE(m_cover.Set("05"));
  EXPECT_TRUE(m_cover.lMinMax());
  // Sorted by percentage (1, 5, 15, 37.5, 60), and the code stored as OEM 0x81 is listed as ANSI
  // 0xFC.
  EXPECT_EQ(m_cover.aCode(), (std::vector<std::string>{"r ", "+ ", "2 ", "3 ", "\xFC "}));
  EXPECT_EQ(m_cover.cIdentityCode(), "TV");
  EXPECT_EQ(m_cover.cIdentityScale(), "5");
  struct Case
  {
    const char* code;
    double num, min, max;
  };
  // A bound of 0 is replaced by the percentage of the code, so "+" keeps its minimum 2 and gets 5
  // as its maximum.
  const Case cases[] = {
      {"r", 1, 1, 1},          // both bounds 0: not given
      {"+", 5, 2, 5},          // maximum 0: not given
      {"2", 15, 5, 25},
      {"3", 37.5, 25, 50},
      {"\x81", 60, 50, 75},    // stored OEM code of an ANSI code
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_DOUBLE_EQ(m_cover.Code2Num(c.code), c.num);
    EXPECT_DOUBLE_EQ(m_cover.Code2Min(c.code), c.min);
    EXPECT_DOUBLE_EQ(m_cover.Code2Max(c.code), c.max);
    EXPECT_FALSE(m_cover.lWrongCode());
  }
  // The class limits fall back in the same way as Code2Num: 1, with the flag set.
  EXPECT_DOUBLE_EQ(m_cover.Code2Min("9"), 1);
  EXPECT_TRUE(m_cover.lWrongCode());
}

TEST_F(TcoverTest, RowStopsAtTheFirstEmptyCode)
{
  ASSERT_TRUE(m_cover.Set("06"));
  EXPECT_EQ(m_cover.aCode(), (std::vector<std::string>{"a "}));
}

TEST_F(TcoverTest, OrdinaryCodesAreStoredInOemAndShownInAnsi)
{
  ASSERT_TRUE(m_cover.Set("05"));
  // SaveCode goes from ANSI to OEM and RestCode back, and neither adds or removes the padding
  // blank. "=" is stored as "+", which is why Valid() accepts it on this scale too.
  EXPECT_EQ(m_cover.SaveCode("\xFC"), "\x81");
  EXPECT_EQ(m_cover.RestCode("\x81 "), "\xFC ");
  EXPECT_EQ(m_cover.RestCodeEx("\x81"), "\xFC");
  EXPECT_EQ(m_cover.Code2Code("+ "), "+ ");
  EXPECT_EQ(m_cover.SaveCode("="), "+");
}

TEST_F(TcoverTest, ValidOnOrdinaryScale)
{
  ASSERT_TRUE(m_cover.Set("05"));
  struct Case
  {
    const char* code;
    bool emptyAllowed;
    bool valid;
  };
  const Case cases[] = {
      {"+", false, true},   {"=", false, true},  {" 2 ", false, true}, {"\xFC", false, true},
      {"4", false, false},  {"", false, false},  {"  ", true, true},   {"r+", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(m_cover.Valid(c.code, c.emptyAllowed), c.valid);
  }
}

TEST_F(TcoverTest, PercentageScaleForms)
{
  ASSERT_TRUE(m_cover.Set("00"));
  EXPECT_TRUE(m_cover.lPerc());
  EXPECT_EQ(m_cover.cPict(), "XXX");
  EXPECT_EQ(m_cover.nMaxWidth(), 3);
  struct Case
  {
    const char* typed;
    const char* stored;
    const char* restored;
    const char* shown;  // Code2Code of the stored form
    double percent;
  };
  // Whole percentages are stored as two digits at most, tenths as ".5", hundredths as "%5", and
  // 100 as "9X" because three digits do not fit. Rounding may move a value to the next form: 0.96
  // becomes 1.0 and is stored as "1", 0.096 becomes 0.10 and is stored as ".1". Values above 100
  // are stored as 100.
  const Case cases[] = {
      {"0.05", "%5", "0.05", ".05", 0.05}, {"0.5", ".5", "0.5", ".5", 0.5},
      {"45.4", "45", "45", "45", 45},      {"100", "9X", "100", "100", 100},
      {" 9x ", "9X", "100", "100", 100},   {"45.5", "46", "46", "46", 46},
      {"0.96", "1", "1", "1", 1},          {"99.6", "9X", "100", "100", 100},
      {"0.096", ".1", "0.1", ".1", 0.1},   {"250", "9X", "100", "100", 100},
      {"0.01", "%1", "0.01", ".01", 0.01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::string stored = m_cover.SaveCode(c.typed);
    EXPECT_EQ(stored, c.stored);
    EXPECT_EQ(m_cover.RestCode(stored), c.restored);
    EXPECT_EQ(m_cover.RestCodeEx(stored), c.stored);
    EXPECT_EQ(m_cover.Code2Code(stored), c.shown);
    EXPECT_DOUBLE_EQ(m_cover.Code2Num(stored), c.percent);
    EXPECT_EQ(m_cover.Num2Code(c.percent), c.stored);
  }
}

TEST_F(TcoverTest, ValidOnPercentageScale)
{
  ASSERT_TRUE(m_cover.Set("00"));
  struct Case
  {
    const char* code;
    bool valid;
  };
  // A partly numeric text is refused whole: "4a" is not read as 4. Zero has no code.
  const Case cases[] = {
      {"9x", true},  {".5", true},   {"%5", true},  {"45", true},  {"100", true}, {"0.05", true},
      {"4a", false}, {"abc", false}, {"0", false},  {"10a", false}, {"", false},  {".x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(m_cover.Valid(c.code), c.valid);
  }
}

TEST_F(TcoverTest, NumberScalesStoreCountsInBytePairs)
{
  struct Case
  {
    const char* scale;
    const char* typed;
    std::string stored;
    const char* shown;
  };
  // Each byte is one digit plus 1, so no byte is 0. Scale 99 counts in base 100: 12345 is 123 and
  // 45, stored as 124 and 46. Scale 98 counts in base 255: 40000 is 156 and 220, stored as 157 and
  // 221. The highest pair there is 254 and 254, which makes 65024.
  const Case cases[] = {
      {"99", "12345", bytes(124, 46), "12345"},
      {"99", "24000", bytes(241, 1), "24000"},
      {"99", "5", bytes(1, 6), "5    "},
      {"98", "65024", bytes(255, 255), "65024"},
      // Bytes above 127 are kept as they are: no code-page conversion.
      {"98", "40000", bytes(157, 221), "40000"},
      {"98", "1", bytes(1, 2), "1    "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scale) + " " + c.typed);
    ASSERT_TRUE(m_cover.Set(c.scale));
    EXPECT_TRUE(m_cover.lNumb());
    EXPECT_EQ(m_cover.cPict(), "99999");
    EXPECT_EQ(m_cover.nMaxWidth(), 5);
    EXPECT_EQ(m_cover.SaveCode(c.typed), c.stored);
    EXPECT_EQ(m_cover.RestCode(c.stored), c.shown);
    EXPECT_EQ(m_cover.Code2Code(c.stored), c.shown);
    EXPECT_DOUBLE_EQ(m_cover.Code2Num(c.stored), std::stod(c.typed));
    // Num2Code drops the fraction instead of rounding, and gives the digits without padding, not
    // the stored byte pair.
    EXPECT_EQ(m_cover.Num2Code(std::stod(c.typed) + 0.7), c.typed);
  }
}

TEST_F(TcoverTest, ValidOnNumberScales)
{
  struct Case
  {
    const char* scale;
    const char* code;
    bool valid;
  };
  const Case cases[] = {
      {"99", "24000", true},  {"99", "24001", false}, {"99", "0", false}, {"99", "1", true},
      {"99", "-3", false},    {"99", "abc", false},   {"98", "65024", true}, {"98", "65025", false},
      {"98", "0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scale) + " " + c.code);
    ASSERT_TRUE(m_cover.Set(c.scale));
    EXPECT_EQ(m_cover.Valid(c.code), c.valid);
  }
}

TEST_F(TcoverTest, WidestCodeOnlyGrowsOnOrdinaryScales)
{
  // The width is carried over between calls of Set(): scale 02 alone needs 2, but keeps the 5 left
  // by scale 98. The percentage scale sets it to 3 outright, so the order of these steps matters.
  const std::pair<const char*, int> steps[] = {{"02", 2}, {"98", 5}, {"02", 5}, {"00", 3}, {"05", 3}};
  for (const auto& [scale, width] : steps) {
    SCOPED_TRACE(scale);
    ASSERT_TRUE(m_cover.Set(scale));
    EXPECT_EQ(m_cover.nMaxWidth(), width);
  }
}

TEST(Tcover, CombinedCovers)
{
  struct Case
  {
    double c1, c2, sum, max;
  };
  // The second cover counts only on the part the first leaves free: 80 + 80 - 80 * 80 / 100 = 96.
  // MAXCOVER rounds this to two decimals and stops at 99.
  const Case cases[] = {
      {80, 80, 96, 96},  {90, 95, 99.5, 99}, {50, 50, 75, 75}, {0, 30, 30, 30},
      {100, 40, 100, 99}, {10, 10, 19, 19},  {33.333, 33.333, 55.5551111, 55.56},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.c1 << " " << c.c2);
    EXPECT_NEAR(TCOVER::SumCovers(c.c1, c.c2), c.sum, 1e-6);
    EXPECT_DOUBLE_EQ(MAXCOVER(c.c1, c.c2), c.max);
  }
}

TEST(Tcover, BytePairsRoundTripOverTheirRange)
{
  for (long n = 0; n <= 24000; ++n)
    ASSERT_EQ(UNSQZN2(SQZN2(n)), n) << n;
  for (long n = 0; n <= 65024; ++n)
    ASSERT_EQ(BIN2WORD(WORD2BIN(n)), n) << n;
  // Numbers above the range are stored as its maximum, and a text shorter than two bytes reads as
  // 0.
  EXPECT_EQ(SQZN2(30000), SQZN2(24000));
  EXPECT_EQ(WORD2BIN(70000), WORD2BIN(65024));
  EXPECT_EQ(UNSQZN2("x"), 0);
  EXPECT_EQ(BIN2WORD(""), 0);
}

TEST_F(TcoverTest, SelectCoverPicksACodeOrCancels)
{
  TestUi testUi;
  ASSERT_TRUE(m_cover.Set("02"));
  std::string code = "old";
  // The answer is queued before the call that asks for it. Choices count from 0 in the sorted
  // order, so 1 is "5 ".
  testUi.answerChoice(1);
  EXPECT_TRUE(m_cover.SelectCover(code));
  EXPECT_EQ(code, "5 ");
  testUi.answerCancel();
  EXPECT_FALSE(m_cover.SelectCover(code));
  // Cancelling leaves the caller's code as it was.
  EXPECT_EQ(code, "5 ");
  ASSERT_EQ(testUi.shown().size(), 2u);
  EXPECT_EQ(testUi.shown()[0].title, "Select cover code");
}
