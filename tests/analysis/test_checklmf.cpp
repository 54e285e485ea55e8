/*
 * Runs CHECKLMF_ over small databases built per test and compares the numbered findings it logs,
 * and the corrections it writes to the tables, with what is expected. A test gives its plots to
 * open(), which fills them up with harmless defaults and opens the tables; run() performs the
 * check and collects the log, and stored() and records() read the tables afterwards. The check
 * reaches log, administration and dictionary through globals, so these have to be set before a
 * run. Tests with several cases call reopen() for each.
 */
#include "analysis/checklmf.h"

#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "analysis_fixture.h"
#include "databases/tadmin.h"
#include "db_builder.h"
#include "foundation/log/errors.h"
#include "foundation/tables/workspace.h"
#include "maps/national_grid.h"
#include "platform/table/work_area.h"
#include "time_series_fixture.h"

namespace {

// One relevé: header values by field name over the defaults of a relevé without findings, and its species.
struct Plot
{
  long number;
  std::map<std::string, std::string> values;
  // A Plot that leaves this out has one record of species 1, matching the default AANT_SRT of 1.
  // An explicit {} in this place means no species at all.
  std::vector<analysis_fixture::Record> species = {{1, "c"}};
};

struct Finding
{
  long releve;
  int number;
  std::string text;
};

// The monitoring layout of the fixture: the 36 standard fields, then these at 37 to 56.
const char* const kExtras[] = {"FGR",       "BEGR_TYPE", "BEHEER1",  "BEHEER2", "PQ_NR",      "STARTJAAR", "EINDE",
                               "IPI",       "PROVINCIE", "AANT_SRT", "CRYPTOGAM", "COV_ONBEGR", "STRAAL",  "X50",
                               "X51",       "X52",       "X53",      "X54",     "X55",        "X56"};

class MonitoringCheck : public AnalysisTest
{
protected:
  void SetUp() override
  {
    global.aCoverScales = time_series_fixture::seriesScales();
    makeList("Lmf",
             {{1, "A", "Alpha", "Alpha alpha", false, 1, "", 1},
              {2, "B", "Bryum", "Bryum bryum", false, 2, "", 3},
              {3, "C", "Carex", "Carex carex", false, 3, "", 1},
              {51, "A", "Alpha syn", "Alpha synonym", true, 1, "", 1}},
             true, false, true);
    ASSERT_TRUE(flora.Set("Lmf"));
    access.cPopUpDir = dir.path() + "popup/";
    std::filesystem::create_directories(access.cPopUpDir);
    log = std::make_unique<ERRORS>(global.cTempDir);
    setOERRORS(log.get());
    lmfGridCode() = [](double x, double y) { return HOKNUMMER(x, y); };
  }
  void TearDown() override
  {
    // The global pointers are cleared because the administration and the log are members that end
    // with the fixture.
    setOADMIN(nullptr);
    admin.Close();
    setOERRORS(nullptr);
  }

  // The header fields of the layout, `without` one of them.
  static std::vector<DbfField> layout(const std::string& without = {})
  {
    // The fixture's standard header comes first. Leaving out one of the extra fields moves those
    // after it one place forward, which the refusal test uses.
    std::vector<DbfField> fields = fieldsOf(testDictionary(0).header);
    for (const char* name : kExtras) {
      const std::string n = name;
      if (n == without)
        continue;
      fields.push_back({n, n == "EINDE" || n == "AANT_SRT" || n == "COV_ONBEGR" ? 'N' : n == "STRAAL" ? 'N' : 'C',
                        n == "STRAAL" ? 6 : n.starts_with("X") ? 4 : n == "PQ_NR" ? 15 : 4,
                        n == "STRAAL" ? 2 : 0});
    }
    return fields;
  }

  void open(const std::vector<Plot>& plots, const std::string& without = {})
  {
    // A 2 by 2 plot of area 4 with covers and a species count that fit, so that a case shows just
    // the findings its own values cause.
    const std::map<std::string, std::string> defaults = {
        {"DATE", "20050614"}, {"COVERSCALE", "01"}, {"WIDTH", "2"},     {"LENGTH", "2"},   {"SURF_AREA", "4"},
        {"BEHEER1", "A"},     {"BEHEER2", "B"},     {"COV_TOTAL", "50"}, {"COV_HERBS", "50"}, {"COV_ONBEGR", "50"},
        {"AANT_SRT", "1"}};
    const std::vector<DbfField> fields = layout(without);
    std::vector<analysis_fixture::HeaderRow> rows;
    for (const Plot& p : plots) {
      std::map<std::string, std::string> values = p.values;
      // insert leaves keys that are there already, so the plot's values win over the defaults.
      // Inserting the other way round would undo the cases.
      values.insert(defaults.begin(), defaults.end());
      rows.push_back({p.number, values, p.species});
    }
    analysis_fixture::writeTables(database, fields, rows);
    ASSERT_TRUE(analysis_fixture::openDatabase(database));
    DictGroup header;
    for (const DbfField& f : fields) {
      // The dictionary repeats the table's fields in the same order. Entries are widened to 18
      // elements because the dictionary test assigns further attributes by index.
      DictEntry e = makeDef(2, f.name, f.type, f.length, f.decimals);
      e.resize(18);
      header.push_back(e);
    }
    global.aDict = {DictGroup{}, header};
    DbEntry entry;
    entry.name = "Lmf";
    entry.folder = database;
    global.aDbfSels = {entry};
    ASSERT_TRUE(admin.Open(entry, true, false));
    setOADMIN(&admin);
  }

  // A fresh database and message log for the next case.
  void reopen(const std::vector<Plot>& plots)
  {
    // Everything that holds the tables has to let go before the folder is removed: the global
    // pointer, then the administration, then the three work areas.
    setOADMIN(nullptr);
    admin.Close();
    for (const char* alias : {"hab", "abu", "rem"})
      Workspace::instance().close(alias);
    std::filesystem::remove_all(database);
    // run() reads the whole log, so without a new one the findings of the former case would be
    // counted again. The assignment destroys the old log, so setOERRORS must follow at once.
    log = std::make_unique<ERRORS>(global.cTempDir);
    setOERRORS(log.get());
    open(plots);
  }

  std::vector<Finding> run(LmfCheckOptions options = {})
  {
    SilentMeter meter;
    EXPECT_TRUE(CHECKLMF_(meter, options));
    std::vector<Finding> out;
    for (const ErrorLine& line : log->Lines())
      out.push_back({std::atol(line.releveNr.c_str()), line.type, line.message});
    return out;
  }
  static std::vector<int> numbers(const std::vector<Finding>& findings, long releve)
  {
    // The log's order is kept, so the expected lists test the sequence of the findings as well.
    std::vector<int> out;
    for (const Finding& f : findings)
      if (f.releve == releve)
        out.push_back(f.number);
    return out;
  }
  static std::string textOf(const std::vector<Finding>& findings, int number)
  {
    // Gives the first match of any relevé; when several have the same finding, the text is that of
    // the one logged first.
    for (const Finding& f : findings)
      if (f.number == number)
        return f.text;
    return {};
  }
  std::string stored(long releve, const char* field)
  {
    // Character values keep their padding. An unknown relevé gives an empty string, on which
    // std::stod in a caller throws.
    WorkArea& hab = *Workspace::instance().area("hab");
    for (hab.goTop(); !hab.eof(); hab.skip())
      if (static_cast<long>(hab.getDouble("RELEVE_NR")) == releve)
        return hab.getString(field);
    return {};
  }
  // The species records of a relevé as "species/layer/code", in record order.
  std::vector<std::string> records(long releve)
  {
    WorkArea& abu = *Workspace::instance().area("abu");
    // A scope or index order left on the work area would hide or reorder records; without them
    // they come as they lie in the table.
    abu.clearScope();
    abu.setOrder("");
    std::vector<std::string> out;
    for (abu.goTop(); !abu.eof(); abu.skip())
      if (static_cast<long>(abu.getDouble("RELEVE_NR")) == releve)
        out.push_back(std::to_string(static_cast<int>(abu.getDouble("SPECIES_NR"))) + "/" +
                      std::to_string(static_cast<int>(abu.getDouble("LAYER"))) + "/" + abu.getString("COVER_CODE"));
    return out;
  }

  std::unique_ptr<ERRORS> log;
  TADMIN admin;
};

} // namespace

TEST_F(MonitoringCheck, AHeaderTableWithoutTheLayoutIsRefused)
{
  open({{1, {}}}, "STARTJAAR");
  SilentMeter meter;
  // Called directly, as run() expects success. The refusal shows in the return value alone.
  EXPECT_FALSE(CHECKLMF_(meter, {}));
  EXPECT_TRUE(log->Lines().empty());
}

TEST_F(MonitoringCheck, PlotSize)
{
  // A radius of 2 gives pi * 4 = 12.57, so the first case passes and area 20 gives 24. In the
  // third the default sides stay beside radius 1 (23), and their area 4 is not 3.14 (24). The
  // ended relevé gets 6 for the species record it still has.
  const struct
  {
    const char* name;
    std::map<std::string, std::string> values;
    std::vector<int> findings;
  } cases[] = {
      {"radius 2 and its area", {{"STRAAL", "2"}, {"WIDTH", "0"}, {"LENGTH", "0"}, {"SURF_AREA", "12.57"}}, {}},
      {"radius 2 and area 20", {{"STRAAL", "2"}, {"WIDTH", "0"}, {"LENGTH", "0"}, {"SURF_AREA", "20"}}, {24}},
      {"radius and sides", {{"STRAAL", "1"}}, {23, 24}},
      {"nothing measured", {{"WIDTH", "0"}, {"LENGTH", "0"}, {"SURF_AREA", "0"}}, {22}},
      {"a length without width", {{"WIDTH", "0"}, {"LENGTH", "3"}}, {25}},
      {"a width without length", {{"WIDTH", "3"}, {"LENGTH", "0"}}, {26}},
      {"area and sides disagree", {{"SURF_AREA", "5"}}, {27}},
      {"an ended relevé is not measured", {{"EINDE", "1"}, {"WIDTH", "0"}, {"LENGTH", "0"}, {"SURF_AREA", "0"}}, {6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reopen({{1, c.values}});
    EXPECT_EQ(numbers(run(), 1), c.findings);
  }
}

TEST_F(MonitoringCheck, AreaOutsideThePlotTypesRangeAndAMissingArea)
{
  // 5 by 8 is 40, so the sides agree and just the range is missed. The second has sides but area
  // 0, so 2 * 3 = 6 can be filled in.
  open({{1, {{"BEGR_TYPE", "LB"}, {"WIDTH", "5"}, {"LENGTH", "8"}, {"SURF_AREA", "40"}}},
        {2, {{"WIDTH", "2"}, {"LENGTH", "3"}, {"SURF_AREA", "0"}}}});
  const std::vector<Finding> found = run();
  EXPECT_EQ(numbers(found, 1), std::vector<int>{28});
  EXPECT_EQ(textOf(found, 28), "Fout: Oppervlakte opname (40) valt buiten het voorgestelde bereik (50-625)");
  // The area of the sides is stored instead of a message, with a provenance update.
  EXPECT_TRUE(numbers(found, 2).empty());
  EXPECT_EQ(std::stod(stored(2, "SURF_AREA")), 6);
  EXPECT_TRUE(admin.lChanged());
}

TEST_F(MonitoringCheck, HeaderFields)
{
  // Findings depend on the defaults too: BEHEER1 is A, so a BEHEER2 of A repeats it, and a
  // COV_ONBEGR of 60 stands beside a COV_TOTAL of 50. Exposition V does not satisfy a slope, while
  // g needs none.
  const struct
  {
    const char* name;
    std::map<std::string, std::string> values;
    std::vector<int> findings;
  } cases[] = {
      {"date cut short", {{"DATE", "2005"}}, {11}},
      {"date that does not exist", {{"DATE", "20050230"}}, {12}},
      {"slope without exposition", {{"INCLINATIO", "10"}, {"EXPOSITION", "V"}}, {13}},
      {"exposition without slope", {{"EXPOSITION", "N"}}, {14}},
      {"flat is fine", {{"EXPOSITION", "g"}}, {}},
      {"tree cover without trees", {{"COV_TREES", "20"}}, {16}},
      {"bare ground above the rest", {{"COV_ONBEGR", "60"}}, {20}},
      {"the same management twice", {{"BEHEER2", "A"}}, {29}},
      {"quadrat of another province", {{"PQ_NR", "GR001"}, {"PROVINCIE", "FR"}}, {31}},
      {"a dune quadrat of any province", {{"PQ_NR", "dw001"}, {"PROVINCIE", "FR"}}, {}},
      {"covers far above the species", {{"COV_TOTAL", "80"}, {"COV_HERBS", "80"}, {"COV_ONBEGR", "10"}}, {35}},
      {"mosses not recorded", {{"CRYPTOGAM", "0"}}, {}},
      {"mosses recorded, none found", {{"CRYPTOGAM", "2"}, {"COV_MOSSES", "5"}}, {40}},
      {"mosses recorded without moss cover", {{"CRYPTOGAM", "4"}}, {40, 41}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reopen({{1, c.values}});
    EXPECT_EQ(numbers(run(), 1), c.findings);
  }
}

TEST_F(MonitoringCheck, SpeciesCountRaisedSilentlyAndOtherwiseReported)
{
  // Species 1 in two layers: one taxon, two records.
  open({{1, {{"AANT_SRT", "1"}}, {{1, "c"}, {1, "g", 9}}}, {2, {{"AANT_SRT", "5"}}}});
  const std::vector<Finding> found = run();
  EXPECT_TRUE(numbers(found, 1).empty());
  // The stored 1 equals the number of taxa and becomes 2, the number of records. For relevé 2, 5
  // against one species is reported instead.
  EXPECT_EQ(std::stod(stored(1, "AANT_SRT")), 2);
  EXPECT_EQ(numbers(found, 2), std::vector<int>{42});
  EXPECT_EQ(textOf(found, 42), "Waarschuwing: Aantal soorten (1) is niet gelijk aan waarde in veld 'Aantal soorten' (5)");
}

TEST_F(MonitoringCheck, WarningsOffLeaveOnlyErrorsAndTheQuadratDuplicates)
{
  const std::map<std::string, std::string> empty = {{"AANT_SRT", "3"}, {"COV_ONBEGR", "50"}};
  open({{1, empty, {}},
        {2, {{"PQ_NR", "PQ7"}, {"KM_HOK_X", "155"}, {"KM_HOK_Y", "463"}}},
        {3, {{"PQ_NR", "PQ7"}, {"KM_HOK_X", "155"}, {"KM_HOK_Y", "463"}}}});
  std::vector<Finding> found = run();
  EXPECT_EQ(numbers(found, 1), (std::vector<int>{7, 32, 33, 34, 42}));
  EXPECT_EQ(numbers(found, 3), (std::vector<int>{46, 50}));
  // A new log on the same database, so the second run is judged by its own lines.
  log = std::make_unique<ERRORS>(global.cTempDir);
  setOERRORS(log.get());
  LmfCheckOptions quiet;
  quiet.errors = quiet.warnings = false;
  found = run(quiet);
  EXPECT_TRUE(numbers(found, 1).empty());
  EXPECT_EQ(numbers(found, 3), std::vector<int>{46}) << "written whatever the levels";
}

TEST_F(MonitoringCheck, QuadratAgainstItsFirstReleve)
{
  const std::map<std::string, std::string> here = {{"PQ_NR", "PQ1"}, {"KM_HOK_X", "155"}, {"KM_HOK_Y", "463"}};
  auto with = [&](std::map<std::string, std::string> extra) {
    extra.insert(here.begin(), here.end());
    return extra;
  };
  open({{1, with({{"DATE", "20030614"}})},
        {2, with({{"DATE", "20050720"}, {"COUNTRY", "BE"}, {"SYNTAXON", "12A"}})},
        {3, with({{"DATE", "20060720"}, {"KM_HOK_X", "155.1"}})},
        // Ended: compared for its place only.
        {4, with({{"DATE", "20070720"}, {"KM_HOK_X", "155.2"}, {"COUNTRY", "DE"}, {"EINDE", "1"}}), {}}});
  const std::vector<Finding> found = run();
  EXPECT_TRUE(numbers(found, 1).empty());
  // 14 June and 20 July are 36 days apart in a year not divisible by 4.
  EXPECT_EQ(numbers(found, 2), (std::vector<int>{49, 51, 52}));
  EXPECT_EQ(textOf(found, 52), "Waarschuwing: Opname (1) beh. tot hetzelfde PQ (PQ1) verschilt meer dan 31 dagen (36) tov startjaar PQ");
  EXPECT_EQ(textOf(found, 51),
            "Fout: Opname (1) behor. tot hetzelfde PQ (PQ1) heeft een afwijkende waarde voor 'COUNTRY'");
  EXPECT_EQ(textOf(found, 49), "Waarschuwing: Opname (1) beh. tot hetzelfde PQ (PQ1) heeft afwijkende waarde voor 'SYNTAXON'");
  // Relevé 3 is compared with 1, not with 2, whose COUNTRY would differ and give 51. Its place is
  // 100 m off (48) and its date again 201 - 165 = 36 days (52).
  EXPECT_EQ(numbers(found, 3), (std::vector<int>{48, 52}));
  EXPECT_EQ(numbers(found, 4), (std::vector<int>{48}));
  // 31+28+31+30+31+14 = 165; in the leap year 2004, 1 March is 31+29+1 = 61. Month 13 gives 0.
  EXPECT_EQ(DAYINYEAR("20050614"), 165);
  EXPECT_EQ(DAYINYEAR("20040301"), 61);
  EXPECT_EQ(DAYINYEAR("20051301"), 0);
}

TEST_F(MonitoringCheck, PlotsOfOneRegionAndTypeCloseTogether)
{
  auto at = [](const char* x, const char* pq) {
    return std::map<std::string, std::string>{{"FGR", "DU1"}, {"BEGR_TYPE", "DU"}, {"IPI", "12"}, {"PQ_NR", pq},
                                              {"KM_HOK_X", x},  {"KM_HOK_Y", "463"}, {"DATE", "20050614"}};
  };
  open({{1, at("155", "A1")}, {2, at("155.3", "A2")}, {3, at("155.9", "A3")}, {4, at("155.1", "A1")}});
  LmfCheckOptions distances;
  // Relevés 1 and 4 share quadrat A1 but not the place, which the quadrat comparison would report
  // as well.
  distances.quadrats = false;
  const std::vector<Finding> found = run(distances);
  // 2 lies 300 m from 1; 4 is of 1's quadrat but 200 m from 2; 3 is 600 m from 2.
  EXPECT_EQ(numbers(found, 2), std::vector<int>{45});
  // Coordinates are in kilometres. The later relevé of a pair gets the message, which names the
  // other one; relevé 4 is 800 m from 3, so 45 comes once.
  EXPECT_EQ(numbers(found, 4), std::vector<int>{45});
  EXPECT_TRUE(numbers(found, 3).empty());
  EXPECT_EQ(textOf(found, 45), "Waarschuwing: Opname (IPI=12) ligt binnen 500 meter (300 meter) van opname 1 (IPI=12)");
}

TEST_F(MonitoringCheck, RegionsOfTheGridSquare)
{
  // The region table is keyed by the first four characters of the grid code. Two rows with this
  // key give the square two regions.
  const std::string key = HOKNUMMER(155, 463).substr(0, 4);
  auto geo = createAndOpen(access.cPopUpDir + "geocontr.dbf", {{"BLOK", 'C', 4, 0}, {"FGR", 'C', 3, 0}});
  for (const char* fgr : {"HZ1", "DU2"}) {
    geo->appendBlank();
    geo->putString("BLOK", key);
    geo->putString("FGR", fgr);
  }
  geo->close();
  auto place = [&](const char* fgr, const char* x, const std::string& block) {
    return std::map<std::string, std::string>{{"FGR", fgr}, {"KM_HOK_X", x}, {"KM_HOK_Y", "463"}, {"BLOK", block}};
  };
  open({{1, place("HZ1", "155", key + "0101")},
        {2, place("HZ3", "155", key)},
        {3, place("RI1", "155", "")},
        {4, place("", "155", "")},
        {5, place("HZ1", "30", "9999")}});
  LmfCheckOptions geography;
  geography.distances = geography.quadrats = false;
  const std::vector<Finding> found = run(geography);
  EXPECT_TRUE(numbers(found, 1).empty()) << "BLOK is sought with the table's four characters";
  EXPECT_TRUE(numbers(found, 2).empty());
  // HZ3 is not listed for the square, but HZ1 starts with the same two letters and is stored
  // without a finding. RI1 resembles neither listed code, so it is reported with both.
  EXPECT_EQ(stored(2, "FGR"), "HZ1 ") << "the code of the same region kind";
  EXPECT_EQ(numbers(found, 3), std::vector<int>{43});
  EXPECT_EQ(textOf(found, 43), "Waarschuwing: FGR (RI1) mogelijk fout; correct is/zijn HZ1 of DU2");
  EXPECT_TRUE(numbers(found, 4).empty());
  EXPECT_EQ(numbers(found, 5), (std::vector<int>{21, 44}));
}

TEST_F(MonitoringCheck, SpeciesRecordsAndTheirCorrections)
{
  open({{1, {}, {{3, "c"}, {3, "c"}, {2, "c", 5}, {1, "c", 0}, {77, "c"}, {3, "q", 9}}},
        // Synonym 51 of species 1: replaced in layer 6, left in layer 9 where 1 already is.
        {2, {{"AANT_SRT", "3"}}, {{51, "c"}, {51, "g", 9}, {1, "g", 9}}},
        // A count of 3105 is stored as a blank and a control byte.
        {3, {{"COVERSCALE", "99"}}, {{1, SQZN2(3105)}}},
        {4, {}, {{1, " c"}}},
        {5, {{"EINDE", "1"}}, {{1, "c"}}}});
  LmfCheckOptions species;
  species.header = false;
  // Relevé 1 was written as species 3, 3, 2, 1, 77, 3, yet its findings come by species number: 3
  // for layer 0, 2 for layer 5, 1 for the double record, 5 for code q, 4 for species 77.
  const std::vector<Finding> found = run(species);
  // In the records' order: 1 in layer 0, 2 in layer 5, 3 twice, 3 with "q", the unknown 77.
  EXPECT_EQ(numbers(found, 1), (std::vector<int>{3, 2, 1, 5, 4}));
  EXPECT_EQ(textOf(found, 5), "Fout: Onbekende bedekkingscode 'q' bij 'Carex carex'");
  EXPECT_EQ(textOf(found, 2), "Fout: Vegetatielaag 5 bij 'Bryum bryum' niet geldig");
  EXPECT_EQ(numbers(found, 2), std::vector<int>{1});
  // Replacing 51 by 1 in layer 9 would make a second 1/9, so that synonym stays and finding 1
  // reports it.
  EXPECT_EQ(records(2), (std::vector<std::string>{"1/6/c ", "51/9/g ", "1/9/g "}));
  ASSERT_EQ(SQZN2(3105)[0], ' ');
  EXPECT_EQ(records(3), std::vector<std::string>{"1/6/" + SQZN2(3105)}) << "count bytes keep their blank";
  // An ordinary code loses its leading blank and is padded behind, unlike the count above, whose
  // blank is part of the value.
  EXPECT_EQ(records(4), std::vector<std::string>{"1/6/c "});
  EXPECT_EQ(numbers(found, 5), std::vector<int>{6});
}

TEST_F(MonitoringCheck, WithoutTheEditRightNothingIsCorrected)
{
  // With the right to edit, the tests above see synonym 51 become 1, a blank before a code dropped
  // and area 0 filled in as 6. Here each stays as written.
  access.nLevel = 3;
  open({{1, {{"AANT_SRT", "2"}}, {{51, "c"}, {1, " g", 9}}},
        {2, {{"WIDTH", "2"}, {"LENGTH", "3"}, {"SURF_AREA", "0"}}}});
  const std::vector<Finding> found = run();
  EXPECT_TRUE(found.empty());
  EXPECT_EQ(records(1), (std::vector<std::string>{"51/6/c ", "1/9/ g"}));
  EXPECT_EQ(std::stod(stored(2, "SURF_AREA")), 0);
  EXPECT_FALSE(admin.lChanged());
}

TEST_F(MonitoringCheck, DictionaryFieldsAndQuietValidators)
{
  open({{1, {{"AUTHOR", "XX"}, {"COUNTRY", "QQ"}}}});
  // Changed after open(), which rebuilds the dictionary, and before Compile(), which has to see
  // the validator text. The attribute constants count from one, hence the minus 1.
  auto& header = global.aDict[1];
  header[9][dict::kMandatory - 1] = XbValue::logical(true);              // AUTHOR
  header[9][dict::kValidator - 1] = XbValue::text("CHECK_2(1, .F.)");
  header[11][dict::kFieldList - 1] = XbValue::number(2);                  // COUNTRY
  header[1][dict::kMandatory - 1] = XbValue::logical(true);              // REFERENCE, empty
  // Lists are numbered from one as well: COUNTRY's number 2 is the list with NL and BE, which
  // lacks QQ.
  global.aHelpLst = {{{XbValue::text("JS")}}, {{XbValue::text("NL")}, {XbValue::text("BE")}}};
  global.Compile();
  ASSERT_TRUE(global.aCompileErrors.empty());
  // Cleared so that the last check sees just the alerts raised during the run.
  testUi.clear();
  const std::vector<Finding> found = run();
  EXPECT_EQ(numbers(found, 1), (std::vector<int>{8, 9, 10}));
  EXPECT_EQ(textOf(found, 8), "Fout: Verplicht veld 'REFERENCE' is leeg");
  EXPECT_EQ(textOf(found, 9), "Waarschuwing: Waarde (QQ) komt niet voor in de lijst 'COUNTRY'");
  EXPECT_EQ(textOf(found, 10), "Fout: Invoer veld 'AUTHOR' (XX) niet correct");
  EXPECT_TRUE(testUi.texts("alert").empty()) << "the validator shows nothing";
}
