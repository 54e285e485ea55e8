/*
 * Checks the import of species lists, where a line holds relevé number, species name, layer and
 * cover. A SpeciesDB scans the file, matches the names, and maps cover and layer codes to those of
 * the database; InputOke then judges the mapping and Complete writes the relevés and their
 * species. Most tests drive these steps through prepare, while others go through IMPORT_ with a
 * function in place of the dialog. Results are read back from the database, and questions, alerts
 * and log lines from the fixture.
 */
#include "import/speciesdb.h"

#include <random>

#include "foundation/settings/access.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "free_format_fixture.h"
#include "import_front/import.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "species/species.h"

namespace {

// Species numbers of the demo list.
constexpr long kCalluna = 55;
constexpr long kErica = 56;
constexpr long kCarexNigra = 127;

// The digit in front is the layer number that ends up in the species record: 6 here, 1 for the
// high tree layer.
const char* const kHerbLayer = "6 - Herb layer (hl)";
const char* const kTreeLayer = "1 - Tree layer (high) (t1)";

class SpeciesDb : public FreeFormatTest
{
protected:
  void TearDown() override
  {
    // The hook is shared between tests; one left behind would answer for the dialog in the next.
    speciesdb::dialog() = {};
    FreeFormatTest::TearDown();
  }

  // Scans and translates `text`; the layer code "hl" goes to the herb layer
  // and "t1" to the high tree layer.
  bool prepare(SpeciesDB& db, const std::string& text, const std::string& scale = "01")
  {
    // The order is fixed by what each step needs: the scan collects names and codes, TransSpecies
    // looks up those names, and SelectScale fills in targets for the cover codes found. InputOke
    // and Complete are left to the test, so that it can look at the mapping first.
    db.New(write("list.txt", text));
    if (!db.ScanFile())
      return false;
    db.TransSpecies();
    db.SelectScale(scale);
    // Other codes keep the target they already have, such as "0 - No layer" for an empty cell.
    for (CodeMapping& layer : db.aLayer)
      layer.target = layer.source == "hl" ? kHerbLayer : layer.source == "t1" ? kTreeLayer : layer.target;
    return true;
  }

  // Gives 0 for a name that was scanned but not matched, and -1 for a name that is not in the
  // scanned list at all.
  long numberOf(const SpeciesDB& db, const std::string& name) const
  {
    for (const TmpSpecRow& row : db.tmpspec)
      if (row.nameSource == name)
        return row.speciesNr;
    return -1;
  }

  bool databaseEmpty() const { return releveNumbers().empty() && speciesRecords().empty(); }
};

TEST(SpeciesDbText, TransNameWorksOnWholeWords)
{
  const struct
  {
    const char* name;
    int mode;
    const char* expected;
  } cases[] = {
      {"Carex nigra var juncea", 1, "Carex nigra v. juncea"},
      {"Carex nigra var. juncea", 1, "Carex nigra v. juncea"},
      {"Coronilla varia", 1, "Coronilla varia"},
      {"Festuca rubra ssp. commutata", 1, "Festuca rubra s. commutata"},
      {"Rubus sp.", 1, "Rubus species"},
      {"Rubus fruticosus agg.", 1, "Rubus fruticosus ag."},
      {"Rubus Agg.", 1, "Rubus Agg."},
      {"Festuca rubra s. commutata", 2, "Festuca rubra commutata"},
      {"Carex nigra v. juncea", 2, "Carex nigra juncea"},
      {"Salix s.lat", 2, "Salix s.lat"},
  };
  // Mode 1 brings rank words to one short form and mode 2 leaves them out. Only whole words count,
  // so varia keeps its var and s.lat its s; case counts too, which is why Agg. stays.
  for (const auto& c : cases)
    EXPECT_EQ(SpeciesDB::TransName(c.name, c.mode), c.expected) << c.name << " mode " << c.mode;
}

TEST(SpeciesDbText, CellsAreTrimmedAndFreedOfOnePairOfQuotes)
{
  EXPECT_EQ(SpeciesDB::CleanArray({" 12 ", "\"Calluna vulgaris\"", "'hl'", "\"\"3\"\"", "\"half"}),
            (std::vector<std::string>{"12", "Calluna vulgaris", "hl", "\"3\"", "\"half"}));
  // Starts at a value IsNum would not give, so the 2 below must have been written by the call.
  int decimals = -1;
  EXPECT_TRUE(SpeciesDB::IsNum("-12.25", &decimals));
  EXPECT_EQ(decimals, 2);
  EXPECT_FALSE(SpeciesDB::IsNum("12a"));
  EXPECT_FALSE(SpeciesDB::IsNum(""));
}

TEST_F(SpeciesDb, ImportWritesTheMappedOccurrences)
{
  const std::string text = "1;Calluna vulgaris;hl;3\r\n"
                           "1;\"Erica tetralix\";;+;extra cell\r\n"
                           "1;Calluna vulgaris;t1\r\n"  // three cells: ignored
                           "2;Planta ignota;hl;1\r\n"
                           "2;'Calluna vulgaris';t1;1\r\n"
                           "3;Planta ignota;hl;2\r\n"
                           "999999;Erica tetralix;hl;r\r\n";
  SpeciesDB db;
  ASSERT_TRUE(prepare(db, text));
  // The names are compared after their quotes are gone: 'Calluna vulgaris' in quotes and without
  // are one entry.
  ASSERT_EQ(db.tmpspec.size(), 3u);
  EXPECT_EQ(numberOf(db, "Calluna vulgaris"), kCalluna);
  EXPECT_EQ(numberOf(db, "Planta ignota"), 0);
  ASSERT_EQ(db.aLayer.size(), 3u);  // "", "hl", "t1"
  EXPECT_EQ(db.aLayer[0].target, "0 - No layer");
  // Every code of the list is a Braun-Blanquet code: mapped to itself.
  for (const CodeMapping& cover : db.aCover)
    EXPECT_EQ(cover.target, cover.source);
  ASSERT_TRUE(db.InputOke());
  ASSERT_TRUE(db.Complete());
  // Relevé 3 holds nothing but an unmatched name and is still created, without species. 999999 is
  // the highest number taken without a question.
  EXPECT_EQ(releveNumbers(), (std::vector<long>{1, 2, 3, 999999}));
  EXPECT_EQ(headerValue(2, "COVERSCALE"), "01");
  EXPECT_EQ(speciesRecords(), (std::multiset<SpeciesRecord>{{1, kCalluna, "3", 6}, {1, kErica, "+", 0},
                                                            {2, kCalluna, "1", 1}, {999999, kErica, "r", 6}}));
  // An unmatched name is logged once, whatever number of lines hold it.
  EXPECT_EQ(logMessages(), std::vector<std::string>{"Species 'Planta ignota' is not in the species list: left out"});
  EXPECT_TRUE(tablesFree());
}

TEST_F(SpeciesDb, CoverMappingIsCheckedBeforeAnythingIsWritten)
{
  const struct
  {
    const char* name;
    const char* scale;
    const char* covers;  // the two cover codes of the list
    bool answer;         // to the zero question, when asked
    bool asked;
    bool accepted;
  } cases[] = {
      {"code scale, all codes known", "01", "3 +", false, false, true},
      {"code scale, one unmapped code", "01", "3 x", false, false, false},
      {"percentage with a zero, accepted", "00", "0 12", true, true, true},
      {"percentage with a zero, refused", "00", "00 12", false, true, false},
      {"counts without zero", "99", "4 12", false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui.clear();
    const auto covers = xbase_text::splitWords(c.covers);
    SpeciesDB db;
    ASSERT_TRUE(prepare(db, "1;Calluna vulgaris;hl;" + covers[0] + "\r\n1;Erica tetralix;hl;" + covers[1] + "\r\n",
                        c.scale));
    // The answer has to be waiting before InputOke runs, since the question comes up inside that
    // call.
    if (c.asked)
      c.answer ? ui.answerYes() : ui.answerNo();
    EXPECT_EQ(db.InputOke(), c.accepted);
    EXPECT_EQ(ui.sawText("Zero values for cover found. Accept?"), c.asked);
    // There are two ways to be refused. A code without a target, x in scale 01, brings this alert;
    // a refused zero, 00 in scale 00, ends with the question and no alert.
    EXPECT_EQ(ui.sawText("Empty cover values found"), !c.accepted && !c.asked);
  }
  SpeciesDB none;
  EXPECT_FALSE(none.InputOke());
  EXPECT_EQ(ui.texts("alert").back(), "No cover scale selected");
  // Holds for the accepted mappings as well: InputOke only judges, and writing is left to
  // Complete.
  EXPECT_TRUE(databaseEmpty());
}

TEST_F(SpeciesDb, PercentagesAndCountsAreReadAsNumbers)
{
  SpeciesDB db;
  ASSERT_TRUE(prepare(db, "1;Calluna vulgaris;hl;0,5\r\n1;Erica tetralix;hl;12.6\r\n", "00"));
  // The decimal comma is read as a point and the zero before it is dropped; from 1 up the value is
  // rounded to a whole number, so 12.6 becomes 13.
  EXPECT_EQ(db.aCover[0].target, ".5");
  EXPECT_EQ(db.aCover[1].target, "13");
  // Another scale can be chosen on the same scan, without reading the file again.
  db.SelectScale("99");
  EXPECT_EQ(db.aCover[1].target, "13");
}

// Below 1 a percentage keeps one decimal; one that rounds to 1 is 1, never ".0".
TEST_F(SpeciesDb, PercentagesJustBelowOneAreOne)
{
  // Rounding to one decimal comes first: 0.94 becomes .9, but 0.95 becomes 1.0 and is written as
  // 1.
  const std::map<std::string, std::string> expected = {
      {"0.05", ".1"}, {"0.5", ".5"}, {"0.94", ".9"}, {"0.95", "1"}, {"0,97", "1"}, {"0.99", "1"}, {"1.4", "1"}};
  std::string text;
  // The lines repeat one species in one relevé, which does no harm here because Complete is never
  // called.
  for (const auto& [source, target] : expected)
    text += "1;Calluna vulgaris;hl;" + source + "\r\n";
  SpeciesDB db;
  ASSERT_TRUE(prepare(db, text, "00"));
  std::map<std::string, std::string> mapped;
  for (const CodeMapping& cover : db.aCover)
    mapped[cover.source] = cover.target;
  EXPECT_EQ(mapped, expected);
  // No target is a zero cover: nothing to ask about.
  EXPECT_TRUE(db.InputOke());
  EXPECT_FALSE(ui.sawText("Zero values for cover found. Accept?"));
}

TEST_F(SpeciesDb, RepeatedSpeciesAndLargeNumbersAsk)
{
  const struct
  {
    const char* name;
    const char* text;
    // True aborts the import; false leaves out only the current line and goes on with the next.
    std::vector<bool> answers;
    const char* question;
    std::multiset<SpeciesRecord> expected;
  } cases[] = {
      {"double species, skipped", "1;Calluna vulgaris;hl;3\r\n1;Calluna vulgaris;hl;1\r\n1;Erica tetralix;hl;1\r\n",
       {false}, "Double species found in releve 1. The current record can not be imported. Abort operation?",
       {{1, kCalluna, "3", 6}, {1, kErica, "1", 6}}},
      {"double species, abort", "1;Calluna vulgaris;hl;3\r\n1;Calluna vulgaris;hl;1\r\n1;Erica tetralix;hl;1\r\n",
       {true}, "Double species found in releve 1. The current record can not be imported. Abort operation?",
       {{1, kCalluna, "3", 6}}},
      // A relevé whose lines come back later is checked against its own species only.
      {"later lines of a relevé", "1;Calluna vulgaris;hl;3\r\n2;Erica tetralix;hl;1\r\n1;Erica tetralix;hl;+\r\n"
                                  "2;Erica tetralix;hl;r\r\n",
       {false}, "Double species found in releve 2. The current record can not be imported. Abort operation?",
       {{1, kCalluna, "3", 6}, {2, kErica, "1", 6}, {1, kErica, "+", 6}}},
      {"two layers", "1;Calluna vulgaris;hl;3\r\n1;Calluna vulgaris;t1;1\r\n", {}, "",
       {{1, kCalluna, "3", 6}, {1, kCalluna, "1", 1}}},
      {"number too large, skipped", "1000000;Calluna vulgaris;hl;3\r\n5;Erica tetralix;hl;1\r\n", {false},
       "Releve no. > 999.999 found! The current record can not be imported! Abort operation?", {{5, kErica, "1", 6}}},
      {"number too large, abort", "1000000;Calluna vulgaris;hl;3\r\n5;Erica tetralix;hl;1\r\n", {true},
       "Releve no. > 999.999 found! The current record can not be imported! Abort operation?", {}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own database, because the records are compared as a whole and would add
    // up otherwise.
    emptyDatabase("Case" + std::to_string(++n));
    ui.clear();
    for (const bool yes : c.answers)
      yes ? ui.answerYes() : ui.answerNo();
    SpeciesDB db;
    ASSERT_TRUE(prepare(db, c.text));
    db.Complete();
    // Aborting does not undo what was written before: the first Calluna line stays, while the
    // Erica line after the double is not reached. A double is the same species in the same layer
    // of a relevé, so hl and t1 together are fine.
    EXPECT_EQ(speciesRecords(), c.expected);
    EXPECT_EQ(ui.texts("yesno"), c.answers.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.question});
    EXPECT_TRUE(ui.allAnswersUsed());
  }
}

TEST_F(SpeciesDb, NumbersOutsideTheDatabaseRangeAreLeftOut)
{
  emptyDatabase("Ranged", 100, 200);
  SpeciesDB db;
  ASSERT_TRUE(prepare(db, "99;Calluna vulgaris;hl;3\r\n150;Erica tetralix;hl;1\r\n201;Erica tetralix;hl;1\r\n"));
  ASSERT_TRUE(db.Complete());
  // 99 and 201 lie just outside 100 to 200: neither gets a header or species, and each leaves a
  // line in the log.
  EXPECT_EQ(releveNumbers(), std::vector<long>{150});
  EXPECT_EQ(logMessages(), (std::vector<std::string>{"Releve number outside the range of the database (100 - 200)",
                                                     "Releve number outside the range of the database (100 - 200)"}));
}

TEST_F(SpeciesDb, AHandMatchedNameIsFoundNextTime)
{
  const std::string text = "1;Carex nigra var. juncea;hl;3\r\n";
  SPECIES::pickDialog = [](SPECIES&, const std::string&, std::optional<std::pair<long, int>>) {
    return std::optional<PickedSpecies>(PickedSpecies{kCarexNigra, 0, "Carex nigra"});
  };
  // Does the work of the dialog: a name still at 0 goes to the picker, then the scale is set,
  // checked and the list written. The names are scanned before this is called, so tmpspec is
  // filled.
  speciesdb::dialog() = [](SpeciesDB& db) {
    if (db.tmpspec[0].speciesNr == 0)
      db.PickSpecies(0);
    db.SelectScale("01");
    return db.InputOke() && db.Complete();
  };
  ui.answerText(write("list.txt", text));
  IMPORT_(11);
  // Layer 0, because this dialog gives the code hl no target, unlike prepare.
  EXPECT_EQ(speciesRecords(), (std::multiset<SpeciesRecord>{{1, kCarexNigra, "3", 0}}));
  // Next time the name memory finds it: no picker.
  SPECIES::pickDialog = [](SPECIES&, const std::string&, std::optional<std::pair<long, int>>) {
    ADD_FAILURE() << "the picker was asked again";
    return std::optional<PickedSpecies>();
  };
  // The list import wants an empty database, so the second round needs a new one. The remembered
  // name must therefore outlast the change of database.
  emptyDatabase("Second");
  SpeciesDB db;
  ASSERT_TRUE(prepare(db, text));
  EXPECT_EQ(numberOf(db, "Carex nigra var. juncea"), kCarexNigra);
  EXPECT_EQ(db.tmpspec[0].nameQd, "Carex nigra");
}

TEST_F(SpeciesDb, ANonEmptyDatabaseRefusesTheList)
{
  speciesdb::dialog() = [](SpeciesDB& db) {
    db.SelectScale("01");
    return db.Complete();
  };
  ui.answerText(write("list.txt", "1;Calluna vulgaris;hl;3\r\n"));
  IMPORT_(11);
  ASSERT_EQ(releveNumbers(), std::vector<long>{1});
  // Forgets the file question of the first import, so that the checks below see the second call
  // only.
  ui.clear();
  IMPORT_(11);
  EXPECT_EQ(ui.texts("stop"),
            std::vector<std::string>{"The database must be empty!\r\nYou may delete all releves or simply create a new one"});
  // The refusal comes before the file is asked for, which is why no second file name is waiting.
  EXPECT_TRUE(ui.texts("file").empty());
  EXPECT_EQ(speciesRecords().size(), 1u);
}

TEST_F(SpeciesDb, DamagedListsWriteOnlyWhatTheyHold)
{
  const std::string valid = "1;Calluna vulgaris;hl;3\r\n1;Erica tetralix;hl;+\r\n2;Erica tetralix;t1;1\r\n"
                            "3;Calluna vulgaris;hl;r\r\n";
  const std::multiset<SpeciesRecord> all = {
      {1, kCalluna, "3", 6}, {1, kErica, "+", 6}, {2, kErica, "1", 1}, {3, kCalluna, "r", 6}};
  std::vector<std::string> inputs;
  // Every proper beginning of the list, from no bytes at all to all but the last one.
  for (size_t cut = 0; cut < valid.size(); ++cut)
    inputs.push_back(valid.substr(0, cut));
  // A fixed seed gives the same damage on each run, so a failing input can be found again by its
  // number.
  std::mt19937 random(11);
  for (int flip = 0; flip < 40; ++flip) {
    std::string damaged = valid;
    damaged[random() % damaged.size()] = static_cast<char>(random() % 256);
    inputs.push_back(damaged);
  }
  // The length is given because the text holds NUL bytes; without it the string would end at the
  // first and be empty.
  inputs.push_back(std::string("\0\0\0;\x01\x02;\xff;\0", 11));
  for (size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE("input " + std::to_string(i));
    // A new database is made only when the input before left something behind; refused inputs
    // write nothing.
    if (!databaseEmpty())
      emptyDatabase("Damaged" + std::to_string(i));
    ui.clear();
    SpeciesDB db;
    // A list can be turned down by the scan or by the check of the mapping. Either way the user
    // sees exactly one alert and the database stays empty.
    if (!prepare(db, inputs[i]) || !db.InputOke()) {
      ASSERT_EQ(ui.texts("alert").size(), 1u);
      EXPECT_TRUE(databaseEmpty());
      continue;
    }
    // Whatever the user answers, the import never fails midway.
    for (int k = 0; k < 8; ++k)
      ui.answerNo();
    db.Complete();
    // The cut lists were added first, so their indexes lie below valid.size(). Their records can
    // be predicted: the cover is the last cell and one character long, so a cut line has it whole
    // or not at all. A changed byte may give another valid number or code, so those inputs are not
    // compared.
    if (i < valid.size()) {
      for (const SpeciesRecord& r : speciesRecords())
        EXPECT_EQ(all.count(r), 1u) << std::get<0>(r) << " " << std::get<1>(r);
    }
    EXPECT_TRUE(tablesFree());
  }
}

} // namespace
