/*
 * Exercises the Cornell condensed import end to end: format line, cutting of columns, cover
 * scales, numbering, resuming, refusal of damaged files and the shadow list of codes. Most fixture
 * tests write a small file, create an empty database, install a callback as the wizard, queue the
 * answer to the file question and call IMPORT_, which hands the loaded CORNELL to that callback.
 * The results are then read back from the tables on disk after CLOSEDATABASE. The wizard callback,
 * the message log and the list of selected databases are global state, so the fixture sets the
 * first two up and resets them around each test.
 */
#include "import/imp_cornell.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "databases/newdatabase.h"
#include "databases/opendatabase.h"
#include "demo_installation.h"
#include "exchange/cornell_layout.h"
#include "exchange/exp_cornell.h"
#include "foundation/log/errors.h"
#include "foundation/settings/global.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "import/cornell_format.h"
#include "import/cornell_shadow.h"
#include "import_front/import.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "releves/selection.h"
#include "species/flora.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace fs = std::filesystem;

namespace {

// One species record as the tests compare them: relevé, species, layer, stored cover code.
using SpeciesRow = std::tuple<long, int, int, std::string>;

std::vector<SpeciesRow> speciesRows(const std::string& table)
{
  // A table that cannot be opened yields an empty list, not a failure, so a test that computes its
  // expectation has to check that the expectation itself is not empty.
  TableStatus status;
  auto area = WorkArea::open(table, "look", {true, true}, status);
  std::vector<SpeciesRow> rows;
  if (!area)
    return rows;
  for (area->goTop(); !area->eof(); area->skip())
    rows.emplace_back(static_cast<long>(area->getDouble("RELEVE_NR")), static_cast<int>(area->getDouble("SPECIES_NR")),
                      static_cast<int>(area->getDouble("LAYER")), xbase_text::trimRight(area->getString("COVER_CODE")));
  // Sorting by relevé, species, layer and then code makes comparisons independent of the order in
  // which the records were written.
  std::sort(rows.begin(), rows.end());
  return rows;
}

// Header records as {relevé number, COVERSCALE, REMARKS}.
std::vector<std::tuple<long, std::string, std::string>> headerRows(const std::string& table)
{
  // Unlike speciesRows, the records stay in table order, because the numbering tests check the
  // order in which relevés were appended. REMARKS loses only its trailing padding, so a stray
  // leading blank would still show up as a difference.
  TableStatus status;
  auto area = WorkArea::open(table, "look", {true, true}, status);
  std::vector<std::tuple<long, std::string, std::string>> rows;
  if (!area)
    return rows;
  for (area->goTop(); !area->eof(); area->skip())
    rows.emplace_back(static_cast<long>(area->getDouble("RELEVE_NR")), xbase_text::trim(area->getString("COVERSCALE")),
                      xbase_text::trimRight(area->getString("REMARKS")));
  return rows;
}

// The relevé numbers of the header table of the database in `folder`, in record order.
std::vector<long> numbersOf(const std::string& folder)
{
  // The file name is glued straight onto `folder`, which must therefore end in a separator.
  std::vector<long> numbers;
  for (const auto& row : headerRows(folder + "qdhabita.dbf"))
    numbers.push_back(std::get<0>(row));
  return numbers;
}

// The shadow list's rows as {code, number}.
std::vector<std::pair<std::string, int>> shadowRows()
{
  TableStatus status;
  auto area = WorkArea::open(CornellShadow::path(), "look", {true, true}, status);
  std::vector<std::pair<std::string, int>> rows;
  if (area)
    area->goTop();
  // The letter code is deliberately left untrimmed: codes such as "NOSUCH 6" fill the whole
  // eight-character field, and blanks inside them count. The null check sits in the loop condition
  // so that a missing list simply gives no rows.
  for (; area && !area->eof(); area->skip())
    rows.emplace_back(area->getString("LETTERCODE"), static_cast<int>(area->getDouble("SPECIES_NR")));
  return rows;
}

// A Classic condensed file of the data lines, codes and labels given.
std::string condensedFile(const std::vector<std::string>& data, const std::vector<std::string>& codes,
                          const std::vector<std::string>& labels)
{
  // The order is fixed: header lines, data lines, the 0000 line that closes the data, then the
  // codes and last the labels. Data lines refer to both blocks by position counted from 1, so
  // species 2 is codes[1] and relevé 2 takes labels[1].
  std::string text = CornellLayout{}.header(CornellVariant::Classic, "Made by hand");
  for (const std::string& line : data)
    text += line + "\r\n";
  return text + "0000\r\n" + cornellBlock(codes) + cornellBlock(labels);
}

// Gives each test its own temporary folder, demo installation, user interface with queued answers
// and message log. A test first needs a database from emptyDatabase, since the import writes into
// the open one.
class ImpCornell : public ::testing::Test
{
protected:
  // A fatal failure here skips the test body, but TearDown still runs. The temporary folder has to
  // be set and created before ERRORS is built on it.
  void SetUp() override
  {
    ASSERT_TRUE(demo.ok) << demo.error;
    // The message log lives in the temporary folder: this test's own, not the one other test programs share.
    OGLOBAL()->cTempDir = dir.path() + "tmp/";
    fs::create_directories(OGLOBAL()->cTempDir);
    log = std::make_unique<ERRORS>(OGLOBAL()->cTempDir);
    setOERRORS(log.get());
    source = demo.demo();
  }
  // The wizard callbacks often capture locals of the test by reference, so the global one is
  // emptied before anything could call it after those locals are gone. The global log pointer is
  // cleared here because the object it points to dies with the fixture.
  void TearDown() override
  {
    imp_cornell::wizard() = {};
    CLOSEDATABASE();
    setOERRORS(nullptr);
  }

  // A new empty database with the demo's species list, open as the only one.
  DbEntry emptyDatabase(const std::string& name, long rangeMin = 1)
  {
    // rangeMin is the number the first imported relevé can get in this empty database; the upper
    // end stays at 999999. The checks below are non-fatal because a function returning a value
    // cannot use the ASSERT macros.
    NewDatabaseChoice choice;
    choice.name = name;
    choice.speciesList = source.speciesList;
    choice.dictionary = "Default dictionary";
    choice.rangeMin = rangeMin;
    choice.rangeMax = 999999;
    EXPECT_TRUE(createDatabase(choice));
    GLOBAL* g = OGLOBAL();
    EXPECT_EQ(g->aDbfSels.size(), 1u);
    // Calling front() on an empty list would be undefined, so a failed creation returns a blank
    // entry and leaves the failure to the check above.
    return g->aDbfSels.empty() ? DbEntry{} : g->aDbfSels.front();
  }

  // Binary mode keeps the CRLF line ends and the raw bytes exactly as given. The stream is a
  // temporary, so the file is flushed and closed before the path is returned. An existing file of
  // that name is overwritten.
  std::string write(const std::string& name, const std::string& text)
  {
    const std::string path = dir.path() + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Runs the import of `file`; the wizard translates by `scale` and imports into the remarks.
  void importFile(const std::string& file, const std::string& scale = {})
  {
    // `scale` is captured by copy because the callback stays installed after this method returns.
    // An empty scale leaves the one found while loading.
    imp_cornell::wizard() = [scale](CORNELL& c) {
      if (!scale.empty())
        c.SetCover(scale);
      SilentMeter meter;
      c.Import(CORNELL::kRemarksLabelField, 1, 0, meter);
    };
    // The answer must be queued before IMPORT_ runs, since the file question is asked inside that
    // call.
    ui.answerText(file);
    IMPORT_(1);
  }

  // Joins number and message with a bar, in the order the log keeps them. The number retains its
  // padding, so expected texts start with blanks, as in "     2|".
  std::vector<std::string> logged() const
  {
    std::vector<std::string> lines;
    for (const ErrorLine& l : log->Lines())
      lines.push_back(l.releveNr + "|" + l.message);
    return lines;
  }

  // Declaration order matters: `demo` is built from the path of `dir`, so `dir` must come first.
  // Members are destroyed in reverse, so the log goes while its folder still exists.
  TempDir dir;
  TestUi ui;
  DemoInstallation demo{dir.path()};
  std::unique_ptr<ERRORS> log;
  DbEntry source;
};

} // namespace

TEST(CornellFormat, ReadsTheFormatLineOfEachVariant)
{
  // Each case pairs a header with the widths read from it. For (I5,1X,5(I5,F8.2)) these are a
  // relevé number of 5, 1 skipped column, 5 couplets, a species number of 5, a cover of 8 and 2
  // decimals. Lower case, F3. and F6 are accepted too, the last two with 0 decimals.
  const struct
  {
    const char* name;
    std::string header;
    std::vector<int> widths;  // WidthRel, WasteSpace, Couplets, WidthSpec, WidthCov, Decimals
    bool vespan;
    // Counts all lines that Scan takes as header. Canoco's count line makes three while the format
    // is still on the second line; only a second title pushes the format itself to the third,
    // which thirdLine tells apart.
    size_t headerLines;
    bool thirdLine;
  } cases[] = {
      {"classic", CornellLayout{}.header(CornellVariant::Classic, "t"), {5, 0, 5, 5, 8, 2}, false, 2, false},
      {"canoco count line", CornellLayout{}.header(CornellVariant::Canoco, "t"), {5, 0, 5, 5, 8, 2}, false, 3, false},
      {"vespan", CornellLayout{}.header(CornellVariant::Vespan, "t"), {5, 0, 5, 5, 8, 2}, true, 2, false},
      {"skipped column", "t\r\n(I5,1X,5(I5,F8.2))\r\n", {5, 1, 5, 5, 8, 2}, false, 2, false},
      {"no decimals", "t\r\n(i6,10(i4,f3.))\r\n", {6, 0, 10, 4, 3, 0}, false, 2, false},
      {"without a point", "t\r\n(I5,7(I4,F6))\r\n", {5, 0, 7, 4, 6, 0}, false, 2, false},
      {"format on the third line", "t\r\nsecond title\r\n(I5,5(I5,F8.2))\r\n", {5, 0, 5, 5, 8, 2}, false, 3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One data line follows the header so that the end of the loop can check where Scan stopped: a
    // line too many or too few consumed would make the next read return something else.
    CornellLines lines = CornellLines::fromText(c.header + "    1    1   37.50\r\n");
    FORMAT format;
    format.Scan(&lines);
    ASSERT_FALSE(format.IsWrong);
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ((std::vector<int>{format.WidthRel, format.WasteSpace, format.Couplets, format.WidthSpec, format.WidthCov,
                                format.Decimals}),
              c.widths);
    EXPECT_EQ(format.IsVespan, c.vespan);
    EXPECT_EQ(format.aLines.size(), c.headerLines);
    EXPECT_EQ(format.IsThirdLine, c.thirdLine);
    std::string next;
    ASSERT_TRUE(lines.next(next));
    EXPECT_EQ(next, "    1    1   37.50");
  }
}

TEST(CornellFormat, RefusesLinesThatAreNoFormat)
{
  for (const char* text : {"t\r\n(I5,5(I5,E8.2))\r\nx\r\n", "t\r\n(I0,5(I5,F8.2))\r\nx\r\n", "t\r\n", "",
                           "t\r\n(I5,5(I5,F8.2\r\nx\r\n", "t\r\n(IX,5(I5,F8.2))\r\nx\r\n"}) {
    SCOPED_TRACE(text);
    CornellLines lines = CornellLines::fromText(text);
    FORMAT format;
    format.Scan(&lines);
    EXPECT_TRUE(format.IsWrong);
  }
  // A null source must set the same flag as a bad format, so callers need only test IsWrong.
  FORMAT format;
  format.Scan(nullptr);
  EXPECT_TRUE(format.IsWrong);
}

TEST(CornellFormat, SplitsDataLinesIntoCouplets)
{
  CornellLines lines = CornellLines::fromText("t\r\n(I5,1X,2(I5,F8.2))\r\n");
  FORMAT format;
  format.Scan(&lines);
  long number = 0;
  ASSERT_TRUE(format.releveNumber("   12|    3   37.50   14", number));
  EXPECT_EQ(number, 12);
  // Cut by position: columns 1 to 5 hold "   12", the bar in column 6 is skipped, then come "
  // 3" in 5 columns, "   37.50" in 8 and "   14" in 5. The line ends there, so the second couplet
  // is kept with an empty value.
  const std::vector<CornellField> fields = format.couplets("   12|    3   37.50   14");
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0].species, "    3");
  EXPECT_EQ(fields[0].value, "   37.50");
  EXPECT_EQ(fields[1].species, "   14");
  EXPECT_EQ(fields[1].value, "");
  // Text that is no number is refused, whereas a blank field is accepted and reads as 0. A caller
  // therefore has to treat zero separately from a failure.
  EXPECT_FALSE(format.releveNumber("  1x2", number));
  EXPECT_TRUE(format.releveNumber("", number));
  EXPECT_EQ(number, 0);
}

// The relevé number is checked as the number it is before it becomes a
// long: twenty digits, a fraction or a sign are refused, not converted.
TEST(CornellFormat, ReleveNumbersOutsideTheRangeAreRefused)
{
  // A width of 25 leaves room for twenty digits and a sign, so the refusals below come from the
  // value and not from a field cut short.
  CornellLines lines = CornellLines::fromText("t\r\n(I25,1X,2(I5,F8.2))\r\n");
  FORMAT format;
  format.Scan(&lines);
  ASSERT_FALSE(format.IsWrong);
  const struct
  {
    const char* field;
    bool accepted;
    // The highest number accepted is 2^53 - 1. From 2^53 on, a double can no longer tell each
    // whole number from its neighbour, so 9007199254740992 is already refused.
    long number;
  } cases[] = {
      {"                        7", true, 7},
      {"         9007199254740991", true, 9007199254740991L},
      {"         9007199254740992", false, 0},
      {"     99999999999999999999", false, 0},
      {"    -99999999999999999999", false, 0},
      {"                       -3", false, 0},
      {"                      2.5", false, 0},
      {"                    1e300", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    // Starting from -1 shows that a refusal also writes: the number must come back as 0 and not
    // keep its earlier value.
    long number = -1;
    EXPECT_EQ(format.releveNumber(c.field, number), c.accepted);
    EXPECT_EQ(number, c.number);
  }
}

TEST_F(ImpCornell, DemoDatabaseComesBackThroughWriterAndReader)
{
  OSELECT()->Clear();
  demo.select();
  CornellExportOptions options;
  options.folder = dir.path();
  // The original relevé numbers are exported as labels, which is how "1" ends up in the remarks of
  // the first imported relevé.
  options.labelField = "RELEVE_NR";
  SilentMeter meter;
  const std::string file = EXP_CORNELL(meter, options);
  ASSERT_FALSE(file.empty());
  // What the demo's covers become in the Braun-Blanquet scale chosen for the import.
  std::vector<SpeciesRow> expected;
  {
    // Two scales are needed side by side: `chosen` stays on 02, while `own` switches to the scale
    // of the relevé each record belongs to. A code goes from its own scale to a number, and from
    // that number to a code of 02.
    TCOVER own(OGLOBAL()->aCoverScales), chosen(OGLOBAL()->aCoverScales);
    chosen.Set("02");
    TableStatus status;
    auto hab = WorkArea::open(source.folder + "qdhabita.dbf", "src_hab", {true, true}, status);
    std::map<long, std::string> scales;
    // Species records carry no scale, so it is looked up through the header table by relevé
    // number.
    for (hab->goTop(); !hab->eof(); hab->skip())
      scales[static_cast<long>(hab->getDouble("RELEVE_NR"))] = xbase_text::trim(hab->getString("COVERSCALE"));
    for (auto [releve, species, layer, code] : speciesRows(source.folder + "qdabund.dbf")) {
      own.Set(scales[releve]);
      expected.emplace_back(releve, species, layer, xbase_text::trimRight(chosen.SaveCode(chosen.Num2Code(own.Code2Num(code)))));
    }
    // The codes have been replaced since speciesRows sorted them, which can change the order of
    // records that agree in relevé, species and layer.
    std::sort(expected.begin(), expected.end());
  }
  // Without this check, an unreadable source table and an empty import would compare as equal.
  ASSERT_FALSE(expected.empty());
  const DbEntry copy = emptyDatabase("Copy");
  importFile(file, "02");
  EXPECT_TRUE(ui.texts("alert").empty()) << ui.texts("alert").front();
  CLOSEDATABASE();
  // The comparison needs no mapping of relevé numbers because the copy starts at 1 and its numbers
  // coincide with those of the demo.
  EXPECT_EQ(speciesRows(copy.folder + "qdabund.dbf"), expected);
  const auto header = headerRows(copy.folder + "qdhabita.dbf");
  // Holds as long as the demo's relevés are numbered without gaps.
  ASSERT_EQ(header.size(), static_cast<size_t>(source.lastReleve - source.firstReleve + 1));
  EXPECT_EQ(header.front(), std::make_tuple(1L, std::string("02"), codepage::ansiToOem("Orig. relev\xE9 nr: 1")));
  // Codes of the species list leave nothing for the shadow list.
  EXPECT_TRUE(shadowRows().empty());
  // These three files hold an import in progress in the database folder; a completed import has to
  // remove them, or the next one would be taken as a resumption.
  for (const char* name : {"tempspec.dbf", "temprel.dbf", "cover.mem"})
    EXPECT_FALSE(fs::exists(copy.folder + name)) << name;
}

TEST_F(ImpCornell, ValuesBecomeCodesOfTheChosenScale)
{
  // Species 1, 2 and 3 of the data are the three codes in file order, stored as 55, 56 and 53.
  // Loading recognises 37.50, 0.50 and 90.00 as percentages (00), and 7, 1 and 9 as ordinal
  // classes (05). Staying in 00 turns 37.50 into 38; choosing 03 turns it into 4. Ordinal 7 with
  // 02 chosen becomes 3.
  const struct
  {
    const char* name;
    std::vector<std::string> data;
    std::string scale;  // the wizard's choice; empty keeps the scale the load found
    std::string foundScale;
    std::vector<std::string> codes;  // stored codes of species 55, 56, 53
  } cases[] = {
      {"percentages", {"    1    1   37.50    2    0.50    3   90.00"}, "", "00", {"38", ".5", "90"}},
      {"ordinal classes", {"    1    1    7.00    2    1.00    3    9.00"}, "", "05", {"7", "1", "9"}},
      {"ordinal classes through their percentage", {"    1    1    7.00    2    1.00    3    9.00"}, "02", "05",
       {"3", "+", "5"}},
      {"percentages to Londo", {"    1    1   37.50    2    0.50    3   90.00"}, "03", "00", {"4", ".1", "9"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = write("values.cc", condensedFile(c.data, {"CALUVUL6", "ERICTET6", "GENIANG6"}, {"a"}));
    // Every case gets a database of its own, so the rows read back below belong to one import,
    // while the data file is simply overwritten.
    const DbEntry copy = emptyDatabase("Values" + std::to_string(++n));
    std::string found;
    imp_cornell::wizard() = [&](CORNELL& cornell) {
      // Must be read before SetCover, so that it records the scale found by loading and not the
      // one chosen here.
      found = cornell.cScale;
      if (!c.scale.empty())
        cornell.SetCover(c.scale);
      SilentMeter meter;
      cornell.Import(CORNELL::kRemarksLabelField, 1, 0, meter);
    };
    ui.answerText(file);
    IMPORT_(1);
    CLOSEDATABASE();
    EXPECT_EQ(found, c.foundScale);
    const auto rows = speciesRows(copy.folder + "qdabund.dbf");
    std::map<int, std::string> byNumber;
    for (const auto& [releve, species, layer, code] : rows)
      byNumber[species] = code;
    // A species that was not imported yields an empty string from the map and so shows up as a
    // plain difference in the codes.
    EXPECT_EQ((std::vector<std::string>{byNumber[55], byNumber[56], byNumber[53]}), c.codes);
  }
}

// A condensed file that is UTF-8 (or starts with the byte-order mark) is
// decoded before its fixed columns are cut; any other is ANSI. The labels
// of the relevés come out the same.
TEST_F(ImpCornell, AUtf8FileIsCutInCharactersNotBytes)
{
  // The accented letters take one byte in ANSI but two in UTF-8. Cutting by bytes would shift the
  // columns after \xFC by one and damage the labels, so equal labels in each case prove that
  // decoding came first.
  const std::string text = condensedFile({"    1    1   10.00", "    2    1   20.00"}, {"CALUVUL6"},
                                         {"D\xFCnen 1", "H\xE9ide 2"});
  const struct
  {
    const char* label;
    std::string bytes;
    std::string name;  // program text; the disk holds it in UTF-8
  } cases[] = {{"ANSI", text, "ansi.cc"},
               {"UTF-8", codepage::ansiToUtf8(text), "utf8.cc"},
               {"UTF-8 with its byte-order mark", "\xEF\xBB\xBF" + codepage::ansiToUtf8(text), "bom.cc"},
               {"a file name with accents", text, "D\xFCnen \xE9t\xE9.cc"}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const DbEntry copy = emptyDatabase("Labels" + std::to_string(++n));
    ui.clear();
    // The two calls name the same file differently: write hands the stream a UTF-8 name, while the
    // import is given the name as program text and has to convert it itself.
    write(codepage::ansiToUtf8(c.name), c.bytes);
    importFile(dir.path() + c.name);
    EXPECT_TRUE(ui.texts("alert").empty()) << ui.texts("alert").front();
    CLOSEDATABASE();
    const auto header = headerRows(copy.folder + "qdhabita.dbf");
    ASSERT_EQ(header.size(), 2u);
    EXPECT_EQ(std::get<2>(header[0]), codepage::ansiToOem("Orig. relev\xE9 nr: D\xFCnen 1"));
    EXPECT_EQ(std::get<2>(header[1]), codepage::ansiToOem("Orig. relev\xE9 nr: H\xE9ide 2"));
  }
}

TEST_F(ImpCornell, RelevesAreNumberedAfterTheHighestOrFromTheRange)
{
  const std::string file = write("three.cc", condensedFile({"    1    1   10.00", "    2    1   20.00", "    3    1   30.00"},
                                                           {"CALUVUL6"}, {"a", "b", "c"}));
  // The file numbers its relevés 1 to 3; in an empty database whose range starts at 100 they
  // become 100 to 102.
  const DbEntry ranged = emptyDatabase("Ranged", 100);
  importFile(file);
  CLOSEDATABASE();
  EXPECT_EQ(numbersOf(ranged.folder), (std::vector<long>{100, 101, 102}));
  // The second import finds 102 as the highest number and goes on at 103, no longer at the start
  // of the range. The entry is opened first and then put into the selection, which has to hold
  // just this database.
  DbEntry again = ranged;
  ASSERT_TRUE(OPENDATABASE_(again));
  OGLOBAL()->aDbfSels = {again};
  importFile(file);
  CLOSEDATABASE();
  EXPECT_EQ(numbersOf(ranged.folder), (std::vector<long>{100, 101, 102, 103, 104, 105}));
}

// Numbered from 999998 on, two relevés fit and three would pass 999999: that
// file is refused before anything is written, never cut short.
TEST_F(ImpCornell, RelevesPastTheHighestNumberRefuseTheFileWhole)
{
  // With a start of 999998, the last of three relevés would be 999998 + 2 = 1000000, which is the
  // number the refusal names. It appears as a "stop" message, not an "alert".
  const struct
  {
    const char* name;
    int releves;
    std::vector<long> numbers;
    const char* refusal;
  } cases[] = {
      {"Two", 2, {999998, 999999}, nullptr},
      {"Three", 3, {}, "The releves of this file would be numbered up to 1000000, past the highest releve number "
                       "999999. Nothing has been imported"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines, labels;
    for (int n = 1; n <= c.releves; ++n) {
      // Four blanks and one digit fill the five columns of the relevé number, so this works for up
      // to nine relevés.
      lines.push_back("    " + std::to_string(n) + "    1   10.00");
      labels.push_back("r" + std::to_string(n));
    }
    const std::string file = write(std::string(c.name) + ".cc", condensedFile(lines, {"CALUVUL6"}, labels));
    ui.clear();
    const DbEntry high = emptyDatabase(c.name, 999998);
    importFile(file);
    CLOSEDATABASE();
    EXPECT_EQ(numbersOf(high.folder), c.numbers);
    // Each relevé has exactly one species, so both tables must hold the same number of records;
    // after a refusal that is none in either.
    EXPECT_EQ(speciesRows(high.folder + "qdabund.dbf").size(), c.numbers.size());
    EXPECT_EQ(ui.texts("stop"), c.refusal ? std::vector<std::string>{c.refusal} : std::vector<std::string>{});
  }
}

TEST_F(ImpCornell, NumbersOutOfOrderStartRelevesAndDoubleSpeciesAreKeptOnce)
{
  // Relevé 2 comes first and keeps its number; 1 and the second 2 do not rise above it and become
  // new relevés 3 and 4. Labels still follow the number in the file, so 2 and 4 both read
  // "second". Species 1 occurs twice within the first relevé and only its 10.00 is kept, while its
  // return in the last one is no duplicate.
  const std::string file = write("order.cc", condensedFile({"    2    1   10.00    1   20.00", "    1    2   30.00",
                                                            "    2    1   40.00"},
                                                           {"CALUVUL6", "ERICTET6"}, {"first", "second"}));
  const DbEntry copy = emptyDatabase("Order");
  importFile(file);
  CLOSEDATABASE();
  EXPECT_EQ(headerRows(copy.folder + "qdhabita.dbf"),
            (std::vector<std::tuple<long, std::string, std::string>>{
                {2, "00", codepage::ansiToOem("Orig. relev\xE9 nr: second")},
                {3, "00", codepage::ansiToOem("Orig. relev\xE9 nr: first")},
                {4, "00", codepage::ansiToOem("Orig. relev\xE9 nr: second")}}));
  EXPECT_EQ(speciesRows(copy.folder + "qdabund.dbf"),
            (std::vector<SpeciesRow>{{2, 55, 6, "10"}, {3, 56, 6, "30"}, {4, 55, 6, "40"}}));
  EXPECT_EQ(logged(), (std::vector<std::string>{"     2|Calluna vulgaris found more than once (first occurence is imported)",
                                                "     3|Releve 1 of the file is out of order, imported as 3",
                                                "     4|Releve 2 of the file is out of order, imported as 4"}));
}

TEST_F(ImpCornell, UnfinishedImportIsResumedAndHandResolvedCodesAreRemembered)
{
  const std::string file = write("unknown.cc", condensedFile({"    1    1   10.00    2   20.00"}, {"CALUVUL6", "NOSUCH 6"}, {"a"}));
  const DbEntry copy = emptyDatabase("Resume");
  // First session: the unknown code is left unresolved and the import kept for another time.
  std::vector<int> numbers;
  // A code found neither in the species list nor in the shadow list loads with number 0.
  // finishLater(true) then leaves the working files in place instead of importing.
  imp_cornell::wizard() = [&](CORNELL& c) {
    for (const CornellSpeciesRow& row : c.oSpecies)
      numbers.push_back(row.number);
    c.finishLater(true);
  };
  ui.answerText(file);
  IMPORT_(1);
  EXPECT_EQ(numbers, (std::vector<int>{55, 0}));
  for (const char* name : {"tempspec.dbf", "temprel.dbf", "cover.mem"})
    EXPECT_TRUE(fs::exists(copy.folder + name)) << name;
  // Second session: resumed without asking for the file; the user picks species 56 for the code.
  ui.clear();
  bool resumed = false;
  imp_cornell::wizard() = [&](CORNELL& c) {
    // No file answer was queued for this session, so the file name can only come from what the
    // first one stored.
    resumed = !c.lNew && c.cFile == file;
    // Rows are counted from 0: row 1 is "NOSUCH 6", which gets species 56 in layer 6. It is this
    // choice by hand that the import adds to the shadow list.
    c.setSpecies(1, 56, 6);
    SilentMeter meter;
    EXPECT_TRUE(c.Import(CORNELL::kRemarksLabelField, 1, 0, meter));
  };
  IMPORT_(1);
  EXPECT_TRUE(resumed);
  EXPECT_TRUE(ui.texts("file").empty());
  for (const char* name : {"tempspec.dbf", "temprel.dbf", "cover.mem"})
    EXPECT_FALSE(fs::exists(copy.folder + name)) << name;
  EXPECT_EQ(shadowRows(), (std::vector<std::pair<std::string, int>>{{"NOSUCH 6", 56}}));
  // The shadow list now knows the code.
  numbers.clear();
  // This wizard only looks at the numbers and never calls Import, so the database keeps the single
  // relevé of the second session, as the last check confirms.
  imp_cornell::wizard() = [&](CORNELL& c) {
    for (const CornellSpeciesRow& row : c.oSpecies)
      numbers.push_back(row.number);
  };
  // The working files are gone, so this is a new import and the file has to be asked for again.
  ui.answerText(file);
  IMPORT_(1);
  EXPECT_EQ(numbers, (std::vector<int>{55, 56}));
  CLOSEDATABASE();
  EXPECT_EQ(speciesRows(copy.folder + "qdabund.dbf"), (std::vector<SpeciesRow>{{1, 55, 6, "10"}, {1, 56, 6, "20"}}));
}

TEST_F(ImpCornell, AKeptImportWhoseFileIsGoneIsKeptOrLetGo)
{
  const std::string file = write("gone.cc", condensedFile({"    1    1   10.00"}, {"CALUVUL6"}, {"a"}));
  const DbEntry copy = emptyDatabase("Gone");
  imp_cornell::wizard() = [](CORNELL& c) { c.finishLater(true); };
  ui.answerText(file);
  IMPORT_(1);
  ASSERT_TRUE(fs::exists(copy.folder + "cover.mem"));
  fs::remove(file);
  bool wizard = false;
  imp_cornell::wizard() = [&](CORNELL&) { wizard = true; };
  // The order matters: answering yes keeps the three working files, which the second round needs
  // to meet the same question again. Answering no then deletes them.
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    ui.clear();
    if (keep)
      ui.answerYes();
    else
      ui.answerNo();
    IMPORT_(1);
    EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Unable to open " + codepage::upper(file)});
    for (const char* name : {"tempspec.dbf", "temprel.dbf", "cover.mem"})
      EXPECT_EQ(fs::exists(copy.folder + name), keep) << name;
  }
  // With the data file gone, neither answer may lead to the wizard.
  EXPECT_FALSE(wizard);
}

TEST_F(ImpCornell, UntranslatedValuesKeepTheWizardOpen)
{
  const std::string file = write("one.cc", condensedFile({"    1    1   10.00"}, {"CALUVUL6"}, {"a"}));
  const DbEntry copy = emptyDatabase("Untranslated");
  // The starting values are the opposite of what is expected, so the test also fails if the wizard
  // is never called.
  bool first = true, second = false;
  imp_cornell::wizard() = [&](CORNELL& c) {
    // Clearing one translation makes Import return false with an alert and write nothing. The same
    // object remains usable, so giving value 0 a code and calling Import again in the same wizard
    // call succeeds.
    c.aCover.front().code.clear();
    SilentMeter meter;
    first = c.Import(CORNELL::kRemarksLabelField, 1, 0, meter);
    c.setCode(0, "10");
    second = c.Import(CORNELL::kRemarksLabelField, 1, 0, meter);
  };
  ui.answerText(file);
  IMPORT_(1);
  CLOSEDATABASE();
  EXPECT_FALSE(first);
  EXPECT_TRUE(second);
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Not all cover values have been translated"});
  EXPECT_EQ(speciesRows(copy.folder + "qdabund.dbf"), (std::vector<SpeciesRow>{{1, 55, 6, "10"}}));
}

TEST_F(ImpCornell, DamagedFilesAreRefusedAndNothingIsWritten)
{
  const std::string whole = condensedFile({"    1    1   10.00    2   20.00", "    2    2    5.00"}, {"CALUVUL6", "ERICTET6"},
                                          {"first", "second"});
  const DbEntry copy = emptyDatabase("Damaged");
  const std::string name = copy.folder;
  CLOSEDATABASE();
  // Taken after closing, as whole files. Comparing bytes later catches changes that comparing
  // selected fields would miss.
  const std::string hab = TempDir::read(copy.folder + "qdhabita.dbf");
  const std::string abu = TempDir::read(copy.folder + "qdabund.dbf");
  std::vector<std::string> damaged;
  // Every cut before the last label line.
  const size_t lastLabels = whole.rfind("first");
  // Starts with the empty file and ends just before the first label, so each block of the layout
  // is broken off at every possible position.
  for (size_t cut = 0; cut < lastLabels; ++cut)
    damaged.push_back(whole.substr(0, cut));
  // Characters that no number holds, put into the data.
  std::mt19937 random(34);
  // Skips the title and the format line: the inner search finds the end of the first line, the
  // outer one the end of the second, and 2 more passes its CRLF.
  const size_t dataStart = whole.find("\r\n", whole.find("\r\n") + 2) + 2;
  const size_t dataEnd = whole.find("0000");
  for (int i = 0; i < 40; ++i) {
    std::string text = whole;
    size_t at = dataStart + random() % (dataEnd - dataStart);
    // Line ends are left alone so that only the content of a field is damaged. Such draws are
    // skipped, so fewer than 40 files may result.
    if (text[at] == '\r' || text[at] == '\n')
      continue;
    // Overwrites one character and inserts nothing, so the other columns stay in place and the
    // refusal can only be due to this one. A blank inside a field counts as a position too.
    text[at] = "x#,e"[random() % 4];
    damaged.push_back(text);
  }
  int refused = 0;
  for (const std::string& text : damaged) {
    SCOPED_TRACE(::testing::PrintToString(text));
    ui.clear();
    const std::string file = write("damaged.cc", text);
    // The database is closed after each round to read its files, so it has to be opened and
    // selected again from a fresh copy of the entry.
    DbEntry entry = copy;
    ASSERT_TRUE(OPENDATABASE_(entry));
    OGLOBAL()->aDbfSels = {entry};
    bool wizard = false;
    imp_cornell::wizard() = [&](CORNELL&) { wizard = true; };
    ui.answerText(file);
    IMPORT_(1);
    CLOSEDATABASE();
    // The refusal has to come while loading, before the wizard gets a chance to import part of the
    // file.
    EXPECT_FALSE(wizard);
    const std::vector<std::string> alerts = ui.texts("alert");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.front(), codepage::upper(file) + " is not a proper Cornell condensed file");
    refused += alerts.size();
    EXPECT_EQ(TempDir::read(copy.folder + "qdhabita.dbf"), hab);
    EXPECT_EQ(TempDir::read(copy.folder + "qdabund.dbf"), abu);
    for (const char* left : {"tempspec.dbf", "temprel.dbf", "cover.mem"})
      EXPECT_FALSE(fs::exists(copy.folder + left)) << left;
  }
  EXPECT_EQ(refused, static_cast<int>(damaged.size()));
  (void)name;
}

TEST_F(ImpCornell, ShadowListsMergeByStructureAndTheSpeciesListIsWrittenOut)
{
  CornellShadow shadow;
  ASSERT_TRUE(shadow.open());
  ASSERT_TRUE(shadow.add("KNOWN  6", 55));
  // Closed so that MERGESHADOW works on the stored list, with KNOWN already in it.
  shadow.close();
  const std::string other = dir.path() + "other.dbf";
  ASSERT_TRUE(WorkArea::create(other, {{"LETTERCODE", 'C', 8, 0}, {"SPECIES_NR", 'N', 5, 0}}).isOk());
  {
    TableStatus status;
    auto area = WorkArea::open(other, "fill", {false, false}, status);
    // One code the list already has and one it lacks, which gives the counts of 1 double and 1
    // imported.
    for (const auto& [code, number] : std::vector<std::pair<std::string, int>>{{"KNOWN  6", 55}, {"NEWCODE6", 56}}) {
      area->appendBlank();
      area->putString("LETTERCODE", code);
      area->putDouble("SPECIES_NR", number);
    }
    area->close();
  }
  const std::string wrong = dir.path() + "wrong.dbf";
  // Differs from the proper structure only in a letter code of 7 characters instead of 8, which is
  // enough to be refused.
  ASSERT_TRUE(WorkArea::create(wrong, {{"LETTERCODE", 'C', 7, 0}, {"SPECIES_NR", 'N', 5, 0}}).isOk());
  ui.answerText(other);
  MERGESHADOW();
  ui.answerText(wrong);
  MERGESHADOW();
  EXPECT_EQ(ui.texts("info"), std::vector<std::string>{"Imported codes: 1\r\nDouble codes: 1"});
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{codepage::upper(wrong) + " is not the proper file"});
  // The list is closed under its alias ccshadow before shadowRows opens the same table under
  // another one.
  Workspace::instance().close("ccshadow");
  EXPECT_EQ(shadowRows(), (std::vector<std::pair<std::string, int>>{{"KNOWN  6", 55}, {"NEWCODE6", 56}}));

  // EXPORT_LIST works from the fields set here, without a file or a database having been loaded.
  // lLayers is set because the expected lines include the layer.
  CORNELL cornell;
  cornell.lLayers = true;
  cornell.oSpecies = {{"CALUVUL6", "Calluna vulgaris", 55, 6}, {"NOSUCH 6", "", 0, 0}};
  const std::string list = dir.path() + "list.txt";
  ASSERT_TRUE(cornell.EXPORT_LIST(list));
  // Code (8), name (25) and number (5), each followed by two blanks, then the layer.
  EXPECT_EQ(TempDir::read(list), "CALUVUL6  Calluna vulgaris" + std::string(9, ' ') + "     55  6  \r\n" +
                                     "NOSUCH 6  " + std::string(25, ' ') + "      0  0  \r\n");
}
