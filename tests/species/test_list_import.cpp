/*
 * Imports species lists from DBF files and checks the rows stored, the messages shown and what
 * stays on disk after a failure. A test writes a source table, has PROPERIMPFILE open it as the
 * shared import area, runs the import with a filled-in choice and closes that area again. Finished
 * lists are read back row by row; after a refused import the species folder must be empty. Failed
 * writes and damaged sources go through the same path.
 */
#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "db_builder.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/cdencode.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/table_io.h"
#include "platform/table/work_area.h"
#include "species/flora_dialogs.h"
#include "species/species_list_import.h"
#include "species/species_list_table.h"
#include "species_fixture.h"

namespace fs = std::filesystem;

namespace {

// The source fields of most cases: names, a synonym flag, numbers (with a
// decimal, as some sources hold them) and codes.
const std::vector<DbfField> kSourceFields = {
    {"TAXON", 'C', 60, 0}, {"SYN", 'L', 1, 0}, {"NR", 'N', 9, 1}, {"CODE", 'C', 7, 0}, {"DUTCH", 'C', 30, 0}};

// The defaults let a case give only the leading members it needs.
struct SourceRow
{
  std::string name;
  bool synonym = false;
  // Text rather than a number, so a case can give exactly the digits it wants stored, such as
  // "99999.6" or "-0.4".
  std::string number{};
  std::string code{};
  std::string dutch{};
};

// A dialog that takes the prepared choice at once.
class ChoosingDialogs : public FloraDialogs
{
public:
  // The dialogs these tests do not need behave as if they had been cancelled.
  bool createList(const NameAction&) override { return false; }
  bool pickList(const std::string&, const std::vector<std::string>&, const NameAction&, int) override { return false; }
  bool renameList(const std::vector<std::string>&, const RenameAction&) override { return false; }
  bool synchronise(const std::vector<std::string>&, SyncChoice&) override { return false; }
  // Runs the action once and returns its result, so a choice the program refuses makes the whole
  // dialog fail instead of asking again. The title and field names are kept for the test to
  // compare.
  bool importList(const std::string& title, const std::vector<std::string>& fields, const ImportAction& run) override
  {
    shownTitle = title;
    shownFields = fields;
    return run(choice, nullptr, {});
  }
  // A layout of 0 or less counts as cancelled.
  bool exportLayout(int& chosen) override
  {
    chosen = layout;
    return layout > 0;
  }

  SpeciesListImport choice;
  int layout = 1;
  std::string shownTitle;
  std::vector<std::string> shownFields;
};

class ListImport : public SpeciesFixture
{
protected:
  ListImport() { setFloraDialogs(&dialogs); }
  // The body of a destructor runs before the members are destroyed, so the program lets go of the
  // dialogs while they still exist.
  ~ListImport() override { setFloraDialogs(nullptr); }

  // Returns the path of a closed table, ready to be opened by the import or changed on disk by the
  // test. The texts are stored as given, without conversion to a code page.
  std::string source(const std::vector<SourceRow>& rows, const std::string& name = "Source.dbf")
  {
    const std::string path = dir.file(name);
    EXPECT_TRUE(WorkArea::create(path, kSourceFields).isOk());
    TableStatus status;
    auto area = WorkArea::open(path, "fill", {false, false}, status);
    for (const SourceRow& r : rows) {
      area->appendBlank();
      area->putString("TAXON", r.name);
      area->putBool("SYN", r.synonym);
      area->putString("NR", r.number);
      area->putString("CODE", r.code);
      area->putString("DUTCH", r.dutch);
    }
    area->close();
    return path;
  }

  // Imports `rows` as list "Imported" with `choice` (name and name field filled in).
  bool import(const std::vector<SourceRow>& rows, SpeciesListImport choice)
  {
    choice.name = "Imported";
    choice.nameField = "TAXON";
    // Opens the source as the import area that the next call reads; without it there is nothing to
    // import.
    if (!PROPERIMPFILE(source(rows)))
      return false;
    // The result is kept until the area is closed, so a failed import does not leave the source
    // open for the next case.
    const bool ok = flora.Import(nullptr, {}, choice);
    Workspace::instance().close(kImportSource);
    return ok;
  }

  // Every row of a list: {SPECIES_NR, LETTERCODE, SHORTNAME, ABBREVIAT, AUTHOR, SYNONYM}, texts trimmed.
  std::vector<std::vector<std::string>> rowsOf(const std::string& list)
  {
    std::vector<std::vector<std::string>> rows;
    TableStatus status;
    auto area = WorkArea::open(paths::resolve(table(list)), "peek", {true, true}, status);
    // A list that cannot be opened gives no rows, so tests check the row count before using an
    // index where the number of rows is in question.
    if (!area)
      return rows;
    for (area->goTop(); !area->eof(); area->skip()) {
      std::string author;
      area->getMemo("AUTHOR", author);
      rows.push_back({std::to_string(intField(*area, "SPECIES_NR")), trimRight(area->getString("LETTERCODE")),
                      trimRight(area->getString("SHORTNAME")), trimRight(area->getString("ABBREVIAT")), author,
                      area->getBool("SYNONYM") ? "S" : ""});
    }
    return rows;
  }

  // No list of the name and nothing staged beside the lists.
  void expectNoList()
  {
    EXPECT_FALSE(fs::exists(folder("Imported"))) << "no list";
    // Looks at every entry, not only at the list's own name, so a staging folder under another
    // name is caught too. The test must not have made other lists beforehand.
    for (const auto& entry : fs::directory_iterator(species))
      ADD_FAILURE() << "left behind: " << entry.path();
  }

  ChoosingDialogs dialogs;
};

// Genus rows are declared to be included, which keeps the import from adding its own. The rows
// stored are then exactly those of the source.
SpeciesListImport withSynonyms()
{
  SpeciesListImport c;
  c.synonyms = true;
  c.synonymField = "SYN";
  c.genusIncluded = true;
  return c;
}

} // namespace

TEST_F(ListImport, WithoutNumbersSynonymsShareTheNumberBeforeThemUntilTheScanGivesThemTheirOwn)
{
  const std::vector<SourceRow> rows = {
      {"Poa  annua", false}, {"Poa vulgaris", true}, {"Carex nigra", false}, {"Carex fusca", true}};
  ASSERT_TRUE(import(rows, withSynonyms()));
  // The accepted names are counted 1 and 2, and a synonym repeats the number of the accepted row
  // before it. The middle value stays 0 until the scan fills it.
  EXPECT_EQ(numbers("Imported"), (std::vector<std::vector<int>>{{1, 0, 0}, {1, 0, 1}, {2, 0, 0}, {2, 0, 1}}));
  const auto imported = rowsOf("Imported");
  EXPECT_EQ(imported[0][4], "Poa annua") << "the name with doubled blanks made one";
  EXPECT_EQ(imported[0][3], "Poa annua");
  // The link to the valid taxon comes from the row order alone here, since no number field was
  // chosen.
  EXPECT_EQ(imported[1][2], "Poa annua") << "a synonym takes its valid taxon's short name";
  EXPECT_EQ(imported[1][1], imported[0][1]) << "and its letter code";
  EXPECT_FALSE(imported[0][1].empty()) << "letter codes are made when none are included";
  EXPECT_EQ(imported[1][4], "Poa vulgaris = Poa annua");

  flora.Scan();
  // The scan moves the shared number to the middle and numbers the synonyms from 50001 in record
  // order: {1, 0, 1} becomes {50001, 1, 1}.
  EXPECT_EQ(numbers("Imported"),
            (std::vector<std::vector<int>>{{1, 1, 0}, {50001, 1, 1}, {2, 2, 0}, {50002, 2, 1}}));
}

// The source's header names the code page of its text; without a mark it
// holds OEM 850. Either way the list stores the same OEM text.
TEST_F(ListImport, TheSourceIsReadInTheCodePageItsHeaderDeclares)
{
  const std::string name = "Erica \xD7watsonii";  // program text
  const std::string dutch = "Gewone dophei\xEB";
  const struct
  {
    // The language driver byte written into the DBF header.
    unsigned char mark;
    bool ansi;  // the source's bytes are Windows-1252, else OEM 850
  } cases[] = {{0x03, true}, {0x57, true}, {0x02, false}, {0x00, false}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mark));
    // Every source gets its own list name, since a name in use is refused.
    const std::string list = "Page" + std::to_string(++n);
    // Puts the same text into the source in either code page. The multiplication sign is D7 in
    // Windows-1252 and 9E in OEM 850, so reading with the wrong page would change the stored name.
    const auto bytes = [&c](const std::string& text) { return c.ansi ? text : codepage::ansiToOem(text); };
    const std::string file = source({{bytes(name), false, "", "", bytes(dutch)}}, list + ".dbf");
    // The mark is set once the table is closed, so it changes only how the finished bytes are
    // read.
    ASSERT_TRUE(markLanguageDriver(file, c.mark));
    SpeciesListImport choice;
    choice.name = list;
    choice.nameField = "TAXON";
    choice.commonNames = true;
    choice.commonField = "DUTCH";
    ASSERT_TRUE(PROPERIMPFILE(file));
    ASSERT_TRUE(flora.Import(nullptr, {}, choice));
    Workspace::instance().close(kImportSource);
    // The species and the genus row the import adds after it.
    TableStatus status;
    auto area = WorkArea::open(paths::resolve(table(list)), "peek", {true, true}, status);
    ASSERT_TRUE(area);
    std::vector<std::pair<std::string, std::string>> stored;
    for (area->goTop(); !area->eof(); area->skip())
      stored.emplace_back(trimRight(area->getString("ABBREVIAT")), trimRight(area->getString("NATIVENAME")));
    // One expectation serves all four marks. The second row is there because this choice does not
    // say that genus rows are included.
    EXPECT_EQ(stored, (std::vector<std::pair<std::string, std::string>>{
                          {codepage::ansiToOem(name), codepage::ansiToOem(dutch)}, {"Erica species", ""}}));
  }
}

TEST_F(ListImport, TheDialogRunsTheImportAndTheScanAfterIt)
{
  const std::string file = source({{"Poa annua"}, {"Carex nigra"}});
  dialogs.choice.name = "Imported";
  dialogs.choice.nameField = "TAXON";
  // Answers the question for the source file; the dialog object supplies everything else.
  testUi.answerText(file);
  ASSERT_TRUE(flora.ImportDlg());
  // The title shows the path in lower case and without its extension.
  EXPECT_EQ(dialogs.shownTitle, "Import species list " + codepage::lower(dir.path()) + "source");
  // All fields are offered, whatever their type; an unsuitable one is refused only after it has
  // been chosen.
  EXPECT_EQ(dialogs.shownFields, (std::vector<std::string>{"TAXON", "SYN", "NR", "CODE", "DUTCH"}));
  // Shown once the import has succeeded, so its absence further down proves that the refused
  // choices stopped earlier.
  EXPECT_TRUE(testUi.sawText("Finishing..."));
  EXPECT_EQ(flora.aFloras, std::vector<std::string>{"Imported"});
  EXPECT_EQ(Workspace::instance().area(kImportSource), nullptr) << "the source is closed";

  // A name in use, or a name field that cannot hold names, keeps the dialog asking.
  testUi.clear();
  // The choice still holds the name "Imported", which the first run has just created.
  testUi.answerText(file);
  EXPECT_FALSE(flora.ImportDlg());
  dialogs.choice.name = "Other";
  dialogs.choice.nameField = "NR";
  testUi.answerText(file);
  EXPECT_FALSE(flora.ImportDlg());
  EXPECT_EQ(testUi.texts("alert"), (std::vector<std::string>{"Name species list already in use",
                                                             "Field 'NR' can not hold species names!"}));
  EXPECT_FALSE(testUi.sawText("Finishing..."));

  // No file answer is prepared, because this level is refused before anything is asked.
  access.nLevel = 1;
  EXPECT_FALSE(flora.ImportDlg());
  EXPECT_EQ(testUi.texts("stop"), std::vector<std::string>{"Only the manager is allowed to import a species list"});
}

// Numbers must round to 1 up to and including 99999. The message gives the record, counted from 1,
// and the value as the source holds it, with one decimal.
TEST_F(ListImport, NumbersAndCodesThatCannotBeTakenStopTheImport)
{
  const struct
  {
    const char* name;
    std::vector<SourceRow> rows;
    // The complete text of the one message expected, including its line break.
    const char* stop;
  } cases[] = {
      {"number 0", {{"Poa annua", false, "1", "POA ANN"}, {"Carex nigra", false, "0", "CARENIG"}},
       "Species number = 0 is not accepted!\r\nRow 2: 0.0"},
      {"number 100000", {{"Poa annua", false, "100000", "POA ANN"}},
       "Species number > 100.000 is not accepted!\r\nRow 1: 100000.0"},
      {"negative number", {{"Poa annua", false, "1", "POA ANN"}, {"Carex nigra", false, "-5", "CARENIG"}},
       "Species number < 0 is not accepted!\r\nRow 2: -5.0"},
      // The list stores numbers in N 5: what rounds outside 1 .. 99999 cannot be held.
      {"rounds to 100000", {{"Poa annua", false, "99999.6", "POA ANN"}},
       "Species number > 100.000 is not accepted!\r\nRow 1: 99999.6"},
      {"rounds to 0", {{"Poa annua", false, "-0.4", "POA ANN"}}, "Species number = 0 is not accepted!\r\nRow 1: -0.4"},
      {"empty code", {{"Poa annua", false, "1", "POA ANN"}, {"Carex nigra", false, "2", ""}},
       "Empty species codes are not accepted!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testUi.clear();
    SpeciesListImport choice;
    choice.numbers = true;
    choice.numberField = "NR";
    choice.codes = true;
    choice.codeField = "CODE";
    EXPECT_FALSE(import(c.rows, choice));
    EXPECT_EQ(testUi.texts("stop"), std::vector<std::string>{c.stop});
    // The valid first row of several cases must not survive either: a stop takes back the whole
    // list.
    expectNoList();
  }
}

TEST_F(ListImport, RepeatedAcceptedNamesStopWhateverTheAnswersWhileRepeatedSynonymsPass)
{
  // "Poa annua" is accepted three times, which makes two repeats.
  const std::vector<SourceRow> rows = {{"Poa annua", false}, {"Poa vulgaris", true}, {"Poa annua", false},
                                       {"Poa vulgaris", true}, {"Poa annua", false}};
  for (const bool abort : {true, false}) {
    SCOPED_TRACE(abort ? "Yes" : "No");
    testUi.clear();
    if (abort)
      testUi.answerYes();
    else
      testUi.answerNo(2);
    EXPECT_FALSE(import(rows, withSynonyms()));
    const std::string question = "Species name(s) 'Poa annua' is not unique!\r\nDo you want abort this operation?";
    // Yes ends the check at the first repeat, so the question appears once; No lets it appear for
    // both. The import fails either way.
    EXPECT_EQ(testUi.texts("yesno"), std::vector<std::string>(abort ? 1 : 2, question));
    expectNoList();
  }
  // The same synonym twice below a single accepted name is imported without a stop.
  EXPECT_TRUE(import({rows[0], rows[1], rows[3]}, withSynonyms()));
}

// Carex has two species but gets one genus row, and it comes before Poa although Poa stands first
// in the source. The highest number used is 9, so the new rows get 10 and 11.
TEST_F(ListImport, GenusRowsTakeTheNumbersAboveTheHighestInNameOrder)
{
  SpeciesListImport choice;
  choice.numbers = true;
  choice.numberField = "NR";
  ASSERT_TRUE(import({{"Poa annua", false, "1"}, {"Carex acuta", false, "2"}, {"Carex nigra", false, "3"},
                      {"Juncus species", false, "9"}},
                     choice));
  const auto rows = rowsOf("Imported");
  // Four source rows and two genus rows. The count is asserted because the next lines index up to
  // 5.
  ASSERT_EQ(rows.size(), 6u) << "Juncus already has its genus row";
  EXPECT_EQ(rows[4], (std::vector<std::string>{"10", "CARE-SP", "Carex species", "Carex species", "Carex species", ""}));
  // The code is made of four letters of the genus and "-SP"; a genus of three letters is filled up
  // with a blank.
  EXPECT_EQ(rows[5], (std::vector<std::string>{"11", "POA -SP", "Poa species", "Poa species", "Poa species", ""}));
}

// Here the shared number 1 ties the synonyms to their accepted row. They give up their own code
// and take that of the valid taxon, so FESTNIG becomes FESTRUB.
TEST_F(ListImport, CompletingSynonymsAppendsTheValidNameOnceAndCopiesItsCodes)
{
  SpeciesListImport choice = withSynonyms();
  choice.numbers = true;
  choice.numberField = "NR";
  choice.codes = true;
  choice.codeField = "CODE";
  choice.commonNames = true;
  choice.commonField = "DUTCH";
  ASSERT_TRUE(import({{"Festuca rubra L.", false, "1", "FESTRUB", "Rood zwenkgras"},
                      {"Festuca nigrescens Lam.", true, "1", "FESTNIG"},
                      {"Festuca commutata = F. rubra", true, "1", "FESTCOM"}},
                     choice));
  const auto rows = rowsOf("Imported");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1], (std::vector<std::string>{"1", "FESTRUB", "Festuca rubra L.", "Festuca nigrescens Lam.",
                                               "Festuca nigrescens Lam. = Festuca rubra L.", "S"}));
  // Adding the valid name again would give a text with two equal signs, so this one is stored as
  // the source had it.
  EXPECT_EQ(rows[2][4], "Festuca commutata = F. rubra") << "already holds \" = \"";
  TableStatus status;
  auto area = WorkArea::open(table("Imported"), "peek", {true, true}, status);
  area->goTop();
  EXPECT_EQ(trimRight(area->getString("NATIVENAME")), "Rood zwenkgras");
}

TEST_F(ListImport, AProtectedListStoresItsNamesScrambledAndIsReadAsProtected)
{
  SpeciesListImport choice;
  choice.protect = true;
  choice.genusIncluded = true;
  ASSERT_TRUE(import({{"Poa annua"}, {"Carex nigra"}}, choice));
  std::string name = "Poa annua";
  name.resize(56, ' ');
  // The name is padded to the full field width before it is encoded, so the blanks are scrambled
  // as well. Encoding the bare name would give other bytes.
  EXPECT_EQ(storedName("Imported", 1), CDENCODE(name, kScramblerKey));
  flora.Scan();
  // The scan has to find the list before it can be made current, and the flags and names read
  // below are those of the current list.
  ASSERT_TRUE(flora.Set("Imported"));
  EXPECT_TRUE(flora.flags().lIsProtected);
  EXPECT_EQ(flora.GetFullSpeciesName(1), "Poa annua");
}

// Runs the same import again and again, failing the first write, then the second, and so on, until
// a round has fewer writes than the one meant to fail.
TEST_F(ListImport, AFailedWriteAtAnyPointLeavesNoList)
{
  SpeciesListImport choice = withSynonyms();
  choice.numbers = true;
  choice.numberField = "NR";
  choice.codes = true;
  choice.codeField = "CODE";
  const std::vector<SourceRow> rows = {{"Poa annua", false, "1", "POA ANN"}, {"Poa vulgaris", true, "1", "POA VUL"},
                                       {"Carex nigra", false, "2", "CARENIG"}};
  const std::string file = source(rows);
  // Static, so the replacement write function can use both counters without capturing anything.
  static int writes = 0;
  static int failAt = 0;
  for (failAt = 1;; ++failAt) {
    SCOPED_TRACE(failAt);
    // The source is opened before the write function is replaced, so only the writes of the import
    // itself are counted.
    ASSERT_TRUE(PROPERIMPFILE(file));
    writes = 0;
    tableIo().pwrite = [](int fd, const void* buffer, size_t count, off_t offset) -> ssize_t {
      // Just one write fails, as on a full disk, and later ones work again. An import that looked
      // only at its last write would miss the error.
      if (++writes == failAt) {
        errno = ENOSPC;
        return -1;
      }
      return systemTableIo().pwrite(fd, buffer, count, offset);
    };
    choice.name = "Imported";
    choice.nameField = "TAXON";
    const bool imported = flora.Import(nullptr, {}, choice);
    // The real functions are back before the checks, and before the next round opens the source.
    tableIo() = systemTableIo();
    Workspace::instance().close(kImportSource);
    // No write was made to fail in this round, so the import must succeed, and every possible
    // point of failure has been tried.
    if (writes < failAt) {
      EXPECT_TRUE(imported) << "no write failed";
      EXPECT_EQ(rowsOf("Imported").size(), 3u);
      break;
    }
    EXPECT_FALSE(imported);
    expectNoList();
  }
  // Proves that the first round did meet a write; otherwise the loop would have ended without
  // testing a failure.
  EXPECT_GT(failAt, 1);
}

TEST_F(ListImport, GarbledSourcesAreRefusedOrReadWithoutLeavingHalfAList)
{
  const std::string good = TempDir::read(source({{"Poa annua", false, "1", "POA ANN"},
                                                 {"Poa vulgaris", true, "1", "POA VUL"},
                                                 {"Carex nigra", false, "2", "CARENIG"}},
                                                "good.dbf"));
  std::vector<std::string> inputs;
  // Every shorter length is tried, from an empty file to one that lacks only its last byte.
  for (size_t length = 0; length < good.size(); ++length)
    inputs.push_back(good.substr(0, length));
  // A fixed seed gives the same damaged files in each run, so the index in a failure's trace leads
  // back to the same input.
  std::mt19937 random(47);
  for (int i = 0; i < 200; ++i) {
    std::string flipped = good;
    // The value combined with the byte lies between 1 and 255, never 0, so the byte is certain to
    // change.
    flipped[random() % flipped.size()] ^= static_cast<char>(1 + random() % 255);
    inputs.push_back(flipped);
  }
  SpeciesListImport choice = withSynonyms();
  choice.numbers = true;
  choice.numberField = "NR";
  choice.codes = true;
  choice.codeField = "CODE";
  choice.name = "Imported";
  choice.nameField = "TAXON";
  for (size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(i);
    testUi.clear();
    // A changed byte may bring up a question, so answers are ready in advance.
    testUi.answerYes(3);
    const std::string file = dir.write("garbled.dbf", inputs[i]);
    if (!PROPERIMPFILE(file)) {
      // A source refused at opening shows exactly one message and leaves nothing to close.
      ASSERT_EQ(testUi.texts("alert").size(), 1u);
      EXPECT_NE(testUi.texts("alert")[0].find("is not a proper file!"), std::string::npos);
      expectNoList();
      continue;
    }
    const bool imported = flora.Import(nullptr, {}, choice);
    Workspace::instance().close(kImportSource);
    if (!imported) {
      expectNoList();
      continue;
    }
    // Whatever the source held (a header without records gives an empty list), the list is a whole table.
    TableStatus status;
    EXPECT_TRUE(WorkArea::open(table("Imported"), "peek", {true, true}, status)) << status.message();
    // Clears the name for the next input, which would otherwise be refused as in use, and empties
    // the folder for the next check.
    fs::remove_all(folder("Imported"));
  }
}

// A field is checked only when its part of the import is switched on. The last case names the
// numeric field for codes and common names too, but with both switched off only the species name
// is complained about.
TEST_F(ListImport, OnlyTextFieldsCanHoldCodesCommonNamesAndSpeciesNames)
{
  // The choice holds only field names; their types come from the source opened here.
  ASSERT_TRUE(PROPERIMPFILE(source({{"Poa annua"}})));
  const struct
  {
    bool codes;
    const char* codeField;
    bool common;
    const char* commonField;
    const char* nameField;
    const char* alert;  // empty: accepted
  } cases[] = {
      {true, "CODE", true, "DUTCH", "TAXON", ""},
      {true, "NR", false, "NR", "TAXON", "Field 'NR' can not hold species codes!"},
      {false, "NR", true, "SYN", "TAXON", "Field 'SYN' can not hold common names!"},
      {false, "NR", false, "NR", "NR", "Field 'NR' can not hold species names!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alert);
    testUi.clear();
    SpeciesListImport choice;
    choice.codes = c.codes;
    choice.codeField = c.codeField;
    choice.commonNames = c.common;
    choice.commonField = c.commonField;
    choice.nameField = c.nameField;
    // Accepted exactly when no message is expected, and the next line makes sure that an accepted
    // choice stays silent.
    EXPECT_EQ(VALIDFIELDS(choice), *c.alert == '\0');
    EXPECT_EQ(testUi.texts("alert"), *c.alert ? std::vector<std::string>{c.alert} : std::vector<std::string>{});
  }
  Workspace::instance().close(kImportSource);
}
