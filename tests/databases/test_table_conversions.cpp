/*
 * Builds tables of a foreign or older layout in a temporary folder, runs the conversions on them
 * and checks the fields, values and deletion marks of the tables that take their place. writeRows
 * makes the input, openPlain reads the outcome directly from disk, and expectNoLeftovers looks for
 * working files that should be gone. The fixture supplies the global settings, access data,
 * species list object and dictionary that the conversions rely on. A conversion that is refused,
 * for instance because another handle holds the table, must leave the old layout in place.
 */
#include "databases/table_conversions.h"
#include "databases/table_rebuild.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "db_builder.h"
#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/tables/opendbase.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "databases/checkstruct.h"
#include "species/flora.h"
#include "species/species_list_table.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

// Keeps the latest total and position and never reports a cancel, so a conversion runs to its end.
// A later setTotal replaces the earlier value; totals are not added up.
struct CountingMeter : Meter
{
  void setTotal(long t) override { total = t; }
  void set(long p) override { position = p; }
  void setText(const std::string&) override {}
  bool cancelled() const override { return false; }
  void cancel() override {}
  long total = 0, position = 0;
};

// The species table of the oldest layout: a percentage instead of the layer.
const std::vector<DbfField> kOldSpeciesFields = {
    {"RELEVE_NR", 'N', 6, 0}, {"SPECIES_NR", 'N', 5, 0}, {"COVER_CODE", 'C', 2, 0}, {"COVER_PERC", 'N', 3, 0}};

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// A table of `fields` holding `rows` (text values, by position).
void writeRows(const std::string& path, const std::vector<DbfField>& fields,
               const std::vector<std::vector<std::string>>& rows, int deletedRow = -1)
{
  // A failed ASSERT leaves only this helper and not the calling test, which then goes on with a
  // table that is missing or incomplete.
  ASSERT_TRUE(WorkArea::create(path, fields).isOk());
  TableStatus status;
  auto t = WorkArea::open(path, "fill", {false, false}, status);
  ASSERT_TRUE(t);
  for (size_t r = 0; r < rows.size(); ++r) {
    t->appendBlank();
    // A row may have fewer values than the table has fields; the remaining fields stay blank.
    for (size_t f = 0; f < rows[r].size(); ++f)
      t->putString(static_cast<int>(f), rows[r][f]);
    // deletedRow counts from 0 and record numbers from 1, so 1 marks record 2. The default of -1
    // marks none.
    if (static_cast<int>(r) == deletedRow)
      t->deleteRecord();
  }
  // The handle must be gone before a conversion starts, as a table held elsewhere is not
  // converted.
  t->close();
}

// Opens a table by path and shows deleted records too, so that deletion marks can be checked.
// Returns null when the open fails. The file stays in use as long as the returned pointer lives,
// which some tests use to block a conversion.
std::unique_ptr<WorkArea> openPlain(const std::string& path)
{
  TableStatus status;
  auto t = WorkArea::open(path, "look", {true, true}, status);
  if (t)
    t->setHideDeleted(false);
  return t;
}

// Strips blanks on both sides. For a string of blanks the first erase removes everything, and the
// second then starts at npos + 1, which is 0, so the result is empty.
std::string trimmed(std::string s)
{
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The global pointers set here refer to members of the fixture, so they are valid only between
// SetUp and TearDown of one test.
class Conversion : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Small retry values keep the tests that meet a held table short.
    retryTiming() = {1, 1, 1, 1};
    installDictionary(global, dictionary);
    setOGLOBAL(&global);
    // The closing slash is needed, because makeList puts the list name directly behind this path.
    access.cFloraDir = dir.path() + "species/";
    setOACCESS(&access);
    setOFLORA(&flora);
    db.name = "Heide";
    db.folder = dir.path();
  }
  void TearDown() override
  {
    // Work areas are closed first, while the objects behind the global pointers and the temporary
    // folder still exist.
    Workspace::instance().closeAll();
    setOFLORA(nullptr);
    setOACCESS(nullptr);
    setOGLOBAL(nullptr);
    retryTiming() = {};
  }
  // A species list whose rows are {SPECIES_NR, VALID_NR, LAYER, OLDSPECNR};
  // with `oldCodes` it has the field OLDLETCODE that marks an old-code list.
  void makeList(const std::string& name, bool oldCodes, const std::vector<std::vector<int>>& rows)
  {
    const std::string folder = access.cFloraDir + name + "/";
    std::filesystem::create_directories(folder);
    std::vector<DbfField> fields = newListFields();
    fields.push_back({"VALID_NR", 'N', 5, 0});
    fields.push_back({"LAYER", 'N', 1, 0});
    fields.push_back({"OLDSPECNR", 'N', 5, 0});
    if (oldCodes)
      fields.push_back({"OLDLETCODE", 'C', 8, 0});
    ASSERT_TRUE(WorkArea::create(folder + "species.dbf", fields).isOk());
    TableStatus status;
    auto t = WorkArea::open(folder + "species.dbf", "fill", {false, false}, status);
    ASSERT_TRUE(t);
    for (const std::vector<int>& row : rows) {
      t->appendBlank();
      // Both names are derived from the row's own number, such as "Name 456", not from its valid
      // or old number.
      t->putDouble("SPECIES_NR", row[0]);
      t->putString("SHORTNAME", "Name " + std::to_string(row[0]));
      t->putString("ABBREVIAT", "Name " + std::to_string(row[0]));
      t->putDouble("VALID_NR", row[1]);
      t->putDouble("LAYER", row[2]);
      t->putDouble("OLDSPECNR", row[3]);
    }
    t->close();
  }
  // Holds after a successful conversion and after a failed one alike: neither a half-made copy nor
  // a set-aside original may stay beside the table.
  void expectNoLeftovers(const std::string& table)
  {
    for (const char* suffix : {"_new.dbf", "_old.dbf", ".swap"})
      EXPECT_FALSE(exists(dir.file(table + suffix))) << table << suffix;
  }

  // Declared first and so destroyed last, after the objects that may still refer to files in the
  // folder.
  TempDir dir;
  TestUi ui;
  GLOBAL global;
  ACCESS access;
  FLORA flora;
  // The argument is the number of extra header fields on top of 36: 1 gives 37 fields, and 2, used
  // by the reordering test, gives 38. A test that replaces the dictionary must install it again.
  DbDictionary dictionary = testDictionary(1);
  DbEntry db;
};

// A blank value stays no value when a field changes layout or type on a
// rebuild; a 0 stays 0, a text number its number.
TEST(TableRebuild, CopyValueKeepsBlanksBlank)
{
  TempDir dir;
  const std::vector<DbfField> oldFields = {{"TEXT", 'C', 8, 0}, {"NUMBER", 'N', 6, 1}, {"NOTES", 'M', 10, 0},
                                           {"WHEN", 'D', 8, 0}};
  // The order differs from the old table and NOTES is dropped, so source and target fields have to
  // be looked up by name.
  const std::vector<DbfField> newFields = {{"NUMBER", 'N', 8, 2}, {"TEXT", 'C', 8, 0}, {"WHEN", 'D', 8, 0}};
  auto old = createAndOpen(dir.file("old.dbf"), oldFields);
  auto fresh = createAndOpen(dir.file("fresh.dbf"), newFields);
  ASSERT_TRUE(old && fresh);
  const struct
  {
    const char* name;
    const char* from;
    const char* value;  // put with putString; nullptr: left blank
    const char* to;
    bool blank;
    double number;
  } cases[] = {
      {"blank text into a number", "TEXT", "   ", "NUMBER", true, 0},
      {"text number into a number", "TEXT", " 12.5", "NUMBER", false, 12.5},
      {"blank number into a wider number", "NUMBER", nullptr, "NUMBER", true, 0},
      {"zero into a wider number", "NUMBER", "0", "NUMBER", false, 0},
      {"blank number into a text", "NUMBER", nullptr, "TEXT", true, 0},
      {"empty memo into a number", "NOTES", nullptr, "NUMBER", true, 0},
      {"blank date into a date", "WHEN", nullptr, "WHEN", true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(old->appendBlank());
    if (c.value) {
      ASSERT_TRUE(old->putString(c.from, c.value));
    }
    ASSERT_TRUE(old->commit());
    ASSERT_TRUE(fresh->appendBlank());
    // What the new record held before must not survive either.
    ASSERT_TRUE(fresh->putString(c.to, std::string(c.to) == "WHEN" ? "20240229" : "7"));
    EXPECT_TRUE(table_rebuild::copyValue(*old, old->fieldIndex(c.from), *fresh, fresh->fieldIndex(c.to)));
    ASSERT_TRUE(fresh->commit());
    // isBlank separates a missing value from a stored 0; the number is compared only where a value
    // is expected.
    EXPECT_EQ(fresh->isBlank(c.to), c.blank) << "'" << fresh->getString(c.to) << "'";
    if (!c.blank) {
      EXPECT_DOUBLE_EQ(fresh->getDouble(c.to), c.number);
    }
  }
}

TEST_F(Conversion, AlienHeaderTableIsRebuiltWithValuesKept)
{
  // 35 core fields, a user field named with a hyphen, and the core field AUTHOR as a number.
  std::vector<DbfField> fields = fieldsOf(dictionary.header, 35);
  fields[9] = {"AUTHOR", 'N', 4, 0};
  fields.push_back({"MY-NOTE", 'C', 20, 0});
  std::vector<std::string> row(fields.size());
  // Positions follow `fields`: 9 is AUTHOR, here a number, and 35 is the user field behind the 35
  // core fields.
  row[0] = "17";
  row[9] = "12";
  row[12] = "450";
  row[35] = "kept note";
  std::vector<std::string> second = row;
  second[0] = "18";
  writeRows(dir.file("qdhabita.dbf"), fields, {row, second}, 1);

  // The number selects the table: 1 is the header table, 2 the species table and 3 the remarks.
  ASSERT_TRUE(CONVERTALIENDBASE(db, 1));
  EXPECT_FALSE(Workspace::instance().used("hab"));
  expectNoLeftovers("qdhabita");
  auto t = openPlain(dir.file("qdhabita.dbf"));
  ASSERT_TRUE(t);
  // The input had 36 fields. The two dictionary fields it lacked are added, and the user field
  // moves behind them to index 37, its hyphen changed into an underscore.
  ASSERT_EQ(t->fields().size(), 38u) << "37 dictionary fields and the user field";
  EXPECT_EQ(t->fields()[37].name, "MY_NOTE");
  ASSERT_EQ(t->recCount(), 2u);
  t->goTo(1);
  EXPECT_EQ(t->getDouble("RELEVE_NR"), 17);
  EXPECT_EQ(trimmed(t->getString("AUTHOR")), "12") << "a number becomes text";
  EXPECT_EQ(t->getDouble("ALTITUDE"), 450);
  EXPECT_EQ(trimmed(t->getString("MY_NOTE")), "kept note");
  EXPECT_FALSE(t->deleted());
  t->goTo(2);
  EXPECT_TRUE(t->deleted()) << "a deleted relevé stays deleted";
}

TEST_F(Conversion, AlienSpeciesAndRemarksTablesAreRebuilt)
{
  writeRows(dir.file("qdabund.dbf"),
            {{"RELEVE_NR", 'N', 6, 0}, {"SPECIES_NR", 'C', 5, 0}, {"COVER_CODE", 'C', 2, 0}, {"LAYER", 'N', 1, 0}},
            {{"3", "  812", "2a", "6"}});
  // The fields stand in the wrong order here; after the rebuild RELEVE_NR comes first and each
  // value has moved along with its field.
  writeRows(dir.file("remarks.dbf"), {{"REMARKS", 'C', 25, 0}, {"RELEVE_NR", 'N', 6, 0}}, {{"a long remark", "3"}});
  ASSERT_TRUE(CONVERTALIENDBASE(db, 2));
  ASSERT_TRUE(CONVERTALIENDBASE(db, 3));
  auto abu = openPlain(dir.file("qdabund.dbf"));
  ASSERT_TRUE(abu);
  EXPECT_EQ(abu->fields()[1].type, 'N');
  abu->goTop();
  EXPECT_EQ(abu->getDouble("SPECIES_NR"), 812) << "text becomes its numeric value";
  EXPECT_EQ(trimmed(abu->getString("COVER_CODE")), "2a");
  EXPECT_EQ(abu->getDouble("LAYER"), 6);
  auto rem = openPlain(dir.file("remarks.dbf"));
  ASSERT_TRUE(rem);
  EXPECT_EQ(rem->fields()[0].name, "RELEVE_NR");
  rem->goTop();
  EXPECT_EQ(rem->getDouble("RELEVE_NR"), 3);
  EXPECT_EQ(trimmed(rem->getString("REMARKS")), "a long remark");
}

TEST_F(Conversion, TableThatIsNotAlienIsLeftAlone)
{
  buildDatabase(dir.path(), dictionary, 2, 1);
  // Taken after the table was built, so an equal time afterwards shows that the file was not
  // written again, not even with the same content.
  const int64_t before = WorkArea::modifiedNs(dir.file("qdhabita.dbf"));
  EXPECT_FALSE(CONVERTALIENDBASE(db, 1));
  EXPECT_EQ(WorkArea::modifiedNs(dir.file("qdhabita.dbf")), before);
  EXPECT_FALSE(Workspace::instance().used("hab"));
  // There is no table with number 4, so the call just returns false.
  EXPECT_FALSE(CONVERTALIENDBASE(db, 4));
}

TEST_F(Conversion, TableHeldByAnotherHandleIsNotConverted)
{
  writeRows(dir.file("remarks.dbf"), {{"REMARKS", 'C', 25, 0}}, {{"x"}});
  // Stays open during the call and is released only after the refusal, before the table is looked
  // at again.
  auto holder = openPlain(dir.file("remarks.dbf"));
  ASSERT_TRUE(holder);
  EXPECT_FALSE(CONVERTALIENDBASE(db, 3));
  holder.reset();
  auto t = openPlain(dir.file("remarks.dbf"));
  EXPECT_EQ(t->fields().size(), 1u);
}

TEST_F(Conversion, HeaderTableIsReorderedToTheDictionary)
{
  dictionary = testDictionary(2);
  installDictionary(global, dictionary);
  std::vector<DbfField> fields = fieldsOf(dictionary.header, 36);
  fields.push_back({"USERF", 'N', 4, 0});
  // PRO_WAARN and the two extra fields, in reverse order, follow the user field, so the rebuild
  // has to sort by name and cannot copy by position.
  fields.push_back({"PRO_WAARN", 'C', 4, 0});
  fields.push_back({"EXTRA2", 'C', 10, 0});
  fields.push_back({"EXTRA1", 'C', 10, 0});
  std::vector<std::string> row(fields.size());
  row[0] = "5";
  // AUTHOR has a value of its own, which the "PW" from PRO_WAARN must replace.
  row[9] = "old";
  row[36] = "77";
  row[37] = "PW";
  row[38] = "second";
  row[39] = "first";
  writeRows(dir.file("qdhabita.dbf"), fields, {row});

  CountingMeter meter;
  ASSERT_TRUE(CONVERTLMF(dir.path(), &meter));
  expectNoLeftovers("qdhabita");
  EXPECT_EQ(meter.total, 1);
  auto t = openPlain(dir.file("qdhabita.dbf"));
  ASSERT_TRUE(t);
  // Of the 40 input fields only PRO_WAARN disappears. The extra fields move to their dictionary
  // places at 36 and 37, and USERF goes last.
  ASSERT_EQ(t->fields().size(), 39u) << "38 dictionary fields and USERF, without PRO_WAARN";
  EXPECT_EQ(t->fields()[36].name, "EXTRA1");
  EXPECT_EQ(t->fields()[37].name, "EXTRA2");
  EXPECT_EQ(t->fields()[38].name, "USERF");
  t->goTop();
  EXPECT_EQ(trimmed(t->getString("EXTRA1")), "first");
  EXPECT_EQ(trimmed(t->getString("EXTRA2")), "second");
  EXPECT_EQ(t->getDouble("USERF"), 77);
  EXPECT_EQ(trimmed(t->getString("AUTHOR")), "PW") << "PRO_WAARN goes to AUTHOR";
}

// The species table of the oldest layout with old species numbers 123 (known
// to the list as old number) and 999 (unknown), and a header table with the
// coordinates at position 12.
void writeOldestLayout(const TempDir& dir, const DbDictionary& dictionary)
{
  writeRows(dir.file("qdabund.dbf"), kOldSpeciesFields, {{"1", "123", "3", "30"}, {"1", "999", "+", "1"}});
  std::vector<DbfField> header = fieldsOf(dictionary.header, 11);
  header.push_back({"LONGITUDE", 'N', 8, 4});
  header.push_back({"LATITUDE", 'N', 8, 4});
  header.push_back({"ALTITUDE", 'C', 6, 0});
  header.push_back({"EXPOSITION", 'C', 5, 0});
  header.push_back({"INCLINATIO", 'N', 2, 0});
  std::vector<std::string> first(header.size()), second(header.size());
  // The first record has values that change on conversion: a coordinate with too many decimals, an
  // altitude with a fraction and an exposition in degrees. The second has exposition 0, which must
  // become blank.
  first[0] = "1";
  first[11] = "5.1234";
  first[12] = "52.5";
  first[13] = "12.7";
  first[14] = "225";
  first[15] = "15";
  second[0] = "2";
  second[14] = "0";
  writeRows(dir.file("qdhabita.dbf"), header, {first, second});
}

TEST_F(Conversion, OldestLayoutIsConvertedOnce)
{
  writeOldestLayout(dir, dictionary);
  // CONVERTDBASE is called with the species table already open as "abu" and has closed it by the
  // time it returns.
  ASSERT_TRUE(OPENDBASE(dir.file("qdabund.dbf"), "abu", true, true, false, true));
  CountingMeter meter;
  ASSERT_TRUE(CONVERTDBASE(dir.path(), false, &meter));
  EXPECT_FALSE(Workspace::instance().used("abu"));
  // Both tables hold two records, so the last total is 2 whichever of them is converted last.
  EXPECT_EQ(meter.total, 2);
  expectNoLeftovers("qdabund");
  expectNoLeftovers("qdhabita");

  auto abu = openPlain(dir.file("qdabund.dbf"));
  ASSERT_EQ(abu->fields().size(), 4u);
  EXPECT_EQ(abu->fields()[3].name, "LAYER");
  abu->goTo(1);
  EXPECT_EQ(abu->getDouble("SPECIES_NR"), 123) << "no species list: numbers stay";
  // LAYER takes the place of COVER_PERC but not its value: the 30 percent is dropped and the layer
  // starts at 0.
  EXPECT_EQ(abu->getDouble("LAYER"), 0);
  EXPECT_EQ(trimmed(abu->getString("COVER_CODE")), "3");

  auto hab = openPlain(dir.file("qdhabita.dbf"));
  const std::vector<DbfField>& f = hab->fields();
  // The 16 old fields become 17: UTM is new at index 11, where LONGITUDE was, and both coordinates
  // move to the end.
  ASSERT_EQ(f.size(), 17u);
  EXPECT_EQ(f[11].name, "UTM");
  EXPECT_EQ(f[11].length, 15);
  EXPECT_EQ(f[13].name, "EXPOSITION");
  EXPECT_EQ(f[13].length, 3);
  EXPECT_EQ(f[14].name, "INCLINATIO");
  EXPECT_EQ(f[15].name, "LONGITUDE");
  EXPECT_EQ(f[16].name, "LATITUDE");
  hab->goTo(1);
  // 225 degrees is 22.5 tens, rounded up to 23 and aligned to the right in three characters.
  EXPECT_EQ(hab->getString("EXPOSITION"), " 23") << "tens of degrees, rounded";
  // The text "12.7" is rounded to 13 and placed in the middle of the six characters.
  EXPECT_EQ(hab->getString("ALTITUDE"), "  13  ");
  EXPECT_EQ(trimmed(hab->getString("LONGITUDE")), "5.1234");
  // 52.5 with four decimals is "52.5000", one character more than the new field takes, while
  // "5.1234" fits as it is.
  EXPECT_EQ(trimmed(hab->getString("LATITUDE")), "52.500") << "cut to the new width";
  EXPECT_EQ(hab->getDouble("INCLINATIO"), 15);
  hab->goTo(2);
  EXPECT_EQ(trimmed(hab->getString("EXPOSITION")), "") << "no exposition when not above 0";
}

TEST_F(Conversion, OldestLayoutTakesValidNumberAndLayerFromAnOldCodeList)
{
  // The list row numbered 456 (valid 450, layer 2) was species 123 before;
  // row 123 of the list is another species, found only by its own number.
  const std::vector<std::vector<int>> rows = {{123, 123, 0, 777}, {456, 450, 2, 123}, {500, 500, 9, 0}};
  // With old codes, 123 is looked up as an old number and finds row 456, which gives valid number
  // 450 and layer 2. Without them it must not follow that row: it stays 123 with layer 0.
  const struct
  {
    const char* name;
    bool oldCodes;
    double first, firstLayer;
  } cases[] = {{"old-code list", true, 450, 2}, {"list without old codes", false, 123, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    makeList(c.oldCodes ? "Oldlist" : "Newlist", c.oldCodes, rows);
    ASSERT_TRUE(flora.Set(c.oldCodes ? "Oldlist" : "Newlist"));
    ASSERT_EQ(flora.flags().lOldCode, c.oldCodes);
    // The tables are written anew in each pass, because the previous pass has already converted
    // them.
    writeOldestLayout(dir, dictionary);
    ASSERT_TRUE(OPENDBASE(dir.file("qdabund.dbf"), "abu", true, true, false, true));
    ASSERT_TRUE(CONVERTDBASE(dir.path(), false, nullptr));
    // Searching by old number needs another order than the list normally has, so the conversion
    // must set the first one back for later users of the list.
    EXPECT_EQ(Workspace::instance().area(flora.cAlias)->order(), codepage::upper(kNumberOrder)) << "the list is back in its first order";

    auto abu = openPlain(dir.file("qdabund.dbf"));
    abu->goTo(1);
    EXPECT_EQ(abu->getDouble("SPECIES_NR"), c.first);
    EXPECT_EQ(abu->getDouble("LAYER"), c.firstLayer);
    abu->goTo(2);
    EXPECT_EQ(abu->getDouble("SPECIES_NR"), 999) << "an old number the list does not know is copied";
    EXPECT_EQ(abu->getDouble("LAYER"), 0);
    // Both the table and the list are let go before the next pass writes the same table again and
    // sets another list.
    abu.reset();
    flora.Close();
  }
}

TEST_F(Conversion, OldestLayoutKeepsBothTablesWhenTheHeaderCannotBeConverted)
{
  writeRows(dir.file("qdabund.dbf"),
            kOldSpeciesFields,
            {{"1", "123", "3", "30"}});
  writeRows(dir.file("qdhabita.dbf"), fieldsOf(dictionary.header, 14), {{"1"}});
  ASSERT_TRUE(OPENDBASE(dir.file("qdabund.dbf"), "abu", true, true, false, true));
  // Only the header table is held; the species table could be converted by itself. The two must
  // change together or not at all, since the program would otherwise meet one new and one old
  // table.
  auto holder = openPlain(dir.file("qdhabita.dbf"));
  EXPECT_FALSE(CONVERTDBASE(dir.path(), false, nullptr));
  holder.reset();
  expectNoLeftovers("qdabund");
  expectNoLeftovers("qdhabita");
  auto abu = openPlain(dir.file("qdabund.dbf"));
  // COVER_PERC exists only in the old layout, so finding it shows that the species table was not
  // replaced, or was put back.
  EXPECT_GE(abu->fieldIndex("COVER_PERC"), 0) << "the species table keeps its old layout";
}

} // namespace
