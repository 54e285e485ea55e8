/*
 * Runs the text exporters on small databases and compares their files with expected lines, golden
 * copies or what LibreOffice reads. Each fixture class wraps its writers in helpers that fill in
 * the options, export into the shared output folder and return the text, or an empty string when
 * no path came back. Writers share file names in that folder, so a result has to be read before
 * the next export replaces it. Databases add to one selection, which loops over several cases
 * clear first. CancellingMeter stops a writer at a chosen step to show which files remain.
 */
#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "export/exp_espresso.h"
#include "export/exp_evvegeta.h"
#include "export/exp_floron.h"
#include "export/exp_fuzphy.h"
#include "export/exp_mulva.h"
#include "export/exp_sdf.h"
#include "export/exp_syntax.h"
#include "export/exp_tabelkop.h"
#include "export/exp_taxal.h"
#include "export_front/export.h"
#include "foundation/dictionary/tcover.h"
#include "platform/codepage/codepage.h"
#include "releves/selection.h"
#include "office_fixture.h"
#include "text_export_fixture.h"

namespace fs = std::filesystem;
using namespace text_fixture;

namespace {

// Cancels at step `steps` + 1 of the phase whose status text is `phase` (any phase when empty).
class CancellingMeter : public SilentMeter
{
public:
  // An empty phase makes the steps of any phase count. The meter cancels once a reported position
  // exceeds `steps`, so 3 lets positions 1 to 3 pass and stops at 4.
  explicit CancellingMeter(long steps, std::string phase = {}) : m_steps(steps), m_phase(std::move(phase)) {}
  void setText(const std::string& text) override
  {
    texts.push_back(text);
    m_inPhase = m_phase.empty() || text == m_phase;
  }
  void set(long position) override
  {
    if (m_inPhase && position > m_steps)
      cancel();
  }
  std::vector<std::string> texts;

private:
  long m_steps;
  std::string m_phase;
  // Starts true, so positions reported before the first status text count even when a phase is
  // named.
  bool m_inPhase = true;
};

// The last line gets its line end too, so an empty string at the end of a list stands for one more
// empty line in the file.
std::string crlf(const std::vector<std::string>& lines)
{
  std::string text;
  for (const std::string& line : lines)
    text += line + "\r\n";
  return text;
}

// The count is unsigned, so padded() below needs a name of at most 22 characters; a longer one
// would wrap 22 - size to a huge count.
std::string spaces(size_t n) { return std::string(n, ' '); }

// A SHORTNAME as the list stores it.
std::string padded(const std::string& name) { return name + spaces(22 - name.size()); }

} // namespace

// ---------------------------------------------------------------- MULVA

class MulvaTest : public TextExportTest
{
protected:
  // Numbering 1 labels the records with relevé numbers, 2 with a running number. An empty result
  // means that the writer returned no path.
  std::string run(int numbering = 1)
  {
    MulvaOptions o;
    o.folder = out;
    o.numbering = numbering;
    SilentMeter meter;
    const std::string path = EXP_MULVA(meter, o);
    return path.empty() ? std::string() : TempDir::read(path);
  }
};

TEST_F(MulvaTest, StandardFixtureWrittenByTheRules)
{
  standardDatabases();
  const std::string name = "Achillea millefolium  ";
  // The selection has five relevés, but relevé 2 has no species, so the count line says 4 and four
  // records follow. A record is the number in five columns and one character for each of the six
  // species. The code line pairs each cover code with its rank, from "." as 0 to "5" as 7.
  // Festuca's synonym and its valid number share the fourth column. A species without a name shows
  // its number in the name's place.
  const std::string expected = crlf({
      "    1    4    6",
      "NSelection: 5 releves",
      "",
      ".r+12345      0    1    2    3    4    5    6    7",
      "(I5,6A1)",
      "    13r+1..",
      "    3....42",
      "   11...5+.",
      "   121.....",
      "    1" + name + spaces(23) + "    1",
      "    2" + name + " (j)" + spaces(19) + "    1",
      "    3" + padded("Quercus robur") + " (t1)" + spaces(18) + "    5",
      "    4Festuca rubra" + spaces(32) + "    4",
      "    5Anthoxanthum odoratum " + spaces(23) + "    2",
      "    6  123" + spaces(40) + "  123",
  });
  EXPECT_EQ(run(), expected);
  EXPECT_TRUE(ui.texts("alert").empty());
  // Sequential numbers label the records 1 to n.
  const std::vector<std::string> lines = linesOf(run(2));
  ASSERT_GE(lines.size(), 9u);
  // The relevé without species takes no running number, so the fourth record is 4 although it is
  // the fifth relevé of the selection.
  EXPECT_EQ(lines[5].substr(0, 5), "    1");
  EXPECT_EQ(lines[8].substr(0, 5), "    4");
}

TEST_F(MulvaTest, RecordsBreakAfterEverySeventySecondCell)
{
  struct Case
  {
    int species;
    std::string format;
    size_t linesPerRecord;
  };
  // The format line has to describe the break exactly: 150 species are 72 + 72 + 6 cells on three
  // lines, and 5X skips the blank number columns of a continuation line. With exactly 72 or 144
  // species no empty extra line may follow.
  const Case cases[] = {{72, "(I5,72A1)", 1}, {73, "(I5,72A1/5X,1A1)", 2}, {144, "(I5,72A1/5X,72A1)", 2},
                        {150, "(I5,72A1/5X,72A1/5X,6A1)", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.species);
    fixture.selection->Clear();
    wideDatabase(2, c.species, "Wide" + std::to_string(c.species));
    const std::vector<std::string> lines = linesOf(run(2));
    ASSERT_GE(lines.size(), 5 + 2 * c.linesPerRecord);
    EXPECT_EQ(lines[4], c.format);
    // Two records, each of its lines in place, no empty line between them.
    for (size_t record = 0; record < 2; ++record) {
      // Five head lines come first, so record 0 starts at index 5 and record 1 one whole record
      // further on.
      const size_t first = 5 + record * c.linesPerRecord;
      EXPECT_EQ(lines[first].substr(0, 5), "    " + std::to_string(record + 1));
      EXPECT_EQ(lines[first].size(), 5 + std::min<size_t>(72, static_cast<size_t>(c.species)));
      for (size_t more = 1; more < c.linesPerRecord; ++more)
        EXPECT_EQ(lines[first + more].substr(0, 5), "     ");
    }
    // The species list starts right after the last record line, so a stray empty line between them
    // would show up here.
    EXPECT_EQ(lines[5 + 2 * c.linesPerRecord], "    1 1000" + spaces(40) + " 1000");
  }
}

TEST_F(MulvaTest, NumberedByReleveNumberUsesItsLastFourDigits)
{
  // Given out of order, the relevés come out by number: 20 before 123456. The species columns
  // follow that order, so species 2 of relevé 20 is the first cell. 123456 is cut to 3456 with a
  // blank in front.
  database("Big", {}, {{123456, {{1, "3"}}}, {7, {}}, {20, {{2, "+"}}}});
  const std::vector<std::string> lines = linesOf(run(1));
  ASSERT_GE(lines.size(), 7u);
  // The relevé without species is neither counted nor written.
  EXPECT_EQ(lines[0], "    1    2    2");
  EXPECT_EQ(lines[5], "   20+.");
  EXPECT_EQ(lines[6], " 3456.3");
}

TEST_F(MulvaTest, ScalesItCannotWriteTurnIntoOrdinalClassesWithAnAlert)
{
  struct Case
  {
    std::vector<std::string> scales;
    std::string message;  // empty: the scale's own codes
  };
  const Case cases[] = {
      {{"02", "03"}, "Different cover scales have been used"},
      {{"07"}, "Cover scale (07) NOT found"},
      {{"99"}, "Maximum width of cover codes is greater then 1"},
      // Five codes in the four-field layout fill 23 columns: still a scale of five codes.
      {{"03"}, ""},
  };
  int edits = 0;
  fixture.env.global.perc2OrdDialog = [&] {
    // Stands in for the class editor: it counts its calls and accepts the classes unchanged.
    ++edits;
    return true;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    fixture.selection->Clear();
    ui.clear();
    edits = 0;
    std::vector<Releve> releves;
    long n = 0;
    // Each scale of a case becomes one relevé. Scale 03 is written with letters, so its relevés
    // use "b" and "d" where the others use "3" and "+".
    for (const std::string& scale : c.scales)
      releves.push_back({++n, {{1, scale == "03" ? "b" : "3"}, {2, scale == "03" ? "d" : "+"}}, scale});
    database("Scales" + std::to_string(&c - cases), {}, releves);
    const std::vector<std::string> lines = linesOf(run(2));
    ASSERT_GE(lines.size(), 6u);
    // A scale that can be written keeps its own codes: there is no alert, the editor is not
    // called, and the cells are the letters themselves.
    if (c.message.empty()) {
      EXPECT_TRUE(ui.texts("alert").empty());
      EXPECT_EQ(edits, 0);
      EXPECT_EQ(lines[3], ".abcde        0    1    2    3    4    5");
      EXPECT_EQ(lines[5], "    1bd");
      continue;
    }
    EXPECT_EQ(ui.texts("alert"),
              std::vector<std::string>{c.message + "\r\nCover values will be transformed to ordinal values (1 - 9)"});
    EXPECT_EQ(lines[3], ".123456789    0    1    2    3    4    5    6    7    8    9");
    // The user may edit the classes before they are used.
    EXPECT_EQ(edits, 1);
  }
}

TEST_F(MulvaTest, OrdinalCellsFollowThePercentageClasses)
{
  // Two scales in one selection force the conversion, which brings the digits and letters of both
  // onto the same classes 1 to 9.
  database("Mixed", {}, {{1, {{1, "3"}, {2, "+"}}, "02"}, {2, {{1, "c"}, {2, "e"}}, "03"}});
  const std::vector<std::string> lines = linesOf(run(2));
  ASSERT_GE(lines.size(), 7u);
  // 37.5 % is class 7, 0.5 % class 1, 50 % class 7, 95 % class 9.
  EXPECT_EQ(lines[5], "    171");
  EXPECT_EQ(lines[6], "    279");
}

TEST_F(MulvaTest, RefusesMoreRelevesThanTheProgramTakes)
{
  standardDatabases();
  std::vector<long> many;
  // The standard fixture selects five relevés, so 2040 more make 2045, one above the limit. The
  // added numbers need not exist in the database, because the size of the selection alone leads to
  // the refusal.
  for (long n = 100; n < 100 + 2040; ++n)
    many.push_back(n);
  fixture.selection->AddRows(many, "Heide", "", "P");
  EXPECT_EQ(run(), "");
  EXPECT_EQ(ui.texts("stop"), std::vector<std::string>{"Sorry, the maximum number of releves you can export for "
                                                       "MULVA is 2044"});
  EXPECT_FALSE(fs::exists(out + "origda"));
}

// ---------------------------------------------------------------- ESPRESSO

class EspressoTest : public TextExportTest
{
protected:
  // The options are taken by value, so a test can pass its own settings and the folder is still
  // set to the shared output folder.
  std::string run(EspressoOptions o = {})
  {
    o.folder = out;
    SilentMeter meter;
    const std::string path = EXP_ESPRESSO(meter, o);
    return path.empty() ? std::string() : TempDir::read(path);
  }
};

TEST_F(EspressoTest, StandardFixtureWrittenByTheRules)
{
  standardDatabases();
  // The two lines from "Datenzahl" on hold the species counts, read downwards: 0 over 4 is 04 for
  // relevé 1, and 00 stands for relevé 2, which keeps its column here although it has no species.
  // The relevé numbers below are read downwards as well. The species without a short name is
  // written as a lone dot, and the synonym of Festuca shares the row of its valid name.
  const std::string expected = crlf({
      " 13",
      " 5",
      "1,0",
      "0,1,0",
      "Datenzahl !00000",
      "!         !40221",
      "!         !",
      "!         !",
      "Aufnahme- !12345",
      "Nummer    !     ",
      "__________!_____",
      "Achi.mil6 !3...1",
      "Achi.mil7 !r....",
      "Quer.rob1 !+....",
      "Fest.rub6 !1..5.",
      "Anth.odo6 !..4+.",
      "    .     !..2..",
      " 1   ",
      " 2   ",
      " 3   ",
      " 4   ",
      " 5   ",
  });
  EXPECT_EQ(run(), expected);
}

TEST_F(EspressoTest, ParameterFieldFollowsEachCover)
{
  database("Param", {}, {{1, {{1, "3", 6, "ab"}, {2, "+", 6, "c"}}}, {2, {{2, "1", 6, "zz"}}}},
           {{"SOCIAB", 'C', 2, 0}});
  std::vector<DbfField> cumulative = {{"RELEVE_NR", 'N', 6, 0}, {"SPECIES_NR", 'N', 5, 0}, {"COVER_CODE", 'C', 2, 0},
                                      {"LAYER", 'N', 1, 0},     {"SOCIAB", 'C', 2, 0}};
  std::vector<XbValue> info = {XbValue::text(out), XbValue::text("qdexport.tab")};
  // The first number of the pair picks the fifth entry of the cumulative structure, counted from
  // one, which is SOCIAB.
  info.push_back(XbValue::array(std::make_shared<XbArray>(XbArray{XbValue::number(5), XbValue::number(2)})));
  const EspressoOptions options = EspressoOptions::fromInfo(info, cumulative);
  ASSERT_EQ(options.parameterField, "SOCIAB");
  const std::vector<std::string> lines = linesOf(run(options));
  ASSERT_GE(lines.size(), 13u);
  // A cell is now three characters wide, one for the cover and two for the parameter. A shorter
  // parameter is filled up ("+c "), and an absent species is a dot with two blanks, so the columns
  // stay in line.
  EXPECT_EQ(lines[2], "3,2");
  EXPECT_EQ(lines[3], "0,1,2");
  EXPECT_EQ(lines[4], "Datenzahl !  0  0");
  EXPECT_EQ(lines[5], "!         !  2  1");
  EXPECT_EQ(lines[10], "__________!______");
  EXPECT_EQ(lines[11], "Achi.mil6 !3ab.  ");
  EXPECT_EQ(lines[12], "Anth.odo6 !+c 1zz");
}

// Relevé numbers stand upright in the head, first digit on top. Two digits need two lines and
// three digits three; the fourth digit of 1000 uses the line that is otherwise blank above them.
// The species rows therefore start at index 11 in each case.
TEST_F(EspressoTest, NumberHeadGrowsWithTheReleveCount)
{
  struct Case
  {
    int releves;
    std::vector<std::string> head;  // lines 8 on, cut to the first 14 characters
  };
  const Case cases[] = {
      {12, {"!         !", "Aufnahme- !123", "Nummer    !   ", "__________!___"}},
      {150, {"!         !", "Aufnahme- !123", "Nummer    !   ", "!_________!___"}},
      {1000, {"!         !", "Aufnahme- !123", "Nummer    !   ", "!_________!___"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.releves);
    fixture.selection->Clear();
    std::vector<Releve> releves;
    for (long n = 1; n <= c.releves; ++n)
      releves.push_back({n, {{1, "3"}}});
    database("N" + std::to_string(c.releves), {}, releves);
    const std::vector<std::string> lines = linesOf(run());
    ASSERT_GE(lines.size(), 13u);
    EXPECT_EQ(lines[1], " " + std::to_string(c.releves));
    if (c.releves == 12) {
      EXPECT_EQ(lines[7], "!         !");
      EXPECT_EQ(lines[8], "Aufnahme- !123456789111");
      EXPECT_EQ(lines[9], "Nummer    !         012");
      EXPECT_EQ(lines[10], "__________!____________");
      EXPECT_EQ(lines[11].substr(0, 11), "Achi.mil6 !");
    } else if (c.releves == 150) {
      // The ones digits of 9, 10 and 100: a blank on the third line is an underscore cell.
      EXPECT_EQ(lines[7], "!         !");
      // The label and its "!" take 11 characters, so relevé n stands at 11 + n - 1. Offset 99 is
      // relevé 100, and offset 98 on the last head line shows 99, 100 and 101 as "_01".
      EXPECT_EQ(lines[8].substr(11 + 99, 3), "111");
      EXPECT_EQ(lines[9].substr(11 + 8, 3), " 01");
      EXPECT_EQ(lines[10].substr(11 + 98, 3), "_01");
      EXPECT_EQ(lines[10].substr(0, 11), "!_________!");
      EXPECT_EQ(lines[11].substr(0, 11), "Achi.mil6 !");
    } else {
      // Four lines, no blank one before them; the fourth line's blanks are underscores.
      EXPECT_EQ(lines[7].substr(0, 20), "!         !123456789");
      EXPECT_EQ(lines[8].substr(0, 11), "Aufnahme- !");
      EXPECT_EQ(lines[9].substr(0, 11), "Nummer    !");
      EXPECT_EQ(lines[10].substr(0, 13), "!_________!__");
      EXPECT_EQ(lines[10].substr(11 + 999, 1), "0");
      EXPECT_EQ(lines[11].substr(0, 11), "Achi.mil6 !");
    }
  }
}

TEST_F(EspressoTest, SpeciesCountOfAHundredIsLoggedWithItsReleve)
{
  // The hundred records repeat one species and cover, yet the count does not merge them.
  database("Rich", {}, {{4, std::vector<Record>(100, Record{1, "3"})}, {5, {{2, "+"}}}});
  // One species row of a hundred records of the same key: the count is of records.
  const std::vector<std::string> lines = linesOf(run());
  ASSERT_GE(lines.size(), 6u);
  // A count of 100 does not fit two digits, so an asterisk fills both lines of that column. Relevé
  // 5 beside it still reads 01, and the real number is found in the log.
  EXPECT_EQ(lines[4], "Datenzahl !*0");
  EXPECT_EQ(lines[5], "!         !*1");
  EXPECT_EQ(logged(), std::vector<std::string>{"     4|Number of species (100) too wide for its column of 2 characters"});
}

// ---------------------------------------------------------------- SYNTAX and TAXAL

class MatrixTest : public TextExportTest
{
protected:
  // Format 1 uses fixed file names, format 2 takes the three names from the options. Without a
  // meter a silent one is used.
  bool syntax(int format, CoverValues values = CoverValues::Percentages, Meter* meter = nullptr)
  {
    SyntaxOptions o;
    o.folder = out;
    o.format = format;
    o.values = values;
    if (format == 2) {
      o.matrixFile = "matrix.dat";
      o.speciesFile = "columns.lab";
      o.releveFile = "rows.lab";
    }
    SilentMeter silent;
    return EXP_SYNTAX(meter ? *meter : silent, o);
  }
  std::string taxal(bool fullNames, CoverValues values = CoverValues::Percentages)
  {
    TaxalOptions o;
    o.folder = out;
    o.fullNames = fullNames;
    o.values = values;
    o.title = "Heath";
    SilentMeter meter;
    const std::string path = EXP_TAXAL(meter, o);
    return path.empty() ? std::string() : TempDir::read(path);
  }
};

TEST_F(MatrixTest, Syntax5FilesWrittenByTheRules)
{
  standardDatabases();
  ASSERT_TRUE(syntax(1));
  // The "r" of relevé 1 (0.1 %) stays present as 1.
  EXPECT_EQ(TempDir::read(out + "matrix.syn"), crlf({" 38  1  1  3  0  0  0", "  0  0  0  0  0  0  0",
                                                     "  0  0  0  0 63 15  0", "  0  0  0  0  1  0 88",
                                                     "  3  0  0  0  0  0  0"}));
  EXPECT_EQ(TempDir::read(out + "species.syn"), crlf({"ACHIMIL6ACHIMIL7QUERROB1FESTRUB6ANTHODO6   123  FESTRUB6"}));
  EXPECT_EQ(TempDir::read(out + "releves.syn"), crlf({"     1       2       3      11      12  "}));
  EXPECT_EQ(TempDir::read(out + "info.syn"), crlf({"Numbers of columns : 7    (Species)",
                                                   "Numbers of rows    : 5    (Releves)", "",
                                                   "Cover values: Percentages"}));
  // Ordinal classes and presence from the same percentages; a trace stays present.
  ASSERT_TRUE(syntax(1, CoverValues::Ordinal));
  // 37.5 % is class 7 and 3 % class 3, while the two traces are class 1.
  EXPECT_EQ(linesOf(TempDir::read(out + "matrix.syn"))[0], "  7  1  1  3  0  0  0");
  ASSERT_TRUE(syntax(1, CoverValues::Presence));
  EXPECT_EQ(linesOf(TempDir::read(out + "matrix.syn"))[0], "  1  1  1  1  0  0  0");
  EXPECT_EQ(linesOf(TempDir::read(out + "info.syn"))[3], "Cover values: Boolean (Absence/Presence)");
}

TEST_F(MatrixTest, SynTax2000FilesCarryCountLines)
{
  standardDatabases();
  ASSERT_TRUE(syntax(2));
  // The creation stamp differs on each run, so it is replaced before comparing. The pattern stops
  // at the carriage return and leaves the line end alone.
  const std::string matrix = std::regex_replace(TempDir::read(out + "matrix.dat"),
                                                std::regex("created on [^\r]*"), "created on DATE");
  EXPECT_EQ(matrix, crlf({"Export from Quadrell created on DATE", "5 7", " 38  1  1  3  0  0  0",
                          "  0  0  0  0  0  0  0", "  0  0  0  0 63 15  0", "  0  0  0  0  1  0 88",
                          "  3  0  0  0  0  0  0"}));
  // Label files for this format start with the number of labels, put one on a line and end with an
  // empty line. The count has to agree with "5 7" in the matrix file, rows first.
  EXPECT_EQ(TempDir::read(out + "columns.lab"), crlf({"7", "ACHIMIL6", "ACHIMIL7", "QUERROB1", "FESTRUB6", "ANTHODO6",
                                                      "   123  ", "FESTRUB6", ""}));
  EXPECT_EQ(TempDir::read(out + "rows.lab"), crlf({"5", "     1  ", "     2  ", "     3  ", "    11  ", "    12  ", ""}));
  EXPECT_FALSE(fs::exists(out + "info.syn"));
}

TEST_F(MatrixTest, BlocksOfMoreThanTwentySixValuesContinueOnTheNextLine)
{
  for (const int species : {26, 27}) {
    SCOPED_TRACE(species);
    fixture.selection->Clear();
    wideDatabase(2, species, "Wide" + std::to_string(species));
    ASSERT_TRUE(syntax(1));
    const std::vector<std::string> lines = linesOf(TempDir::read(out + "matrix.syn"));
    // 26 values of three characters fill a line of 78. The 27th goes alone on a second line, so
    // two relevés take four lines instead of two.
    ASSERT_EQ(lines.size(), species == 26 ? 2u : 4u);
    EXPECT_EQ(lines[0].size(), 78u);
    if (species == 27) {
      EXPECT_EQ(lines[1], "  1");
    }
    // Labels run ten to a line.
    const std::vector<std::string> labels = linesOf(TempDir::read(out + "species.syn"));
    // 26 and 27 labels both need three lines: ten, ten, and the remaining six or seven.
    EXPECT_EQ(labels.size(), 3u);
    std::string first;
    for (int n = 1000; n < 1010; ++n)
      first += "  " + std::to_string(n) + "  ";
    EXPECT_EQ(labels[0], first);
    // SYN-TAX 2000 writes the same blocks under its two head lines.
    ASSERT_TRUE(syntax(2));
    const std::vector<std::string> dat = linesOf(TempDir::read(out + "matrix.dat"));
    ASSERT_EQ(dat.size(), lines.size() + 2);
    EXPECT_EQ(dat[1], "2 " + std::to_string(species));
    EXPECT_EQ(std::vector<std::string>(dat.begin() + 2, dat.end()), lines);
  }
}

TEST_F(MatrixTest, TaxalFileWrittenByTheRules)
{
  standardDatabases();
  // TAXAL turns the matrix round: the relevés are listed in the head and each species has one line
  // with five values. The "@" closes the relevé list and is added once more to the last species
  // line.
  const std::vector<std::string> head = {"Heath", "5 releves and 7 species", "*", "R_000001", "R_000002",
                                         "R_000003", "R_000011", "R_000012", "@"};
  std::vector<std::string> codes = head;
  for (const char* line : {"38,0,0,0,3,ACHIMIL6,i", "1,0,0,0,0,ACHIMIL7,i", "1,0,0,0,0,QUERROB1,i",
                           "3,0,0,0,0,FESTRUB6,i", "0,0,63,1,0,ANTHODO6,i", "0,0,15,0,0,*  123*,i",
                           "0,0,0,88,0,FESTRUB6,i,@"})
    codes.push_back(line);
  EXPECT_EQ(taxal(false), crlf(codes));
  const std::vector<std::string> names = linesOf(taxal(true, CoverValues::Ordinal));
  // Nine head lines and seven species lines make 16, so the first species is at index 9. The
  // letter after the name changes from "i" to "o" with ordinal values.
  ASSERT_EQ(names.size(), 16u);
  EXPECT_EQ(names[9], "7,0,0,0,3,Achillea millefolium,o");
  EXPECT_EQ(names[10], "1,0,0,0,0,Achillea millefolium (j),o");
  EXPECT_EQ(names[11], "1,0,0,0,0,Quercus robur (t1),o");
  EXPECT_EQ(names[15], "0,0,0,9,0,Festuca rubra,o,@");
}

TEST_F(MatrixTest, SyntaxAndTaxalRefuseMoreRelevesThanTheyTake)
{
  standardDatabases();
  std::vector<long> many;
  for (long n = 100; n < 100 + 2040; ++n)
    many.push_back(n);
  fixture.selection->AddRows(many, "Heide", "", "P");
  EXPECT_FALSE(syntax(1));
  EXPECT_EQ(taxal(false), "");
  // The messages gather in the order of the calls, so each writer must have refused with its own
  // program name.
  EXPECT_EQ(ui.texts("stop"),
            (std::vector<std::string>{"Sorry, the maximum number of releves you can export for SYNTAX is 2044",
                                      "Sorry, the maximum number of releves you can export for TAXAL is 2044"}));
  EXPECT_FALSE(fs::exists(out + "matrix.syn"));
  EXPECT_FALSE(fs::exists(out + "qdexport.tax"));
}

// ---------------------------------------------------------------- TABELKOP, FLORON, SDF, FUZphy, EVVEGETA

class FileTest : public TextExportTest
{
protected:
  std::string tabelkop(bool skip)
  {
    TabelkopOptions o;
    o.folder = out;
    o.skipWithoutSpecies = skip;
    SilentMeter meter;
    const std::string path = EXP_TABELKOP(meter, o);
    return path.empty() ? std::string() : TempDir::read(path);
  }
  // Scans the selection as the export front end does, for the cumulative structures.
  EXPORT& scanned(int mode)
  {
    exporter.nMode = mode;
    SilentMeter meter;
    exporter.Scan(meter);
    return exporter;
  }
  // The scan uses its own silent meter, so a meter passed in here cancels the writer and not the
  // scan.
  bool sdf(Meter& meter)
  {
    SdfOptions o;
    o.folder = out;
    scanned(6);
    return EXP_SDF(meter, o, exporter.aCumHabFlds, exporter.aCumAbuFlds);
  }
  bool fuzphy(Meter& meter, bool combine = false)
  {
    FuzphyOptions o;
    o.folder = out;
    o.combine.combine = combine;
    scanned(22);
    return EXP_FUZPHY(meter, o, exporter.aCumHabFlds, exporter.aCumAbuFlds);
  }
  std::string evvegeta(Meter& meter)
  {
    EvvegetaOptions o;
    o.folder = out;
    const std::string path = EXP_EVVEGETA(meter, o);
    return path.empty() ? std::string() : TempDir::read(path);
  }
  // Shared by the helpers of one test; each scan runs again on the same object.
  EXPORT exporter;
};

TEST_F(FileTest, TabelkopLinesWithAndWithoutRelevesWithoutSpecies)
{
  standardDatabases();
  // The line has fixed columns: four for the running number, six for the relevé number, then the
  // header fields and at the end the species count. The runs of blanks are fields without a value
  // and keep the later columns in place.
  const std::string first = "   1     1R1    T7      3       2402JS  Calluna       12.5NW  5   12 95 20" + spaces(12) +
                            " 4  12.5";
  const std::vector<std::string> skipped = linesOf(tabelkop(true));
  ASSERT_EQ(skipped.size(), 4u);
  EXPECT_EQ(skipped[0], first);
  // The running number counts lines written. Leaving out relevé 2 makes relevé 3 the second line
  // and relevé 11 the third; with it included, relevé 12 becomes the fifth.
  EXPECT_EQ(skipped[1], "   2     3" + spaces(22) + "2302AB  " + spaces(12) + "   4.0" + spaces(10) + " 60" +
                            spaces(15) + " 2   4.0");
  EXPECT_EQ(skipped[2].substr(0, 10), "   3    11");
  const std::vector<std::string> all = linesOf(tabelkop(false));
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all[1], "   2     2" + spaces(22) + "2302JS  " + spaces(12) + "   0.0" + spaces(10) + spaces(18) +
                        " 0   0.0");
  EXPECT_EQ(all[4].substr(0, 10), "   5    12");
  EXPECT_TRUE(logged().empty());
}

TEST_F(FileTest, TabelkopWritesAStoredZeroCoverAsBlanks)
{
  // Relevé 1 stores 0 in every cover field, relevé 2 leaves them empty: both
  // lines are the same after the running number and the key.
  std::map<std::string, std::string> zeros;
  for (const char* name : {"COV_TOTAL", "COV_TREES", "COV_SHRUBS", "COV_HERBS", "COV_MOSSES", "COV_LICHEN"})
    zeros[name] = "0";
  database("Zero", {}, {{1, {{1, "3"}}, "02", zeros}, {2, {{1, "3"}}}});
  const std::vector<std::string> lines = linesOf(tabelkop(true));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(10), lines[1].substr(10));
}

TEST_F(FileTest, TabelkopCountTooWideIsWrittenAsStrAndLogged)
{
  database("Rich", {}, {{4, std::vector<Record>(100, Record{1, "3"})}});
  const std::vector<std::string> lines = linesOf(tabelkop(true));
  ASSERT_EQ(lines.size(), 1u);
  // The two-character count column is filled with asterisks, as the xBase Str() function does for
  // a number that does not fit. The log keeps the real count beside the relevé number.
  EXPECT_EQ(lines[0].substr(lines[0].size() - 8), "**   0.0");
  EXPECT_EQ(logged(), std::vector<std::string>{"     4|Number of species (100) too wide for its column of 2 characters"});
}

TEST_F(FileTest, FloronAsksTheFolderAndFillsAbsentFieldsWithBlanks)
{
  standardDatabases();
  ui.answerText(out);
  runFloronExport();
  EXPECT_EQ(ui.texts("wait"), std::vector<std::string>{"Export to FLORON files..."});
  EXPECT_EQ(ui.texts("info"), std::vector<std::string>{"Klaar!\r\nDe bestanden KOP.TXT en SRT.TXT zijn te vinden in " +
                                                        codepage::upper(out)});
  const std::vector<std::string> kop = linesOf(TempDir::read(out + "kop.txt"));
  ASSERT_EQ(kop.size(), 5u);
  // The last character of the remark stays a single DOS code page byte; a conversion to UTF-8
  // would make it two bytes and change the file.
  EXPECT_EQ(kop[0], "     1JS" + spaces(8) + "20240501" + spaces(14) + "Wet heath, grazed, caf\x82");
  EXPECT_EQ(kop[3], "    11KL" + spaces(8) + "20220630" + spaces(8) + "3817  ");
  // Species rows in the relevé order of the species table: number, then layer.
  EXPECT_EQ(TempDir::read(out + "srt.txt"), crlf({"     1    1", "     1    1", "     1    5", "     150001",
                                                  "     3    2", "     3  123", "    11    2", "    11    4",
                                                  "    12    1"}));
}

TEST_F(FileTest, SdfColumnsFollowTheFieldNamesOfEachDatabase)
{
  standardDatabases();
  SilentMeter meter;
  ASSERT_TRUE(sdf(meter));
  const std::vector<std::string> header = linesOf(TempDir::read(out + "qdexport.hab"));
  ASSERT_EQ(header.size(), 5u);
  // Duin, scanned first, gives the column order; Heide has PLOT_ID and SOIL
  // the other way round and lacks IVONHOK and OPNAMENR.
  EXPECT_EQ(header[0].substr(header[0].size() - 24), "sand,wetH1    " + spaces(10));
  EXPECT_EQ(header[3].substr(header[3].size() - 24), "dune    D11   3817     7");
  // Fields a database lacks are written as blanks of full width, so rows from both databases have
  // the same length and the positions given in the structure file hold for both.
  EXPECT_EQ(header[0].size(), header[3].size());
  const std::vector<std::string> species = linesOf(TempDir::read(out + "qdexport.abu"));
  ASSERT_EQ(species.size(), 9u);
  // The line is relevé (6), species (5), cover code (2), layer (1) and percentage (6), 20
  // characters without separators.
  EXPECT_EQ(species[0], "     1    13 6 37.50");
  EXPECT_EQ(species[1], "     1    1r 7  0.10");
  // The synonym goes out under its valid number.
  EXPECT_EQ(species[3], "     1    41 6  3.00");
  EXPECT_EQ(TempDir::read(out + "qdexport.rem"), crlf({"     1Wet heath, grazed, caf\x82", "     3 second piece of remarks"}));
  const std::vector<std::string> info = linesOf(TempDir::read(out + "qdexport.str"));
  ASSERT_GE(info.size(), 3u);
  EXPECT_EQ(info[2], "RELEVE_NR  N 6    0  <= key field");
  EXPECT_EQ(info.back(), "REMARKS    C 2000 0  (2000 is max. length)");
  EXPECT_NE(std::find(info.begin(), info.end(), "COVER_CODE C 2    0 "), info.end());
}

TEST_F(FileTest, SdfWritesTheWholeCountOfANumberScale)
{
  // SQZN2 packs a count into the two characters of the code field. The export must unpack it, so
  // the code column grows from 2 to 5.
  database("Counts", {}, {{1, {{1, SQZN2(1234)}, {2, SQZN2(7)}}, "99"}});
  SilentMeter meter;
  ASSERT_TRUE(sdf(meter));
  // 1234.00 needs seven characters and the percentage column has six, hence the asterisks and the
  // log line. The code column beside it still shows the whole count.
  EXPECT_EQ(TempDir::read(out + "qdexport.abu"), crlf({"     1    11234 6******", "     1    27    6  7.00"}));
  const std::vector<std::string> info = linesOf(TempDir::read(out + "qdexport.str"));
  EXPECT_NE(std::find(info.begin(), info.end(), "COVER_CODE C 5    0 "), info.end());
  EXPECT_EQ(logged(), std::vector<std::string>{"     1|Cover percentage (1234) too wide for its column of 6 characters"});
}

TEST_F(FileTest, SdfWritesTheWholeCodeOfThePercentageScale)
{
  // Full cover is stored as "9X" and shown as "100"; the column grows to 3.
  database("Percent", {}, {{1, {{1, "9X"}, {2, "5 "}}, "00"}});
  SilentMeter meter;
  ASSERT_TRUE(sdf(meter));
  // "100" fills the widened code column, the 6 after it is the layer, and "100.00" exactly fills
  // the six characters of the percentage.
  EXPECT_EQ(TempDir::read(out + "qdexport.abu"), crlf({"     1    11006100.00", "     1    25  6  5.00"}));
  const std::vector<std::string> info = linesOf(TempDir::read(out + "qdexport.str"));
  EXPECT_NE(std::find(info.begin(), info.end(), "COVER_CODE C 3    0 "), info.end());
}

TEST_F(FileTest, FuzphyHeaderAndSpeciesLines)
{
  standardDatabases();
  SilentMeter meter;
  ASSERT_TRUE(fuzphy(meter));
  const std::vector<std::string> header = linesOf(TempDir::read(out + "qdexport.hab"));
  ASSERT_EQ(header.size(), 6u);
  // Field names are cut to eight characters, so RELEVE_NR becomes RELEVE_N.
  EXPECT_EQ(header[0].substr(0, 36), "RELEVE_N,REFERENC,TABLE_NR,NR_IN_TA,");
  EXPECT_EQ(header[0].substr(header[0].size() - 46), "PROJECT,MOSSES_I,SOIL,PLOT_ID,IVONHOK,OPNAMENR");
  // A comma inside a value would move the columns after it.
  EXPECT_EQ(header[1].substr(0, 19), "1,R1,T7,3,20240501,");
  EXPECT_EQ(header[1].substr(header[1].size() - 13), "sand;wet,H1,,");
  // Relevé 2 has no species and so no line here, although it does have its row in the header file.
  // A species without a short name is written as its number filled with underscores.
  EXPECT_EQ(TempDir::read(out + "qdexport.spe"),
            crlf({"1 ACHIMIL6 3 ACHIMIL7 r FESTRUB6 1 QUERROB1 + ", "3 ANTHODO6 4 123____6 2 ",
                  "11 ANTHODO6 + FESTRUB6 5 ", "12 ACHIMIL6 1 "}));
  ASSERT_TRUE(fuzphy(meter, true));
  // Combining layers replaces the layer digit by 0. Layers 6 and 7 of Achillea, "3" and "r",
  // become one entry, and 37.56 % is still a 3.
  EXPECT_EQ(linesOf(TempDir::read(out + "qdexport.spe"))[0], "1 ACHIMIL0 3 FESTRUB0 1 QUERROB0 + ");
}

TEST_F(FileTest, FuzphyStartsANewLineOnlyWhenANinthSpeciesFollows)
{
  for (const int count : {8, 9}) {
    SCOPED_TRACE(count);
    fixture.selection->Clear();
    wideDatabase(1, count, "Wide" + std::to_string(count));
    SilentMeter meter;
    ASSERT_TRUE(fuzphy(meter));
    const std::vector<std::string> lines = linesOf(TempDir::read(out + "qdexport.spe"));
    ASSERT_EQ(lines.size(), count == 8 ? 1u : 2u);
    EXPECT_EQ(lines[0].substr(0, 15), "1 1000___6 + 10");
    if (count == 9) {
      // The second line repeats the relevé number, so it can be read on its own. With exactly
      // eight species no line holding just the number may appear.
      EXPECT_EQ(lines[1], "1 1008___6 + ");
    }
  }
}

TEST_F(FileTest, EvvegetaSlotsAndSpeciesGroups)
{
  standardDatabases();
  SilentMeter meter;
  const std::vector<std::string> lines = linesOf(evvegeta(meter));
  // Twelve head lines come before the first relevé. The "5" in them is the number of selected
  // relevés.
  const std::vector<std::string> head = {"   0", "   5", "Project?", "1", "  0", "X", "????", "????", "????",
                                         "   7", "   8", "zwarte zegge     zostera noltii  852"};
  ASSERT_GT(lines.size(), head.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 12), head);
  const std::string dollars(11, '$');
  // A relevé is a run of pairs, a slot number four characters wide and then its value, ended by "
  // 0". The species follow in groups set apart by lines of dollar signs. There are six such lines
  // whatever the groups hold, so empty groups stay countable.
  const std::vector<std::string> first = {
      "",     "",    "   4", "4x4", "   5", "01-05-24", "  23", "1",   "  25", "NW",  "  66", "X",   "  67", "0",
      "  68", "2",   "  73", "0",   "  76", "0",        "  77", "0",   "  82", "0",   "  89", "0",   " 104", "0",
      " 107", "0",   " 111", "Wet  heath,   grazed, caf\x82",   "   0", "querr obu+", dollars, dollars, dollars, "achim ill3",
      "achim illR", "festr ubr1", dollars, dollars, dollars};
  ASSERT_GE(lines.size(), 12 + first.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 12, lines.begin() + 12 + static_cast<long>(first.size())), first);
  // The relevé without species: its slots, "   0" and the six separator lines.
  const auto second = lines.begin() + 12 + static_cast<long>(first.size());
  // The end mark has three blanks in front, which keeps it apart from slot values that are a plain
  // "0".
  const auto end = std::find(second, lines.end(), "   0");
  ASSERT_NE(end, lines.end());
  EXPECT_EQ(std::vector<std::string>(end + 1, end + 7), std::vector<std::string>(6, dollars));
}

// Slot 3 is the third column of the author's row in the list the dictionary
// gives AUTHOR (the authors are list 3 there, countries list 2), whichever
// list holds the same code too.
TEST_F(FileTest, EvvegetaAuthorComesFromTheDictionarysAuthorsList)
{
  standardDatabases();
  // AUTHOR is expected as the tenth entry of the header group. The next line stops the test if the
  // dictionary order changes, before another field is altered.
  DictEntry& author = fixture.env.global.aDict[dict::kHeaderGroup - 1][9];
  ASSERT_EQ(author[dict::kFieldName - 1].asText(), "AUTHOR");
  // The entry may be too short for a list number, so it is extended before that element is set.
  author.resize(dict::kHidden);
  author[dict::kFieldList - 1] = XbValue::number(3);
  const auto row = [](const char* code, const char* name, const char* third) {
    return PopupRow{XbValue::text(code), XbValue::text(name), XbValue::text(third)};
  };
  // List numbers count from one, so the empty first element is list 1. "JS" stands in lists 2 and
  // 3; a search through the lists in order would stop at the country and give "JE".
  fixture.env.global.aHelpLst = {{}, {row("JS", "Jersey", "JE")}, {row("JS", "Schaminee", "J.H.J.")}};
  SilentMeter meter;
  const std::vector<std::string> lines = linesOf(evvegeta(meter));
  const auto slot3 = std::find(lines.begin(), lines.end(), "   3");
  ASSERT_NE(slot3, lines.end());
  ASSERT_NE(slot3 + 1, lines.end());
  EXPECT_EQ(*(slot3 + 1), "J.H.J.");
}

// ---------------------------------------------------------------- golden files and cancel

TEST_F(FileTest, GoldenFilesOfTheStandardFixture)
{
  standardDatabases();
  SilentMeter meter;
  expectGolden(tabelkop(true), "tabelkop_skip.xas");
  expectGolden(tabelkop(false), "tabelkop_all.xas");
  ASSERT_TRUE(EXP_FLORON(out));
  expectGolden(TempDir::read(out + "kop.txt"), "floron_kop.txt");
  expectGolden(TempDir::read(out + "srt.txt"), "floron_srt.txt");
  // SDF and FUZphy both write qdexport.hab, so the SDF files are compared before FUZphy runs. The
  // combined run replaces qdexport.spe in the same way.
  ASSERT_TRUE(sdf(meter));
  for (const char* ext : {"hab", "abu", "rem", "str"})
    expectGolden(TempDir::read(out + "qdexport." + ext), std::string("sdf.") + ext);
  ASSERT_TRUE(fuzphy(meter));
  expectGolden(TempDir::read(out + "qdexport.hab"), "fuzphy.hab");
  expectGolden(TempDir::read(out + "qdexport.spe"), "fuzphy.spe");
  ASSERT_TRUE(fuzphy(meter, true));
  expectGolden(TempDir::read(out + "qdexport.spe"), "fuzphy_combined.spe");
  expectGolden(evvegeta(meter), "evvegeta.prj");
}

TEST_F(FileTest, CancelLeavesNoFileExceptWhereTheCollectedRelevesAreWritten)
{
  struct Case
  {
    const char* writer;
    std::function<bool(Meter&)> run;
    std::vector<std::string> files;
    // The result expected from the writer after the cancel.
    bool written;
  };
  const std::vector<Case> cases = {
      {"TABELKOP",
       [&](Meter& m) {
         TabelkopOptions o;
         o.folder = out;
         return !EXP_TABELKOP(m, o).empty();
       },
       {"qdhabitx.xas"},
       false},
      {"SDF", [&](Meter& m) { return sdf(m); }, {"qdexport.hab", "qdexport.abu", "qdexport.rem", "qdexport.str"}, false},
      {"FUZPHY", [&](Meter& m) { return fuzphy(m); }, {"qdexport.hab", "qdexport.spe"}, false},
      {"SYNTAX",
       [&](Meter& m) {
         SyntaxOptions o;
         o.folder = out;
         return EXP_SYNTAX(m, o);
       },
       {"matrix.syn", "species.syn", "releves.syn", "info.syn"},
       false},
      {"TAXAL",
       [&](Meter& m) {
         TaxalOptions o;
         o.folder = out;
         return !EXP_TAXAL(m, o).empty();
       },
       {"qdexport.tax"},
       false},
      {"EVVEGETA", [&](Meter& m) { return !evvegeta(m).empty(); }, {"qdexport.prj"}, false},
  };
  standardDatabases();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.writer);
    std::error_code error;
    // Starts each writer with an empty place, so a file found afterwards can only come from the
    // cancelled run. The work files ending in ".part" must be gone as well.
    fs::remove_all(out, error);
    CancellingMeter meter(2);
    EXPECT_EQ(c.run(meter), c.written);
    for (const std::string& file : c.files) {
      EXPECT_FALSE(fs::exists(out + file)) << file;
      EXPECT_FALSE(fs::exists(out + file + ".part")) << file;
    }
  }
}

TEST_F(FileTest, CancelledMulvaAndEspressoWriteTheRelevesCollected)
{
  standardDatabases();
  {
    MulvaOptions o;
    o.folder = out;
    o.numbering = 2;
    // The phase is named because a cancel in MULVA's earlier check phase would end the export
    // without a file. Position 4 cancels, after relevés 1, 2 and 3.
    CancellingMeter meter(3, "Collecting data...");
    const std::string path = EXP_MULVA(meter, o);
    ASSERT_FALSE(path.empty());
    // Relevés 1 and 3 were collected (2 has no species); the file is whole.
    const std::vector<std::string> lines = linesOf(TempDir::read(path));
    EXPECT_EQ(lines[0], "    1    2    6");
    EXPECT_EQ(lines[4], "(I5,6A1)");
    // Five head lines, two records and six species. Relevé 1 brings four species and relevé 3 two,
    // so the list is as long as in the full export.
    EXPECT_EQ(lines.size(), 5u + 2u + 6u);
  }
  {
    EspressoOptions o;
    o.folder = out;
    CancellingMeter meter(3, "Collecting data...");
    const std::string path = EXP_ESPRESSO(meter, o);
    ASSERT_FALSE(path.empty());
    const std::vector<std::string> lines = linesOf(TempDir::read(path));
    EXPECT_EQ(lines[0], " 13");
    // ESPRESSO also counts relevé 2, which has no species, so the same cancel leaves three relevés
    // here and two in MULVA.
    EXPECT_EQ(lines[1], " 3");
    EXPECT_EQ(lines.back(), " 3   ");
  }
  // A cancel during MULVA's cover check writes nothing.
  MulvaOptions o;
  // Uses a folder of its own, because the first block has already left an origda in the shared
  // one.
  o.folder = out + "check/";
  CancellingMeter meter(1, "Checking cover scales...");
  EXPECT_EQ(EXP_MULVA(meter, o), "");
  EXPECT_FALSE(fs::exists(out + "check/origda"));
}

// LibreOffice reads the FUZphy header file as comma-separated values: every
// row has the columns of the name line, and a comma inside a value does not move them.
TEST_F(FileTest, LibreOfficeReadsTheFuzphyHeaderFileColumnByColumn)
{
  standardDatabases();
  SilentMeter meter;
  ASSERT_TRUE(fuzphy(meter));
  fs::create_directories(dir.path() + "lo/in");
  fs::copy_file(out + "qdexport.hab", dir.path() + "lo/in/fuzphy.csv");
  // Character code 44 reads the input as comma-separated and 9 writes tabs. With tabs between the
  // cells, a comma inside a value cannot be mistaken for a separator when the result is split
  // below.
  const std::string tabs = convertWithLibreOffice(dir.path() + "lo/in/fuzphy.csv",
                                                  "csv:Text - txt - csv (StarCalc):9,34,76,1", ".csv",
                                                  dir.path() + "lo/", "CSV:44,34,76");
  ASSERT_FALSE(tabs.empty()) << "soffice is installed by scripts/install-deps.sh";
  std::vector<std::vector<std::string>> rows;
  std::stringstream text(TempDir::read(tabs));
  for (std::string line; std::getline(text, line);) {
    std::vector<std::string> cells;
    std::stringstream fields(line);
    // Splits at tabs and takes off the quotes around a cell. Empty cells at the very end of a line
    // may be lost, so a row can be shorter than the name line.
    for (std::string cell; std::getline(fields, cell, '\t');)
      cells.push_back(cell.size() >= 2 && cell.front() == '"' ? cell.substr(1, cell.size() - 2) : cell);
    rows.push_back(cells);
  }
  ASSERT_EQ(rows.size(), 6u);
  const auto soil = std::find(rows[0].begin(), rows[0].end(), "SOIL");
  ASSERT_NE(soil, rows[0].end());
  // The column is found by its name, then the same index is used in the data rows. Row 1 is relevé
  // 1 and row 4 is relevé 11, from different databases, so this also shows that both follow the
  // same column order.
  const size_t at = static_cast<size_t>(soil - rows[0].begin());
  ASSERT_GT(rows[1].size(), at + 1);
  EXPECT_EQ(rows[1][at], "sand;wet");
  EXPECT_EQ(rows[1][at + 1], "H1");
  EXPECT_EQ(rows[4][at], "dune");
  EXPECT_EQ(rows[4][at + 1], "D11");
}

TEST_F(FileTest, FuzphyNamesCodesTheScaleLacksInTheMessageLog)
{
  database("Odd", {}, {{3, {{1, "x"}, {2, "3"}}}});
  SilentMeter meter;
  ASSERT_TRUE(fuzphy(meter));
  // The unknown code goes into the file as it was stored. The value 1 in the message does not
  // appear in the species line.
  EXPECT_EQ(TempDir::read(out + "qdexport.spe"), crlf({"3 ACHIMIL6 x ANTHODO6 3 "}));
  EXPECT_EQ(logged(), std::vector<std::string>{
                          "     3|Cover code 'x' not part of Braun-Blanquet scale, value set to 1"});
}
