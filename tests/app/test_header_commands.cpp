/*
 * Exercises the commands that change the header table and the tables beside it: removing relevés,
 * replacing items, converting coordinates, merging layers, rebuilding the table and filling
 * calculated or fetched columns. A test calls openHeide() first, which writes a small database,
 * lets the test alter the raw tables, and then opens it with a browse. Edits made by the tests
 * follow one order: seek the relevé, lock the record, put the values, commit, unlock. Dialogs are
 * replaced through global function hooks, and messages are recorded in ui and log for comparison.
 * Hooks that a test sets are put back by that test, because TearDown only ends the browse.
 */
#include <algorithm>
#include <map>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/batch_log.h"
#include "app/derived_columns.h"
#include "app/pgdistrict.h"
#include "app/merge_layers.h"
#include "app/releve_removal.h"
#include "app/replace_item.h"
#include "databases/opendatabase.h"
#include "foundation/dictionary/dictionary_types.h"
#include "foundation/dictionary/edit_context.h"
#include "foundation/files/program_ini.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "import/extenddbase.h"
#include "import_fixture.h"
#include "loopback_server.h"
#include "maps/coordinate_conversions.h"
#include "maps/national_grid.h"
#include "platform/ini/ini_file.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_number_format.h"
#include "releves/browse.h"
#include "releves/remarks.h"

namespace fs = std::filesystem;

namespace {

using S = std::string;

// Dictionary numbers of the test dictionary's header fields.
constexpr int kAuthor = 10;
constexpr int kSyntaxon = 11;
constexpr int kAltitude = 13;
constexpr int kRemarks = 36;

// The extra fields go at the end, so the numbers above keep pointing at the same fields. Tests
// find the added ones by name, as fieldIndex() + 1.
DbDictionary headerDictionary()
{
  DbDictionary d = testDictionary(1);
  d.header.push_back(makeDef(2, "LONGITUDE", 'N', 11, 6));
  d.header.push_back(makeDef(2, "LATITUDE", 'N', 11, 6));
  d.header.push_back(makeDef(2, "CEBA_GRID", 'C', 6));
  d.header.push_back(makeDef(2, "UTM_X", 'N', 10, 1));
  d.header.push_back(makeDef(2, "UTM_Y", 'N', 10, 1));
  d.header.push_back(makeDef(2, "UTM_ZONE", 'C', 3));
  d.header.push_back(makeDef(2, "PGDISTRICT", 'C', 10));
  return d;
}

// A scale of five classes: 1 (5 %), 2 (25 %), 3 (50 %), 4 (75 %), 5 (95 %).
CoverScaleRow fiveClasses()
{
  // The first item is the number that COVERSCALE refers to. After the two names come pairs of a
  // cover code and its percentage.
  return {S("05"), S("Five classes"), S("FC"), S("1"), 5.0, S("2"), 25.0, S("3"), 50.0, S("4"), 75.0, S("5"), 95.0};
}

// Builds the search text for the relevé index: six wide without decimals, like the RELEVE_NR
// field. A key formatted to another width would not match.
std::string numberKey(long number)
{
  std::string key;
  xbnum::appendFixed(key, static_cast<double>(number), 6, 0);
  return key;
}

// heide and browse are filled by openHeide(). area() and hab() dereference the open work area
// directly, so they may be used only while the database is open.
class HeaderCommands : public ::testing::Test, public ImportFixture
{
protected:
  void SetUp() override
  {
    dictionary = headerDictionary();
    installDictionary(env.global, dictionary);
    env.global.aDictHab = dictionary.header;
    // Scale 99 has no classes at all; the merging test uses it for a relevé that holds counts
    // instead of covers.
    env.global.aCoverScales = {fiveClasses(), {S("99"), S("Counts"), S("CT")}};
    // Level 0 passes the permission checks of the commands; tests of a refusal switch to 5.
    env.access.nLevel = 0;
  }
  void TearDown() override { OBROWSE(true); }

  // Makes and opens "Heide" with `releves` relevés; `edit` changes the tables first.
  void openHeide(int releves, const std::function<void(WorkArea& hab, WorkArea& abu)>& edit = {})
  {
    heide = make("Heide", releves, dictionary);
    {
      // The two areas live in this block so that they are gone before open() takes the same files.
      TableStatus status;
      auto hab = WorkArea::open(heide.folder + "qdhabita.dbf", "fill_hab", {false, false}, status);
      auto abu = WorkArea::open(heide.folder + "qdabund.dbf", "fill_abu", {false, false}, status);
      ASSERT_TRUE(hab && abu);
      for (hab->goTop(); !hab->eof(); hab->skip())
        hab->putString("COVERSCALE", "05");
      // The callback runs after the scale has been set everywhere, so it can give a single relevé
      // another scale.
      if (edit)
        edit(*hab, *abu);
      hab->commit();
      abu->commit();
    }
    ASSERT_TRUE(open(heide));
    browse = WBROWSE();
    browse->New();
    browse->OpenHab();
  }
  WorkArea& area(const char* alias) { return *Workspace::instance().area(alias); }
  WorkArea& hab() { return area("hab"); }
  void goTo(long n)
  {
    // Seeking leaves the header table on the relevé, and the calls that follow work on that
    // current record.
    hab().seek(numberKey(n));
    ASSERT_TRUE(hab().found()) << n;
  }
  // Relevé numbers of a table file, each once, in physical order of their first row.
  std::vector<long> numbersIn(const char* table)
  {
    // Rows marked as deleted are passed over, and the several species rows of a relevé in
    // qdabund.dbf yield one number.
    std::vector<long> numbers;
    TableStatus status;
    auto a = WorkArea::open(heide.folder + table, "look", {true, true}, status);
    for (a->goTop(); a && !a->eof(); a->skip())
      if (!a->deleted() && std::find(numbers.begin(), numbers.end(), a->getDouble("RELEVE_NR")) == numbers.end())
        numbers.push_back(static_cast<long>(a->getDouble("RELEVE_NR")));
    return numbers;
  }
  // Takes text for number fields too, because that is how a test can store an empty number: ""
  // leaves the field blank, while putDouble() would need a value.
  void write(long releve, const char* field, const S& text)
  {
    goTo(releve);
    ASSERT_TRUE(hab().lockRecord().isOk());
    hab().putString(field, text);
    hab().commit();
    hab().unlock();
  }

  DbEntry heide;
  BROWSE* browse = nullptr;
};

// The marks are 5, 110 and 125 and the range is 100 to 120. The question adds 21 and 3 to 24, but
// 110 is in both, so 23 relevés go and 107 of the 130 stay.
TEST_F(HeaderCommands, RemovingARangeAndMarksAnnouncesTheSumAndRemovesEachReleveOnce)
{
  openHeide(130);
  // Identification results of two programs lie beside the tables.
  for (const char* table : {"associa", "syndiat"}) {
    WorkArea::create(heide.folder + table + ".dbf", {{"RELEVE_NR", 'N', 6, 0}, {"SYNTAXON", 'C', 8, 0}});
    TableStatus status;
    auto results = WorkArea::open(heide.folder + table + ".dbf", "fill", {false, false}, status);
    // Of these three, 110 and 111 lie in the removed range, so relevé 3 alone must remain in the
    // result tables.
    for (long n : {3L, 110L, 111L}) {
      results->appendBlank();
      results->putDouble("RELEVE_NR", n);
    }
    results->close();
    // An index beside a result table no longer fits once rows are removed, so the command must
    // delete it.
    std::ofstream(heide.folder + table + ".cdx") << "stale index";
  }
  browse->aDeleted = {5, 110, 125};
  // Drops the messages from opening the database; the comparisons below expect exact lists.
  ui.clear();
  long announced = -1;
  deleteRelevesDialog = [&](long marked, DeleteChoice& choice) {
    announced = marked;
    choice.lowest = 100;
    choice.highest = 120;
    return true;
  };
  ui.answerYes();
  DELRELEVES();
  // The hook captures local variables by reference, so it may not outlive this test.
  deleteRelevesDialog = nullptr;
  // The dialog is told the number of marked relevés, before a range is known.
  EXPECT_EQ(announced, 3);
  EXPECT_EQ(ui.texts("yesno"), std::vector<S>{"Do you really want to delete 24 releve(s)?"});
  EXPECT_EQ(ui.presetOf("Do you really want to delete 24 releve(s)?"), Preset::No) << "Enter must not run it";
  EXPECT_EQ(ui.texts("wait"), std::vector<S>{"Removing releves from the database..."});
  // The database is open again, shared, without the 23 relevés.
  ASSERT_NE(Workspace::instance().area("hab"), nullptr);
  EXPECT_TRUE(hab().shared());
  EXPECT_EQ(hab().recCount(), 107u);
  std::vector<long> kept;
  // Builds the survivors in ascending order, which is also the physical order expected in the
  // tables.
  for (long n = 1; n <= 130; ++n)
    if (n != 5 && n != 125 && (n < 100 || n > 120))
      kept.push_back(n);
  // The relevé must vanish from the header, species, remarks and administration tables alike, or
  // rows without a relevé would be left behind.
  for (const char* table : {"qdhabita.dbf", "qdabund.dbf", "remarks.dbf", "qdadmin.dbf"}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(numbersIn(table), kept);
  }
  for (const char* table : {"associa", "syndiat"}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(numbersIn((S(table) + ".dbf").c_str()), std::vector<long>{3});
    EXPECT_FALSE(fs::exists(heide.folder + table + ".cdx"));
  }
}

TEST_F(HeaderCommands, RemovalNeedsTheEditRightAndExclusiveUse)
{
  openHeide(3);
  env.access.nLevel = 5;
  DELRELEVES();
  EXPECT_EQ(ui.texts("stop"), std::vector<S>{"You have NO permission to remove releves from the database HEIDE"});
  env.access.nLevel = 0;
  TableStatus status;
  // A second area on one of the tables is enough to make exclusive opening fail. The command must
  // then open the database shared again and leave the relevés as they were.
  auto other = WorkArea::open(heide.folder + "qdabund.dbf", "other", {true, true}, status);
  ASSERT_TRUE(other);
  DELRELEVES();
  EXPECT_EQ(ui.texts("alert"), std::vector<S>{"Unable to open the database in EXCLUSIVE mode"});
  EXPECT_EQ(numbersIn("qdhabita.dbf"), (std::vector<long>{1, 2, 3}));
  EXPECT_NE(Workspace::instance().area("hab"), nullptr) << "open again, shared";
}

TEST_F(HeaderCommands, ReplacingOneItemOverARange)
{
  openHeide(5);
  // The values differ in how they hold "abc": as the whole field, at the start, not at all, and
  // from the second position.
  const S syntaxa[] = {"abc", "abcd", "", "xabc", "abc"};
  // Each case changes the tables, so the start values are written again before the next. Remarks
  // go both into the header field and through SAVEREMARKS(), and altitudes become 11 to 15.
  auto reset = [&] {
    for (long n = 1; n <= 5; ++n) {
      write(n, "SYNTAXON", syntaxa[n - 1]);
      write(n, "AUTHOR", "JS");
      goTo(n);
      ASSERT_TRUE(hab().lockRecord().isOk());
      hab().putDouble("ALTITUDE", static_cast<double>(10 + n));
      const S remarks = n == 2 ? "line one\r\nline two" : "";
      hab().putString("REMARKS", remarks);
      hab().commit();
      hab().unlock();
      ASSERT_TRUE(SAVEREMARKS(n, codepage::OemText::stored(remarks)));
    }
  };
  // field and otherField are dictionary numbers; an otherField of 0 means that the new value is
  // typed and not taken from another item.
  struct Case
  {
    const char* name;
    int field;
    const char* oldValue;
    const char* newValue;
    ReplaceMatch match;
    long lowest, highest;
    int otherField;
    std::vector<S> expected;  // the field of relevés 1 to 5, trimmed
  };
  // Relevés outside the range keep their start value: "*" over 2 to 4 leaves "abc" in 1 and 5.
  // Whole-field matching skips "abcd" and "xabc", while any-part matching changes the letter
  // wherever it stands. With another item, AUTHOR takes the altitude as text, "11" and "12". In
  // the remarks "<Enter>" stands for a line break, whose two characters give way to two spaces. An
  // empty old value with "$ALTITUDE" appends caption and value, set off by " /" when there is
  // already text.
  const Case cases[] = {
      {"all rows with *", kSyntaxon, "*", "Calluna", ReplaceMatch::WholeField, 2, 4, 0,
       {"abc", "Calluna", "Calluna", "Calluna", "abc"}},
      {"whole field", kSyntaxon, "abc", "zz", ReplaceMatch::WholeField, 1, 5, 0, {"zz", "abcd", "", "xabc", "zz"}},
      {"any part", kSyntaxon, "b", "B", ReplaceMatch::AnyPart, 1, 5, 0, {"aBc", "aBcd", "", "xaBc", "aBc"}},
      {"exact position", kSyntaxon, "bc", " QQ", ReplaceMatch::ExactPosition, 1, 5, 0,
       {"aQQ", "aQQd", "", "xabc", "aQQ"}},
      {"other item", kAuthor, "", "", ReplaceMatch::WholeField, 1, 2, kAltitude, {"11", "12", "JS", "JS", "JS"}},
      {"number", kAltitude, "12", "40", ReplaceMatch::None, 1, 5, 0, {"11", "40", "13", "14", "15"}},
      {"line breaks in the remarks", kRemarks, "<Enter>", "", ReplaceMatch::None, 1, 5, 0,
       {"", "line one  line two", "", "", ""}},
      {"a field added to the remarks", kRemarks, "", "$ALTITUDE", ReplaceMatch::None, 1, 2, 0,
       {"Altitude: 11", "line one\r\nline two /Altitude: 12", "", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    ReplaceOptions o;
    o.field = c.field;
    o.oldValue = c.oldValue;
    o.newValue = c.newValue;
    o.match = c.match;
    o.lowest = c.lowest;
    o.highest = c.highest;
    o.otherItem = c.otherField > 0;
    o.otherField = c.otherField;
    SilentMeter meter;
    ASSERT_TRUE(REPLACEITEM_(o, &meter));
    std::vector<S> values;
    for (long n = 1; n <= 5; ++n) {
      goTo(n);
      // Remarks are read through GETREMARKS(), which works for the relevé that goTo() has just
      // made current.
      if (c.field == kRemarks)
        values.push_back(GETREMARKS());
      else if (c.field == kAltitude)
        values.push_back(xbase_text::numberText(hab().getDouble("ALTITUDE"), 0));
      else
        values.push_back(xbase_text::trim(hab().getString(c.field == kAuthor ? "AUTHOR" : "SYNTAXON")));
    }
    EXPECT_EQ(values, c.expected);
  }
  // The grid goes back to the lowest relevé of the range, not to the first of the table.
  {
    reset();
    ReplaceOptions range;
    range.field = kSyntaxon;
    range.oldValue = "*";
    range.newValue = "Erica";
    range.lowest = 3;
    range.highest = 5;
    ASSERT_TRUE(REPLACEITEM_(range, nullptr));
    EXPECT_EQ(hab().getDouble("RELEVE_NR"), 3);
  }
  // A "$" name is looked up among the fields, never evaluated.
  ReplaceOptions o;
  o.field = kRemarks;
  o.newValue = "$FILE('x')";
  o.lowest = 1;
  o.highest = 5;
  EXPECT_FALSE(REPLACEITEM_(o, nullptr));
  EXPECT_EQ(ui.texts("alert"), std::vector<S>{"The header table has no item FILE('x')"});
  // Nothing to replace: both values empty.
  o.newValue = "";
  EXPECT_FALSE(REPLACEITEM_(o, nullptr));
  // A typed number its field cannot hold is refused before any relevé changes.
  reset();
  // Earlier alerts of this test are still recorded and would break the exact comparison below.
  ui.clear();
  ReplaceOptions wide;
  wide.field = kAltitude;
  wide.oldValue = "*";
  // Six digits for a field of five. Had the check been made per relevé while writing, some rows
  // could already have changed.
  wide.newValue = "123456";
  wide.lowest = 1;
  wide.highest = 5;
  EXPECT_FALSE(REPLACEITEM_(wide, nullptr));
  EXPECT_EQ(ui.texts("alert"), std::vector<S>{"Value 123456 too wide for field ALTITUDE (N 5,0)"});
  std::vector<S> altitudes;
  for (long n = 1; n <= 5; ++n) {
    goTo(n);
    // Read as raw text, so the comparison also covers the padding to five places and would show a
    // field that had been blanked.
    altitudes.push_back(hab().getString("ALTITUDE"));
  }
  EXPECT_EQ(altitudes, (std::vector<S>{"   11", "   12", "   13", "   14", "   15"}));
}

// An empty number holds no value: copied into a text item it leaves the item
// empty, and added to the remarks it adds its caption alone, never a 0.
TEST_F(HeaderCommands, AnEmptyOtherItemIsCopiedAsEmpty)
{
  openHeide(2);
  // Relevé 1 gets a blank altitude and relevé 2 a real 0. Both read as 0 through getDouble(), so
  // the tests compare text.
  write(1, "ALTITUDE", "");
  write(2, "ALTITUDE", "0");
  const struct
  {
    const char* name;
    int field;
    const char* newValue;
    int otherField;
    std::vector<S> expected;  // the field of relevés 1 and 2, trimmed
  } cases[] = {
      {"other item", kAuthor, "", kAltitude, {"", "0"}},
      {"a field added to the remarks", kRemarks, "$ALTITUDE", 0, {"Altitude:", "Altitude: 0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (long n = 1; n <= 2; ++n) {
      write(n, "AUTHOR", "JS");
      write(n, "REMARKS", "");
      ASSERT_TRUE(SAVEREMARKS(n, codepage::OemText::stored("")));
    }
    ReplaceOptions o;
    o.field = c.field;
    o.newValue = c.newValue;
    o.match = ReplaceMatch::WholeField;
    o.lowest = 1;
    o.highest = 2;
    o.otherItem = c.otherField > 0;
    o.otherField = c.otherField;
    ASSERT_TRUE(REPLACEITEM_(o, nullptr));
    std::vector<S> values;
    for (long n = 1; n <= 2; ++n) {
      goTo(n);
      values.push_back(xbase_text::trim(c.field == kRemarks ? GETREMARKS() : hab().getString("AUTHOR")));
    }
    EXPECT_EQ(values, c.expected);
  }
  // Into a number field: an empty number stays empty, a 0 stays 0.
  ReplaceOptions o;
  // fieldIndex() counts from 0, while ReplaceOptions counts fields from 1.
  o.field = hab().fieldIndex("UTM_X") + 1;
  o.match = ReplaceMatch::WholeField;
  o.lowest = 1;
  o.highest = 2;
  o.otherItem = true;
  o.otherField = kAltitude;
  // Both relevés start with 5, so an empty result proves that the field was cleared and not merely
  // skipped.
  for (long n = 1; n <= 2; ++n)
    write(n, "UTM_X", "5");
  ASSERT_TRUE(REPLACEITEM_(o, nullptr));
  std::vector<S> values;
  for (long n = 1; n <= 2; ++n) {
    goTo(n);
    values.push_back(xbase_text::trim(hab().getString("UTM_X")));
  }
  // UTM_X has one decimal, so the copied 0 appears as "0.0".
  EXPECT_EQ(values, (std::vector<S>{"", "0.0"}));
}

// Takes a known position through the header fields in both directions. Only the target field of
// the options changes between the runs; the automatic flag and the range 1 to 3 stay as set.
TEST_F(HeaderCommands, AutomaticConversionFillsGeographicPositionsFromUtmAndBack)
{
  openHeide(3);
  double x = 0, y = 0;
  std::string zone;
  // The UTM position is calculated from the longitude and latitude that the conversion must give
  // back for relevé 2.
  LNGLATTOUTMXY(5.3872, 52.1552, zone, x, y);
  goTo(2);
  ASSERT_TRUE(hab().lockRecord().isOk());
  hab().putDouble("UTM_X", x);
  hab().putDouble("UTM_Y", y);
  hab().putString("UTM_ZONE", zone);
  hab().commit();
  hab().unlock();
  // Tells whether this table has the fields from which the named item can be calculated.
  EXPECT_TRUE(automaticConversion(hab(), "LONGITUDE"));
  EXPECT_FALSE(automaticConversion(hab(), "NAME_ALL")) << "no COD_ALL in this table";
  ReplaceOptions o;
  // Naming LONGITUDE is enough to fill LATITUDE as well, and naming UTM_X further down also fills
  // UTM_Y and UTM_ZONE.
  o.field = hab().fieldIndex("LONGITUDE") + 1;
  o.automatic = true;
  o.lowest = 1;
  o.highest = 3;
  ASSERT_TRUE(REPLACEITEM_(o, nullptr));
  goTo(2);
  // The UTM fields keep one decimal, so the way back is compared with a tolerance and not for
  // equality.
  EXPECT_NEAR(hab().getDouble("LONGITUDE"), 5.3872, 1e-4);
  EXPECT_NEAR(hab().getDouble("LATITUDE"), 52.1552, 1e-4);
  // Relevés without a UTM position are left alone.
  goTo(1);
  EXPECT_EQ(hab().getDouble("LONGITUDE"), 0);
  // And back: the UTM fields from longitude and latitude.
  goTo(3);
  ASSERT_TRUE(hab().lockRecord().isOk());
  // Longitude 6 is the border between zones 31 and 32. The border belongs to the eastern zone: (6
  // + 180) / 6 + 1 = 32. Latitude 53 lies in band U.
  hab().putDouble("LONGITUDE", 6.0);
  hab().putDouble("LATITUDE", 53.0);
  hab().commit();
  hab().unlock();
  o.field = hab().fieldIndex("UTM_X") + 1;
  ASSERT_TRUE(REPLACEITEM_(o, nullptr));
  goTo(3);
  EXPECT_EQ(xbase_text::trim(hab().getString("UTM_ZONE")), "32U");
  // cs2cs EPSG:4326 EPSG:32632 gives 298694.2 5876481.1.
  EXPECT_NEAR(hab().getDouble("UTM_X"), 298694.2, 0.1);
  EXPECT_NEAR(hab().getDouble("UTM_Y"), 5876481.1, 0.1);
  // A southern position keeps its hemisphere through the zone's band: to UTM and back.
  ASSERT_TRUE(hab().lockRecord().isOk());
  // (151.2 + 180) / 6 is 55.2, so the zone is 55 + 1 = 56. Band H lies south of the equator, and
  // the letter is what tells the way back to return a negative latitude.
  hab().putDouble("LONGITUDE", 151.2);
  hab().putDouble("LATITUDE", -33.9);
  hab().commit();
  hab().unlock();
  ASSERT_TRUE(REPLACEITEM_(o, nullptr));
  goTo(3);
  EXPECT_EQ(xbase_text::trim(hab().getString("UTM_ZONE")), "56H");
  o.field = hab().fieldIndex("LONGITUDE") + 1;
  ASSERT_TRUE(REPLACEITEM_(o, nullptr));
  goTo(3);
  EXPECT_NEAR(hab().getDouble("LONGITUDE"), 151.2, 1e-4);
  EXPECT_NEAR(hab().getDouble("LATITUDE"), -33.9, 1e-4);
}

namespace {

// The district table of the popup folder: squares 155/463 (districts 3 and 7) and 154/463 (9).
void writeDistricts(const std::string& popupFolder)
{
  const std::string base = popupFolder + "floradistricten";
  WorkArea::create(base + ".dbf", {{"X", 'N', 3, 0}, {"Y", 'N', 3, 0}, {"KMHOK", 'C', 8, 0}, {"FLDCODE", 'N', 2, 0}});
  TableStatus status;
  auto table = WorkArea::open(base + ".dbf", "fill", {false, false}, status);
  // The two rows of square 155/463 are separated by a row of another square, so a lookup that
  // stops at the first or at adjacent rows would miss district 7.
  for (const auto& [x, y, code] : std::vector<std::tuple<int, int, int>>{{155, 463, 3}, {154, 463, 9}, {155, 463, 7}}) {
    table->appendBlank();
    table->putDouble("X", x);
    table->putDouble("Y", y);
    table->putDouble("FLDCODE", code);
  }
}

} // namespace

TEST_F(HeaderCommands, TheDistrictsOfTheKilometreSquare)
{
  openHeide(3);
  writeDistricts(env.access.cPopUpDir);
  goTo(1);
  ASSERT_TRUE(hab().lockRecord().isOk());
  // Coordinates are cut down to the square, not rounded: 155.4 and 463.9 give 155/463, while
  // rounding would look for 464. The codes 3 and 7 of that square are joined to "37".
  hab().putDouble("KM_HOK_X", 155.4);
  hab().putDouble("KM_HOK_Y", 463.9);
  // The call also stores its result in PGDISTRICT of the current record, which is why the lock is
  // taken first.
  EXPECT_EQ(ADDPLANTENGEOGRAFISCHDISTRICT(), "37");
  hab().commit();
  hab().unlock();
  EXPECT_EQ(xbase_text::trim(hab().getString("PGDISTRICT")), "37");
  // Without kilometre coordinates the atlas block gives the square.
  goTo(2);
  ASSERT_TRUE(hab().lockRecord().isOk());
  // HOKNUMMER() gives the atlas block of a point inside square 154/463, whose one district is 9.
  hab().putString("BLOK", HOKNUMMER(154.5, 463.5));
  EXPECT_EQ(ADDPLANTENGEOGRAFISCHDISTRICT(), "9");
  hab().unlock();
  // Called with true, the function leaves no "pgdistrict" area open.
  ADDPLANTENGEOGRAFISCHDISTRICT(true);
  EXPECT_EQ(Workspace::instance().area("pgdistrict"), nullptr);
}

// Named in a field's validation text, the district is filled from the values
// being edited: the editor's form, or the one cell of the grid.
TEST_F(HeaderCommands, TheDistrictFromADictionaryValidationText)
{
  openHeide(2);
  writeDistricts(env.access.cPopUpDir);
  // The function is registered before Compile() turns the validation text into a block that may
  // call it.
  registerDistrictValidator();
  const int x = hab().fieldIndex("KM_HOK_X") + 1, y = hab().fieldIndex("KM_HOK_Y") + 1;
  const int district = hab().fieldIndex("PGDISTRICT") + 1;
  ASSERT_GT(district, 0);
  // Dictionary groups and fields are numbered from 1 and stored from 0, hence the subtractions
  // here and below.
  DictEntry& entry = env.global.aDict[dict::kHeaderGroup - 1][static_cast<size_t>(x - 1)];
  // An entry may be too short to have a validator. Taking the larger size means that it can grow
  // but never lose items.
  entry.resize(std::max<size_t>(entry.size(), dict::kValidator));
  entry[dict::kValidator - 1] = XbValue::text("ADDPLANTENGEOGRAFISCHDISTRICT()");
  env.global.Compile();
  ASSERT_TRUE(env.global.aCompileErrors.empty()) << env.global.aCompileErrors.front();
  const XbValue& block = dict::at(entry, dict::kValidator);

  // The values are indexed by field number, so slot 0 stays unused and one extra element is
  // needed.
  std::vector<XbValue> values(static_cast<size_t>(district) + 1, XbValue::text(""));
  const std::vector<XbValue> loaded = values;
  values[static_cast<size_t>(x)] = XbValue::number(155.4);
  values[static_cast<size_t>(y)] = XbValue::number(463.9);
  // With a form, both coordinates come from the values being edited, and the district goes into
  // the same list, not into the table.
  EditContext form(x, values, loaded);
  EXPECT_TRUE(runValidation(block, form));
  EXPECT_EQ(values[static_cast<size_t>(district)].asText(), "37");

  goTo(2);
  ASSERT_TRUE(hab().lockRecord().isOk());
  hab().putDouble("KM_HOK_Y", 463);
  // With a single cell, the context brings X as 154 and Y comes from the current record. The
  // result is stored in the table itself, so the record must be locked.
  EditContext cell(x, 0, XbValue::number(154));
  EXPECT_TRUE(runValidation(block, cell));
  EXPECT_EQ(xbase_text::trim(hab().getString("PGDISTRICT")), "9");
  hab().unlock();
  ADDPLANTENGEOGRAFISCHDISTRICT(true);
}

// REPLACEITEM() is the interactive way in: it checks the edit right, offers a range through the
// dialog hook and marks the changed relevés in the administration.
TEST_F(HeaderCommands, ReplacingThroughTheDialogChecksTheRightAndRecordsProvenance)
{
  openHeide(3);
  env.access.nLevel = 5;
  REPLACEITEM(kSyntaxon);
  EXPECT_EQ(ui.texts("alert"), std::vector<S>{"You have NO permission to replace data in the database HEIDE"});
  env.access.nLevel = 0;
  ReplaceOptions shown;
  replaceItemDialog = [&](ReplaceOptions& o) {
    // Keeps the options as they were offered, before the answers are filled in. The range runs
    // from the current relevé, 2, to the last one, 3.
    shown = o;
    o.oldValue = "*";
    o.newValue = "Molinia";
    return true;
  };
  goTo(2);
  REPLACEITEM(kSyntaxon);
  replaceItemDialog = nullptr;
  EXPECT_EQ(shown.lowest, 2);
  EXPECT_EQ(shown.highest, 3);
  for (long n : {2L, 3L}) {
    goTo(n);
    EXPECT_EQ(xbase_text::trim(hab().getString("SYNTAXON")), "Molinia");
  }
  goTo(2);
  // lChanged() answers for the relevé that the header table stands on, so each check needs its own
  // goTo() before it.
  EXPECT_TRUE(admin.lChanged());
  goTo(1);
  EXPECT_EQ(xbase_text::trim(hab().getString("SYNTAXON")), "");
  EXPECT_FALSE(admin.lChanged());
}

TEST_F(HeaderCommands, MergingLayersCombinesCoversPerSpeciesAndLeavesCountScalesAlone)
{
  openHeide(3, [](WorkArea& hab, WorkArea& abu) {
    // Relevé 1: species 100 at 50 % in the tree and the herb layer; relevé 2 counts individuals.
    for (abu.goTop(); !abu.eof(); abu.skip())
      if (abu.getDouble("RELEVE_NR") == 1 && abu.getDouble("SPECIES_NR") == 101)
        abu.putDouble("SPECIES_NR", 100), abu.putDouble("LAYER", 1);
    // This is the goTo() of the work area and takes a record number. In the new table record 2
    // holds relevé 2.
    hab.goTo(2);
    hab.putString("COVERSCALE", "99");
    abu.appendBlank();  // a species row without its relevé
    abu.putDouble("RELEVE_NR", 999);
    abu.putDouble("SPECIES_NR", 100);
    abu.putString("COVER_CODE", "3");
    abu.putDouble("LAYER", 6);
  });
  // Rows 0 and 1 belong to relevé 1, rows 2 and 3 to relevé 2, rows 4 and 5 to relevé 3, and row 6
  // is the one without a relevé.
  const std::vector<S> before = records(heide.folder + "qdabund.dbf");
  ui.answerYes();
  MERGELAYERS();
  EXPECT_EQ(ui.texts("yesno"), std::vector<S>{"Are you sure you want to merge the vegetation layers for ALL releves?\r\n"
                                              "Consider making a backup first!"});
  EXPECT_TRUE(ui.texts("alert").empty());
  // Both lists are sorted, so the test does not depend on the order in which merging writes the
  // rows.
  std::vector<S> after = records(heide.folder + "qdabund.dbf");
  std::sort(after.begin(), after.end());
  // Covers combine as independent overlaps: 1 - (1 - 0.5) * (1 - 0.5) = 0.75. The rows of relevé 3
  // have nothing to combine and keep code 3, but their layer becomes 0 too.
  std::vector<S> expected = {
      // 50 % and 50 % give 75 %: code 4, layer 0.
      "1.000000|100.000000|4 |0.000000|",
      // Counts are kept as they were, and so is the row without a relevé.
      before[2], before[3], before[6],
      "3.000000|100.000000|3 |0.000000|",
      "3.000000|101.000000|3 |0.000000|",
  };
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(after, expected);
  EXPECT_FALSE(fs::exists(heide.folder + "qdabund.dbf.swap"));
  EXPECT_NE(Workspace::instance().area("abu"), nullptr) << "open again";
  // A scale that cannot be merged is reported in the log, once and with its number, while the
  // other relevés go on.
  const std::vector<S> lines = log->TextLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Vegetation layers not merged: cover scale 99 holds numbers"), S::npos) << lines[0];
}

// Breaks the table swap off after each of four steps in turn. Whatever the step, opening the
// database again must complete the swap.
TEST_F(HeaderCommands, ACrashDuringTheHeaderRebuildLeavesATableThatOpensCleanly)
{
  for (int step = 1; step <= 4; ++step) {
    SCOPED_TRACE(step);
    openHeide(3);
    const std::vector<S> before = records(heide.folder + "qdhabita.dbf");
    std::vector<DbfField> fields = hab().fields();
    fields.push_back({"SOIL", 'C', 8, 0});
    // Makes the swap stop at this step; -1 lets it run to its end again. The setting is global, so
    // it is put back right after the call.
    extendSwapStop() = step;
    EXTENDDBF(nullptr, fields, heide);
    extendSwapStop() = -1;
    CLOSEDATABASE();
    // The next opening finishes the interrupted swap: every relevé, the new field, no leftovers.
    ASSERT_TRUE(open(heide));
    EXPECT_GE(hab().fieldIndex("SOIL"), 0);
    EXPECT_EQ(hab().recCount(), 3u);
    const std::vector<S> after = records(heide.folder + "qdhabita.dbf");
    ASSERT_EQ(after.size(), before.size());
    // records() ends each field with "|", so an old row must come back unchanged, followed by
    // eight spaces and one "|" for the empty SOIL field.
    for (size_t i = 0; i < before.size(); ++i)
      EXPECT_EQ(after[i], before[i] + S(8, ' ') + "|");
    for (const auto& entry : fs::directory_iterator(heide.folder))
      EXPECT_EQ(entry.path().filename().string().find("swap"), std::string::npos) << entry.path();
    CLOSEDATABASE();
    // The next round makes "Heide" again and needs the folder gone.
    fs::remove_all(heide.folder);
  }
}

TEST_F(HeaderCommands, ExtendingRefusesWithoutExclusiveUseAndChangesNothing)
{
  openHeide(2);
  TableStatus status;
  // The second area prevents exclusive use. That has to be noticed before the user is asked
  // anything and before a byte of the table is written.
  auto other = WorkArea::open(heide.folder + "qdhabita.dbf", "other", {true, true}, status);
  const S before = TempDir::read(heide.folder + "qdhabita.dbf");
  std::vector<DbfField> fields = hab().fields();
  fields.push_back({"SOIL", 'C', 8, 0});
  EXPECT_FALSE(EXTENDDBF(nullptr, fields, heide));
  EXPECT_TRUE(ui.texts("yesno").empty()) << "nothing asked";
  EXPECT_EQ(TempDir::read(heide.folder + "qdhabita.dbf"), before);
}

TEST_F(HeaderCommands, DiversityColumnsAreAddedOnceAndASecondRunWritesOnlyItsRange)
{
  openHeide(3);
  ui.clear();
  DiversityChoice choice;
  choice.indices = {true, true, true, true};
  choice.range = {1, 3};
  SilentMeter meter;
  ASSERT_TRUE(ADDDIVERSITYINDEXVALUES_(choice, &meter));
  // Remembered to show that the second run finds its column present and adds none.
  const size_t fieldCount = hab().fields().size();
  for (const char* name : {"RICHNESS", "SHANNON", "EVENNESS", "SIMPSON"})
    EXPECT_GE(hab().fieldIndex(name), 0) << name;
  goTo(1);
  // Two species of equal cover.
  EXPECT_EQ(hab().getDouble("RICHNESS"), 2);
  // With two shares of 0.5, Shannon is ln 2 = 0.693, stored with two decimals as 0.69. Evenness
  // divides it by ln 2 and gives 1, and Simpson gives 0.5.
  EXPECT_EQ(hab().getDouble("SHANNON"), 0.69);
  EXPECT_EQ(hab().getDouble("EVENNESS"), 1);
  EXPECT_EQ(hab().getDouble("SIMPSON"), 0.5);
  ASSERT_TRUE(hab().lockRecord().isOk());
  // A value no calculation would give here. If the second run touched relevé 1, it would turn back
  // into 2.
  hab().putDouble("RICHNESS", 99);
  hab().commit();
  hab().unlock();
  choice.indices = {true, false, false, false};
  choice.range = {2, 3};
  ASSERT_TRUE(ADDDIVERSITYINDEXVALUES_(choice, &meter));
  EXPECT_EQ(hab().fields().size(), fieldCount);
  goTo(1);
  EXPECT_EQ(hab().getDouble("RICHNESS"), 99) << "outside the range";
  goTo(3);
  EXPECT_EQ(hab().getDouble("RICHNESS"), 2);
  EXPECT_TRUE(ui.texts("stop").empty());
}

TEST_F(HeaderCommands, AValueThatDoesNotFitItsColumnIsLoggedAndLeftOut)
{
  openHeide(2);
  goTo(2);
  ASSERT_TRUE(hab().lockRecord().isOk());
  {
    // The batch log ends with this block, before the lines of the log are read below.
    BatchLog batch;
    // ALTITUDE has five digits, so the value is logged and the old 12 stays. Losing decimals is no
    // misfit: 12.34 becomes 12.3 without a log line, so one line is expected.
    writeColumnValue(hab(), "ALTITUDE", 123456, &batch);
    writeColumnValue(hab(), "SHRUB_HIGH", 12.34, &batch);  // N 4,1: rounded
  }
  hab().commit();
  hab().unlock();
  goTo(2);
  EXPECT_EQ(hab().getDouble("ALTITUDE"), 12) << "kept";
  EXPECT_EQ(hab().getDouble("SHRUB_HIGH"), 12.3);
  const std::vector<S> lines = log->TextLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Value 123456 does not fit in column ALTITUDE"), S::npos) << lines[0];
}

TEST_F(HeaderCommands, ColumnNamesTooLongOrIllegalAreRefusedBeforeTheRebuild)
{
  openHeide(2);
  const S before = TempDir::read(heide.folder + "qdhabita.dbf");
  // Names in a .dbf have at most ten characters: "ELLENBERG_F" alone has eleven, before any
  // suffix. "F-VALUE" has a hyphen, and "9F" begins with a digit.
  for (const char* code : {"ELLENBERG_F", "F-VALUE", "9F"}) {
    SCOPED_TRACE(code);
    ui.clear();
    IndicatorChoice choice;
    choice.items = {0};
    EXPECT_FALSE(addColumns(indicatorColumns({{code, "", 2, 0}}, choice), nullptr));
    ASSERT_EQ(ui.texts("stop").size(), 1u);
    EXPECT_EQ(TempDir::read(heide.folder + "qdhabita.dbf"), before);
  }
}

TEST(DerivedColumns, ColumnsOfEachCommand)
{
  IndicatorChoice choice;
  choice.scaling = IndicatorScaling::Ordinal;
  choice.items = {0, 1};
  choice.statistics = {true, false, false, true};
  // Columns come item by item, with the statistics of an item together.
  const std::vector<DbfField> columns = indicatorColumns({{"F", "Moisture", 4, 0}, {"PH", "Acidity", 4, 1}}, choice);
  // A mean has two decimals more than its item. F has none, so it also needs a place for the
  // decimal point and goes from 4,0 to 7,2; PH already has one and goes from 4,1 to 6,3. The
  // number of observations is a whole number of four places.
  const std::vector<DbfField> expected = {
      {"F_Mea_O", 'N', 7, 2}, {"F_Obs_O", 'N', 4, 0}, {"PH_Mea_O", 'N', 6, 3}, {"PH_Obs_O", 'N', 4, 0}};
  ASSERT_EQ(columns.size(), expected.size());
  for (size_t i = 0; i < columns.size(); ++i) {
    EXPECT_EQ(columns[i].name, expected[i].name);
    EXPECT_EQ(columns[i].length, expected[i].length) << columns[i].name;
    EXPECT_EQ(columns[i].decimals, expected[i].decimals) << columns[i].name;
  }
  // Two groups with classes 0 to 5 make twelve columns. Group names are cut so that the name with
  // its class number stays within ten characters.
  const std::vector<DbfField> groups = speciesGroupColumns({1, 2});
  ASSERT_EQ(groups.size(), 12u);
  EXPECT_EQ(groups[0].name, "SG_Trofi_0");
  EXPECT_EQ(groups[11].name, "SG_Zuurg_5");
  EXPECT_EQ(stenocityColumns().back().name, "HEMO_INDEX");
  EXPECT_EQ(stenocityColumns().back().decimals, 2);
}

TEST(DerivedColumns, StenocitySpectra)
{
  // The expected values are four percentages, the number of classed species, the number of
  // vascular species and the index. The percentages are taken over the classed species: in the
  // first case 60 and 40 give 50 % each, although four species are vascular. In the second, one
  // and two of three give 33 and 67. A stenocity of 0 counts as not classed, and with nothing
  // classed the shares and the index are 0 instead of a division by zero.
  const struct
  {
    const char* name;
    std::vector<long> species;
    std::map<long, double> stenocity;
    std::vector<long> vascular;
    std::array<double, 7> expected;
  } cases[] = {
      {"two of four vascular species classed", {1, 2, 3, 4}, {{1, 60}, {2, 40}}, {1, 2, 3, 4}, {50, 0, 50, 0, 2, 4, 0.5}},
      {"shares round to whole numbers", {1, 2, 3}, {{1, 50}, {2, 30}, {3, 30}}, {1, 2, 3}, {0, 33, 0, 67, 3, 3, 0.33}},
      {"mosses do not count", {1, 2}, {{1, 60}, {2, 60}}, {1}, {100, 0, 0, 0, 1, 1, 1}},
      {"nothing classed", {1, 2}, {{1, 0}}, {1, 2}, {0, 0, 0, 0, 0, 2, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto values = GETSTENOVALUES(
        c.species,
        [&](long s) {
          // A species without a row gives no value at all, which differs from a stored 0 only
          // here; both leave it unclassed.
          const auto it = c.stenocity.find(s);
          return it == c.stenocity.end() ? std::nullopt : std::optional<double>(it->second);
        },
        [&](long s) { return std::find(c.vascular.begin(), c.vascular.end(), s) != c.vascular.end(); });
    EXPECT_EQ(values, c.expected);
  }
}

TEST_F(HeaderCommands, GridCodesAreStoredOnlyWhenTheServiceGivesAFittingCode)
{
  openHeide(2);
  const S ini = dir.path() + "program.ini";
  setProgramIniPath(ini);
  // The settings go into a program.ini of the test's own folder. The path is global and is emptied
  // again at the end.
  IniFile::write(ini, "Webservice", "Timeout", "5");
  goTo(1);
  ui.clear();
  browse->GetCEBACode();
  // A position is required first, so the missing host is not mentioned yet.
  EXPECT_EQ(ui.texts("alert"), std::vector<S>{"Empty value for longitude and/or latitude"});
  goTo(1);
  ASSERT_TRUE(hab().lockRecord().isOk());
  hab().putDouble("LONGITUDE", 17.1234);
  hab().putDouble("LATITUDE", 48.5);
  hab().commit();
  hab().unlock();
  // Without a host the user learns which setting is missing and where it is.
  ui.clear();
  browse->GetCEBACode();
  EXPECT_EQ(ui.texts("alert"), std::vector<S>{"No grid-code service is set: enter its host as \"Grid code host\" in "
                                               "section [Webservice] of " + ini});
  // The cases run in order. The first stores "4567A", stripped of its line end and padded to the
  // six places of the field. The others must leave that code alone: an empty reply, seven
  // characters, an error text, and a fitting code that comes with status 500.
  const struct
  {
    const char* name;
    int status;
    const char* reply;
    const char* stored;
  } cases[] = {{"a code", 200, "4567A\r\n", "4567A "},
               {"an empty reply", 200, "", "4567A "},
               {"wider than the field", 200, "1234567", "4567A "},
               {"an error text", 200, "Error: out of range", "4567A "},
               {"an error status", 500, "7777", "4567A "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server(c.status, c.reply);
    IniFile::write(ini, "Webservice", "Grid code host", server.url("").substr(7));
    browse->GetCEBACode();
    goTo(1);
    EXPECT_EQ(hab().getString("CEBA_GRID"), c.stored);
    // The position is sent with two decimals: 17.1234 becomes 17.12 and 48.5 becomes 48.50.
    EXPECT_EQ(server.requests(),
              std::vector<S>{"GET /dfs/stvorce/getcebacode.php?lng=17.12&lat=48.50 HTTP/1.1"});
  }
  env.access.nLevel = 5;
  LoopbackServer server(200, "9999");
  IniFile::write(ini, "Webservice", "Grid code host", server.url("").substr(7));
  browse->GetCEBACode();
  EXPECT_TRUE(server.requests().empty()) << "no edit right, no question to the service";
  setProgramIniPath("");
}

TEST_F(HeaderCommands, PastedLongitudeAndLatitudeBecomeNationalGridKilometres)
{
  openHeide(1);
  // The conversion is reached through a static function pointer, which is set for the pastes and
  // cleared again for later tests.
  BROWSE::nationalGrid = longLatToNationalGrid;
  goTo(1);
  const S clipboard = "QuadrellLongLat_5.38720621:52.15517440";
  // A kilometre field needs both numbers of the clipboard text, since each grid coordinate depends
  // on longitude and latitude together. The point is the origin of the Dutch grid, at 155 and 463
  // km.
  EXPECT_TRUE(browse->PasteIntoColumn("KM_HOK_X", clipboard, ContextAction::PasteLongitude));
  EXPECT_TRUE(browse->PasteIntoColumn("KM_HOK_Y", clipboard, ContextAction::PasteLatitude));
  // A longitude field takes the degrees as they are, rounded to its six decimals.
  EXPECT_TRUE(browse->PasteIntoColumn("LONGITUDE", clipboard, ContextAction::PasteLongitude));
  BROWSE::nationalGrid = nullptr;
  goTo(1);
  EXPECT_NEAR(hab().getDouble("KM_HOK_X"), 155.0, 0.002);
  EXPECT_NEAR(hab().getDouble("KM_HOK_Y"), 463.0, 0.002);
  EXPECT_NEAR(hab().getDouble("LONGITUDE"), 5.387206, 1e-6);
}

} // namespace
