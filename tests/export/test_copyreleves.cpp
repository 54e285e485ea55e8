/*
 * Tests COPYRELEVES, which turns the current relevé into a text sheet. The fixture writes a
 * species list and three database tables to disk, fills the dictionary, cover scales and popup
 * lists in the shared globals, and opens the tables as the areas hab, abu and rem. A test makes a
 * COPYRELEVES, sets its switches, moves to a relevé and calls OneRel(); the text is compared with
 * a golden file or searched for single lines. The ecological connection has to be in place before
 * the sheet is made.
 */
#include "releves/copyreleves.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "analysis_fixture.h"
#include "db_builder.h"
#include "foundation/tables/index_def.h"
#include "foundation/tables/opendbase.h"
#include "foundation/tables/workspace.h"
#include "platform/table/work_area.h"
#include "releves/browse.h"
#include "releves/releve_species.h"

namespace {

// A header dictionary of 36 entries: six fields of the table, entries 7 to
// 35 naming fields the table lacks, and the remarks at 36.
DictGroup headerDictionary()
{
  const struct
  {
    const char* name;
    char type;
    int length;
    const char* caption;
    // Number of the popup list that describes the codes, counted from 1 in global.aHelpLst; 0 for
    // none.
    int list;
  } fields[] = {{"RELEVE_NR", 'N', 6, "Releve number", 0}, {"DATE", 'D', 8, "Date", 0},
                {"COVERSCALE", 'C', 2, "Cover scale", 0},  {"AUTHOR", 'C', 20, "Author", 0},
                {"SOIL", 'C', 2, "Soil type", 1},          {"ALTITUDE", 'N', 4, "Altitude", 0}};
  DictGroup group;
  const auto add = [&group](const std::string& name, char type, int length, const std::string& caption, int list) {
    DictEntry entry = makeDef(2, name, type, length);
    // Lengthens the entry so that the caption and popup list slots exist; the slot constants count
    // from 1, hence the - 1.
    entry.resize(18);
    entry[dict::kCaption - 1] = XbValue::text(caption);
    entry[dict::kFieldList - 1] = XbValue::number(list);
    group.push_back(entry);
  };
  for (const auto& f : fields)
    add(f.name, f.type, f.length, f.caption, f.list);
  // Six real fields and 29 absent ones put the remarks at 36. A field added to the table above
  // would shift them unless the lower bound here changes with it.
  for (int n = 7; n <= 35; ++n)
    add("ABSENT" + std::to_string(n), 'C', 10, "Absent " + std::to_string(n), 0);
  add("REMARKS", 'C', 56, "Remarks", 0);
  return group;
}

// Relevé 1 with five species and every header field filled, relevé 2
// without species, remarks or codes. With `extra` the species table has the
// further fields SOCIAB and HEIGHT, and relevé 1 three species, one of them
// recorded under a synonym.
void writeDatabase(const std::string& folder, bool extra)
{
  std::filesystem::create_directories(folder);
  auto hab = createAndOpen(folder + "qdhabita.dbf", {{"RELEVE_NR", 'N', 6, 0}, {"DATE", 'D', 8, 0}, {"COVERSCALE", 'C', 2, 0},
                                                     {"AUTHOR", 'C', 20, 0}, {"SOIL", 'C', 2, 0}, {"ALTITUDE", 'N', 4, 0},
                                                     {"REMARKS", 'C', 56, 0}});
  for (long n : {1L, 2L}) {
    hab->appendBlank();
    hab->putDouble("RELEVE_NR", static_cast<double>(n));
    hab->putString("DATE", "20240501");
    hab->putString("COVERSCALE", "01");
  }
  // The loop leaves the area on relevé 2; going back to record 1 keeps the values below out of
  // that one.
  hab->goTo(1);
  hab->putString("AUTHOR", "Jansen");
  hab->putString("SOIL", "C");
  hab->putDouble("ALTITUDE", 12);
  hab->putString("REMARKS", "Wet   meadow  near  ditch");
  hab->close();
  std::vector<DbfField> fields = {{"RELEVE_NR", 'N', 6, 0}, {"SPECIES_NR", 'N', 5, 0}, {"COVER_CODE", 'C', 2, 0}, {"LAYER", 'N', 1, 0}};
  // The same two fields go into the dictionary in setUpWith(); table and dictionary have to stay
  // alike.
  if (extra)
    fields.insert(fields.end(), {{"SOCIAB", 'C', 1, 0}, {"HEIGHT", 'N', 4, 1}});
  auto abu = createAndOpen(folder + "qdabund.dbf", fields);
  const struct
  {
    int number;
    const char* code;
    const char* sociability;
    double height;
  } plain[] = {{1, "a", "", 0}, {2, "b", "", 0}, {3, "c", "", 0}, {4, "d", "", 0}, {6, "e", "", 0}},
    withExtra[] = {{1, "a", "2", 12.5}, {6, "e", "", 0}, {50001, "c", "1", 3}};
  // The arrays become vectors because both branches need one common type, and arrays of five and
  // of three elements have different ones.
  for (const auto& s : extra ? std::vector(std::begin(withExtra), std::end(withExtra))
                             : std::vector(std::begin(plain), std::end(plain))) {
    abu->appendBlank();
    abu->putDouble("RELEVE_NR", 1);
    abu->putDouble("SPECIES_NR", s.number);
    abu->putString("COVER_CODE", s.code);
    abu->putDouble("LAYER", 0);
    if (extra) {
      abu->putString("SOCIAB", s.sociability);
      abu->putDouble("HEIGHT", s.height);
    }
  }
  abu->close();
  // Stays empty, but has to exist, because setUpWith() opens it as rem.
  createAndOpen(folder + "remarks.dbf", {{"RELEVE_NR", 'N', 6, 0}, {"REMARKS", 'C', 25, 0}})->close();
}

// Identification results that give a fixed text.
class FixedResults : public IdentificationResults
{
public:
  explicit FixedResults(std::string text) : m_text(std::move(text)) {}
  bool resultsOpen() const override { return true; }
  int program() const override { return 1; }
  std::string releveText() override { return m_text; }

private:
  std::string m_text;
};

class CopyRelevesTest : public AnalysisTest
{
protected:
  void SetUp() override { setUpWith(false); }
  void setUpWith(bool extra)
  {
    makeList("Eco",
             {{1, "A", "Alpha", "Alpha", false, 1, "", 1},
              {2, "B", "Beta", "Beta", false, 2, "", 1},
              {3, "C", "Gamma", "Gamma", false, 3, "", 1},
              {4, "D", "Delta", "Delta", false, 4, "", 3},
              {50001, "D", "Delta syn", "Delta syn", true, 4, "", 3},
              {6, "E", "Eps", "Eps", false, 6, "", 1}});
    // The gaps are part of the data: taxon 3 has no row, 6 has no F, and the text field R also
    // holds values such as x and 7a.
    analysis_fixture::writeEcoTable(folder("Eco"), {{"F", 'N', 4, 1}, {"R", 'C', 3, 0}},
                                    {{1, {"4", "3"}}, {2, {"6", "x"}}, {4, {"8", "7a"}}, {6, {"", "-2"}}});
    ASSERT_TRUE(flora.Set("Eco"));
    global.aCoverScales = analysis_fixture::scales();
    // Four empty groups, so that the group constants, which count from 1, can be used as indexes;
    // the species group stays empty unless extra is set.
    global.aDict.assign(4, {});
    global.aDict[dict::kHeaderGroup - 1] = headerDictionary();
    // The first list, which SOIL names by its 1. Codes are padded to the field's two characters;
    // the C of relevé 1 leads to Clay.
    global.aHelpLst = {{{XbValue::text("S "), XbValue::text("Sand")}, {XbValue::text("C "), XbValue::text("Clay")}}};
    if (extra) {
      DictGroup& species = global.aDict[dict::kSpeciesGroup - 1];
      for (const DbfField& f : std::vector<DbfField>{{"RELEVE_NR", 'N', 6, 0}, {"SPECIES_NR", 'N', 5, 0}, {"COVER_CODE", 'C', 2, 0},
                                                     {"LAYER", 'N', 1, 0}, {"SOCIAB", 'C', 1, 0}, {"HEIGHT", 'N', 4, 1}})
        species.push_back(makeDef(3, f.name, f.type, f.length, f.decimals));
    }
    writeDatabase(database, extra);
    for (const char* table : {"qdhabita", "qdabund", "remarks"}) {
      const std::string alias = std::string(table) == "qdhabita" ? "hab" : std::string(table) == "qdabund" ? "abu" : "rem";
      ASSERT_TRUE(OPENDBASE(database + table, alias, true, true, false, false, releveIndexDefs(table, database + table)));
    }
  }
  void TearDown() override { flora.EcoDisConnect(); }

  // The sheets of relevés 1 and 2 as the export writes them.
  std::string sheets(COPYRELEVES& sheet, bool recordedNames)
  {
    std::string text;
    for (long n : {1L, 2L}) {
      // OneRel() takes the relevé the areas stand on, so the move comes first. Afterwards relevé 2
      // is current.
      goToReleve(n);
      text += sheet.OneRel(recordedNames) + "\r\n\r\n";
    }
    return text;
  }

  static void compare(const std::string& written, const std::string& name)
  {
    const std::string golden = testDataDir() + "export/exp_releves/" + name;
    // With UPDATE_GOLDEN set the file is rewritten first and then read back, so such a run says
    // nothing about the old text. The temporary stream closes at the end of its statement, before
    // the file is read. Binary mode on both sides keeps CR LF as written.
    if (std::getenv("UPDATE_GOLDEN"))
      std::ofstream(golden, std::ios::binary) << written;
    // A golden file that is not there reads as empty text, which fails the comparison with a
    // written sheet.
    std::ifstream in(golden, std::ios::binary);
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, expected) << name;
  }
};

// The species table with further fields.
class CopyRelevesExtraTest : public CopyRelevesTest
{
protected:
  void SetUp() override { setUpWith(true); }
};

} // namespace

TEST_F(CopyRelevesTest, SheetsWithTheExportDefaults)
{
  COPYRELEVES sheet;
  sheet.lIndicVal = false;
  sheet.lInclEmpty = false;
  sheet.lInclAsso = false;
  compare(sheets(sheet, false), "sheets.txt");
}

TEST_F(CopyRelevesTest, SheetsWithIndicatorValuesAndEmptyEntries)
{
  // Connecting first matters: the constructor turns lIndicVal on when the ecological columns are
  // there and off when they are not, as the next test shows.
  ASSERT_TRUE(flora.EcoConnect());
  COPYRELEVES sheet;
  EXPECT_TRUE(sheet.lIndicVal);
  EXPECT_TRUE(sheet.lInclEmpty);
  compare(sheets(sheet, true), "indicators.txt");
}

TEST_F(CopyRelevesTest, NewWithoutEcologicalColumnsLeavesThemOut)
{
  const COPYRELEVES sheet;
  EXPECT_FALSE(sheet.lIndicVal);
  EXPECT_TRUE(sheet.lHeader && sheet.lRemarks && sheet.lInclEmpty && sheet.lInclAsso);
  EXPECT_EQ(sheet.oAssocia, nullptr);
}

TEST_F(CopyRelevesExtraTest, FurtherSpeciesFieldsGiveOneSpeciesALine)
{
  COPYRELEVES sheet;
  sheet.lInclEmpty = false;
  compare(sheets(sheet, true), "extra_fields.txt");
  // Valid names: the synonym's record carries its accepted taxon's name.
  goToReleve(1);
  // The move back to relevé 1 is needed because sheets() ended on relevé 2. Record 50001 has cover
  // c, sociability 1 and height 3, shown as 3.0 for the field's one decimal, under the name of
  // taxon 4.
  const std::string valid = sheet.OneRel(false);
  EXPECT_NE(valid.find("\r\nDelta                                    c  1  3.0\r\n"), std::string::npos) << valid;
  EXPECT_EQ(valid.find("Delta syn"), std::string::npos);
}

// A popup description on the sheet (and so on the clipboard and the printer)
// is program text as the lists are loaded: it is not converted again.
TEST_F(CopyRelevesTest, PopupDescriptionsAreNotConvertedAgain)
{
  // Relevé 1 has soil code C, so its sheet shows this description. FC is the accented letter in
  // program text; taken for OEM text and converted once more it would become B3.
  global.aHelpLst = {{{XbValue::text("S "), XbValue::text("Sand")}, {XbValue::text("C "), XbValue::text("T\xFCxen")}}};
  COPYRELEVES sheet;
  sheet.lIndicVal = false;
  const std::string text = sheets(sheet, false);
  EXPECT_NE(text.find("T\xFCxen"), std::string::npos) << text;
  EXPECT_EQ(text.find("T\xB3xen"), std::string::npos);
}

// Without an object of its own the sheet, as the print and the clipboard copy
// make it, shows the identification result of the browse, but only while
// one database (the browse's) is open.
TEST_F(CopyRelevesTest, IdentificationResultOfTheBrowseWhenOneDatabaseIsOpen)
{
  struct Case
  {
    const char* name;
    size_t open;      // databases open
    bool own;         // the sheet has an object of its own
    const char* shown;  // the result text expected, empty for none
  };
  const Case cases[] = {{"one database", 1, false, "browse result"},
                        {"two databases", 2, false, ""},
                        {"no database", 0, false, ""},
                        {"own object", 1, true, "own result"}};
  BROWSE* browse = WBROWSE();
  browse->New();
  // The browse owns its result, while the sheet takes a plain pointer; own is declared outside the
  // loop so that it outlives the sheets using it.
  browse->oAssocia = std::make_unique<FixedResults>("browse result");
  FixedResults own("own result");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The number of entries is what the cases vary, so the entries themselves stay empty. It is
    // set before the sheet is made.
    global.aDbfSels = std::vector<DbEntry>(c.open, DbEntry{});
    COPYRELEVES sheet;
    sheet.lIndicVal = false;
    if (c.own)
      sheet.oAssocia = &own;
    goToReleve(1);
    const std::string text = sheet.OneRel();
    const size_t at = text.find("Associa analysis\r\n");
    // An empty expectation means that the heading is missing as well, not just the text below it.
    if (*c.shown) {
      EXPECT_NE(text.find("Associa analysis\r\n" + std::string(c.shown) + "\r\n"), std::string::npos) << text;
    } else {
      EXPECT_EQ(at, std::string::npos) << text;
    }
  }
  OBROWSE(true);
  global.aDbfSels.clear();
}
