/*
 * Runs the SORT import on small tables written to disk and compares the stored releves, species
 * records, messages and mapping file. sortFile() builds the usual table, and tests vary the part
 * they are about. Some go through IMPORT_(16), with a handler in tsort::dialog() playing the user;
 * others drive TSORT directly: Scan(), LoadFields(), LoadSpecies(), then Import(). The handlers
 * are shared state that outlives a test, so TearDown() clears them.
 */
#include "import/tsort.h"

#include <filesystem>
#include <random>

#include "foundation/tables/workspace.h"
#include "free_format_fixture.h"
#include "import_front/import.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"

namespace {

// Species numbers that names in sortFile() resolve to. The mapping file test spells out 55 in its
// expected text, so a change here needs one there.
constexpr long kCalluna = 55;
constexpr long kErica = 56;
constexpr long kPinus = 14;

// Line positions matter to the scan test: five lines of preamble, header rows on 6 to 8, then
// Artname on 9 or, without it, the first Calluna row on 9.
std::string sortFile(const std::string& numbers = "11\t12\t13", bool withArtname = true)
{
  std::string text = "Tabulator Tabelle\r\n\r\nSORT 4.0\r\nAufnahmen\t3\r\n"
                     "----------------------------------------\r\n";
  text += "Aufnahme-Nr\t\t" + numbers + "\r\n";
  // Values start in the third column, after the label and an empty cell. Hoehe holds only numbers
  // and a gap, so it is typed N; the longest text in Boden has four characters, so it becomes C
  // with length 4.
  text += "Hoehe\t\t5\t10\t\r\nBoden\t\tsand\tpeat\tclay\r\n";
  if (withArtname)
    text += "Artname\r\n";
  // With releves 11, 12 and 13, five records remain: Calluna in 11 and 13, Erica in 12 and 13,
  // Pinus in 11. A "." or an empty cell gives no record, and Erica's third tab moves its first
  // cover to 12.
  text += "Calluna vulgaris^hl\t\t3\t.\t1\r\n"
          "Erica tetralix\t\t\t2\t+\r\n"
          "Pinus sylvestris^t1\t\t1\t\t\r\n"
          "Molinia caerulea^xx\t\t2\t2\t2\r\n"
          "Planta ignota\t\t1\t1\t1\r\n"
          "Calluna vulgaris^ml\t\t9\t\t\r\n";
  return text;
}

class Tsort : public FreeFormatTest
{
protected:
  // Handlers capture locals of the test by reference, so none may stay installed once the test has
  // ended.
  void TearDown() override
  {
    tsort::dialog() = {};
    tsort::scanDialog() = {};
    FreeFormatTest::TearDown();
  }

  // Maps the header rows and layers as a user would in the dialog.
  static void mapAll(TSORT& sort, bool releveNumbers = true)
  {
    // Rows with other labels keep the target they came with, so a test can map extra rows after
    // this call.
    for (SortField& f : sort.aFields) {
      if (f.label == "Aufnahme-Nr" && releveNumbers)
        f.target = "RELEVE_NR";
      if (f.label == "Hoehe")
        f.target = "ALTITUDE";
      if (f.label == "Boden")
        f.target = "SOIL";
    }
    // -1 leaves out the rows with that code; 0 means no layer and is what every code not listed
    // here gets.
    for (SortLayer& l : sort.aLayers)
      l.layer = l.code == "hl" ? 6 : l.code == "t1" ? 1 : l.code == "xx" ? -1 : 0;
    sort.SetCover("01");
  }

  // Returns whether the import reached the dialog, not whether it stored anything: a repeated
  // releve number gives true and an empty database.
  bool runImport(const std::string& text, bool releveNumbers = true)
  {
    ui.answerText(write("table.tab", text));
    bool asked = false;
    tsort::dialog() = [&](TSORT& sort) {
      asked = true;
      mapAll(sort, releveNumbers);
      return true;
    };
    IMPORT_(16);
    return asked;
  }
};

TEST_F(Tsort, HeaderItemsSpeciesLayersAndCoversAreImported)
{
  ASSERT_TRUE(runImport(sortFile()));
  EXPECT_EQ(releveNumbers(), (std::vector<long>{11, 12, 13}));
  EXPECT_EQ(headerValue(12, "ALTITUDE"), "10");
  EXPECT_EQ(headerValue(13, "ALTITUDE"), "") << "an empty cell is no value";
  EXPECT_EQ(headerValue(13, "SOIL"), "clay");
  EXPECT_EQ(headerValue(11, "COVERSCALE"), "01");
  // Layers after "^": hl and t1 mapped, xx excluded, ml not mapped (layer 0), cover 9 not in the scale.
  EXPECT_EQ(speciesRecords(), (std::multiset<SpeciesRecord>{{11, kCalluna, "3", 6}, {11, kPinus, "1", 1},
                                                            {12, kErica, "2", 0}, {13, kCalluna, "1", 6},
                                                            {13, kErica, "+", 0}}));
  // Planta ignota has three covers but is reported once. The excluded xx row gives no message.
  EXPECT_EQ(logMessages(), (std::vector<std::string>{"Species 'Planta ignota' is not mapped: left out",
                                                     "Cover value '9' is not mapped: left out"}));
  EXPECT_TRUE(tablesFree());
}

// A remark longer than the header field keeps its accented letters from
// character 57 on as well: the file's text is stored as the tables hold it.
TEST_F(Tsort, LongRemarksKeepTheirAccentsPastTheHeaderField)
{
  // OEM 850: 0x82 is e acute, 0x8A e grave.
  const std::string remark = "V\x82g\x82tation tr\x8As rase sur sable, avec de nombreuses mousses; "
                             "pr\x82s sal\x82s \x85 l'est, sol tr\x8As humide";
  std::string text = sortFile();
  // Placed above Artname, the row counts as a header row. The two tabs after the remark leave
  // releves 12 and 13 without one.
  text.insert(text.find("Artname"), "Bemerkung\t\t" + remark + "\t\t\r\n");
  ui.answerText(write("table.tab", text));
  tsort::dialog() = [&](TSORT& sort) {
    mapAll(sort);
    for (SortField& f : sort.aFields)
      if (f.label == "Bemerkung")
        f.target = "REMARKS";
    return true;
  };
  IMPORT_(16);
  EXPECT_EQ(remarksOf(11), remark);
}

// SORT writes its tables in the OEM page; a table that is UTF-8 (or starts
// with the byte-order mark) is read as UTF-8. Labels and values agree either way.
TEST_F(Tsort, AUtf8TableIsReadAsUtf8AndAnyOtherAsOem)
{
  std::string table = sortFile();  // program text
  // 0xF6 and 0xDF are o umlaut and sharp s in the ANSI page. mapAll() knows only the label
  // "Hoehe", so the handler below maps the new spelling itself.
  table.replace(table.find("Hoehe"), 5, "H\xF6he");
  table.replace(table.find("\tsand\t"), 6, "\tL\xF6\xDFlehm\t");
  const struct
  {
    const char* label;
    std::string bytes;
  } cases[] = {{"OEM", codepage::ansiToOem(table)},
               {"UTF-8", codepage::ansiToUtf8(table)},
               {"UTF-8 with its byte-order mark", "\xEF\xBB\xBF" + codepage::ansiToUtf8(table)}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case needs its own database, because the import refuses one that already holds releves.
    emptyDatabase("Sort" + std::to_string(++n));
    ui.clear();
    ui.answerText(write("table" + std::to_string(n) + ".tab", c.bytes));
    std::vector<std::string> labels;
    tsort::dialog() = [&](TSORT& sort) {
      mapAll(sort);
      for (SortField& f : sort.aFields) {
        labels.push_back(f.label);
        if (f.label == "H\xF6he")
          f.target = "ALTITUDE";
      }
      return true;
    };
    IMPORT_(16);
    // Labels reach the dialog in ANSI in all three cases, while the stored soil value is compared
    // in OEM. If the dialog never ran, `labels` would be empty and fail here.
    EXPECT_EQ(labels, (std::vector<std::string>{"Aufnahme-Nr", "H\xF6he", "Boden"}));
    EXPECT_EQ(releveNumbers(), (std::vector<long>{11, 12, 13}));
    EXPECT_EQ(headerValue(12, "ALTITUDE"), "10");
    EXPECT_EQ(headerValue(11, "SOIL"), codepage::ansiToOem("L\xF6\xDFlehm"));
  }
}

TEST_F(Tsort, WithoutReleveNumbersTheColumnsAreCounted)
{
  ASSERT_TRUE(runImport(sortFile(), false));
  EXPECT_EQ(releveNumbers(), (std::vector<long>{1, 2, 3}));
  EXPECT_EQ(headerValue(1, "ALTITUDE"), "5");
}

TEST_F(Tsort, LongLinesAreReadWhole)
{
  constexpr int kReleves = 1500;
  std::string numbers;
  std::string covers;
  // Only the last column holds a cover, so a line cut short loses the one expected record. The
  // number row alone takes 4893 digits and 1499 tabs, 6392 bytes.
  for (int i = 1; i <= kReleves; ++i) {
    numbers += (i > 1 ? "\t" : "") + std::to_string(i);
    covers += (i > 1 ? "\t" : "") + std::string(i == kReleves ? "2" : ".");
  }
  const std::string text = "Tabulator Tabelle\r\n\r\nSORT 4.0\r\nAufnahmen\t1500\r\n----------\r\n"
                           "Aufnahme-Nr\t\t" + numbers + "\r\nArtname\r\nErica tetralix\t\t" + covers + "\r\n";
  ASSERT_GT(text.size(), 4096u);
  ASSERT_TRUE(runImport(text));
  EXPECT_EQ(releveNumbers().size(), static_cast<size_t>(kReleves));
  EXPECT_EQ(speciesRecords(), (std::multiset<SpeciesRecord>{{kReleves, kErica, "2", 0}}));
}

TEST_F(Tsort, AFileWithoutArtnameUsesTheChosenRow)
{
  const std::string file = write("plain.tab", sortFile("11\t12\t13", false));
  TSORT sort(file);
  ASSERT_TRUE(sort.lCorrectFile);
  std::vector<std::pair<long, std::string>> offered;
  // Without an Artname line, Scan() asks this handler for the first species row. It is offered
  // pairs of file line and first cell, and answers with a file line, or 0 to cancel.
  tsort::scanDialog() = [&](const TSORT& s) {
    offered = s.rowsAfterPreamble();
    return 9L;  // the Calluna row
  };
  ASSERT_TRUE(sort.Scan());
  EXPECT_EQ(offered.front(), (std::pair<long, std::string>{6, "Aufnahme-Nr"}));
  EXPECT_EQ(offered.size(), 9u);
  EXPECT_EQ(sort.nStartLineSpecies, 9);
  // Columns count from 1: the name, an empty cell, then the first releve in column 3.
  EXPECT_EQ(sort.nStartColReleves, 3);
  EXPECT_EQ(sort.nReleves, 3);
  sort.LoadFields();
  ASSERT_EQ(sort.aFields.size(), 3u);
  EXPECT_EQ(sort.aFields[1].type, 'N');
  EXPECT_EQ(sort.aFields[2].type, 'C');
  EXPECT_EQ(sort.aFields[2].length, 4);
  sort.LoadSpecies();
  // Must follow both Load calls, since it works on the fields and layers already in `sort`.
  mapAll(sort);
  ASSERT_TRUE(sort.Import());
  EXPECT_EQ(releveNumbers(), (std::vector<long>{11, 12, 13}));
  EXPECT_EQ(speciesRecords().size(), 5u);
  // Cancel in the scan ends the import.
  tsort::scanDialog() = [](const TSORT&) { return 0L; };
  TSORT again(file);
  EXPECT_FALSE(again.Scan());
}

TEST_F(Tsort, ARepeatedReleveNumberStopsBeforeAnythingIsWritten)
{
  // The dialog was confirmed, so the refusal comes after the mapping and not from reading the
  // file.
  ASSERT_TRUE(runImport(sortFile("11\t12\t11")));
  EXPECT_EQ(ui.texts("stop").back(), "Releve number 11 exists more that once\nImport will be aborted!");
  EXPECT_TRUE(releveNumbers().empty());
  EXPECT_TRUE(speciesRecords().empty());
  EXPECT_TRUE(tablesFree());
  // Neither the new header field SOIL nor the mapping file came before the refusal.
  EXPECT_EQ(Workspace::instance().area("hab")->fieldIndex("SOIL"), -1);
  EXPECT_FALSE(std::filesystem::exists(TSORT::mappingFile()));
}

TEST_F(Tsort, TheMappingFileBringsBackHandChosenSpecies)
{
  std::string text = sortFile();
  // The name holds a semicolon, which the mapping file also puts between species number and name,
  // so this row checks that the name is read back whole.
  text += "Calluna vulg.; Ireland^hl\t\t+\t\t\r\n";
  ASSERT_TRUE(runImport(text));
  ui.clear();
  // First import: the user picks the species for the unknown name.
  emptyDatabase("Second");
  ui.answerText(write("table.tab", text));
  tsort::dialog() = [&](TSORT& sort) {
    mapAll(sort);
    for (SortSpecies& s : sort.aSpecies)
      if (s.name == "Calluna vulg.; Ireland") {
        // The import above left this name without a species, and that must not come back as a
        // choice: the number is still 0.
        EXPECT_EQ(s.number, 0);
        s.number = kCalluna;
        s.userName = "Calluna vulgaris";
      }
    return true;
  };
  IMPORT_(16);
  const std::string mapping = TempDir::read(TSORT::mappingFile());
  EXPECT_NE(mapping.find("[SPECIES]\r\n;SORT species name = QD species nr; QD species name\r\n"
                         "Calluna vulg.; Ireland = 55; Calluna vulgaris\r\n"),
            std::string::npos);
  // Boden directly follows Aufnahme-Nr although Hoehe stands between them in the table, so the
  // entries do not keep the table's order.
  EXPECT_NE(mapping.find("[FIELDS]\r\n;SORT field = QD field\r\nAufnahme-Nr = RELEVE_NR\r\nBoden = SOIL\r\n"),
            std::string::npos);
  // The exclusion is written as -1 like a layer number, so it is remembered too.
  EXPECT_NE(mapping.find("[LAYERS]\r\n;SORT vegetation layer = QD vegetation layer\r\nhl = 6\r\nt1 = 1\r\nxx = -1\r\n"),
            std::string::npos);
  // The next import finds the name, the fields and the layers without the user.
  emptyDatabase("Third");
  TSORT sort(write("table.tab", text));
  ASSERT_TRUE(sort.Scan());
  // Neither IMPORT_ nor mapAll() runs on this object, so the targets and layers checked below come
  // from the mapping file.
  sort.LoadMapping();
  sort.LoadFields();
  sort.LoadSpecies();
  bool found = false;
  for (const SortSpecies& s : sort.aSpecies)
    if (s.name == "Calluna vulg.; Ireland") {
      found = true;
      EXPECT_EQ(s.number, kCalluna);
      EXPECT_EQ(s.userName, "Calluna vulgaris");
    }
  EXPECT_TRUE(found);
  EXPECT_EQ(sort.aFields[0].target, "RELEVE_NR");
  EXPECT_EQ(sort.aLayers[0].layer, 6);
}

TEST_F(Tsort, TypedFieldNamesAreChecked)
{
  TSORT sort(write("table.tab", sortFile()));
  ASSERT_TRUE(sort.Scan());
  sort.LoadFields();
  // Field 1 takes ALTITUDE so that "altitude" for field 0 clashes despite its case. ELEVENCHARS
  // has 11 characters, one more than a dBASE field name can hold.
  sort.aFields[1].target = "ALTITUDE";
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"SOIL0", ""},
      {"RELEVE_NR", ""},
      {"1SOIL", "First character can not be numeric"},
      {"SOIL-2", "Illegal character in field ('-')"},
      {"SOIL^2", "Illegal character in field ('^')"},
      {"altitude", "Field name already in use"},
      {"ELEVENCHARS", "Field name too long"},
  };
  for (const auto& [name, refusal] : cases)
    EXPECT_EQ(sort.CorrectFieldName(0, name), refusal) << name;
  // Refusals are returned, not shown; the single message comes from RELEVE_NR, which is accepted.
  EXPECT_EQ(ui.texts("info"), std::vector<std::string>{"Please note that the releve numbers must be unique"});
}

TEST_F(Tsort, RefusedFilesAndDatabasesChangeNothing)
{
  ui.answerText(write("bad.tab", "Tabulator Tabelle\r\n\r\nNOT SORT\r\na\tb\r\n"));
  IMPORT_(16);
  EXPECT_EQ(ui.texts("stop"),
            (std::vector<std::string>{"Sorry, but this file lacks the proper header. Please check the manual for information",
                                      "Sorry, this is not a proper input file!"}));
  ASSERT_TRUE(runImport(sortFile()));
  ui.clear();
  // These numbers differ from the stored ones, so the refusal is due to the filled database and
  // not to repeated numbers.
  ui.answerText(write("again.tab", sortFile("21\t22\t23")));
  IMPORT_(16);
  EXPECT_EQ(ui.texts("stop"), std::vector<std::string>{"Sorry, you can only import SORT data into an EMPTY database!"});
  EXPECT_EQ(releveNumbers().size(), 3u);
}

TEST_F(Tsort, GarbledFilesNeverCrash)
{
  const std::string bytes = sortFile();
  std::vector<std::string> inputs;
  // The first cut is at 0, so an empty file is among the inputs.
  for (size_t cut = 0; cut < bytes.size(); cut += 9)
    inputs.push_back(bytes.substr(0, cut));
  // With a fixed seed and plain remainders the damage is the same on every run, so the traced
  // index identifies the input.
  std::mt19937 random(16);
  for (int flip = 0; flip < 80; ++flip) {
    std::string damaged = bytes;
    damaged[random() % damaged.size()] = static_cast<char>(random() % 256);
    inputs.push_back(damaged);
  }
  // Choosing the last row leaves as many rows as possible to be read as header fields. The empty
  // check keeps back() off an empty list and cancels instead.
  tsort::scanDialog() = [](const TSORT& s) { return s.rowsAfterPreamble().empty() ? 0L : s.rowsAfterPreamble().back().first; };
  for (size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(i);
    TSORT sort(write("garbled.tab", inputs[i]));
    if (!sort.lCorrectFile || !sort.Scan())
      continue;
    sort.LoadFields();
    sort.LoadSpecies();
    // Once a garbled file got in, later ones meet a database that is no longer empty and are refused.
    const size_t before = releveNumbers().size();
    if (sort.Import() && before > 0)
      ADD_FAILURE() << "imported into a database that holds relevés";
  }
  EXPECT_TRUE(tablesFree());
}

} // namespace
