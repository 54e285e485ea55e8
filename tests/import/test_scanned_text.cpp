/*
 * Checks the steps that turn a scanned text table into cells, field types, dates and names to
 * match. Lines are split at a delimiter, or padded to column widths and cut back at the column
 * starts; cells are then trimmed and freed of quotes. The later tests take single cells or columns
 * further: to a stored date, a field definition, a normalised species name or a layer number. The
 * functions are called directly on literal values, without a database or a dialog.
 */
#include "import/scanned_text.h"

#include <gtest/gtest.h>

#include "import/headtable.h"
#include "import/spectable.h"

namespace {

using Cells = std::vector<std::string>;

TEST(ScannedText, DelimitedLinesKeepEveryCellInItsPlace)
{
  const struct
  {
    const char* name;
    std::string line;
    char delimiter;
    Cells cells;
  } cases[] = {
      {"plain comma", "Calluna vulgaris,3,2", ',', {"Calluna vulgaris", "3", "2"}},
      {"empty cells keep their column", "Erica tetralix,,1,", ',', {"Erica tetralix", "", "1", ""}},
      {"quoted delimiter", "\"Festuca rubra, s.l.\",2,+", ',', {"Festuca rubra, s.l.", "2", "+"}},
      {"doubled quote inside quotes", "\"the \"\"old\"\" plot\";4", ';', {"the \"old\" plot", "4"}},
      {"quote inside a cell is text", "5\" deep;x", ';', {"5\" deep", "x"}},
      {"tab", "a\t\tb", '\t', {"a", "", "b"}},
      {"one blank each", "a  b", ' ', {"a", "", "b"}},
      {"empty line", "", ',', {""}},
      {"unclosed quote runs to the end", "\"abc,def", ',', {"abc,def"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A quote opens a quoted cell only at the start of that cell; further on it is text, as in 5"
    // deep. An empty line still gives one empty cell, not none.
    EXPECT_EQ(scanned_text::splitCells(c.line, c.delimiter), c.cells);
  }
}

TEST(ScannedText, CleanArrayTrimsAndDropsOnePairOfQuotes)
{
  Cells cells = {"  a ", "'quoted'", "\"\"\"x\"\"\"", "'", "\"half"};
  scanned_text::CleanArray(cells);
  // Quotes go only as a pair and only once: three on each side leave two, while a lone quote or
  // one without its partner stays.
  EXPECT_EQ(cells, (Cells{"a", "quoted", "\"\"x\"\"", "'", "\"half"}));
}

TEST(ScannedText, PaddedColumnsCutBackIntoTheSameCells)
{
  const std::vector<Cells> rows = {{"Calluna vulgaris", "3", "", "12"}, {"Erica", "", "1"}, {"x"}};
  const auto widths = scanned_text::columnWidths(rows);
  // Each width is that of the longest cell in the column, 16 for "Calluna vulgaris"; short rows
  // simply do not count for the columns they lack.
  EXPECT_EQ(widths, (std::vector<int>{16, 1, 1, 2}));
  const auto lines = scanned_text::padColumns(rows, widths);
  const auto starts = scanned_text::startsOf(widths);
  for (size_t i = 0; i < rows.size(); ++i) {
    Cells expected = rows[i];
    // Cutting gives one cell for each column start, so the row {"x"} comes back with three empty
    // cells behind it.
    expected.resize(widths.size());
    EXPECT_EQ(scanned_text::cutColumns(lines[i], starts), expected) << i;
  }
  // A line shorter than the last start gives empty cells.
  EXPECT_EQ(scanned_text::cutColumns("ab", {0, 5, 9}), (Cells{"ab", "", ""}));
}

TEST(ScannedText, FormatDateReadsEveryLayout)
{
  // The layout sets the order of the parts, not the separator: 12.31.1998 fits mm/dd/yyyy. Digits
  // without separators are cut by the layout's widths, so 01022005 is 01, 02 and 2005, while seven
  // digits fit nothing and give an empty result.
  const struct
  {
    const char* value;
    const char* layout;
    const char* expected;
  } cases[] = {
      {"991231", "yy/mm/dd", "19991231"},
      {"050101", "yy/mm/dd", "20050101"},
      {"1-2-2005", "dd/mm/yyyy", "20050201"},
      {"01-02-2005", "dd/mm/yyyy", "20050201"},
      {"01022005", "dd/mm/yyyy", "20050201"},
      {"2005/2/1", "yyyy/mm/dd", "20050201"},
      {"12.31.1998", "mm/dd/yyyy", "19981231"},
      {"3/4/26", "mm/dd/yy", "20260304"},
      {"3/4/27", "mm/dd/yy", "19270304"},
      {"1_2_05", "dd/mm/yy", "20050201"},
      {"29-2-2004", "dd/mm/yyyy", "20040229"},
      {"29-2-2005", "dd/mm/yyyy", ""},
      {"31-4-2005", "dd/mm/yyyy", ""},
      {"1-13-2005", "dd/mm/yyyy", ""},
      {"0-1-2005", "dd/mm/yyyy", ""},
      {"1-2", "dd/mm/yyyy", ""},
      {"spring", "dd/mm/yyyy", ""},
      {"1234567", "dd/mm/yyyy", ""},
      {" 20050201", "", "20050201"},
      // A year, or a year and month, keeps blanks for what it lacks.
      {"2005", "yyyy/mm/dd", "2005    "},
      {"2005/06", "yyyy/mm/dd", "200506  "},
      {"200506", "yyyy/mm/dd", "200506  "},
      {"06-2005", "dd/mm/yyyy", "200506  "},
      {"2005", "dd/mm/yyyy", "2005    "},
      {"05", "yy/mm/dd", "2005    "},
      {"2005/13", "yyyy/mm/dd", ""},
      {"5/06", "yyyy/mm/dd", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " " + c.layout);
    // The fixed year 2026 keeps the results independent of today's date. Two-digit years up to it
    // fall in this century and later ones in the last: 26 gives 2026, 27 gives 1927.
    EXPECT_EQ(scanned_text::FORMATDATE(c.value, c.layout, 2026), c.expected);
  }
  for (const char* stored : {"20050201", "200506  ", "2005    "})
    EXPECT_TRUE(scanned_text::storedDate(stored)) << stored;
  // Blanks may only run on to the end: a day without a month, a gap inside the year or a text
  // shorter than eight characters is no stored date.
  for (const char* stored : {"2005  01", "20  0101", "2005060", "200506 1", ""})
    EXPECT_FALSE(scanned_text::storedDate(stored)) << stored;
}

TEST(ScannedText, NewFieldsAreTypedFromEveryValue)
{
  const struct
  {
    const char* name;
    Cells values;
    double multiplier;
    char type;
    int length;
    int decimals;
  } cases[] = {
      {"decimals and whole numbers", {"1.5", "12"}, 1, 'N', 4, 1},
      {"comma as point", {"1,25", "3"}, 1, 'N', 4, 2},
      {"negative", {"-12.5", "3"}, 1, 'N', 5, 1},
      {"multiplied", {"1.5", "12"}, 10, 'N', 3, 0},
      {"text among numbers", {"1.5", "a.b.c"}, 1, 'C', 5, 0},
      {"text only", {"sand", "clay loam"}, 1, 'C', 9, 0},
      {"empty values are passed over", {"", "7"}, 1, 'N', 1, 0},
      {"too long for a number", {"123456789012345678901"}, 1, 'C', 21, 0},
      {"capped text", {std::string(300, 'x')}, 1, 'C', 254, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A number's length is its widest whole part, sign included, plus the point and the most
    // decimals: 1.5 and 12 need 2 + 1 + 1 = 4. The multiplier comes first, so times 10 they are 15
    // and 120, length 3 without decimals. One value that is no number makes the field text.
    const DbfField f = headtable::fieldFor("NEW", c.values, c.multiplier);
    EXPECT_EQ(f.type, c.type);
    EXPECT_EQ(f.length, c.length);
    EXPECT_EQ(f.decimals, c.decimals);
  }
}

TEST(ScannedText, SpeciesNamesAreNormalisedForMatching)
{
  // Rank words get one spelling, so subsp. and ssp. match the same name. A genus alone gets
  // SPECIES added, but an empty cell stays empty.
  const struct
  {
    const char* cell;
    bool collapse;
    const char* expected;
  } cases[] = {
      {" Erica  tetralix ", true, "ERICA TETRALIX"},
      {"Erica  tetralix", false, "ERICA  TETRALIX"},
      {"Erica", true, "ERICA SPECIES"},
      {"Festuca rubra subsp. commutata", true, "FESTUCA RUBRA S. COMMUTATA"},
      {"Festuca rubra ssp. commutata", true, "FESTUCA RUBRA S. COMMUTATA"},
      {"Salix repens var. dunensis", true, "SALIX REPENS V. DUNENSIS"},
      {"Carex SPEC.", true, "CAREX SPECIES"},
      {"Carex spe.", true, "CAREX SPECIES"},
      {"", true, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(spectable::normalisedName(c.cell, c.collapse), c.expected) << c.cell;
}

TEST(ScannedText, LayerTexts)
{
  // Case and brackets do not matter. 0 stands for no layer as well as for text that names none, so
  // 10 and x give 0.
  const std::pair<const char*, int> cases[] = {{"t1", 1}, {"HL", 6}, {"(s1)", 4}, {"ml", 9}, {"7", 7},
                                               {"0", 0},  {"10", 0}, {"x", 0},    {"", 0}};
  for (const auto& [text, layer] : cases)
    EXPECT_EQ(spectable::layerOfText(text), layer) << text;
}

} // namespace
