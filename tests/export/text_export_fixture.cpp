/*
 * Puts a species list and small relevé databases on disk and selects their relevés, so that text
 * export writers have known input. The constructor writes the list and installs the log and the
 * flora as globals; the destructor closes the tables and clears both globals. In between, a test
 * fills databases through database(), either directly or through standardDatabases() or
 * wideDatabase(), which only prepare its arguments. Its output can then be cut up with linesOf()
 * or compared by expectGolden(), and its messages read back with logged().
 */
#include "text_export_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "foundation/tables/workspace.h"
#include "platform/table/work_area.h"
#include "releves/selection.h"
#include "species/species_list_table.h"

namespace fs = std::filesystem;
using namespace text_fixture;

namespace {

// One row of the species list. A row is a synonym when validNr differs from number: 50001 points
// to 4, so both stand for Festuca rubra and carry the same letter code.
struct Taxon
{
  int number;
  const char* letterCode;
  const char* shortName;
  int validNr;
  // At most eight characters, the width of OLDLETCODE; the synonym row leaves it empty.
  const char* oldCode;
};

// An old-code list: rows keyed by number and layer, with the old eight-character codes.
const Taxon kTaxa[] = {
    {1, "ACHIMIL", "Achillea millefolium", 1, "ACHIMILL"},
    {2, "ANTHODO", "Anthoxanthum odoratum", 2, "ANTHODOR"},
    {4, "FESTRUB", "Festuca rubra", 4, "FESTRUBR"},
    {5, "QUERROB", "Quercus robur", 5, "QUERROBU"},
    {50001, "FESTRUB", "Festuca rubra", 4, ""},
};

// The folder must end with a slash, because the file name is simply appended to it. The table is
// created empty first, then opened and filled row by row.
void writeSpeciesList(const std::string& folder)
{
  fs::create_directories(folder);
  // The columns for number, codes and names come with newListFields(); only the four added here
  // are specific to this list.
  std::vector<DbfField> fields = newListFields();
  fields.push_back({"VALID_NR", 'N', 5, 0});
  fields.push_back({"LAYER", 'N', 1, 0});
  fields.push_back({"OLDLETCODE", 'C', 8, 0});
  fields.push_back({"OLDSPECNR", 'N', 5, 0});
  WorkArea::create(folder + "species.dbf", fields);
  TableStatus status;
  auto list = WorkArea::open(folder + "species.dbf", "fill", {false, false}, status);
  for (const Taxon& t : kTaxa) {
    list->appendBlank();
    list->putDouble("SPECIES_NR", t.number);
    list->putString("LETTERCODE", t.letterCode);
    list->putString("SHORTNAME", t.shortName);
    list->putString("ABBREVIAT", t.shortName);
    // Derived rather than stored in kTaxa, so flag and number cannot disagree: 50001 against 4
    // gives true, 4 against 4 gives false.
    list->putBool("SYNONYM", t.number != t.validNr);
    list->putDouble("VALID_NR", t.validNr);
    list->putDouble("LAYER", 0);
    list->putString("OLDLETCODE", t.oldCode);
  }
  list->close();
}

// Scale "02" in pairs (7 one-character codes), "03" in the four-field
// layout (5 codes, 23 columns), "00", the percentage scale, and "99", the
// number scale.
CoverScaleList scales()
{
  // After number, name and short name, "02" repeats code and percentage, so "2" means 15. "03"
  // repeats code, middle, lower and upper bound, so "b" means 25 within 10 to 40; five codes of
  // four columns plus the first three make the 23. "00" and "99" have no codes at all.
  return {
      {std::string("02"), std::string("Braun-Blanquet"), std::string("bb"), std::string("r"), 0.1, std::string("+"),
       0.5, std::string("1"), 3.0, std::string("2"), 15.0, std::string("3"), 37.5, std::string("4"), 62.5,
       std::string("5"), 87.5},
      {std::string("03"), std::string("Five classes"), std::string("fc"), std::string("a"), 5.0, 1.0, 10.0,
       std::string("b"), 25.0, 10.0, 40.0, std::string("c"), 50.0, 40.0, 60.0, std::string("d"), 75.0, 60.0, 90.0,
       std::string("e"), 95.0, 90.0, 100.0},
      {std::string("00"), std::string("Percentages"), std::string("pc")},
      {std::string("99"), std::string("Counts"), std::string("cn")},
  };
}

} // namespace

namespace text_fixture {

// A lone LF does not end a line and stays in its text. Empty lines in the middle are kept, and an
// empty text gives no lines.
std::vector<std::string> linesOf(const std::string& text)
{
  std::vector<std::string> lines;
  size_t start = 0;
  // Adding 2 steps over the CR LF pair: in "ab\r\ncd" the first match is at 2, and the next search
  // starts at 4.
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  // Picks up a last line without a terminator. A text that ends in CR LF has start equal to its
  // size here, so it gets no extra empty line.
  if (start < text.size())
    lines.push_back(text.substr(start));
  return lines;
}

} // namespace text_fixture

// The steps depend on each other: the flora folder has to be known and the list written before the
// flora is set to it. Log and flora are installed by address, so the globals are valid only as
// long as this object lives.
TextExportTest::TextExportTest()
{
  setOERRORS(&log);
  // Only the path is formed here; the folder itself is not created.
  out = dir.path() + "out/";
  fixture.env.global.aCoverScales = scales();
  fixture.env.access.cFloraDir = dir.path() + "SPECIES/";
  // The subfolder carries the name that flora.Set() is given below.
  writeSpeciesList(dir.path() + "SPECIES/Floraned/");
  setOFLORA(&flora);
  // An ASSERT cannot be used in a constructor, so a failure is reported here but the set-up goes
  // on.
  EXPECT_TRUE(flora.Set("Floraned", true));
  // Layer use and suffixes are given by hand after Set(), so they hold whatever the list itself
  // brought along.
  flora.lIsLayer = true;
  // The position counts: from 0, entry 1 is " (t1)" and entry 7 is " (j)". Entry 6, the default
  // layer of a Record, is empty, so the array must keep its ten places.
  flora.aExt = {"", " (t1)", " (t2)", " (t3)", " (s1)", " (s2)", "", " (j)", " (k)", " (m)"};
}

// This body runs before the members are destroyed, so the tables are closed while the temporary
// folder's object still exists, and no global is left pointing to a destroyed log or flora.
TextExportTest::~TextExportTest()
{
  log.CloseDatabase();
  setOERRORS(nullptr);
  Workspace::instance().closeAll();
  setOFLORA(nullptr);
}

// Extends the test dictionary with the extra fields, has the fixture create an empty database from
// it, then writes header, species and remark rows directly into the tables. It can be called
// repeatedly with different names to build several databases.
void TextExportTest::database(const std::string& name, const std::vector<DbfField>& extra,
                              const std::vector<Releve>& releves, const std::vector<DbfField>& speciesExtra)
{
  DbDictionary dictionary = testDictionary(0);
  // The first argument of makeDef() is 2 for header fields and 3 for species fields.
  for (const DbfField& f : extra)
    dictionary.header.push_back(makeDef(2, f.name, f.type, f.length, f.decimals));
  for (const DbfField& f : speciesExtra)
    dictionary.species.push_back(makeDef(3, f.name, f.type, f.length, f.decimals));
  // The two zeros ask for no generated rows; the rows come from the loop below.
  const DbEntry entry = fixture.add(name, dictionary, 0, 0, false);
  // The installation's dictionary knows the standard fields; each database's
  // own fields beyond them are its user-defined ones.
  installDictionary(fixture.env.global, testDictionary(0));
  TableStatus status;
  auto hab = WorkArea::open(entry.folder + "qdhabita.dbf", "edit_hab", {false, false}, status);
  auto abu = WorkArea::open(entry.folder + "qdabund.dbf", "edit_abu", {false, false}, status);
  auto rem = WorkArea::open(entry.folder + "remarks.dbf", "edit_rem", {false, false}, status);
  std::vector<long> numbers;
  for (const Releve& r : releves) {
    numbers.push_back(r.number);
    hab->appendBlank();
    hab->putDouble("RELEVE_NR", static_cast<double>(r.number));
    hab->putString("COVERSCALE", r.scale);
    for (const auto& [field, value] : r.fields) {
      // The type is looked up in the open table and not in `extra`, because the values may also
      // belong to core fields. A numeric field gets "12.5" as 12.5; other types, such as the text
      // field PLOT_ID, take the string as it is.
      const int at = hab->fieldIndex(field);
      if (at >= 0 && hab->fields()[static_cast<size_t>(at)].type == 'N')
        hab->putDouble(field, std::atof(value.c_str()));
      else
        hab->putString(field, value);
    }
    // The header row holds the first 56 characters of the remarks; the rest goes to the remarks
    // table in pieces of 25 under the same relevé number. Heide's relevé 3 has 56 blanks and 26
    // more characters, which gives one row of 25 and one of a single character.
    hab->putString("REMARKS", r.remarks.substr(0, 56));
    for (size_t at = 56; at < r.remarks.size(); at += 25) {
      rem->appendBlank();
      rem->putDouble("RELEVE_NR", static_cast<double>(r.number));
      rem->putString("REMARKS", r.remarks.substr(at, 25));
    }
    // A relevé without records still has its header row, but no row in this table.
    for (const Record& s : r.records) {
      abu->appendBlank();
      abu->putDouble("RELEVE_NR", static_cast<double>(r.number));
      abu->putDouble("SPECIES_NR", s.species);
      abu->putString("COVER_CODE", s.code);
      abu->putDouble("LAYER", s.layer);
      // Only the first extra species field is filled; further ones stay as appendBlank() left
      // them.
      if (!speciesExtra.empty())
        abu->putString(speciesExtra.front().name, s.extra);
    }
  }
  // The same three aliases serve each database, so the tables are closed before a next call opens
  // its own.
  hab->close();
  abu->close();
  rem->close();
  fixture.selection->AddRows(numbers, name, "", "P");
}

// The relevé numbers of the two databases do not overlap (1 to 3, and 11 and 12), so a number
// alone tells where a relevé comes from. In the first remark \x82 has to end its literal, since a
// hex escape also swallows hex digits that follow it.
void TextExportTest::standardDatabases()
{
  // Heide: a synonym (50001 is Festuca rubra, 4), a tree layer, one species in two
  // layers, a relevé without species, a species missing from the list, and
  // remarks over two pieces with runs of blanks.
  database("Heide", {{"PLOT_ID", 'C', 6, 0}, {"SOIL", 'C', 8, 0}},
           {{1,
             {{1, "3"}, {50001, "1"}, {5, "+", 1}, {1, "r", 7}},
             "02",
             {{"DATE", "20240501"}, {"REFERENCE", "R1"}, {"TABLE_NR", "T7"}, {"NR_IN_TAB", "3"}, {"AUTHOR", "JS"},
              {"SYNTAXON", "Calluna"}, {"SURF_AREA", "12.5"}, {"EXPOSITION", "NW"}, {"INCLINATIO", "5"},
              {"ALTITUDE", "12"}, {"COV_TOTAL", "95"}, {"COV_TREES", "20"}, {"LENGTH", "4"}, {"WIDTH", "3.5"},
              {"PLOT_ID", "H1"}, {"SOIL", "sand,wet"}},
             // Stored bytes are the OEM code page's: 0x82 is "e" with an acute accent.
             "Wet  heath,   grazed, caf\x82"},
            {2, {}, "02", {{"DATE", "20231115"}, {"AUTHOR", "JS"}, {"PLOT_ID", "H2"}}},
            {3,
             {{123, "2"}, {2, "4"}},
             "02",
             {{"DATE", "20230704"}, {"AUTHOR", "AB"}, {"COV_TOTAL", "60"}, {"SURF_AREA", "4"}, {"PLOT_ID", "H3"}},
             std::string(56, ' ') + "second piece    of remarks"}});
  // Duin: the same extra fields in the other order, and fields Heide lacks.
  database("Duin", {{"SOIL", 'C', 8, 0}, {"PLOT_ID", 'C', 6, 0}, {"IVONHOK", 'C', 6, 0}, {"OPNAMENR", 'N', 4, 0}},
           {{11,
             {{4, "5"}, {2, "+"}},
             "02",
             {{"DATE", "20220630"}, {"AUTHOR", "KL"}, {"COV_TOTAL", "80"}, {"SOIL", "dune"}, {"PLOT_ID", "D11"},
              {"IVONHOK", "3817"}, {"OPNAMENR", "7"}}},
            {12, {{1, "1"}}, "02", {{"DATE", "20220701"}, {"AUTHOR", "KL"}, {"OPNAMENR", "8"}}}});
}

void TextExportTest::wideDatabase(int count, int species, const std::string& name)
{
  std::vector<Releve> releves;
  for (int r = 1; r <= count; ++r) {
    Releve releve{r, {}};
    // Codes alternate by position, and both exist in scale "02": with three species a relevé holds
    // 1000 "+", 1001 "1" and 1002 "+".
    for (int s = 0; s < species; ++s)
      releve.records.push_back({1000 + s, s % 2 ? "1" : "+"});
    releves.push_back(releve);
  }
  database(name, {}, releves);
}

void TextExportTest::expectGolden(const std::string& written, const std::string& name)
{
  const std::string golden = testDataDir() + "export/text/" + name;
  // Being set is enough, whatever the value. The comparison below then reads back the text just
  // written, so an update run checks nothing and the changed file has to be read by a person.
  if (std::getenv("UPDATE_GOLDEN")) {
    fs::create_directories(fs::path(golden).parent_path());
    // Binary mode keeps CR LF as written. The stream is a temporary, closed at the end of this
    // statement, so the read below finds the complete file.
    std::ofstream(golden, std::ios::binary) << written;
  }
  EXPECT_EQ(written, TempDir::read(golden)) << "golden file " << name;
}

std::vector<std::string> TextExportTest::logged() const
{
  std::vector<std::string> lines;
  for (const ErrorLine& line : log.Lines())
    lines.push_back(line.releveNr + "|" + line.message);
  return lines;
}
