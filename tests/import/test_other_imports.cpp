/*
 * Tests three more imports from source file to stored record: salt marsh types (code 7), the lite
 * database folder (code 8) and header data from delimited text or dBase tables (ascii_import). A
 * test prepares releves in the open database, writes a source, sets the dialog answers, runs the
 * import and reads back fields, species records and log. OtherImports holds the shared helpers,
 * and LiteImport and AsciiImport add their own sources and dialog hooks. Damaged sources are tried
 * for all three, to see that nothing wrong is written.
 */
#include <filesystem>
#include <fstream>
#include <random>
#include <map>

#include "db_builder.h"
#include "foundation/settings/access.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "free_format_fixture.h"
#include "import/imp_ascii.h"
#include "import/imp_kavlo.h"
#include "import/imp_saltmarsh.h"
#include "import_front/import.h"
#include "old_code_list.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "releves/remarks.h"
#include "species/species.h"

namespace fs = std::filesystem;

namespace {

class OtherImports : public FreeFormatTest
{
protected:
  void TearDown() override
  {
    // The lite tests put a lambda here that captures the fixture, so it has to be gone before the
    // fixture is.
    kavlo::dialog() = {};
    FreeFormatTest::TearDown();
  }

  // Adds header records with these numbers to the open database.
  void addReleves(const std::vector<long>& numbers)
  {
    WorkArea* hab = Workspace::instance().area("hab");
    ASSERT_TRUE(hab->lockFile().isOk());
    for (const long n : numbers) {
      hab->appendBlank();
      // Only the number is filled in. The other fields stay blank, which lets tests tell a field
      // that was never written from one holding 0.
      hab->putDouble("RELEVE_NR", static_cast<double>(n));
    }
    hab->commit();
    hab->unlock();
  }

  bool hasField(const std::string& field) const
  {
    return Workspace::instance().area("hab")->fieldIndex(field) >= 0;
  }
};

TEST_F(OtherImports, SaltMarshTypesGoIntoTheirReleves)
{
  addReleves({34, 5});
  // The first line is a heading. In a data line the second word is the releve number and the third
  // the type; words are separated by blanks, not by fixed columns, as the last line shows by
  // starting at the margin.
  const std::string file = write("salt.txt", "SALT97 results\r\n"
                                             "  12 34 ABCDEF 0.75\r\n"
                                             "  13 77 XY\r\n"     // relevé 77 is not in the database
                                             "  14  0 ZZ\r\n"     // relevé 0: skipped
                                             "  15  5\r\n"        // two words: skipped
                                             "16 5 K1\r\n");
  ui.answerText(file);
  IMPORT_(7);
  EXPECT_EQ(ui.texts("file").size(), 1u);
  // The type is cut to four characters, so ABCDEF becomes ABCD.
  EXPECT_EQ(headerValue(34, "SALT97"), "ABCD");
  EXPECT_EQ(headerValue(5, "SALT97"), "K1");
  // Only the unknown releve 77 is logged; the line with releve 0 and the line with two words are
  // passed over silently.
  EXPECT_EQ(logMessages(), std::vector<std::string>{"Releve not found in database"});
  EXPECT_EQ(xbase_text::trim(log->Lines().front().releveNr), "77");
  EXPECT_TRUE(tablesFree());
}

TEST_F(OtherImports, ASaltMarshFileWithoutResultsChangesNothing)
{
  addReleves({34});
  const std::string valid = "  12 34 ABCDEF\r\n";
  // An empty file, a heading alone, a line cut right after the releve number, and a type that
  // starts with a NUL byte. The last needs its explicit length of 11, because a plain literal
  // would end at the NUL.
  const std::vector<std::string> inputs = {"", "SALT97 results\r\n", valid.substr(0, 7), std::string("12 34 \0AB\r\n", 11)};
  for (const std::string& text : inputs) {
    SCOPED_TRACE(text);
    ui.clear();
    ui.answerText(write("salt.txt", text));
    IMPORT_(7);
    EXPECT_EQ(ui.texts("alert").size(), 1u);
    // The field is added only when there is a result to store, so its absence shows that the table
    // structure was left alone.
    EXPECT_FALSE(hasField("SALT97"));
  }
}

class LiteImport : public OtherImports
{
protected:
  void SetUp() override
  {
    OtherImports::SetUp();
    // The species list has to exist before a database that names it is made. It is the list with
    // old numbers, without which the lite import refuses to run.
    old_code_list::write(OACCESS()->cFloraDir);
    target = emptyDatabase("Oldlist", 1, 999999, old_code_list::kName);
    lite = dir.path() + "lite/";
    writeLiteDatabase();
  }

  // kvhabita with 23 fields: the 18th and the 23rd belong to the lite edition alone.
  void writeLiteDatabase()
  {
    fs::create_directories(lite);
    // The second field is added when missing but never copied.
    std::vector<DbfField> fields = {{"RELEVE_NR", 'N', 6, 0}, {"AUTHOR", 'C', 4, 0}, {"DATE", 'C', 8, 0},
                                    {"ALTITUDE", 'N', 5, 0}, {"LITENOTE", 'C', 10, 0}};
    for (const char* name : {"COV_TOTAL", "COV_TREES", "COV_SHRUBS", "COV_HERBS", "COV_MOSSES", "COV_LICHEN",
                             "COV_ALGAE", "COV_LITTER", "COV_WATER", "COV_ROCK", "TREE_HIGH"})
      fields.push_back({name, 'N', 3, 0});
    fields.push_back({"SHRUB_HIGH", 'N', 4, 1});
    fields.push_back({"KVSTATUS", 'C', 1, 0});
    for (const char* name : {"HERB_HIGH", "HERB_LOW", "CRYPT_HIGH"})
      fields.push_back({name, 'N', 4, 0});
    fields.push_back({"REMARKS", 'C', 56, 0});
    fields.push_back({"KVCOPY", 'L', 1, 0});
    // Guards the positions: five fields, eleven more and SHRUB_HIGH put KVSTATUS in place 18;
    // three heights and REMARKS then leave place 23 to KVCOPY.
    ASSERT_EQ(fields.size(), 23u);
    ASSERT_TRUE(WorkArea::create(lite + "kvhabita.dbf", fields).isOk());
    ASSERT_TRUE(WorkArea::create(lite + "kvabund.dbf", {{"RELEVE_NR", 'N', 6, 0}, {"SPECIES_NR", 'N', 5, 0},
                                                         {"COVER_CODE", 'C', 2, 0}})
                    .isOk());
    TableStatus status;
    auto hab = WorkArea::open(lite + "kvhabita.dbf", "kvfill", {false, false}, status);
    const std::vector<std::tuple<long, const char*, double, const char*>> releves = {
        {1, "19990612", 12, ""}, {2, "20000101", 0, "Dune"}, {3, "", 7, "Nat"}};
    for (const auto& [n, date, altitude, remarks] : releves) {
      hab->appendBlank();
      hab->putDouble("RELEVE_NR", static_cast<double>(n));
      hab->putString("DATE", date);
      hab->putDouble("ALTITUDE", altitude);
      hab->putString("LITENOTE", "lite " + std::to_string(n));
      // Filled in every row, so the missing KVSTATUS field after the import cannot be put down to
      // a lack of data.
      hab->putString("KVSTATUS", "X");
      hab->putString("REMARKS", remarks);
    }
    hab->close();
    auto abu = WorkArea::open(lite + "kvabund.dbf", "kvfill", {false, false}, status);
    // 10003 and 10007 are the lite edition's own unknown species; 999 is no old number of the list.
    const std::vector<std::tuple<long, long, const char*>> species = {
        {1, 201, "3"}, {1, 10003, "1"}, {1, 303, "2"}, {2, 10003, "+"}, {2, 202, "1"},
        {3, 10003, "r"}, {3, 10007, "1"}, {3, 999, "2"}};
    for (const auto& [releve, number, cover] : species) {
      abu->appendBlank();
      abu->putDouble("RELEVE_NR", static_cast<double>(releve));
      abu->putDouble("SPECIES_NR", static_cast<double>(number));
      abu->putString("COVER_CODE", cover);
    }
    abu->close();
  }

  // Every file of the lite folder with its bytes.
  std::map<std::string, std::string> liteFolder() const
  {
    // Keyed by file name, so a comparison also notices files that were added to or removed from
    // the folder.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(lite))
      files[entry.path().filename().string()] = TempDir::read(entry.path().string());
    return files;
  }

  void runImport()
  {
    // Takes the place of the dialog: the folder is checked first, and the import starts only when
    // both tables are accepted.
    kavlo::dialog() = [this] {
      SilentMeter meter;
      if (kavlo::sourceComplete(lite))
        kavlo::importFrom(lite, meter);
    };
    IMPORT_(8);
  }

  std::string lite;
};

TEST_F(LiteImport, ReleveNumbersFollowTheHighestAndUnknownSpeciesAreAskedOnce)
{
  // With 250 as the highest number present, lite releves 1, 2 and 3 become 251, 252 and 253.
  addReleves({250});
  const auto before = liteFolder();
  std::vector<std::string> asked;
  SPECIES::pickDialog = [&](SPECIES&, const std::string& title, std::optional<std::pair<long, int>>) {
    asked.push_back(title);
    // 10003 is answered with Molinia in layer 6, while 10007 is declined.
    return title.find("10003") != std::string::npos
               ? std::optional<PickedSpecies>(PickedSpecies{old_code_list::kMolinia, 6, "Molinia caerulea"})
               : std::nullopt;
  };
  runImport();
  // 10003 occurs in all three releves but is asked once, and the answer serves the other two. 999
  // is not asked at all.
  EXPECT_EQ(asked, (std::vector<std::string>{"Replace unknown species code 10003", "Replace unknown species code 10007"}));
  EXPECT_EQ(releveNumbers(), (std::vector<long>{250, 251, 252, 253}));
  using namespace old_code_list;
  // Old numbers are translated through the list: 201 becomes Calluna, 202 Erica and 303 Quercus in
  // layer 1. The three records of 10003 take the picked species and layer but keep their own cover
  // codes. 10007 and 999 leave no record.
  EXPECT_EQ(speciesRecords(), (std::multiset<SpeciesRecord>{{251, kCalluna, "3", 0}, {251, kMolinia, "1", 6},
                                                            {251, kQuercus, "2", 1}, {252, kMolinia, "+", 6},
                                                            {252, kErica, "1", 0}, {253, kMolinia, "r", 6}}));
  EXPECT_EQ(headerValue(251, "ALTITUDE"), "12");
  EXPECT_EQ(headerValue(252, "DATE"), "20000101");
  EXPECT_EQ(headerValue(253, "LITENOTE"), "lite 3");
  EXPECT_FALSE(hasField("KVSTATUS"));
  EXPECT_FALSE(hasField("KVCOPY"));
  // Species that could not be placed are added behind the existing remark with the last two digits
  // of their number: 10007 as 07 and 999 as 99.
  EXPECT_EQ(headerValue(253, "REMARKS"), "Nat/ Onbekende soort 07, Onbekende soort 99");
  EXPECT_EQ(headerValue(252, "REMARKS"), "Dune");
  EXPECT_EQ(liteFolder(), before);
  EXPECT_TRUE(tablesFree());
}

TEST_F(LiteImport, RefusalsComeBeforeAnythingChanges)
{
  const struct
  {
    const char* name;
    std::function<void()> setUp;
    // Looked for within the alert, not compared with the whole of it. In the second case 999998 is
    // the highest number, so three releves would need 999999 to 1000001. The first would still
    // fit, yet none may be imported.
    std::string message;
  } cases[] = {
      {"no kvabund", [this] { fs::remove(lite + "kvabund.dbf"); }, "KVABUND.DBF not found"},
      {"numbers past 999999", [this] { addReleves({999998}); },
       "The new releve numbers 999999 to 1000001 lie outside the releve range of the database (1 - 999999)\r\n"
       "Nothing was imported"},
      {"list without old numbers", [this] { emptyDatabase("Demolist"); },
       "The species list W_EUROPE holds no old species numbers\r\nThe lite database cannot be imported"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui.clear();
    fs::remove_all(lite);
    // The folder is built anew for each case, since the first one removes a table from it.
    writeLiteDatabase();
    c.setUp();
    // Read after setUp, because that step may add releves or open another database.
    const std::vector<long> before = releveNumbers();
    runImport();
    ASSERT_EQ(ui.texts("alert").size(), 1u);
    EXPECT_NE(ui.texts("alert").front().find(c.message), std::string::npos) << ui.texts("alert").front();
    EXPECT_EQ(releveNumbers(), before);
    EXPECT_FALSE(hasField("LITENOTE"));
  }
}

} // namespace

namespace {

TEST_F(LiteImport, DamagedLiteTablesAreRefusedOrReadAsFarAsTheyHold)
{
  // The fixed seed repeats the same choices in each run, so the input number in the trace leads
  // back to the same damage.
  std::mt19937 random(5);
  for (const char* table : {"kvhabita.dbf", "kvabund.dbf"}) {
    const std::string valid = TempDir::read(lite + table);
    std::vector<std::string> inputs;
    // Starts at 0, so the first input is an empty file; the later cuts fall in the header as well
    // as in the records.
    for (size_t cut = 0; cut < valid.size(); cut += 37)
      inputs.push_back(valid.substr(0, cut));
    for (int flip = 0; flip < 20; ++flip) {
      std::string damaged = valid;
      // The mask runs from 1 to 255 and is never 0, so the chosen byte really changes.
      damaged[random() % damaged.size()] ^= static_cast<char>(1 + random() % 255);
      inputs.push_back(damaged);
    }
    for (size_t i = 0; i < inputs.size(); ++i) {
      SCOPED_TRACE(std::string(table) + " input " + std::to_string(i));
      fs::remove_all(lite);
      // Both tables are written again, so that only the one under test is damaged.
      writeLiteDatabase();
      // The temporary stream closes at the end of this statement, which puts the bytes on disk
      // before the import opens the table.
      std::ofstream(lite + table, std::ios::binary | std::ios::trunc) << inputs[i];
      // Letter 2 of the table name, h or a, keeps the database names of the two rounds apart, as
      // in Damaged0h and Damaged0a.
      emptyDatabase("Damaged" + std::to_string(i) + table[2], 1, 999999, old_code_list::kName);
      ui.clear();
      SPECIES::pickDialog = [](SPECIES&, const std::string&, std::optional<std::pair<long, int>>) {
        return std::optional<PickedSpecies>();
      };
      runImport();
      // Two outcomes are accepted: an alert with the database unchanged, or no alert and whatever
      // could be read.
      if (!ui.texts("alert").empty()) {
        EXPECT_TRUE(releveNumbers().empty());
        EXPECT_FALSE(hasField("LITENOTE"));
      }
      // Whatever was read, every relevé written lies in the range the lite numbers take.
      for (const long n : releveNumbers())
        EXPECT_TRUE(n >= 1 && n <= 999999) << n;
      EXPECT_TRUE(tablesFree());
    }
  }
}

} // namespace

namespace {

class AsciiImport : public OtherImports
{
protected:
  void SetUp() override
  {
    OtherImports::SetUp();
    // The base class has to open the database before records can be added to it.
    addReleves({1, 2});
  }
  void TearDown() override
  {
    ascii_import::delimiterDialog() = {};
    OtherImports::TearDown();
  }

  void run(const std::string& file, bool addUnknown, int delimiter = 0)
  {
    // The delimiter is a position in the order comma, tab, semicolon, blank. The default 0 is
    // therefore a real choice, the comma, and not a cancelled dialog. With addUnknown false, the
    // user is asked about each field the database lacks.
    ascii_import::delimiterDialog() = [delimiter] { return std::optional<int>(delimiter); };
    SilentMeter meter;
    ascii_import::importFile(file, addUnknown, meter);
  }

  std::string fieldType(const std::string& name) const
  {
    const WorkArea& hab = *Workspace::instance().area("hab");
    const int at = hab.fieldIndex(name);
    if (at < 0)
      return "-";
    const DbfField& f = hab.fields()[static_cast<size_t>(at)];
    // Gives type, length and decimals in one text, such as N4,2 for a numeric field of width 4
    // with two decimals.
    return std::string(1, f.type) + std::to_string(f.length) + "," + std::to_string(f.decimals);
  }
};

TEST_F(AsciiImport, DelimitedTextAddsTypedFieldsAndFillsItsReleves)
{
  const std::string text = "releve_nr;PH;\"Soiltype\";ALTITUDE\r\n"
                           "1;5,5;'sand';12\r\n"
                           "2;6.25;clay;abc\r\n"
                           "77;7;peat;1\r\n"
                           "2;8\r\n";  // cut short: left out whole
  run(write("header.txt", text), true, 2);
  // Type and width come from the values: 5,5 and 6.25 are both read as numbers, the longest takes
  // four characters and the most decimals are two. Soil types are words of four letters, which
  // gives C4,0.
  EXPECT_EQ(fieldType("PH"), "N4,2");
  EXPECT_EQ(fieldType("SOILTYPE"), "C4,0");
  EXPECT_EQ(headerValue(1, "PH"), "5.5");
  EXPECT_EQ(headerValue(2, "PH"), "6.25");
  // The quotes around a name or value are dropped, and the field name is stored in capitals.
  EXPECT_EQ(headerValue(1, "SOILTYPE"), "sand");
  EXPECT_EQ(headerValue(1, "ALTITUDE"), "12");
  // A bad number costs only its own cell: releve 2 still got its PH of 6.25. An unknown releve or
  // a short line is left out as a whole.
  EXPECT_EQ(logMessages(), (std::vector<std::string>{"Input error field ALTITUDE (not a number: abc)",
                                                     "Relev\xe9 not found",
                                                     "Line 5 holds fewer values than the first line names: left out"}));
  EXPECT_TRUE(tablesFree());
}

// An empty value is no value: its numeric field stays blank, while a 0 is stored as 0.
TEST_F(AsciiImport, EmptyValuesLeaveNumbersBlank)
{
  run(write("header.txt", "RELEVE_NR;ALTITUDE;PH\r\n1;;0\r\n2;0;\r\n"), true, 2);
  ASSERT_EQ(fieldType("PH").substr(0, 1), "N");
  WorkArea* hab = Workspace::instance().area("hab");
  hab->setOrder("");
  // Collects each blank cell as releve number and field name, so a 0 mistaken for blank would show
  // as an extra entry and an empty value stored as 0 as a missing one.
  std::vector<std::string> blanks;
  for (hab->goTop(); !hab->eof(); hab->skip())
    for (const char* name : {"ALTITUDE", "PH"})
      if (hab->isBlank(name))
        blanks.push_back(std::to_string(static_cast<long>(hab->getDouble("RELEVE_NR"))) + " " + name);
  EXPECT_EQ(blanks, (std::vector<std::string>{"1 ALTITUDE", "2 PH"}));
  EXPECT_TRUE(logMessages().empty());
}

TEST_F(AsciiImport, UnknownFieldsAreAddedAsTheUserAgrees)
{
  ui.answerNo();   // PH
  ui.answerYes();  // SOILTYPE
  run(write("header.txt", "RELEVE_NR,PH,SOILTYPE\r\n1,5.5,sand\r\n"), false, 0);
  EXPECT_EQ(ui.texts("yesno"), (std::vector<std::string>{"Field `PH' not found. Add to database ?",
                                                         "Field `SOILTYPE' not found. Add to database ?"}));
  // Refusing PH skips its column only; the value of SOILTYPE after it still lands in the right
  // field.
  EXPECT_EQ(fieldType("PH"), "-");
  EXPECT_EQ(headerValue(1, "SOILTYPE"), "sand");
}

TEST_F(AsciiImport, DelimiterChoicesSplitTheirLines)
{
  // In the same order as kDelimiterNames, because the index is also the answer given to the
  // dialog.
  const char* const separators[] = {",", "\t", ";", " "};
  for (int choice = 0; choice < 4; ++choice) {
    SCOPED_TRACE(ascii_import::kDelimiterNames[choice]);
    const std::string sep = separators[choice];
    // The altitude differs in each round (100 to 103), so a value left by the round before cannot
    // pass the check.
    run(write("header.txt", "RELEVE_NR" + sep + "ALTITUDE\r\n2" + sep + std::to_string(100 + choice) + "\r\n"), false,
        choice);
    EXPECT_EQ(headerValue(2, "ALTITUDE"), std::to_string(100 + choice));
  }
}

TEST_F(AsciiImport, ADbaseTableWritesItsFieldsByName)
{
  const std::string table = dir.path() + "header.dbf";
  ASSERT_TRUE(WorkArea::create(table, {{"RELEVE_NR", 'C', 6, 0}, {"ALTITUDE", 'N', 5, 0}, {"REMARKS", 'C', 80, 0}}).isOk());
  TableStatus status;
  {
    auto source = WorkArea::open(table, "fill", {false, false}, status);
    source->appendBlank();
    // The number is text with leading blanks here and must still match releve 2.
    source->putString("RELEVE_NR", "  2");
    source->putDouble("ALTITUDE", 250);
    source->putString("REMARKS", std::string(56, 'a') + "continued");
    source->close();
  }
  run(table, false);
  EXPECT_EQ(headerValue(2, "ALTITUDE"), "250");
  // GETREMARKS takes no releve number and works on the current record, so the record is looked up
  // first. The key is the number right-aligned to six characters.
  Workspace::instance().area("hab")->seek("     2");
  EXPECT_EQ(GETREMARKS(), std::string(56, 'a') + "continued");
  // The same path now holds a table without RELEVE_NR, so no row could be matched and the run
  // stops with a message.
  ASSERT_TRUE(WorkArea::create(table, {{"NUMBER", 'N', 6, 0}}).isOk());
  run(table, false);
  EXPECT_EQ(ui.texts("stop"), std::vector<std::string>{"Field 'RELEVE_NR' not found in dbase file"});
}

// A text that is UTF-8 (or starts with the byte-order mark) is read as
// UTF-8, any other as ANSI; a dBase table in the page its header declares.
TEST_F(AsciiImport, EachSourceIsReadInItsOwnEncoding)
{
  const std::string soil = "L\xF6\xDFlehm";  // program text
  const auto table = [this](const std::string& name, unsigned char mark, const std::string& stored) {
    const std::string path = dir.path() + name;
    EXPECT_TRUE(WorkArea::create(path, {{"RELEVE_NR", 'C', 6, 0}, {"SOILTYPE", 'C', 10, 0}}).isOk());
    TableStatus status;
    auto source = WorkArea::open(path, "fill", {false, false}, status);
    source->appendBlank();
    source->putString("RELEVE_NR", "1");
    source->putString("SOILTYPE", stored);
    source->close();
    // The mark is set after the table is closed, so that it is changed in the finished file.
    EXPECT_TRUE(markLanguageDriver(path, mark));
    return path;
  };
  const struct
  {
    const char* label;
    std::string file;
  } cases[] = {
      {"UTF-8", write("utf8.txt", "RELEVE_NR;SOILTYPE\r\n1;" + codepage::ansiToUtf8(soil) + "\r\n")},
      {"UTF-8 with its byte-order mark",
       write("bom.txt", "\xEF\xBB\xBFRELEVE_NR;SOILTYPE\r\n1;" + codepage::ansiToUtf8(soil) + "\r\n")},
      {"ANSI", write("ansi.txt", "RELEVE_NR;SOILTYPE\r\n1;" + soil + "\r\n")},
      {"dBase declaring 1252", table("ansi.dbf", 0x03, soil)},
      {"dBase declaring 850", table("oem.dbf", 0x02, codepage::ansiToOem(soil))},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each source gets a new database, because the run adds SOILTYPE and its width is checked; a
    // field left by the round before would hide the new one.
    emptyDatabase("Page" + std::to_string(++n));
    addReleves({1});
    ui.clear();
    run(c.file, true, 2);
    // Whatever the source used, the database holds the text in the OEM code page.
    EXPECT_EQ(headerValue(1, "SOILTYPE"), codepage::ansiToOem(soil));
    // A dBase source passes on its declared width of 10. For text the width is that of the longest
    // value in characters: 7, although the UTF-8 form takes 9 bytes.
    EXPECT_EQ(fieldType("SOILTYPE"), c.file.ends_with(".dbf") ? "C10,0" : "C7,0");
  }
}

TEST_F(AsciiImport, DamagedTextsWriteNothingWrong)
{
  const std::string valid = "RELEVE_NR;ALTITUDE;SOILTYPE\r\n1;12;sand\r\n2;34;clay\r\n";
  std::vector<std::string> inputs;
  // Every possible cut is tried, from the empty file up to the text without its last byte.
  for (size_t cut = 0; cut < valid.size(); ++cut)
    inputs.push_back(valid.substr(0, cut));
  // The explicit length of 8 keeps the bytes after the NUL in the string.
  inputs.push_back(std::string("\x03\0\x7f\x80;;\r\n", 8));
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    emptyDatabase("Damaged");
    addReleves({1, 2});
    ui.clear();
    run(write("header.txt", input), true, 2);
    // A line is written only when it holds every cell; a cut inside the last cell keeps a part of its text.
    // A relevé no line reached keeps no value (blank, not 0).
    EXPECT_EQ(headerValue(1, "ALTITUDE"), input.find("1;12;") != std::string::npos ? "12" : "");
    // The second separator completes a line: 2;34 has two cells and is left out, while 2;34; has a
    // third, empty one and is written.
    EXPECT_EQ(headerValue(2, "ALTITUDE"), input.find("2;34;") != std::string::npos ? "34" : "");
    const std::string soil = headerValue(2, "SOILTYPE");
    // A column without values is numeric.
    if (soil != "<no field>" && !soil.empty()) {
      // The beginning of the word is enough: a cut after 2;34;cl stores cl.
      EXPECT_EQ(std::string("clay").compare(0, soil.size(), soil), 0) << soil;
    }
    EXPECT_TRUE(tablesFree());
  }
}

} // namespace
