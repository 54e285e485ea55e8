/*
 * Runs the two imports that read a database over ODBC, IMP_BOSDYNAM and code 17, against SQLite
 * files that carry Access file names. Helpers build the project database from SQL text, store its
 * path in the ini file and answer the choice dialog in code. The path has to be stored before the
 * import runs. Results are then read back from the open releve tables, the log and the recorded
 * alerts.
 */
#include <fstream>

#include "foundation/settings/access.h"
#include "foundation/office/access_database.h"
#include "foundation/office/odbc_connection.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "free_format_fixture.h"
#include "import/extenddbase.h"
#include "import/imp_bosdynam.h"
#include "import_front/import.h"
#include "platform/ini/ini_file.h"
#include "platform/table/work_area.h"

namespace {

// Species numbers as the project rows store them in soort; the import is expected to carry them
// over unchanged.
constexpr long kCalluna = 55;
constexpr long kErica = 56;
constexpr long kPinus = 14;

// A SQLite database made through the SQLite ODBC driver from statements.
bool sqliteDatabase(const std::string& file, const std::vector<std::string>& statements)
{
  // A file left from an earlier call goes first, because CREATE TABLE fails on a table that
  // already exists.
  std::remove(file.c_str());
  OdbcConnection connection;
  if (!connection.open(accessConnectionText(file, true)))
    return false;
  for (const std::string& s : statements)
    if (!connection.execute(s)) {
      // A failing statement reports the driver's message here; a failed open only returns false
      // and leaves the reporting to the caller.
      ADD_FAILURE() << connection.lastError();
      return false;
    }
  return true;
}

// The header table of the project: 34 columns, named where the import's conditions need them.
std::string headerTable()
{
  std::string columns = "access_id INTEGER, rsv_code INTEGER, pq_nr INTEGER, pq_type TEXT, schaal TEXT, auteur TEXT, "
                        "jaar INTEGER, maand INTEGER, dag INTEGER, x_km REAL, y_km REAL";
  // Eleven named columns and c12 to c34 make up the 34. headerRow inserts without column names, so
  // its values must keep this order.
  for (int c = 12; c <= 34; ++c)
    columns += ", c" + std::to_string(c) + (c == 17 ? " TEXT" : " REAL");
  return "CREATE TABLE tblBosVegKop (" + columns + ")";
}

// A header row: id, reserve, year, month, day; the other columns as the test needs them.
std::string headerRow(long id, long reserve, long year, long month, long day)
{
  std::string values = std::to_string(id) + ", " + std::to_string(reserve) + ", 12, 'A', '02', 'JB', " +
                       std::to_string(year) + ", " + std::to_string(month) + ", " + std::to_string(day) + ", 155, 463";
  for (int c = 12; c <= 34; ++c) {
    // Values the import test finds again: column 17 as EXPOSITION, 19 as COV_TOTAL, and 30 divided
    // by ten, so 125 becomes a SHRUB_HIGH of 12.5. Column 18 is the slope, whose 0 must come out
    // blank.
    const char* value = c == 17 ? "'ZW'" : c == 18 ? "0" : c == 19 ? "80" : c == 30 ? "125" : "NULL";
    values += std::string(", ") + value;
  }
  return "INSERT INTO tblBosVegKop VALUES (" + values + ")";
}

class OdbcImports : public FreeFormatTest
{
protected:
  void TearDown() override
  {
    // The hook outlives the test object, so it is reset here to keep one test's answers out of the
    // next.
    bosdynam::dialog() = {};
    FreeFormatTest::TearDown();
  }

  void setDatabasePath(const std::string& path)
  {
    ASSERT_TRUE(IniFile::write(OACCESS()->cIniFile, bosdynam::kSection, bosdynam::kKey, path));
  }

  std::string projectDatabase()
  {
    // Reserve 7 has two usable rows (101 and 102), one whose number a test can occupy beforehand
    // (103) and one with the invalid number 0. Row 104 belongs to reserve 8 and must stay out.
    const std::string file = dir.path() + "bosdynamiek.mdb";
    EXPECT_TRUE(sqliteDatabase(file, {headerTable(), headerRow(101, 7, 1849, 5, 3), headerRow(102, 7, 1990, 13, 5),
                                      headerRow(103, 7, 1990, 5, 13), headerRow(104, 8, 1990, 5, 13),
                                      headerRow(0, 7, 1990, 1, 1),
                                      "CREATE TABLE tblBosVegDat (access_id INTEGER, soort INTEGER, bedekking TEXT, laag TEXT)",
                                      "INSERT INTO tblBosVegDat VALUES (101, 55, '3', 'k2'), (101, 56, '+', 'B1'), "
                                      "(101, 14, '1', 'x'), (102, 55, '2', 'm'), (103, 56, '1', 'k1'), (104, 56, '1', 'k1')"}));
    return file;
  }

  void runImport(long year)
  {
    // The choice arrives incomplete and must be refused until a reserve is filled in. A year of 0
    // sets no limit: rows of both 1849 and 1990 then come in.
    bosdynam::dialog() = [year](BosdynamChoice& choice) {
      EXPECT_FALSE(bosdynam::choiceOke(choice));
      choice.reserve = "7";
      choice.year = year;
      return bosdynam::choiceOke(choice);
    };
    IMP_BOSDYNAM();
  }
};

TEST(BosdynamCodes, LayersAndDates)
{
  // Case and a trailing blank make no difference, k1, k2 and d share layer 6, and an unknown or
  // empty code gives 0.
  const std::pair<const char*, int> layers[] = {{"b1", 1}, {"B2", 2}, {"s1", 4}, {"s2", 5}, {"k1", 6}, {"k2", 6},
                                                {"d", 6},  {"j ", 7}, {"z", 8},  {"m", 9},  {"k3", 0}, {"", 0}};
  for (const auto& [code, layer] : layers)
    EXPECT_EQ(bosdynam::layerOf(code), layer) << code;
  EXPECT_EQ(bosdynam::dateOf(1849, 5, 3), "");
  // A date keeps the parts that hold: month 13 leaves just the year, day 32 leaves year and month.
  // The year 1849 gives no date at all, although its month and day are valid.
  EXPECT_EQ(bosdynam::dateOf(1990, 13, 5), "1990");
  EXPECT_EQ(bosdynam::dateOf(1990, 5, 32), "199005");
  EXPECT_EQ(bosdynam::dateOf(1990, 5, 3), "19900503");
}

TEST_F(OdbcImports, ForestDynamicsReleveOfTheChosenReserveAreAdded)
{
  ASSERT_TRUE(addMissingFields({{"RES_CODE", 'C', 3, 0}, {"PQ_NR", 'N', 4, 0}}));
  {
    // Number 103 is taken beforehand, so the project row with the same number must be refused and
    // logged.
    WorkArea* hab = Workspace::instance().area("hab");
    ASSERT_TRUE(hab->lockFile().isOk());
    hab->appendBlank();
    hab->putDouble("RELEVE_NR", 103);
    hab->commit();
    hab->unlock();
  }
  setDatabasePath(projectDatabase());
  runImport(0);
  EXPECT_EQ(releveNumbers(), (std::vector<long>{103, 101, 102}));
  EXPECT_EQ(headerValue(101, "DATE"), "");
  EXPECT_EQ(headerValue(102, "DATE"), "1990");
  // The field is three characters wide and reserve 7 is stored with leading zeros.
  EXPECT_EQ(headerValue(101, "RES_CODE"), "007");
  EXPECT_EQ(headerValue(101, "PQ_NR"), "12");
  EXPECT_EQ(headerValue(101, "SHRUB_HIGH"), "12.5");
  EXPECT_EQ(headerValue(101, "COV_TOTAL"), "80");
  EXPECT_EQ(headerValue(101, "EXPOSITION"), "ZW");
  EXPECT_EQ(headerValue(101, "COVERSCALE"), "02");
  EXPECT_EQ(headerValue(101, "KM_HOK_X"), "155");
  // Empty cells (NULL) and a slope of 0 are no value, not 0.
  EXPECT_EQ(headerValue(101, "COV_TREES"), "");
  EXPECT_EQ(headerValue(101, "TREE_HIGH"), "");
  EXPECT_EQ(headerValue(101, "INCLINATIO"), "");
  // Layers follow layerOf: k2 gives 6, B1 gives 1 and m gives 9, while the unknown x is kept as a
  // record with layer 0. The species rows of 103 and 104 are absent because their headers were not
  // imported.
  EXPECT_EQ(speciesRecords(), (std::multiset<SpeciesRecord>{{101, kCalluna, "3", 6}, {101, kErica, "+", 1},
                                                            {101, kPinus, "1", 0}, {102, kCalluna, "2", 9}}));
  // The messages belong to rows 103 and 0, in that order; row 104 is merely not chosen and logs
  // nothing.
  EXPECT_EQ(logMessages(), (std::vector<std::string>{"Opnamenummer (=ACCESS_ID) reeds in gebruik",
                                                     "Opnamenummer (ACCESS_ID) moet > 0 zijn"}));
  EXPECT_TRUE(tablesFree());
}

TEST_F(OdbcImports, AYearNarrowsTheChoice)
{
  setDatabasePath(projectDatabase());
  runImport(1849);
  // The year column decides, not the stored date: 101 is found although its DATE stays empty.
  EXPECT_EQ(releveNumbers(), (std::vector<long>{101}));
}

TEST_F(OdbcImports, AProjectDatabaseThatCannotBeReadChangesNothing)
{
  const std::string file = dir.path() + "project.mdb";
  const std::string valid = TempDir::read(projectDatabase());
  const struct
  {
    const char* name;
    std::function<std::string()> make;
    // Null means that one alert must appear with some text, whatever its wording.
    const char* message;
  } cases[] = {
      {"no setting", [] { return std::string(); }, "Geen toegang tot ''"},
      {"missing file", [&] { return dir.path() + "gone.mdb"; }, nullptr},
      {"not a database", [&] { return write("project.mdb", "Standard Jet DB\nno database at all"); },
       "ODBC session not successfully initialized, aborting..."},
      {"cut short", [&] { return write("project.mdb", valid.substr(0, 1000)); }, nullptr},
      {"without the tables", [&] { sqliteDatabase(file, {"CREATE TABLE other (a INTEGER)"}); return file; },
       "Een of twee benodigde tabellen ontbreken in de database"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui.clear();
    // The source is made inside the loop because three cases share the name project.mdb and would
    // overwrite each other if they were made up front.
    const std::string path = c.make();
    setDatabasePath(path);
    runImport(0);
    ASSERT_EQ(ui.texts("alert").size(), 1u);
    if (c.message)
      EXPECT_EQ(ui.texts("alert").front(), c.message);
    else
      EXPECT_FALSE(ui.texts("alert").front().empty());
    EXPECT_TRUE(releveNumbers().empty());
  }
}

TEST_F(OdbcImports, AccessDatabaseListingShowsTheFirstFieldAndWritesNothing)
{
  const std::string file = dir.path() + "plots.accdb";
  ASSERT_TRUE(sqliteDatabase(file, {"CREATE TABLE plots (releve_nr INTEGER, altitude REAL)",
                                    "CREATE TABLE zones (code TEXT)", "INSERT INTO plots VALUES (1, 12.5)"}));
  // The bytes are compared after the import, which shows that the source was only read.
  const std::string before = TempDir::read(file);
  ui.clear();
  ui.answerText(file);
  IMPORT_(17);
  // One alert names the first field of plots; altitude and the field of zones do not appear.
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"releve_nr"});
  EXPECT_EQ(ui.texts("wait"), std::vector<std::string>{"Importing data from Access database"});
  EXPECT_EQ(TempDir::read(file), before);
  EXPECT_TRUE(releveNumbers().empty());
  ui.clear();
  ui.answerText(write("broken.mdb", before.substr(0, 200)));
  IMPORT_(17);
  ASSERT_EQ(ui.texts("alert").size(), 1u);
  // Only the start of the alert is fixed, since the path follows it.
  EXPECT_EQ(ui.texts("alert").front().rfind("Unable to open '", 0), 0u);
}

} // namespace
