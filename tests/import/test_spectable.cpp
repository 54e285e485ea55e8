/*
 * Drives the species table import from end to end: a table is written to a file in some source
 * form, loaded into a SPECTABLE, taken through the wizard steps, and the records, relevé numbers
 * and log that result are compared with what the table holds. A shared fixture builds the files
 * and walks the wizard, while function hooks stand in for the questions a user would answer. Order
 * matters: Load comes first, then the layout for text, the columns, the species translation, the
 * scale and cover check, and Complete, which does the writing. The hooks are global, so the
 * fixture sets and clears them around each test.
 */
#include "import/spectable.h"

#include <filesystem>
#include <random>

#include <xlsxwriter.h>

#include "db_builder.h"
#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/tables/workspace.h"
#include "foundation/office/write2excel.h"
#include "foundation/text/xbase_text.h"
#include "free_format_fixture.h"
#include "import/scanned_text.h"
#include "import/extenddbase.h"
#include "import_front/import.h"
#include "office_fixture.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/cdx_index.h"
#include "platform/table/work_area.h"
#include "species/species.h"

namespace fs = std::filesystem;

namespace {

// Species numbers of the demo list.
constexpr long kCalluna = 55;
constexpr long kErica = 56;
constexpr long kMolinia = 103;
constexpr long kPinus = 14;

// The table every source form holds: an empty cell keeps its relevé.
const std::vector<std::vector<std::string>> kTable = {
    {"Species", "Layer", "R1", "R2", "R3"},
    {"Calluna vulgaris", "hl", "3", "", "1"},
    {"Erica tetralix", "", "", "2", "+"},
    {"Molinia caerulea", "s1", "1", "1", ""},
    {"Pinus sylvestris", "t1", "", "", "2"},
    {"Planta ignota", "", "1", "1", "1"},
};

// Each entry is relevé, species, cover, layer. The layer codes become numbers: hl is 6, s1 is 4,
// t1 is 1 and a blank is 0. Calluna with 3, blank, 1 therefore gives {1, 55, "3", 6} and {3, 55,
// "1", 6}: the blank yields no record, but the 1 still belongs to relevé 3. Planta ignota has
// covers and no entry, because its name is not in the species list.
const std::multiset<SpeciesRecord> kExpected = {
    {1, kCalluna, "3", 6}, {1, kMolinia, "1", 4}, {2, kErica, "2", 0},  {2, kMolinia, "1", 4},
    {3, kCalluna, "1", 6}, {3, kErica, "+", 0},   {3, kPinus, "2", 1},
};

// Cells are joined as they are, without quoting, so a cell that contains the delimiter would split
// in two. A blank cell leaves two delimiters side by side, which is what keeps the later covers in
// their columns.
std::string joined(const std::vector<std::vector<std::string>>& rows, const std::string& delimiter,
                   const std::string& end = "\r\n")
{
  std::string text;
  for (const auto& row : rows) {
    for (size_t i = 0; i < row.size(); ++i)
      text += (i ? delimiter : "") + row[i];
    text += end;
  }
  return text;
}

// Every code answered by itself.
CoverAnswer sameCode(const std::string& code, const TCOVER&) { return code; }

class Spectable : public FreeFormatTest
{
protected:
  void SetUp() override
  {
    FreeFormatTest::SetUp();
    // Set after the base class is ready. With this hook a cover code found in the source is stored
    // under the same code, so the expected records can be read straight off the table.
    spectable::coverQuestion() = sameCode;
  }
  void TearDown() override
  {
    // Some tests install lambdas that capture their own locals by reference. Both hooks are
    // emptied here because such a lambda must not be called once its test has ended.
    spectable::coverQuestion() = {};
    spectable::wizard() = {};
    FreeFormatTest::TearDown();
  }

  // Steps through the wizard: layout (text sources), species column 1,
  // layer column 2, relevé columns 3 to 5, the scale, then Complete.
  bool importTable(SPECTABLE& t, int layout, const std::vector<int>& starts = {}, const std::string& scale = "01")
  {
    // A dBase or workbook source arrives with its columns already separated and stands on step 2
    // after Load, so the layout step applies to text alone.
    if (!t.lDbase) {
      t.source.SetLayout(layout);
      for (const int s : starts)
        t.source.ToggleStart(s);
      if (!t.Next())
        return false;
    }
    EXPECT_EQ(t.nWizard, 2);
    // The species and layer columns count from 1, but ToggleReleve counts from 0: columns 2, 3 and
    // 4 below are the third to fifth, R1 to R3.
    t.nColSpec = 1;
    t.nColLayer = 2;
    for (const int c : {2, 3, 4})
      t.ToggleReleve(c);
    if (!t.Next())
      return false;
    t.cScale = scale;
    // The order is fixed: Next checks the scale and translates the covers, and Complete then
    // writes the records. If Next refuses, Complete is not called and the caller sees false.
    return t.Next() && t.Complete();
  }

  // Reads a comma-delimited file and goes to step 2 with the species in
  // column `species` (1-based) and these relevé columns (0-based) marked.
  bool toStep2(SPECTABLE& t, const std::string& file, int species, const std::vector<int>& releves)
  {
    if (!t.Load(file))
      return false;
    t.source.SetLayout(scanned_text::kComma);
    // The layer column is not set here, so in tests that use this helper a layer can come only
    // from the species name or from a picked species.
    t.Next();
    t.nColSpec = species;
    for (const int c : releves)
      t.ToggleReleve(c);
    return true;
  }

  // The demo table written in one source form; its path.
  std::string source(const std::string& form)
  {
    if (form == "comma")
      return write("table.csv", joined(kTable, ","));
    // Quotes surround some cells and not others, even within one row, and must be gone after
    // reading: a quoted "+" has to give the same cover as a plain one.
    if (form == "quoted comma")
      return write("quoted.csv", joined({{"\"Species\"", "Layer", "R1", "R2", "R3"},
                                         {"\"Calluna vulgaris\"", "\"hl\"", "3", "", "1"},
                                         {"\"Erica tetralix\"", "", "", "2", "\"+\""},
                                         {"Molinia caerulea", "s1", "1", "1", ""},
                                         {"Pinus sylvestris", "t1", "", "", "2"},
                                         {"Planta ignota", "", "1", "1", "1"}},
                                        ","));
    // This form also ends its lines with a bare line feed, where the other text forms use a
    // carriage return and line feed.
    if (form == "tab")
      return write("table.txt", joined(kTable, "\t", "\n"));
    if (form == "semicolon")
      return write("table.scsv", joined(kTable, ";"));
    if (form == "fixed") {
      // The widths 20, 6, 4 and 4 put the column starts at 20, 26, 30 and 34, the values the test
      // passes as starts. Trailing blanks are trimmed, so a row whose last cells are empty is
      // shorter than the last start.
      std::string text;
      for (const auto& row : kTable)
        text += xbase_text::trimRight(xbase_text::padRight(row[0], 20) + xbase_text::padRight(row[1], 6) +
                                      xbase_text::padRight(row[2], 4) + xbase_text::padRight(row[3], 4) + row[4]) +
                "\r\n";
      return write("table.prn", text);
    }
    if (form == "dbase")
      return dbase("table.dbf");
    if (form == "own xlsx") {
      const std::string file = dir.path() + "own.xlsx";
      // An empty path tells the caller that no workbook was written.
      return WRITE2EXCEL(file, joined(kTable, "\t"), false, false) ? file : std::string();
    }
    const std::string csv = write("office.csv", joined(kTable, ","));
    const bool xls = form == "LibreOffice xls";
    return convertWithLibreOffice(csv, xls ? "xls" : "xlsx", xls ? ".xls" : ".xlsx", dir.path(), "CSV:44,34,76,1");
  }

  std::string dbase(const std::string& name)
  {
    const std::string path = dir.path() + name;
    // EXPECT is used because the fatal ASSERT macros cannot stand in a function that returns a
    // value.
    EXPECT_TRUE(WorkArea::create(path, {{"SPECIES", 'C', 30, 0}, {"LAYER", 'C', 3, 0}, {"R1", 'C', 3, 0},
                                        {"R2", 'C', 3, 0}, {"R3", 'C', 3, 0}}).isOk());
    TableStatus status;
    auto area = WorkArea::open(path, "fixture", {false, false}, status);
    // Row 0 holds the headings. Here they are the field names, so the table has five records where
    // the text forms have six rows.
    for (size_t r = 1; r < kTable.size(); ++r) {
      area->appendBlank();
      for (int c = 0; c < 5; ++c)
        area->putString(c, kTable[r][static_cast<size_t>(c)]);
    }
    // Closed before the path is handed out, so that the import meets a finished file which nobody
    // holds open.
    area->close();
    return path;
  }
};

// Layout 0 in the case list stands for sources that come with their own columns. A new database
// for each form lets relevé numbering start at 1 again, so one expected set serves all of them.
TEST_F(Spectable, EverySourceFormGivesTheSameRelevesWithEmptyCellsInPlace)
{
  const struct
  {
    const char* form;
    int layout;
    std::vector<int> starts;
  } cases[] = {{"comma", scanned_text::kComma, {}},
               {"quoted comma", scanned_text::kComma, {}},
               {"tab", scanned_text::kTab, {}},
               {"semicolon", scanned_text::kSemicolon, {}},
               {"fixed", scanned_text::kFixed, {20, 26, 30, 34}},
               {"dbase", 0, {}},
               {"own xlsx", 0, {}},
               {"LibreOffice xlsx", 0, {}},
               {"LibreOffice xls", 0, {}}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    emptyDatabase("Kind" + std::to_string(++n));
    log->nErr = 0;
    const std::string file = source(c.form);
    ASSERT_FALSE(file.empty()) << "soffice is installed by scripts/install-deps.sh";
    // The import may only read its source; the time taken here is compared again once Complete has
    // run.
    const fs::file_time_type before = fs::last_write_time(file);
    SPECTABLE t;
    ASSERT_TRUE(t.Load(file));
    // A workbook sets lDbase just as a dBase file does, so the flag means that the columns are
    // ready, not that the file is a .dbf.
    EXPECT_EQ(t.lDbase, c.layout == 0);
    ASSERT_TRUE(importTable(t, c.layout, c.starts));
    EXPECT_EQ(speciesRecords(), kExpected);
    EXPECT_EQ(releveNumbers(), (std::vector<long>{1, 2, 3}));
    EXPECT_EQ(headerValue(2, "COVERSCALE"), "01");
    EXPECT_EQ(fs::last_write_time(file), before);
    EXPECT_TRUE(tablesFree());
    // The unknown species is reported, never written.
    const auto messages = logMessages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Species 'Planta ignota' is not in the species list: left out"),
              messages.end());
  }
}

// A text source that is UTF-8 (or starts with the byte-order mark) is
// decoded before its columns are cut, any other is ANSI; a dBase source is
// read in the page its header declares. The accented name of the species
// the list lacks is reported as it is spelt, and every cover stays in its column.
TEST_F(Spectable, EachSourceIsReadInItsOwnEncoding)
{
  // The name is 13 bytes in ANSI but 17 in UTF-8, since each of its four accented letters takes
  // two. Cutting the undecoded UTF-8 line at byte 20 would shift this row's columns by four
  // places.
  const std::string accented = "Pl\xE4nta \xEFgn\xF6t\xE4";
  std::vector<std::vector<std::string>> table = kTable;
  table[5][0] = accented;
  std::string fixed;
  // Padding is done on the ANSI text, where a character is one byte. Converting to UTF-8
  // afterwards keeps the columns aligned by character, although the byte offsets differ.
  for (const auto& row : table)
    fixed += xbase_text::trimRight(xbase_text::padRight(row[0], 20) + xbase_text::padRight(row[1], 6) +
                                   xbase_text::padRight(row[2], 4) + xbase_text::padRight(row[3], 4) + row[4]) +
             "\r\n";
  // The mark is the header's declaration and the flag decides which bytes are stored; the two must
  // agree. With mark 0x03 the text stays ANSI, and with 0x00, where nothing is declared, the text
  // is written as OEM and is expected to be read that way.
  const auto dbase = [&](const std::string& name, unsigned char mark, bool ansi) {
    const std::string path = dir.path() + name;
    EXPECT_TRUE(WorkArea::create(path, {{"SPECIES", 'C', 30, 0}, {"LAYER", 'C', 3, 0}, {"R1", 'C', 3, 0},
                                        {"R2", 'C', 3, 0}, {"R3", 'C', 3, 0}}).isOk());
    TableStatus status;
    auto area = WorkArea::open(path, "fixture", {false, false}, status);
    for (size_t r = 1; r < table.size(); ++r) {
      area->appendBlank();
      for (size_t c = 0; c < 5; ++c)
        area->putString(static_cast<int>(c), ansi ? table[r][c] : codepage::ansiToOem(table[r][c]));
    }
    area->close();
    // The mark is set after the table is closed, as it changes the file on disk directly.
    EXPECT_TRUE(markLanguageDriver(path, mark));
    return path;
  };
  const struct
  {
    const char* form;
    std::string file;
    int layout;
  } cases[] = {
      {"fixed ANSI", write("ansi.prn", fixed), scanned_text::kFixed},
      {"fixed UTF-8", write("utf8.prn", codepage::ansiToUtf8(fixed)), scanned_text::kFixed},
      {"fixed UTF-8 with its byte-order mark", write("bom.prn", "\xEF\xBB\xBF" + codepage::ansiToUtf8(fixed)),
       scanned_text::kFixed},
      {"comma UTF-8", write("utf8.csv", codepage::ansiToUtf8(joined(table, ","))), scanned_text::kComma},
      {"dBase declaring 1252", dbase("ansi.dbf", 0x03, true), 0},
      {"dBase declaring nothing", dbase("oem.dbf", 0x00, false), 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    emptyDatabase("Page" + std::to_string(++n));
    log->nErr = 0;
    // The log runs on from case to case. Looking only at messages added after this point keeps a
    // name reported by an earlier encoding from satisfying the search.
    const size_t before = logMessages().size();
    SPECTABLE t;
    ASSERT_TRUE(t.Load(c.file));
    ASSERT_TRUE(importTable(t, c.layout, c.layout == scanned_text::kFixed ? std::vector<int>{20, 26, 30, 34}
                                                                          : std::vector<int>{}));
    EXPECT_EQ(speciesRecords(), kExpected);
    const std::vector<std::string> logged = logMessages();
    const std::vector<std::string> messages(logged.begin() + static_cast<std::ptrdiff_t>(before), logged.end());
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        "Species '" + accented + "' is not in the species list: left out"),
              messages.end())
        << ::testing::PrintToString(messages);
  }
}

// The species table takes the relevés as a bulk update when no other
// handle has it open, and in a run of writes when one has: either way its
// index file holds every record in both tags once the import is through.
// The first import adds a field to the table, which needs it alone.
TEST_F(Spectable, TheSpeciesIndexHoldsTheImportAloneOrOpenElsewhere)
{
  emptyDatabase("Twice");
  TableStatus status;
  std::unique_ptr<WorkArea> other;
  // The order of the rounds matters: the first import adds a field and needs the table alone, so
  // the second handle may be opened only in the second round. The database is not emptied in
  // between, which is why 7 records become 14.
  for (bool elsewhere : {false, true}) {
    SCOPED_TRACE(elsewhere ? "open elsewhere" : "held alone");
    WorkArea* abu = Workspace::instance().area("abu");
    ASSERT_TRUE(abu);
    if (elsewhere)
      other = WorkArea::open(abu->path(), "other", {true, true}, status);
    EXPECT_EQ(abu->openElsewhere(), elsewhere);
    SPECTABLE t;
    ASSERT_TRUE(t.Load(source("comma")));
    ASSERT_TRUE(importTable(t, scanned_text::kComma));
    const size_t records = (elsewhere ? 2 : 1) * kExpected.size();
    EXPECT_EQ(speciesRecords().size(), records);
    // The area is looked up again after the import instead of using the pointer from before it,
    // since the first import changes the structure of the table.
    abu = Workspace::instance().area("abu");
    auto index = CdxIndex::open(paths::replaceExtension(abu->path(), ".cdx"), true, status);
    ASSERT_TRUE(index) << status.message();
    EXPECT_TRUE(index->check());
    for (const char* tag : {"releve_nr", "species_nr"}) {
      SCOPED_TRACE(tag);
      const int number = index->tagIndex(tag);
      ASSERT_GE(number, 0);
      // One key per record in each tag: a smaller count would mean records the index missed, a
      // larger one keys entered twice.
      EXPECT_EQ(index->cursor(number)->keyCount(), records);
    }
  }
}

TEST_F(Spectable, TheChosenFileIsReadNotATableOfTheSameName)
{
  // A table of the same name beside the text, with other rows.
  const std::string beside = dbase("table.dbf");
  const std::string csv = source("comma");
  SPECTABLE t;
  ASSERT_TRUE(t.Load(csv));
  EXPECT_FALSE(t.lDbase);
  t.source.SetLayout(scanned_text::kComma);
  t.Next();
  // The two files can be told apart by their contents: the text begins with the heading row and
  // has six rows, while the table would begin with Calluna vulgaris and have five.
  EXPECT_EQ(t.source.cell(0, 0), "Species");
  EXPECT_EQ(t.source.rows().size(), kTable.size());
  (void)beside;
}

TEST_F(Spectable, WizardStepsRefuseWhatIsMissing)
{
  SPECTABLE t;
  ASSERT_TRUE(t.Load(source("comma")));
  t.source.SetLayout(scanned_text::kComma);
  EXPECT_EQ(t.title(), "Import Ascii species data table - Step 1/4");
  ASSERT_TRUE(t.Next());
  // A refused step leaves the wizard where it is, so the same call succeeds once the missing
  // choice has been made.
  EXPECT_FALSE(t.Next());
  EXPECT_EQ(ui.texts("alert").back(), "Indicate which columns hold the species names and layers first");
  t.nColSpec = 1;
  ASSERT_TRUE(t.Next());
  // Four of the six rows are matched. The heading row and Planta ignota keep the number 0.
  EXPECT_EQ(ui.texts("info").back(),
            "4 species have been translated\r\nConvert all other species, indicated by 0, by hand");
  EXPECT_FALSE(t.Next());
  EXPECT_EQ(ui.texts("alert").back(), "Select a cover scale method first");
  t.cScale = "01";
  EXPECT_FALSE(t.Next());
  EXPECT_EQ(ui.texts("alert").back(), "Mark releves first");
  // The first column is never a relevé.
  t.ToggleReleve(0);
  EXPECT_FALSE(t.isReleve(0));
  EXPECT_TRUE(t.Previous());
  // Next succeeded twice, yet a single Previous ends on step 1, so the refusal for want of relevés
  // must have left the wizard on step 2.
  EXPECT_EQ(t.nWizard, 1);
}

TEST_F(Spectable, MarkedColumnsLeftOfTheSpeciesColumnAreNotImported)
{
  const std::string file = write("left.csv", "1,Calluna vulgaris,3\r\n2,Erica tetralix,1\r\n");
  SPECTABLE t;
  // Species column 2 counts from 1 and is index 1, so the marked index 0 lies to its left. Had it
  // been imported, its values 1 and 2 would have appeared as covers of a second relevé.
  ASSERT_TRUE(toStep2(t, file, 2, {0, 2}));
  t.Next();
  t.cScale = "01";
  ASSERT_TRUE(t.Next());
  ASSERT_TRUE(t.Complete());
  EXPECT_EQ(releveNumbers(), std::vector<long>{1});
  EXPECT_EQ(speciesRecords(), (std::multiset<SpeciesRecord>{{1, kCalluna, "3", 0}, {1, kErica, "1", 0}}));
}

TEST_F(Spectable, HandPickedNamesAreRememberedOnceForTheNextImport)
{
  const std::string file = write("picked.csv", "Calluna vulg.,3\r\ncalluna  VULG.,2\r\nErica tetralix,1\r\n");
  int picks = 0;
  // Stands in for the species picker and counts its calls. It returns Calluna in layer 6 whatever
  // the row, so the count shows whether a name was looked up from memory or asked for again.
  SPECIES::pickDialog = [&](SPECIES&, const std::string&, std::optional<std::pair<long, int>>) {
    ++picks;
    return std::optional<PickedSpecies>(PickedSpecies{kCalluna, 6, "Calluna vulgaris-hl"});
  };
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    SPECTABLE t;
    ASSERT_TRUE(toStep2(t, file, 1, {1}));
    ASSERT_TRUE(t.Next());
    if (run == 0) {
      // The abbreviated names are unknown in the first run and stay 0 until a species is picked
      // for them.
      EXPECT_EQ(t.speciesNr, (std::vector<long>{0, 0, kErica}));
      ASSERT_TRUE(t.PickSpecies(0));
      ASSERT_TRUE(t.PickSpecies(1));
      EXPECT_EQ(t.source.cell(0, 0), "Calluna vulg. -> Calluna vulgaris-hl");
    } else {
      // Both spellings normalise to the remembered name: no picker this time.
      EXPECT_EQ(t.speciesNr, (std::vector<long>{kCalluna, kCalluna, kErica}));
      EXPECT_EQ(t.layer[0], 6);
    }
    t.cScale = "01";
    ASSERT_TRUE(t.Next());
    ASSERT_TRUE(t.Complete());
  }
  // Both picks belong to the first run; the second adds none.
  EXPECT_EQ(picks, 2);
  TableStatus status;
  auto shadow = WorkArea::open(paths::withSlash(OACCESS()->cLocQdDir) + "tbshadow.dbf", "look", {true, true}, status);
  ASSERT_TRUE(shadow) << status.message();
  // Case and doubled blanks are ignored when a name is remembered, so "Calluna vulg." and "calluna
  // VULG." share a single record. Without that the second pick would add another.
  EXPECT_EQ(shadow->recCount(), 1u);
  shadow->goTop();
  EXPECT_EQ(xbase_text::trim(shadow->getString("SPECIESNAM")), "CALLUNA VULG.");
  // The same species twice in one layer of one relevé is written once and logged.
  EXPECT_EQ(speciesRecords(), (std::multiset<SpeciesRecord>{{1, kCalluna, "3", 6}, {1, kErica, "1", 0},
                                                            {2, kCalluna, "3", 6}, {2, kErica, "1", 0}}));
  const auto messages = logMessages();
  EXPECT_NE(std::find(messages.begin(), messages.end(),
                      "Species 'calluna  VULG.' occurs twice in the same layer: the first is kept"),
            messages.end());
}

TEST_F(Spectable, CoversAreTranslatedToTheChosenScale)
{
  const std::string file = write("covers.csv",
                                 "Calluna vulgaris,2,1,2,x\r\nErica tetralix,+,0,12.6,\r\nMolinia caerulea,r,\"2,5\",,5\r\n");
  const struct
  {
    const char* scale;
    int column;  // the one relevé column
    std::map<std::string, std::string> answers;
    // Traced by column: in 01 the answers turn 2 into 1, keep + and drop r, so Molinia is left
    // out. In 00 the cover 0 drops Erica and "2,5" is read with a decimal comma and shown as 3. In
    // 99 the value 12.6 is shown as 13 and the blank drops Molinia. The percentage cases list no
    // answers because no question is expected.
    std::multiset<SpeciesRecord> expected;
  } cases[] = {
      {"01", 1, {{"2", "1"}, {"+", "+"}, {"r", ""}}, {{1, kCalluna, "", 0}, {1, kErica, "", 0}}},
      {"00", 2, {}, {{1, kCalluna, "", 0}, {1, kMolinia, "", 0}}},
      {"99", 3, {}, {{1, kCalluna, "", 0}, {1, kErica, "", 0}}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    emptyDatabase("Scale" + std::to_string(++n));
    std::vector<std::string> asked;
    spectable::coverQuestion() = [&](const std::string& code, const TCOVER&) -> CoverAnswer {
      asked.push_back(code);
      // The at call throws for a code that has no listed answer, so a question the case does not
      // foresee cannot be answered by accident.
      return c.answers.at(code);
    };
    SPECTABLE t;
    ASSERT_TRUE(toStep2(t, file, 1, {c.column}));
    t.Next();
    t.cScale = c.scale;
    ASSERT_TRUE(t.Next());
    ASSERT_TRUE(t.Complete());
    EXPECT_EQ(asked.size(), c.answers.size());
    // Stored forms: compare through the scale.
    static const CoverScaleList& scales = OGLOBAL()->aCoverScales;
    TCOVER scale(scales);
    scale.Set(c.scale);
    std::multiset<SpeciesRecord> shown;
    // The cover is blanked so that this comparison covers relevé, species and layer alone; the
    // stored covers are turned back into codes and compared separately below.
    for (const auto& [r, s, cover, l] : speciesRecords())
      shown.emplace(r, s, std::string(), l);
    EXPECT_EQ(shown, c.expected);
    std::vector<std::string> covers;
    // The records come sorted by relevé and then species number, so the covers follow the order
    // Calluna 55, Erica 56, Molinia 103.
    for (const auto& record : speciesRecords())
      covers.push_back(xbase_text::trim(scale.RestCode(std::get<2>(record))));
    if (std::string(c.scale) == "01")
      EXPECT_EQ(covers, (std::vector<std::string>{"1", "+"}));
    else if (std::string(c.scale) == "00")
      EXPECT_EQ(covers, (std::vector<std::string>{"1", "3"}));  // the stored form holds whole percentages from 1
    else
      EXPECT_EQ(covers, (std::vector<std::string>{"2", "13"}));
  }
}

TEST_F(Spectable, RelevesAreNumberedOnWithinTheDatabaseRange)
{
  const std::string file = write("numbers.csv", "Calluna vulgaris,3,1\r\n");
  const auto once = [&] {
    SPECTABLE t;
    EXPECT_TRUE(toStep2(t, file, 1, {1, 2}));
    t.Next();
    t.cScale = "01";
    t.Next();
    return t.Complete();
  };
  // The range has room for four relevés and each run adds two: 120 and 121, then 122 and 123. The
  // third would need 124 and 125 and is refused as a whole, leaving the count at four.
  emptyDatabase("Range", 120, 123);
  ASSERT_TRUE(once());
  EXPECT_EQ(releveNumbers(), (std::vector<long>{120, 121}));
  ASSERT_TRUE(once());
  EXPECT_EQ(releveNumbers(), (std::vector<long>{120, 121, 122, 123}));
  EXPECT_FALSE(once());
  EXPECT_EQ(ui.texts("alert").back(),
            "The new releve numbers 124 to 125 lie outside the releve range of the database (120 - 123)\r\n"
            "Nothing was imported");
  EXPECT_EQ(releveNumbers().size(), 4u);
}

// Rows marked unmappable (F5) are written with species number -1 and their
// name as it stood in the source; rows left unmatched (0) are named in the
// log and left out.
TEST_F(Spectable, UnmappableRowsAreWrittenWithTheirSourceName)
{
  // The log shows an accented name of the file as it is: converted once, on reading.
  const std::string file = write("unmappable.csv", "Calluna vulgaris,3\r\n[Erica tetralix x],1\r\nPlanta ign�ta,2\r\n"
                                                   "Carex sp,2\r\n");
  SPECTABLE t;
  ASSERT_TRUE(toStep2(t, file, 1, {1}));
  // Marked before the species are translated. Next must leave -1 alone and may match only the
  // other rows, which the checks after it confirm.
  t.ToggleUnmappable(1);
  t.ToggleUnmappable(3);
  EXPECT_EQ(t.speciesNr[1], -1);
  t.Next();
  EXPECT_EQ(t.speciesNr[1], -1);
  EXPECT_EQ(t.speciesNr[2], 0);
  t.cScale = "01";
  std::vector<std::string> asked;
  spectable::coverQuestion() = [&](const std::string& code, const TCOVER&) -> CoverAnswer {
    asked.push_back(code);
    return code;
  };
  ASSERT_TRUE(t.Next());
  // The covers of the unmappable rows are asked for too; the unmatched row's are not.
  EXPECT_EQ(asked, (std::vector<std::string>{"3", "1", "2"}));
  ASSERT_TRUE(t.Complete());
  // The two unmappable rows share number -1, layer 0 and relevé 1, yet both are written. The rule
  // that keeps only the first of a repeated species does not apply to them.
  EXPECT_EQ(speciesRecords(), (std::multiset<SpeciesRecord>{{1, kCalluna, "3", 0}, {1, -1, "1", 0}, {1, -1, "2", 0}}));
  std::multiset<std::string> originals;
  WorkArea* abu = Workspace::instance().area("abu");
  abu->setOrder("");
  for (abu->goTop(); !abu->eof(); abu->skip())
    originals.insert(xbase_text::trim(abu->getString("_ORIG_NAME")));
  // The square brackets around Erica tetralix x in the file are not part of the stored name.
  EXPECT_EQ(originals, (std::multiset<std::string>{"Calluna vulgaris", "Erica tetralix x", "Carex sp"}));
  EXPECT_EQ(logMessages(), std::vector<std::string>{"Species 'Planta ign�ta' is not in the species list: left out"});
}

TEST_F(Spectable, AWorkbookOfSeveralSheetsAsksForOne)
{
  const std::string file = dir.path() + "sheets.xlsx";
  lxw_workbook* book = workbook_new(file.c_str());
  worksheet_write_string(workbook_add_worksheet(book, "Notes"), 0, 0, "Collected in 2004", nullptr);
  lxw_worksheet* table = workbook_add_worksheet(book, "Table");
  worksheet_write_string(table, 0, 0, "Erica tetralix", nullptr);
  worksheet_write_string(table, 0, 1, "2", nullptr);
  // Closing the workbook writes the file and frees the book with its sheets, so it has to come
  // before Load, and neither pointer may be used afterwards.
  ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
  // Choices count from 0, so 1 is the second sheet, Table.
  ui.answerChoice(1);
  SPECTABLE t;
  ASSERT_TRUE(t.Load(file));
  EXPECT_EQ(t.source.cell(0, 0), "Erica tetralix");
  // No choice ends the import without a message.
  ui.answerCancel();
  SPECTABLE none;
  EXPECT_FALSE(none.Load(file));
  EXPECT_TRUE(ui.texts("alert").empty());
}

TEST_F(Spectable, AdditionalValuesGoToTheChosenField)
{
  std::vector<DbfField> fields = Workspace::instance().area("abu")->fields();
  fields.push_back({"S_NOTE", 'C', 10, 0});
  fields.push_back({"S_COUNT", 'N', 4, 0});
  // The field list is copied from the open table and extended by two, and the number of added
  // fields is passed along with it.
  ASSERT_TRUE(EXTENDDBASE(target, fields, 2));
  const std::string file = write("extra.csv", "Calluna vulgaris,2.x,1.12\r\nErica tetralix,3,+\r\n");
  const struct
  {
    const char* field;
    int column;
    std::vector<std::string> values;  // Calluna, Erica
  } cases[] = {{"S_NOTE", 1, {"x", ""}}, {"S_COUNT", 2, {"12", ""}}};  // a cover without a value leaves no number
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    SPECTABLE t;
    ASSERT_TRUE(toStep2(t, file, 1, {c.column}));
    // With this flag a point separates the cover from the additional value: "2.x" is cover 2 with
    // x, and "1.12" is cover 1 with 12, not a decimal number.
    t.lContainaAddValues = true;
    t.cAddField = c.field;
    ASSERT_TRUE(t.Next());
    t.cScale = "01";
    ASSERT_TRUE(t.Next());
    ASSERT_TRUE(t.Complete());
    WorkArea* abu = Workspace::instance().area("abu");
    std::map<long, std::string> values;
    // Both cases write to the same database, so the loop keeps to the relevé this import has just
    // written. A blank number is read as text and gives an empty string, which sets a missing
    // value apart from a stored 0.
    for (abu->goTop(); !abu->eof(); abu->skip())
      if (static_cast<long>(abu->getDouble("RELEVE_NR")) == t.written.front())
        values[static_cast<long>(abu->getDouble("SPECIES_NR"))] =
            xbase_text::trim(std::string(c.field) == "S_COUNT" && !abu->isBlank(c.field)
                                 ? std::to_string(static_cast<int>(abu->getDouble(c.field)))
                                 : abu->getString(c.field));
    EXPECT_EQ(values, (std::map<long, std::string>{{kCalluna, c.values[0]}, {kErica, c.values[1]}}));
  }
  EXPECT_EQ(speciesRecords(), (std::multiset<SpeciesRecord>{{1, kCalluna, "2", 0}, {1, kErica, "3", 0},
                                                            {2, kCalluna, "1", 0}, {2, kErica, "+", 0}}));
}

TEST_F(Spectable, ALayerCodeAfterTheNameGivesTheLayer)
{
  const std::string file = write("layers.csv", "Erica tetralix hl,1\r\nMolinia caerulea (s1),2\r\n"
                                               "Pinus  sylvestris t1,3\r\nCalluna vulgaris xx,4\r\n");
  SPECTABLE t;
  ASSERT_TRUE(toStep2(t, file, 1, {1}));
  ASSERT_TRUE(t.Next());
  EXPECT_EQ(t.speciesNr, (std::vector<long>{kErica, kMolinia, kPinus, kCalluna}));
  // The code is recognised bare, in parentheses and after a name with doubled blanks. An unknown
  // code such as xx gives layer 0, but the species in front of it is still matched.
  EXPECT_EQ(t.layer, (std::vector<int>{6, 4, 1, 0}));
}

TEST_F(Spectable, LongestLineOf1024IsTheLimit)
{
  for (const size_t length : {1024u, 1025u}) {
    SCOPED_TRACE(length);
    ui.clear();
    // The name with its blank is 17 characters, so length - 17 digits bring the line to exactly
    // 1024 or 1025. The line ending is not counted.
    const std::string file = write("long.txt", "Calluna vulgaris " + std::string(length - 17, '1') + "\r\n");
    SPECTABLE t;
    EXPECT_EQ(t.Load(file), length == 1024);
    EXPECT_EQ(ui.texts("alert").empty(), length == 1024);
  }
  EXPECT_EQ(ui.texts("alert").back(),
            "Unable to import the file. The maximum line length exceeds 1024 characters\nPlease try via Excel import");
}

TEST_F(Spectable, TheMenuRunsTheWizardAndSurvivesItsErrors)
{
  const std::string file = source("comma");
  spectable::wizard() = [&](SPECTABLE& t) { return importTable(t, scanned_text::kComma); };
  ui.answerText(file);
  IMPORT_(3);
  EXPECT_EQ(speciesRecords(), kExpected);
  // An error inside the wizard ends the import with its message and leaves nothing locked.
  spectable::wizard() = [](SPECTABLE& t) -> bool {
    t.source.SetLayout(scanned_text::kComma);
    t.Next();
    throw std::runtime_error("disk full");
  };
  ui.answerText(file);
  IMPORT_(3);
  EXPECT_EQ(ui.texts("alert").back(), "Something went wrong while importing the species table\ndisk full");
  EXPECT_TRUE(tablesFree());
  // The failed run must add nothing, so the records are still those of the first import.
  EXPECT_EQ(speciesRecords(), kExpected);
}

// After an import the header table stands on the relevé it stood on before.
TEST_F(Spectable, TheBrowseStaysOnTheCurrentReleve)
{
  const std::string file = source("comma");
  spectable::wizard() = [&](SPECTABLE& t) { return importTable(t, scanned_text::kComma); };
  ui.answerText(file);
  IMPORT_(3);
  const std::vector<long> first = releveNumbers();
  ASSERT_GE(first.size(), 2u);
  WorkArea* hab = Workspace::instance().area("hab");
  hab->setOrder("releve_nr");
  // The last relevé is chosen because it differs both from the first record and from those the
  // second import appends, so a table left at the top or on the newest relevé would be noticed.
  hab->goBottom();
  const long current = static_cast<long>(hab->getDouble("RELEVE_NR"));
  ASSERT_NE(current, first.front());
  ui.answerText(file);
  IMPORT_(3);
  hab = Workspace::instance().area("hab");
  EXPECT_EQ(static_cast<long>(hab->getDouble("RELEVE_NR")), current);
  EXPECT_GT(releveNumbers().size(), first.size());
}

TEST_F(Spectable, GarbledSourcesGiveAClearErrorAndWriteNothing)
{
  const std::vector<std::pair<std::string, std::string>> valid = {
      {"dbf", TempDir::read(dbase("valid.dbf"))},
      {"xlsx", TempDir::read(source("own xlsx"))},
  };
  // A fixed seed gives the same sequence of draws in each run, so a failing input number can be
  // traced again.
  std::mt19937 random(37);
  for (const auto& [extension, bytes] : valid) {
    std::vector<std::string> inputs;
    // Cuts start at 0, which gives an empty file, and stay below the full size. For 600 bytes the
    // step is 10 and there are 60 cuts. The minimum of 1 matters for files under 60 bytes, where
    // the division gives 0 and the loop would not end.
    for (size_t cut = 0; cut < bytes.size(); cut += std::max<size_t>(1, bytes.size() / 60))
      inputs.push_back(bytes.substr(0, cut));
    for (int flip = 0; flip < 60; ++flip) {
      std::string damaged = bytes;
      // The mask runs from 1 to 255 and is never 0, so the chosen byte is certain to change.
      damaged[random() % damaged.size()] ^= static_cast<char>(1 + random() % 255);
      inputs.push_back(damaged);
    }
    for (size_t i = 0; i < inputs.size(); ++i) {
      SCOPED_TRACE(extension + " input " + std::to_string(i));
      ui.clear();
      const std::string file = write("garbled." + extension, inputs[i]);
      SPECTABLE t;
      if (!t.Load(file)) {
        // A source that cannot be read must produce exactly one message, not a series of them and
        // not silence.
        ASSERT_EQ(ui.texts("alert").size(), 1u);
        EXPECT_FALSE(ui.texts("alert").front().empty());
        continue;
      }
      // What could be read goes through the wizard like any table.
      t.nColSpec = 1;
      for (int c = 1; c < t.source.columns(); ++c)
        t.ToggleReleve(c);
      spectable::coverQuestion() = [](const std::string&, const TCOVER&) -> CoverAnswer { return std::string(); };
      t.Next();
    }
  }
  EXPECT_TRUE(releveNumbers().empty());
  EXPECT_TRUE(tablesFree());
}

} // namespace
