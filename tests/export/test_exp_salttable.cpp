/*
 * Checks the SALT export, from the tab-separated text that saltTableText builds to the workbook
 * written through the export dialog. The fixture writes a species list, two lookup tables and two
 * databases with the same name to disk, fills them record by record, and points the global log and
 * flora at its own members. One test compares a complete table of six relevé columns with lines
 * put together by row and title. The failure test takes away one input at a time and expects one
 * alert and no file. Helpers close each table they open, so the export finds finished files.
 */
#include "export/exp_salttable.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "../export_front/scan_fixture.h"
#include "../foundation/office_fixture.h"
#include "export_front/export.h"
#include "foundation/log/errors.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "species/flora.h"
#include "species/species_list_table.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

using S = std::string;

// The tables opened here share the alias "fill", so a caller closes one table before it opens the
// next. The status is dropped; callers use the returned area at once.
std::unique_ptr<WorkArea> openTable(const std::string& path)
{
  TableStatus status;
  return WorkArea::open(path, "fill", {false, false}, status);
}

// EXPECT is used and not ASSERT, because a fatal assertion returns without a value and cannot
// stand in a function that returns one.
std::unique_ptr<WorkArea> createTable(const std::string& path, const std::vector<DbfField>& fields)
{
  EXPECT_TRUE(WorkArea::create(path, fields).isOk()) << path;
  return openTable(path);
}

// The values for one header record, matched to it by relevé number. A number left at 0 comes out
// as an empty cell: relevé 1 has herbHigh 0 and its height cell is blank.
struct HeaderValues
{
  long releve;
  const char* type;
  const char* date;
  double length, cover, mosses, herbHigh;
  const char* scale;
};

// One species record to append. The cover is a two-character field: a code such as "2 " for a
// coded scale, or a number packed by SQZN2 for the scale of counts.
struct SpeciesRecord
{
  long releve;
  int species, layer;
  std::string cover;
};

// Two databases named "Kwelder", one in each area, whose relevés were keyed;
// the type table, the species-order table and a species list.
class SaltTable : public ::testing::Test
{
protected:
  // The body runs after the members have been built, so it can hand out their addresses. A failing
  // ASSERT in a helper called here ends that helper only; the constructor goes on.
  SaltTable()
  {
    scan.env.access.programDir = dir.path() + "bin/";
    // Scale 02 pairs each code with a percentage, while scale 99 has no codes at all. Relevé 3
    // uses 99, so its covers must be shown as numbers.
    scan.env.global.aCoverScales = {
        CoverScaleRow{S("02"), S("Pair scale"), S(" PS "), S("r "), 1.0, S("+ "), 2.0, S("1 "), 5.0, S("2 "), 15.0},
        CoverScaleRow{S("99"), S("Counts"), S("")}};
    setOERRORS(&log);
    writeSpeciesList();
    writeLookupTables();
    // The key added its field to these databases: one the dictionary does not hold.
    installDictionary(scan.env.global, testDictionary(0));
    DbDictionary dictionary = testDictionary(0);
    dictionary.header.push_back(makeDef(2, "SALT2009", 'C', 10));
    const DbEntry local = scan.add("Kwelder", dictionary, 4, 0);
    // The types do not follow the relevé numbers: 1 has Wzm, while 2 and 3 have Bpj. Columns
    // sorted by number would therefore fail the comparison.
    fillHeader(local.folder, {{1, "Wzm", "20230615", 2.5, 80, 5, 0, "02"},
                              {2, "Bpj", "20220701", 0, 60, 0, 0, "02"},
                              {3, "Bpj", "", 0, 0, 0, 40, "99"},
                              {4, "Xq", "", 0, 0, 0, 0, "02"}});
    // Relevé 2 holds species 101 in layers 1 and 6 and species 102 once: three records and three
    // rows, but a species count of 2.
    fillSpecies(local.folder, {{1, 100, 6, "2 "}, {2, 101, 1, "+ "}, {2, 101, 6, "1 "}, {2, 102, 6, "r "},
                               {3, 100, 6, SQZN2(123)}, {3, 103, 6, SQZN2(7)}, {4, 107, 6, "1 "}});
    // A number the database lacks gets a column that stays empty.
    scan.selection->AddRows({9}, "Kwelder", "", "P");
    // The second database has the same name and differs by its area "C". Relevé 2 then exists in
    // both areas, so a lookup by name and number alone would mix up the two columns.
    const DbEntry common = scan.add("Kwelder", dictionary, 1, 0, false, "C");
    scan.selection->AddRows({2}, "Kwelder", "", "C");
    // The selection row was added by hand with number 2, so the single stored record must carry
    // that number before fillHeader looks for it.
    renumber(common.folder, 2);
    fillHeader(common.folder, {{2, "Bpj", "20210512", 0, 55, 0, 0, "02"}});
    fillSpecies(common.folder, {{2, 100, 6, "1 "}});
  }
  // The globals point at members of this fixture. They are cleared here because this body runs
  // before the members are destroyed.
  ~SaltTable() override
  {
    setOERRORS(nullptr);
    setOFLORA(nullptr);
  }

  // The lookup folder lies beside the program folder "bin/", not inside it. The closing slash is
  // needed, since callers append the bare file name.
  std::string saltDir() const { return dir.path() + "Salt/"; }

  // Species 107 is a synonym whose VALID_NR is 100; each other species points to itself. The
  // folder setting and the closed list must be in place before flora.Set opens the list by name.
  void writeSpeciesList()
  {
    scan.env.access.cFloraDir = dir.path() + "SPECIES/";
    std::filesystem::create_directories(scan.env.access.cFloraDir + "Floraned");
    std::vector<DbfField> fields = newListFields();
    fields.push_back({"VALID_NR", 'N', 5, 0});
    auto list = createTable(scan.env.access.cFloraDir + "Floraned/species.dbf", fields);
    const std::vector<std::pair<int, const char*>> names = {
        {100, "Salicornia europaea"}, {101, "Puccinellia maritima"}, {102, "Spergularia media"},
        {103, "Limonium vulgare"},    {104, "Zostera marina"},       {105, "Aster tripolium"},
        {106, "Elytrigia atherica"},  {107, "Salicornia stricta"}};
    for (const auto& [number, name] : names) {
      list->appendBlank();
      list->putDouble("SPECIES_NR", number);
      list->putString("SHORTNAME", name);
      list->putString("ABBREVIAT", name);
      list->putBool("SYNONYM", number == 107);
      list->putDouble("VALID_NR", number == 107 ? 100 : number);
    }
    list->close();
    setOFLORA(&flora);
    ASSERT_TRUE(flora.Set("Floraned"));
  }

  // The values of each type row stand in the order of the field list, because they are stored by
  // field index counted from 0. Blank strings leave that cell of the export empty, as with the
  // threat category of Wzm.
  void writeLookupTables()
  {
    std::filesystem::create_directories(saltDir());
    auto types = createTable(saltDir() + "salttypen.dbf",
                             {{"SALT08DEF", 'C', 12, 0}, {"HOOFDTYPE", 'C', 10, 0}, {"VMH_TYPE", 'C', 10, 0},
                              {"SYNTAX_VVN", 'C', 20, 0}, {"BEDR_VVN", 'C', 5, 0}, {"TMAP_CODE", 'C', 10, 0},
                              {"HABITATCOD", 'C', 10, 0}});
    const std::vector<std::vector<const char*>> rows = {{"Wzm", "Water", "VMH2", "Syn W", "", "", "H1110"},
                                                        {"Bpj", "Brak", "VMH1", "Syn B", "EB", "T1", "H1330"}};
    for (const auto& row : rows) {
      types->appendBlank();
      for (size_t i = 0; i < row.size(); ++i)
        types->putString(static_cast<int>(i), row[i]);
    }
    types->close();
    // Group A has no shown species, group B's first species no cover, and
    // "Z" is no group letter at all.
    auto order = createTable(saltDir() + "saltspeciesorder.dbf",
                             {{"SPECIES_NR", 'N', 5, 0}, {"LAYER", 'N', 1, 0}, {"SRTGROEP", 'C', 1, 0}});
    // Species 104, 105 and 106 occur in no relevé. Groups A and P therefore get no title, while B
    // keeps its title through species 101. Species 103 with "Z" ends up under "Overige soorten".
    const std::vector<std::tuple<int, int, const char*>> species = {
        {104, 0, "A"}, {103, 6, "Z"}, {105, 0, "B"}, {101, 6, "B"}, {100, 6, "C"}, {106, 0, "P"}};
    for (const auto& [number, layer, group] : species) {
      order->appendBlank();
      order->putDouble("SPECIES_NR", number);
      order->putDouble("LAYER", layer);
      order->putString("SRTGROEP", group);
    }
    order->close();
  }

  // Only the first record is changed, which suits a database made with one relevé.
  static void renumber(const std::string& folder, long releve)
  {
    auto hab = openTable(folder + "qdhabita.dbf");
    hab->goTop();
    hab->putDouble("RELEVE_NR", static_cast<double>(releve));
    hab->close();
  }

  // Each header record is compared with each entry, so the order of the values does not matter and
  // a relevé without an entry stays as it was. SALT2009 must be a field of the database.
  static void fillHeader(const std::string& folder, const std::vector<HeaderValues>& values)
  {
    auto hab = openTable(folder + "qdhabita.dbf");
    for (hab->goTop(); !hab->eof(); hab->skip())
      for (const HeaderValues& v : values) {
        if (static_cast<long>(hab->getDouble("RELEVE_NR")) != v.releve)
          continue;
        hab->putString("SALT2009", v.type);
        hab->putString("DATE", v.date);
        hab->putDouble("LENGTH", v.length);
        hab->putDouble("WIDTH", 0);
        hab->putDouble("COV_TOTAL", v.cover);
        hab->putDouble("COV_MOSSES", v.mosses);
        hab->putDouble("HERB_HIGH", v.herbHigh);
        hab->putString("COVERSCALE", v.scale);
        hab->commit();
      }
    hab->close();
  }

  // Records are appended without looking at the header table, so the caller has to give relevé
  // numbers that exist there.
  static void fillSpecies(const std::string& folder, const std::vector<SpeciesRecord>& records)
  {
    auto abu = openTable(folder + "qdabund.dbf");
    for (const SpeciesRecord& r : records) {
      abu->appendBlank();
      abu->putDouble("RELEVE_NR", static_cast<double>(r.releve));
      abu->putDouble("SPECIES_NR", r.species);
      abu->putDouble("LAYER", r.layer);
      abu->putString("COVER_CODE", r.cover);
      abu->commit();
    }
    abu->close();
  }

  // Joins number and message into one string, such as "4: Salttype 'Xq' ...". The number is
  // trimmed so that padding plays no part in the comparison.
  std::vector<std::string> logged()
  {
    std::vector<std::string> lines;
    for (const ErrorLine& line : log.Lines())
      lines.push_back(xbase_text::trim(line.releveNr) + ": " + line.message);
    return lines;
  }

  // Members are built in the order written here. The initialisers of scan and log call dir.path(),
  // so dir has to stay before them.
  TempDir dir;
  TestUi ui;
  ScanFixture scan{dir.path(), true};
  ERRORS log{dir.path() + "tmp/"};
  FLORA flora;
};

// A line of the table: its key, its title and the cells of the six columns.
std::string row(const std::string& key, const std::string& title, const std::vector<std::string>& cells)
{
  // Each cell is followed by a tab, the last one too. An empty key still gives its tab, so the
  // line then starts with one.
  std::string line = key + "\t" + title + "\t";
  for (const std::string& cell : cells)
    line += cell + "\t";
  return line + "\r\n";
}

// A group title has an empty key and no relevé cells, so it ends after its own tab.
std::string title(const std::string& text) { return "\t" + text + "\t\r\n"; }

// A species line's key is the species number in five places followed by the layer: species 101 in
// layer 6 gives "  1016". The same species in layer 1 has the key "  1011" and stands under
// another title.
TEST_F(SaltTable, ColumnsFollowTheTypesAndSpeciesFollowTheOrderTable)
{
  std::string text;
  ASSERT_TRUE(saltTableText(text));
  // Columns: 9 (not found, an empty type), the three "Brak Bpj" in the
  // selection's order (2 common, 2 private, 3), "Water Wzm" (1), and "Xq" (4),
  // which the type table lacks.
  const std::string expected =
      row("", "Opnamenummer", {"", "2", "2", "3", "1", "4"}) +
      row("", "Hoofdtype", {"", "Brak", "Brak", "Brak", "Water", ""}) +
      row("", "Salt-code", {"", "Bpj", "Bpj", "Bpj", "Wzm", "Xq"}) +
      row("", "Jaar", {"", "2021", "2022", "", "2023", ""}) +
      row("", "Maand", {"", "05", "07", "", "06", ""}) +
      row("", "Lengte", {"", "", "", "", "2.5", ""}) +
      row("", "Bedekking totaal, excl. algen (%)", {"", "55", "60", "", "80", ""}) +
      row("", "Gem. hoogte hoge kruidl (cm)", {"", "", "", "40", "", ""}) +
      row("", "Bedekking moslaag (%)", {"", "", "", "", "5", ""}) +
      row("", "Aantal soorten", {"", "1", "2", "2", "1", "1"}) +
      row("", "VMH-type", {"", "VMH1", "VMH1", "VMH1", "VMH2", ""}) +
      row("", "Syntaxon VvN", {"", "Syn B", "Syn B", "Syn B", "Syn W", ""}) +
      row("", "Bedreigingscategorie", {"", "EB", "EB", "EB", "", ""}) +
      row("", "TMap-code", {"", "T1", "T1", "T1", "", ""}) +
      row("", "AnnexI", {"", "H1330", "H1330", "H1330", "H1110", ""}) +
      row("", "", {"", "", "", "", "", ""}) +
      title("Pioniersoorten van de kwelder") +
      row("  1016", "Puccinellia maritima", {"", "", "1", "", "", ""}) +
      title("Soorten van de lage kwelder") +
      // The synonym 107 of relevé 4 counts as 100; the counts scale shows its number.
      row("  1006", "Salicornia europaea", {"", "1", "", "123", "2", "1"}) +
      title("Overige soorten") +
      row("  1036", "Limonium vulgare", {"", "", "", "7", "", ""}) +
      row("  1011", "Puccinellia maritima", {"", "", "+", "", "", ""}) +
      row("  1026", "Spergularia media", {"", "", "r", "", "", ""});
  EXPECT_EQ(text, expected);
  // The comparison above already rules these titles out; searching for each one names the row that
  // slipped in.
  for (const char* never : {"Bedekking kaal, incl. algen (%)", "Bedekking lage struiklaag (%)", "Bedekking hoge kruidlaag (%)",
                            "Bedekking lage kruidlaag (%)", "Dikte strooisellaag (cm)", "Aspect structuur(type)"})
    EXPECT_EQ(text.find(never), std::string::npos) << never;
  // Steps from one CRLF to the next and looks at the character before it, which must be the tab
  // after the last cell.
  for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    EXPECT_EQ(text[end - 1], '\t') << "line " << text.substr(start, end - start);
  // The unknown types are named relevé by relevé, and told once.
  EXPECT_EQ(logged(), (std::vector<std::string>{"4: Salttype 'Xq' niet gevonden in opzoektabel",
                                                "9: Salttype '' niet gevonden in opzoektabel"}));
  EXPECT_EQ(ui.texts("info"),
            std::vector<std::string>{"Salttype niet gevonden in opzoektabel bij 2 opname(n); zie het berichtenvenster"});
  EXPECT_TRUE(ui.texts("alert").empty());
  // The export must give back its work areas; an alias still in use would show a table left open.
  EXPECT_FALSE(Workspace::instance().used("vegtypen"));
  EXPECT_FALSE(Workspace::instance().used("hab"));
}

// Anything kept from the first run, such as columns or species counts, would make the second text
// differ.
TEST_F(SaltTable, EachRunBuildsItsTableAnew)
{
  std::string first, second;
  ASSERT_TRUE(saltTableText(first));
  ASSERT_TRUE(saltTableText(second));
  EXPECT_EQ(first, second);
}

TEST_F(SaltTable, MissingPiecesWriteNothing)
{
  const std::string file = dir.path() + "out/salt.xlsx";
  const struct
  {
    const char* name;
    std::string remove;
    std::string alert;
  } cases[] = {
      {"type table", "salttypen.dbf", "Unable to open '" + saltDir() + "salttypen.dbf'"},
      {"species order", "saltspeciesorder.dbf", "Unable to open '" + saltDir() + "saltspeciesorder.dbf'"},
  };
  // Each case moves one table aside, tries the export without it and then with a stub, and puts
  // the table back so that the next case lacks only its own.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui.clear();
    const std::string aside = dir.path() + "aside.dbf";
    std::filesystem::rename(saltDir() + c.remove, aside);
    EXPECT_FALSE(EXP_SALTTABLE(file));
    EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{c.alert});
    EXPECT_FALSE(std::filesystem::exists(file));
    // A table cut short says the same.
    ui.clear();
    // A DBF file starts with a 32-byte header followed by 32 bytes per field, so 40 bytes break
    // off inside the first field description.
    dir.write("Salt/" + c.remove, TempDir::read(aside).substr(0, 40));
    EXPECT_FALSE(EXP_SALTTABLE(file));
    EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{c.alert});
    EXPECT_FALSE(std::filesystem::exists(file));
    // The rename replaces the stub that still lies at the target.
    std::filesystem::rename(aside, saltDir() + c.remove);
  }
  // A selected database without the type field: nothing is keyed there.
  ui.clear();
  // One selected database without the field stops the whole export, although both Kwelder
  // databases have it. The unknown types found there are not reported either.
  scan.add("Duin", testDictionary(0), 1, 0);
  EXPECT_FALSE(EXP_SALTTABLE(file));
  EXPECT_EQ(ui.texts("alert"),
            std::vector<std::string>{"Veld 'SALT2009' ontbreekt in de database. Export wordt afgebroken"});
  EXPECT_TRUE(ui.texts("info").empty());
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(SaltTable, TheExportDialogWritesAWorkbookOfTextCells)
{
  const std::string file = dir.path() + "out/salt.xlsx";
  // The answer is set before the call, because EXPORT_ asks for the file name while it runs.
  ui.answerText(file);
  EXPORT_(38);
  ASSERT_EQ(ui.texts("file"), std::vector<std::string>{"Excel table (*.xlsx) |*.xlsx|"});
  EXPECT_TRUE(ui.lastFileDialogWasSave());
  EXPECT_EQ(ui.texts("wait"), std::vector<std::string>{"Export to SALT table..."});
  ASSERT_TRUE(std::filesystem::exists(file));
  // The filter options ask for tabs between fields and double quotes around text, so a cell stored
  // as a number would show up without quotes.
  const std::string csv =
      convertWithLibreOffice(file, "csv:Text - txt - csv (StarCalc):9,34,76,1", ".csv", dir.path());
  ASSERT_FALSE(csv.empty()) << "soffice is installed by scripts/install-deps.sh";
  const std::string sheet = TempDir::read(csv);
  // Every cell is text: the relevé numbers and the counts are quoted.
  EXPECT_EQ(sheet.substr(0, sheet.find('\n')), "\t\"Opnamenummer\"\t\t\"2\"\t\"2\"\t\"3\"\t\"1\"\t\"4\"");
  // The key keeps its leading blanks in the workbook, and an empty cell leaves two tabs side by
  // side.
  EXPECT_NE(sheet.find("\"  1006\"\t\"Salicornia europaea\"\t\t\"1\"\t\t\"123\"\t\"2\"\t\"1\""), std::string::npos)
      << sheet;

  // Cancelling the file choice writes nothing.
  std::filesystem::remove(file);
  // Clearing drops the wait text of the first export, which would otherwise be found below. An
  // empty list then shows that the cancelled call stopped before the work began.
  ui.clear();
  ui.answerCancel();
  EXPORT_(38);
  EXPECT_TRUE(ui.texts("wait").empty());
  EXPECT_FALSE(std::filesystem::exists(file));
}

} // namespace
