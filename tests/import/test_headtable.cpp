/*
 * Imports header data from delimited text or dBase files into the open database's header table and
 * checks the stored values, new fields, questions and log lines. Most tests drive HEADTABLE by
 * hand: load, set the layout and the field-names row, Next, assign columns with SetField, then
 * Complete. Two go through IMPORT_, where a wizard hook does the assigning. One column is the key
 * that finds the relevé for a line; a field that the table lacks is added after a question, or
 * without one when lAutomatic is set. Answers must be queued before the step that asks.
 */
#include "import/headtable.h"

#include "db_builder.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "free_format_fixture.h"
#include "import/scanned_text.h"
#include "import_front/import.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"

namespace {

class Headtable : public FreeFormatTest
{
protected:
  void TearDown() override
  {
    // The wizard hook is global; a lambda left in it would answer for the next test.
    headtable::wizard() = {};
    FreeFormatTest::TearDown();
  }

  // Header records with these numbers and TABLE_NR values.
  void addReleves(const std::vector<std::pair<long, std::string>>& releves)
  {
    // Appends under a file lock and commits before unlocking. The records stand in the order
    // given, which the loops that later read the whole table depend on.
    WorkArea* hab = Workspace::instance().area("hab");
    ASSERT_TRUE(hab->lockFile().isOk());
    for (const auto& [number, table] : releves) {
      hab->appendBlank();
      hab->putDouble("RELEVE_NR", static_cast<double>(number));
      hab->putString("TABLE_NR", table);
    }
    hab->commit();
    hab->unlock();
  }

  // A text source with a field-names row in row 1, cut by `layout`.
  void loadText(HEADTABLE& t, const std::string& file, int layout)
  {
    // The order counts: the layout cuts the loaded lines, the field row names the columns, and
    // Next goes on to the step where columns can be assigned. A failed ASSERT leaves only this
    // helper, not the test that called it.
    ASSERT_TRUE(t.Load(file));
    t.source.SetLayout(layout);
    t.nFieldRow = 1;
    ASSERT_TRUE(t.Next());
  }

  // Empties SOIL of every relev�.
  void blankSoil()
  {
    WorkArea* hab = Workspace::instance().area("hab");
    ASSERT_TRUE(hab->lockFile().isOk());
    for (hab->goTop(); !hab->eof(); hab->skip())
      hab->putString("SOIL", "");
    hab->commit();
    hab->unlock();
  }

  DbfField field(const std::string& name)
  {
    const WorkArea* hab = Workspace::instance().area("hab");
    const int at = hab->fieldIndex(name);
    // A field that does not exist gives a blank DbfField, so a test can check for absence by an
    // empty name.
    return at < 0 ? DbfField{} : hab->fields()[static_cast<size_t>(at)];
  }
};

// A remark longer than the header field keeps its accented letters from
// character 57 on as well: the file's text goes to both parts in the tables' code page.
TEST_F(Headtable, LongRemarksKeepTheirAccentsPastTheHeaderField)
{
  addReleves({{1, ""}});
  // The text file is in the program's code page: 0xE9 is e acute, 0xE8 e grave.
  const std::string remark = "V\xE9g\xE9tation tr\xE8s rase sur sable, avec de nombreuses mousses, "
                             "pr\xE9s sal\xE9s \xE0 l'est, sol tr\xE8s humide";
  const std::string file = write("header.csv", "releve_nr;remarks\r\n1;" + remark + "\r\n");
  HEADTABLE t;
  loadText(t, file, scanned_text::kSemicolon);
  EXPECT_EQ(t.SetField(0, "releve_nr", true, 1), "");
  EXPECT_EQ(t.SetField(1, "REMARKS", false, 1), "");
  ASSERT_TRUE(t.Complete());
  // Accents stand on both sides of the split: the words after "mousses," begin at character 61,
  // past the part that the header field holds. A part left unconverted would differ from the OEM
  // text.
  EXPECT_EQ(remarksOf(1), codepage::ansiToOem(remark));
}

// A text file that is UTF-8 (or says so by its byte-order mark) is read as
// UTF-8, any other as ANSI; a dBase source as its header declares. The
// header field gets the same OEM text from each.
TEST_F(Headtable, EachSourceIsReadInItsOwnEncoding)
{
  // The literals are split before "e" because a hexadecimal escape would take that letter as one
  // more digit.
  const std::string value = "Gr\xF6\xDF" "e 4 m\xB2";  // program text
  const std::string utf8 = "Gr\xC3\xB6\xC3\x9F" "e 4 m\xC2\xB2";
  // A filled `text` makes a text file; an empty one makes a dBase file from `stored` and `mark`.
  struct Case
  {
    const char* label;
    std::string text;        // a text source, or
    unsigned char mark = 0;  // a dBase source with this language driver mark
    std::string stored = {};  // its bytes
    std::string name = {};    // the file's name in program text, when it matters
  };
  const Case cases[] = {
      {"UTF-8", "releve_nr;soil\r\n1;" + utf8 + "\r\n"},
      {"UTF-8 with its byte-order mark", "\xEF\xBB\xBFreleve_nr;soil\r\n1;" + utf8 + "\r\n"},
      {"ANSI", "releve_nr;soil\r\n1;" + value + "\r\n"},
      {"ANSI in a file whose name has accents", "releve_nr;soil\r\n1;" + value + "\r\n", 0, {},
       "B\xF6" "den \xE9t\xE9.csv"},
      {"dBase declaring 1252", "", 0x03, value},
      {"dBase declaring 850", "", 0x02, codepage::ansiToOem(value)},
      {"dBase declaring nothing", "", 0x00, codepage::ansiToOem(value)},
  };
  addReleves({{1, ""}});
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string file;
    if (!c.name.empty()) {
      ++n;
      // The file is created under its UTF-8 name, while the import is given the path in program
      // text and has to find the same file.
      write(codepage::ansiToUtf8(c.name), c.text);
      file = dir.path() + c.name;
    } else if (!c.text.empty()) {
      file = write("soil" + std::to_string(++n) + ".csv", c.text);
    } else {
      file = dir.path() + "soil" + std::to_string(++n) + ".dbf";
      ASSERT_TRUE(WorkArea::create(file, {{"RELEVE_NR", 'N', 6, 0}, {"SOIL", 'C', 20, 0}}).isOk());
      TableStatus status;
      auto area = WorkArea::open(file, "fixture", {false, false}, status);
      area->appendBlank();
      area->putDouble(0, 1);
      area->putString(1, c.stored);
      area->close();
      ASSERT_TRUE(markLanguageDriver(file, c.mark));
    }
    headtable::wizard() = [](HEADTABLE& t) {
      // A dBase source brings its own columns, so only text needs a layout and a field-names row.
      if (!t.lDbase) {
        t.source.SetLayout(scanned_text::kSemicolon);
        t.nFieldRow = 1;
        EXPECT_TRUE(t.Next());
      }
      EXPECT_EQ(t.SetField(0, "RELEVE_NR", true, 1), "");
      EXPECT_EQ(t.SetField(1, "SOIL", false, 1), "");
      return t.Complete();
    };
    // The value of the round before equals the expected one, so without blanking a failed import
    // would go unseen.
    if (n > 1)
      blankSoil();
    ui.clear();
    ui.answerText(file);
    // SOIL exists after the first round and is not asked about again; an answer queued then would
    // stay unused and fail the last check.
    if (n == 1)
      ui.answerYes();  // SOIL is added
    IMPORT_(4);
    EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{});
    EXPECT_EQ(headerValue(1, "SOIL"), xbase_text::trim(codepage::ansiToOem(value)));
    EXPECT_TRUE(ui.allAnswersUsed());
  }
}

TEST_F(Headtable, KeyedByReleveNumberWithNewFieldsAndDates)
{
  addReleves({{1, ""}, {2, ""}, {3, ""}, {12, ""}, {123, ""}});
  // The lines hold a decimal comma and a decimal point, three ways to write a date, an empty line,
  // a quoted separator, an unknown number (777) and one beyond the range (1234567).
  const std::string file = write("header.csv",
                                 "releve_nr;altitude;date;ph;soil\r\n"
                                 "1;12;1-2-2005;4,5;sand\r\n"
                                 "3;7;31/12/1999;5.25;clay loam\r\n"
                                 "\r\n"
                                 "12;;01/01/05;;\"peat; wet\"\r\n"
                                 "777;5;;;\r\n"
                                 "1234567;5;;;\r\n");
  HEADTABLE t;
  loadText(t, file, scanned_text::kSemicolon);
  EXPECT_EQ(t.title(), "Import Ascii header data table - Step 2/2");
  ASSERT_EQ(t.aColumns.size(), 5u);
  EXPECT_EQ(t.aColumns[3].header, "ph");
  // Columns not assigned here go by their header, so altitude fills ALTITUDE while ph and soil
  // become new fields.
  EXPECT_EQ(t.SetField(0, "releve_nr", true, 1), "");
  // The day comes first here, so 1-2-2005 is 1 February and is stored as 20050201; the two-digit
  // year in 01/01/05 becomes 2005.
  EXPECT_EQ(t.SetField(2, "DATE", false, 1, "dd/mm/yyyy"), "");
  EXPECT_EQ(t.cDateFormat, "dd/mm/yyyy");
  ui.answerYes(2);  // add PH, add SOIL
  ui.answerYes();   // unknown relevé numbers become relevés
  ASSERT_TRUE(t.Complete());
  EXPECT_EQ(ui.texts("yesno"), (std::vector<std::string>{
                                   "Add 'PH' as a new field", "Add 'SOIL' as a new field",
                                   "Unknow releve numbers are found!\r\nWould you like to add these as new releves?"}));
  // The new fields are sized from the file: "5.25" needs four positions with two decimals, "clay
  // loam" and "peat; wet" need nine characters.
  const DbfField ph = field("PH");
  EXPECT_EQ(ph.type, 'N');
  EXPECT_EQ(ph.length, 4);
  EXPECT_EQ(ph.decimals, 2);
  EXPECT_EQ(field("SOIL").type, 'C');
  EXPECT_EQ(field("SOIL").length, 9);
  EXPECT_EQ(headerValue(1, "ALTITUDE"), "12");
  EXPECT_EQ(headerValue(1, "DATE"), "20050201");
  EXPECT_EQ(headerValue(1, "PH"), "4.5");
  EXPECT_EQ(headerValue(3, "DATE"), "19991231");
  EXPECT_EQ(headerValue(3, "SOIL"), "clay loam");
  EXPECT_EQ(headerValue(12, "DATE"), "20050101");
  EXPECT_EQ(headerValue(12, "SOIL"), "peat; wet");
  EXPECT_EQ(headerValue(123, "ALTITUDE"), "") << "no line gives it a value";
  // 777 was added as a relevé after Yes, but 1234567 is outside 1 to 999999, so it is logged and
  // left out.
  EXPECT_EQ(headerValue(777, "ALTITUDE"), "5");
  EXPECT_EQ(headerValue(1234567, "ALTITUDE"), "<no releve>");
  // The field-names row is no relevé and is not reported.
  EXPECT_EQ(logMessages(), std::vector<std::string>{"Releve number outside the range of the database (1 - 999999)"});
  EXPECT_TRUE(tablesFree());
}

// An empty cell is no value: its numeric field stays blank, while a 0 is stored as 0.
TEST_F(Headtable, EmptyCellsLeaveNumbersBlank)
{
  addReleves({{1, ""}, {2, ""}});
  const std::string file = write("header.csv", "releve_nr;altitude;ph\r\n1;;0\r\n2;0;\r\n");
  HEADTABLE t;
  loadText(t, file, scanned_text::kSemicolon);
  EXPECT_EQ(t.SetField(0, "releve_nr", true, 1), "");
  ui.answerYes();  // add PH
  ASSERT_TRUE(t.Complete());
  ASSERT_EQ(field("PH").type, 'N');
  WorkArea* hab = Workspace::instance().area("hab");
  hab->setOrder("");
  std::vector<std::string> blanks;
  // A blank number and a 0 have the same value when read as a number, so isBlank is asked. Only
  // the two empty cells may be listed.
  for (hab->goTop(); !hab->eof(); hab->skip())
    for (const char* name : {"ALTITUDE", "PH"})
      if (hab->isBlank(name))
        blanks.push_back(std::to_string(static_cast<long>(hab->getDouble("RELEVE_NR"))) + " " + name);
  EXPECT_EQ(blanks, (std::vector<std::string>{"1 ALTITUDE", "2 PH"}));
  EXPECT_TRUE(logMessages().empty());
}

// A date known only to its year, or its year and month, is kept with blanks
// for what it lacks; a month that is none is refused and logged.
TEST_F(Headtable, PartialDatesAreKeptWithBlanks)
{
  addReleves({{1, ""}, {2, ""}, {3, ""}});
  const std::string file = write("dates.csv", "releve_nr;date\r\n1;2005\r\n2;06/2005\r\n3;13/2005\r\n");
  HEADTABLE t;
  loadText(t, file, scanned_text::kSemicolon);
  EXPECT_EQ(t.SetField(0, "releve_nr", true, 1), "");
  EXPECT_EQ(t.SetField(1, "DATE", false, 1, "dd/mm/yyyy"), "");
  ASSERT_TRUE(t.Complete());
  WorkArea* hab = Workspace::instance().area("hab");
  std::vector<std::string> stored;
  hab->setOrder("");
  // The value is read untrimmed, since the blanks are part of it: a date has eight positions, year
  // first, and "06/2005" is stored as "200506" and two spaces.
  for (hab->goTop(); !hab->eof(); hab->skip())
    stored.push_back(hab->getString("DATE"));
  EXPECT_EQ(stored, (std::vector<std::string>{"2005    ", "200506  ", "        "}));
  EXPECT_EQ(logMessages(), std::vector<std::string>{"Input error field 'DATE' (not a date: 13/2005)"});
}

// A number its field cannot hold is logged with the field and the value and
// leaves the field as it was: never asterisks.
TEST_F(Headtable, NumbersTooWideForTheirFieldsAreLoggedAndLeftOut)
{
  addReleves({{1, ""}, {2, ""}});
  {
    WorkArea* hab = Workspace::instance().area("hab");
    ASSERT_TRUE(hab->lockFile().isOk());
    hab->setOrder("");
    // Starting values of 300 and 5 show later whether a refused number left its field alone.
    for (hab->goTop(); !hab->eof(); hab->skip())
      ASSERT_TRUE(hab->putDouble("ALTITUDE", 300).isOk() && hab->putDouble("INCLINATIO", 5).isOk());
    hab->commit();
    hab->unlock();
  }
  const std::string file = write("wide.csv", "releve_nr;altitude;inclinatio\r\n1;123456;45\r\n2;250;-10\r\n");
  HEADTABLE t;
  loadText(t, file, scanned_text::kSemicolon);
  EXPECT_EQ(t.SetField(0, "releve_nr", true, 1), "");
  ASSERT_TRUE(t.Complete());
  // ALTITUDE has five positions and 123456 needs six; INCLINATIO has two and -10 needs three with
  // its sign. The other number on each line is still stored: 45 and 250.
  EXPECT_EQ(logMessages(), (std::vector<std::string>{
                               "Input error field 'ALTITUDE' (Value 123456 too wide for field ALTITUDE (N 5,0))",
                               "Input error field 'INCLINATIO' (Value -10 too wide for field INCLINATIO (N 2,0))"}));
  WorkArea* hab = Workspace::instance().area("hab");
  hab->setOrder("");
  std::vector<std::string> stored;
  for (hab->goTop(); !hab->eof(); hab->skip())
    stored.push_back(hab->getString("ALTITUDE") + "|" + hab->getString("INCLINATIO"));
  EXPECT_EQ(stored, (std::vector<std::string>{"  300|45", "  250| 5"}));
}

TEST_F(Headtable, AnotherKeyMatchesWholeValuesOnly)
{
  // Relevés 1 and 2 share table number A, and 12 and 123 both start with 1, the key of the last
  // line, which must match neither.
  addReleves({{1, "A"}, {2, "A"}, {12, "12"}, {123, "123"}});
  const std::string file = write("bytable.txt", "table_nr\taltitude\tdepth\n12\t50\t1.5\nA\t60\t12\nX\t70\t\n1\t80\t\n");
  HEADTABLE t;
  loadText(t, file, scanned_text::kTab);
  EXPECT_EQ(t.SetField(0, "TABLE_NR", true, 1), "");
  // The last argument multiplies the file's value: 50 becomes 500.
  EXPECT_EQ(t.SetField(1, "ALTITUDE", false, 10), "");
  EXPECT_EQ(t.SetField(2, "DEPTH", false, 10), "");
  t.lAutomatic = true;
  ASSERT_TRUE(t.Complete());
  EXPECT_TRUE(ui.texts("yesno").empty());
  EXPECT_EQ(headerValue(12, "ALTITUDE"), "500");
  EXPECT_EQ(headerValue(123, "ALTITUDE"), "") << "no line's key is its table number";
  EXPECT_EQ(headerValue(1, "ALTITUDE"), "600");
  EXPECT_EQ(headerValue(2, "ALTITUDE"), "") << "only the first relevé of a key is updated";
  // Sized for the multiplied values 15 and 120.
  EXPECT_EQ(field("DEPTH").type, 'N');
  EXPECT_EQ(field("DEPTH").length, 3);
  EXPECT_EQ(headerValue(12, "DEPTH"), "15");
  // The messages follow the file: key A matches twice, then X and 1 match nothing.
  EXPECT_EQ(logMessages(), (std::vector<std::string>{"More than one releve has this TABLE_NR; only the first is updated",
                                                     "Releve not found", "Releve not found"}));
}

TEST_F(Headtable, FieldChoicesAreChecked)
{
  const std::string file = write("fields.csv", "releve_nr,a,b\r\n1,2,3\r\n");
  HEADTABLE t;
  loadText(t, file, scanned_text::kComma);
  // The rows build on each other: column 0 becomes the key before column 2 asks to be one. Names
  // are refused for a character such as - or ^, a leading digit or more than ten characters, and a
  // key must be an existing field.
  const struct
  {
    int column;
    const char* name;
    bool key;
    const char* refusal;
  } cases[] = {
      {1, "A-B", false, "'A-B' is not a valid field name"},
      {1, "SOIL^2", false, "'SOIL^2' is not a valid field name"},
      {1, "1SOIL", false, "'1SOIL' is not a valid field name"},
      {1, "ELEVENCHARS", false, "'ELEVENCHARS' is not a valid field name"},
      {1, "NEWKEY", true, "NEWKEY is NOT a valid key field\r\nSelect one from the list of 'existing fields'"},
      {1, "SOIL0", false, ""},
      {0, "RELEVE_NR", true, ""},
      {2, "ALTITUDE", true, "Another column is the key field already"},
      {2, "", false, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(t.SetField(c.column, c.name, c.key, 1), c.refusal) << c.name;
  // The star marks the key column, and the headers are in lower case whatever was passed in.
  EXPECT_EQ(t.aColumns[0].header, "*releve_nr");
  EXPECT_EQ(t.aColumns[1].header, "soil0");
  EXPECT_EQ(t.aColumns[2].header, "");
  // Empty headers ask once; No keeps the wizard open.
  t.SetField(1, "", false, 1);
  ui.answerNo();
  EXPECT_FALSE(t.CheckFields());
  EXPECT_EQ(ui.texts("yesno"), std::vector<std::string>{"Empty column headers found. Continue ?"});
  // Emptying column 0 takes the key mark away as well, so the check fails for want of a key.
  t.SetField(0, "", false, 1);
  EXPECT_FALSE(t.CheckFields());
  EXPECT_EQ(ui.texts("alert").back(), "None of the columns are marked as key field");
}

TEST_F(Headtable, DeclinedFieldsAreLeftOutAndADbaseSourceStaysAsItWas)
{
  addReleves({{5, ""}});
  const std::string path = dir.path() + "source.dbf";
  ASSERT_TRUE(WorkArea::create(path, {{"RELEVE_NR", 'N', 6, 0}, {"ALTITUDE", 'N', 5, 0}, {"SOIL", 'C', 10, 0}}).isOk());
  {
    TableStatus status;
    auto area = WorkArea::open(path, "fixture", {false, false}, status);
    area->appendBlank();
    area->putDouble(0, 5);
    area->putDouble(1, 40);
    area->putString(2, "sand");
    area->close();
  }
  const std::string before = TempDir::read(path);
  headtable::wizard() = [](HEADTABLE& t) {
    EXPECT_TRUE(t.lDbase);
    EXPECT_EQ(t.aColumns[0].header, "releve_nr");
    t.SetField(0, "RELEVE_NR", true, 1);
    return t.Complete();
  };
  ui.answerText(path);
  ui.answerNo();  // SOIL is not added
  IMPORT_(4);
  EXPECT_EQ(headerValue(5, "ALTITUDE"), "40");
  // An empty name means that the declined field was not made; the import still stored the
  // altitude.
  EXPECT_EQ(field("SOIL").name, "");
  EXPECT_EQ(TempDir::read(path), before);
  EXPECT_TRUE(ui.allAnswersUsed());
}

} // namespace
