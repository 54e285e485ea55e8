/*
 * Runs the SQL database layer against real drivers: rows go in through bound parameters and are
 * read back, database files are created, compacted and reopened, and data-source entries are
 * written to an ini file and then connected through. Two fixtures give their tests a temporary
 * folder and a TestUi that records the messages shown, so a test can check both the result and
 * what the user saw. A database file has to be created before it is opened, and opened before SQL
 * runs. The last test repeats the round trip on a MariaDB server, where identifiers are quoted
 * with backticks instead of double quotes.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/office/access_database.h"
#include "foundation/office/dsn_entries.h"
#include "foundation/office/odbc_connection.h"
#include "foundation/office/sql_functions.h"
#include "mariadb_server.h"
#include "office_fixture.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini_file.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

// Gives each test a newly created database that is already open in `connection`. The order of the
// members matters: `dir` must exist before `file` takes its path from it, and the connection is
// destroyed before the folder object.
class FileDatabase : public testing::Test
{
protected:
  void SetUp() override
  {
    // A fatal failure in SetUp keeps gtest from running the test body, so no test works on a
    // database that was not made or opened.
    ASSERT_TRUE(CREATEACCESSDATABASE(file)) << testUi.texts("info").front();
    ASSERT_TRUE(OPENACCESSDATABASE(connection, file)) << connection.lastError();
  }

  TestUi testUi;
  TempDir dir;
  // Signs of the connection text in the name must not change its meaning.
  const std::string file = dir.file("a=b {c}.mdb");
  OdbcConnection connection;
};

TEST_F(FileDatabase, RowsGoInThroughParametersAndComeBackTheSame)
{
  // Quotes inside the name are doubled: Soort "x" becomes "Soort ""x""", the form that the later
  // statements spell out by hand.
  ASSERT_TRUE(ADOSQLEXECUTE(connection, "CREATE TABLE " + connection.quoteIdentifier("Soort \"x\"") +
                                            " (NR INTEGER, NAAM TEXT, OPM TEXT)"));
  const std::string longText(10000, 'q');
  // Each row holds a trap. The byte E9 must survive the way to the driver and back, the quotes and
  // the DROP TABLE must stay plain data, the empty string must not turn into NULL (nullopt) or the
  // reverse, and a "?" in a value must not count as a parameter. The long text would show a read
  // that stops at a smaller buffer.
  const std::vector<OdbcRow> written = {
      {"1", "Cr\xE9pis biennis", "it's \"quoted\"; DROP TABLE x"}, {"2", "", std::nullopt}, {"3", longText, "?"}};
  for (const OdbcRow& row : written)
    ASSERT_TRUE(connection.execute("INSERT INTO \"Soort \"\"x\"\"\" VALUES (?, ?, ?)", row)) << connection.lastError();
  std::vector<OdbcRow> read;
  // ORDER BY fixes the order of the rows, so the two vectors can be compared as a whole. The
  // integer column comes back as text, "1" for 1.
  ASSERT_TRUE(connection.query("SELECT NR, NAAM, OPM FROM \"Soort \"\"x\"\"\" WHERE NR >= ? ORDER BY NR", {"1"}, read))
      << connection.lastError();
  EXPECT_EQ(read, written);
  // Reopened from the file, the rows are still there.
  connection.close();
  OdbcConnection again;
  ASSERT_TRUE(OPENACCESSDATABASE(again, file));
  // `read` still holds the three rows from above; the single row expected next shows that a query
  // replaces the old contents instead of adding to them.
  ASSERT_TRUE(again.query("SELECT count(*) FROM \"Soort \"\"x\"\"\"", {}, read));
  EXPECT_EQ(read, (std::vector<OdbcRow>{{"3"}}));
}

TEST_F(FileDatabase, TableExistsQuotesTheNameItIsGiven)
{
  ASSERT_TRUE(ADOSQLEXECUTE(connection, "CREATE TABLE Releves (NR INTEGER)"));
  EXPECT_TRUE(SQLTABLEEXISTS(connection, "Releves"));
  EXPECT_FALSE(SQLTABLEEXISTS(connection, "Species"));
  EXPECT_FALSE(SQLTABLEEXISTS(connection, ""));
  // The whole text is quoted as one name, so it names a table that does not exist. The check after
  // it shows that Releves was not dropped.
  EXPECT_FALSE(SQLTABLEEXISTS(connection, "Releves WHERE 1=1; DROP TABLE Releves; --"));
  EXPECT_TRUE(SQLTABLEEXISTS(connection, "Releves"));
  // A dot separates schema and table, and each part is quoted by itself. "main" is SQLite's own
  // name for the database file that was opened.
  EXPECT_EQ(connection.quoteIdentifier("main.Releves"), "\"main\".\"Releves\"");
  EXPECT_TRUE(SQLTABLEEXISTS(connection, "main.Releves"));
}

TEST_F(FileDatabase, ExecuteReportsOnlyWhenAsked)
{
  // Without the third argument a failing statement still gives true and shows nothing. With it the
  // result is false and the message carries the statement. ADOSQLEXECUTE gives false without being
  // asked and leaves the reason in lastError().
  EXPECT_TRUE(SQLEXECUTE(connection, "DELETE FROM Missing"));
  EXPECT_TRUE(testUi.shown().empty());
  EXPECT_FALSE(SQLEXECUTE(connection, "DELETE FROM Missing", true));
  EXPECT_EQ(testUi.texts("stop"), std::vector<std::string>{"Error executing SQL statement\nDELETE FROM Missing"});
  EXPECT_FALSE(ADOSQLEXECUTE(connection, "DELETE FROM Missing"));
  EXPECT_NE(connection.lastError().find("Missing"), std::string::npos) << connection.lastError();
  // A statement that meets no row is no failure.
  ASSERT_TRUE(ADOSQLEXECUTE(connection, "CREATE TABLE T (A INTEGER)"));
  EXPECT_TRUE(ADOSQLEXECUTE(connection, "DELETE FROM T WHERE A = 5"));
}

TEST_F(FileDatabase, CompressingKeepsTheRowsAndShrinksTheFile)
{
  ASSERT_TRUE(ADOSQLEXECUTE(connection, "CREATE TABLE T (A INTEGER, B TEXT)"));
  // The recursive query counts i from 0 to 399, so one statement adds 400 rows of 500 letters,
  // about 200,000 bytes of text.
  ASSERT_TRUE(connection.execute("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 399) "
                                 "INSERT INTO T SELECT i, ? FROM n",
                                 {std::string(500, 'b')}))
      << connection.lastError();
  // Rows 0 to 9 stay. SQLite by default keeps freed pages in the file, so the size taken next
  // still includes the room of the 390 deleted rows.
  ASSERT_TRUE(ADOSQLEXECUTE(connection, "DELETE FROM T WHERE A >= 10"));
  const auto before = std::filesystem::file_size(file);
  EXPECT_TRUE(COMPRESSACCESSDATABASE(connection));
  // Compressing leaves the connection closed, so a caller that wants to go on must open the
  // database again.
  EXPECT_FALSE(connection.isOpen());
  EXPECT_LT(std::filesystem::file_size(file), before);
  EXPECT_FALSE(std::filesystem::exists(dir.file("a=b {c}__.mdb")));
  OdbcConnection again;
  ASSERT_TRUE(OPENACCESSDATABASE(again, file));
  std::vector<OdbcRow> read;
  ASSERT_TRUE(again.query("SELECT count(*), sum(A) FROM T", {}, read));
  // Ten rows are left, and 0 + 1 + ... + 9 = 45.
  EXPECT_EQ(read, (std::vector<OdbcRow>{{"10", "45"}}));
  // A connection that was never opened names no database to compress.
  OdbcConnection never;
  EXPECT_FALSE(COMPRESSACCESSDATABASE(never));
}

// Names are program text (ANSI) and UTF-8 on disk: a name with accented
// letters is erased, created, compacted and replaced under its disk name,
// and nothing else is left in the folder.
TEST(AccessDatabase, NamesWithAccentedLettersAreCreatedAndCompactedInPlace)
{
  TestUi testUi;
  // The literal is split after \xDC because a hex escape takes in all hex digits that follow, and
  // the "be" of "bersicht" would be read as part of it.
  for (const char* name : {"\xDC" "bersicht \xE9.sqlite", "\xDC" "bersicht \xE9.mdb"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    // `file` holds the ANSI bytes and goes to the functions under test; `onDisk` holds the UTF-8
    // bytes and goes to std::filesystem and sqlite3, which do no such conversion.
    const std::string file = dir.path() + name;
    const std::string onDisk = dir.path() + codepage::ansiToUtf8(name);
    // What was there goes: creating erases it.
    dir.write(codepage::ansiToUtf8(name), std::string(2048, 'x'));
    ASSERT_TRUE(CREATEACCESSDATABASE(file)) << ::testing::PrintToString(testUi.texts("info"));
    OdbcConnection connection;
    ASSERT_TRUE(OPENACCESSDATABASE(connection, file)) << connection.lastError();
    ASSERT_TRUE(ADOSQLEXECUTE(connection, "CREATE TABLE T (A INTEGER, B TEXT)"));
    ASSERT_TRUE(connection.execute("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 399) "
                                   "INSERT INTO T SELECT i, ? FROM n",
                                   {std::string(500, 'b')}));
    ASSERT_TRUE(ADOSQLEXECUTE(connection, "DELETE FROM T WHERE A >= 10"));
    const auto before = std::filesystem::file_size(onDisk);
    EXPECT_TRUE(COMPRESSACCESSDATABASE(connection));
    EXPECT_LT(std::filesystem::file_size(onDisk), before) << "compacted";
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      left.push_back(entry.path().filename().string());
    // The listing must match exactly, so a second file under the ANSI bytes or a leftover copy
    // from compacting fails the test.
    EXPECT_EQ(left, std::vector<std::string>{codepage::ansiToUtf8(name)});
    TempDir capture;
    EXPECT_EQ(readerOutput({"sqlite3", "-batch", onDisk, "SELECT count(*), sum(A) FROM T"}, capture.file("rows")),
              "10|45\n")
        << "sqlite3 reads it";
  }
}

TEST(AccessDatabase, OpeningNeedsAnExistingDatabaseFile)
{
  TestUi testUi;
  TempDir dir;
  OdbcConnection connection;
  // SQLite by default creates a missing file when it opens one, so the next line checks that a
  // refused open left nothing behind.
  EXPECT_FALSE(OPENACCESSDATABASE(connection, dir.file("absent.mdb")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("absent.mdb")));
  // The file exists, but 2048 letters "x" are no database header, so opening must fail here and
  // not at the first statement.
  EXPECT_FALSE(OPENACCESSDATABASE(connection, dir.write("text.mdb", std::string(2048, 'x'))));
  // Creating erases what was there.
  EXPECT_TRUE(CREATEACCESSDATABASE(dir.file("text.mdb")));
  EXPECT_TRUE(OPENACCESSDATABASE(connection, dir.file("text.mdb")));
  // The folder "missing" does not exist. This failure gives the single info message counted below;
  // the two refused opens gave none.
  EXPECT_FALSE(CREATEACCESSDATABASE(dir.file("missing/x.mdb")));
  EXPECT_EQ(testUi.texts("info").size(), 1u);
  // The driver cannot take a ";" in a name: refused before anything is made.
  EXPECT_FALSE(CREATEACCESSDATABASE(dir.file("a;Database=/tmp/other.mdb")));
  EXPECT_EQ(testUi.texts("info").back(), "The database file name " + dir.file("a;Database=/tmp/other.mdb") +
                                             " may not hold a \";\"");
  // Taken literally, the part after the ";" would be a second Database setting that leads to this
  // path.
  EXPECT_FALSE(std::filesystem::exists("/tmp/other.mdb"));
  EXPECT_TRUE(ISACCESS2003INSTALLED() && ISACCESS2007INSTALLED() && ISACCESS2010INSTALLED());
}

TEST(OdbcConnection, ValuesWithSeparatorsAreBraced)
{
  EXPECT_EQ(OdbcConnection::connectionValue("/d/plots.mdb"), "/d/plots.mdb");
  EXPECT_EQ(OdbcConnection::connectionValue("/d/a;DRIVER=x"), "{/d/a;DRIVER=x}");
  // A closing brace inside a braced value is doubled: {a} becomes {a}}, and one more brace ends
  // the value.
  EXPECT_EQ(OdbcConnection::connectionValue("/d/{a}"), "{/d/{a}}}");
  OdbcConnection connection;
  EXPECT_FALSE(connection.open("DRIVER=No such driver;"));
  EXPECT_FALSE(connection.lastError().empty());
  // After a failed open the connection stays closed, and executing replaces the driver's message
  // with the layer's own.
  EXPECT_FALSE(connection.execute("SELECT 1"));
  EXPECT_EQ(connection.lastError(), "The connection is not open");
}

// The fixture does not create the folder "config", so the first entry written has to create it
// along with the file.
class DsnEntries : public testing::Test
{
protected:
  TestUi testUi;
  TempDir dir;
  const std::string ini = dir.file("config/odbc.ini");
};

TEST_F(DsnEntries, AnEntryIsASectionThatConnectsToItsFile)
{
  ASSERT_TRUE(CREATEACCESSDATABASE(dir.file("plots.mdb")));
  EXPECT_FALSE(dsn_entries::isRegistered(ini, "Plots"));
  EXPECT_TRUE(dsn_entries::ensure(ini, "Plots", dir.file("plots.mdb"), ""));
  // The lookup ignores case and surrounding blanks, so " plots " finds Plots.
  EXPECT_TRUE(dsn_entries::isRegistered(ini, " plots "));
  EXPECT_EQ(IniFile::read(ini, "Plots", "Driver"), "SQLite3");
  const std::string text = dsn_entries::connectionText(ini, "Plots");
  OdbcConnection connection;
  EXPECT_TRUE(connection.open(text)) << connection.lastError();
  EXPECT_TRUE(testUi.shown().empty());
  // unixODBC itself reads the file as a user data-source file.
  setenv("ODBCINI", ini.c_str(), 1);
  OdbcConnection byName;
  EXPECT_TRUE(byName.open("DSN=Plots;")) << byName.lastError();
  EXPECT_TRUE(byName.execute("CREATE TABLE T (A INTEGER)")) << byName.lastError();
  unsetenv("ODBCINI");
  // The table was made through the named source and is seen here, so both connections reach the
  // same file.
  EXPECT_TRUE(connection.execute("SELECT * FROM T"));
}

TEST_F(DsnEntries, AnAccessFileEntryGoesThroughTheMdbToolsDriver)
{
  ASSERT_TRUE(dsn_entries::ensure(ini, "Adressen", "/data/adressen.mdb", "", kMdbDriver));
  EXPECT_EQ(IniFile::read(ini, "Adressen", "Driver"), "MDBTools");
  EXPECT_EQ(dsn_entries::connectionText(ini, "Adressen"), "DRIVER=MDBTools;DBQ=/data/adressen.mdb;");
  // A file that is no Access database is refused by the driver, not read.
  const std::string notMdb = dir.write("notes.mdb", "plain text, no database");
  ASSERT_TRUE(dsn_entries::ensure(ini, "Adressen", notMdb, "", kMdbDriver));
  OdbcConnection connection;
  std::vector<OdbcRow> rows;
  // The driver may refuse at the open or only at the query, so either counts. The && keeps the
  // query from running after a failed open.
  EXPECT_FALSE(connection.open(dsn_entries::connectionText(ini, "Adressen")) &&
               connection.query("SELECT * FROM [ADRESSEN VAN WAARNEMERS]", {}, rows));
  EXPECT_TRUE(rows.empty());
  ASSERT_TRUE(dsn_entries::ensure(ini, "Adressen", "/a;b.mdb", "", kMdbDriver));
  EXPECT_EQ(dsn_entries::connectionText(ini, "Adressen"), "") << "a \";\" would end the file name";
}

TEST_F(DsnEntries, ARegisteredEntryIsOverwritten)
{
  ASSERT_TRUE(dsn_entries::ensure(ini, "Plots", "/old.mdb", "/old.mdw"));
  ASSERT_TRUE(dsn_entries::ensure(ini, "Plots", "/new.mdb", ""));
  EXPECT_EQ(IniFile::read(ini, "Plots", "Database"), "/new.mdb");
  // Overwriting must also drop keys the new entry does not set: the empty fourth argument leaves
  // no SystemDB from the old one.
  EXPECT_FALSE(IniFile(ini).has("Plots", "SystemDB"));
  EXPECT_EQ(IniFile(ini).keys(dsn_entries::kSourcesSection).size(), 1u);
}

TEST_F(DsnEntries, RemainsOfAnUnlistedEntryAreCleared)
{
  // The section exists but is not in the list of sources, so the entry does not count as
  // registered; `ensure` must still clear it before writing.
  IniFile(ini).set("Plots", "Stale", "1");
  ASSERT_TRUE(dsn_entries::ensure(ini, "Plots", "/p.mdb", ""));
  EXPECT_FALSE(IniFile(ini).has("Plots", "Stale"));
  dsn_entries::remove(ini, "Plots");
  EXPECT_FALSE(dsn_entries::isRegistered(ini, "Plots"));
  EXPECT_TRUE(IniFile(ini).keys("Plots").empty());
  EXPECT_EQ(dsn_entries::connectionText(ini, "Plots"), "");
}

TEST_F(DsnEntries, ANameTheFileCannotHoldGivesTheAlert)
{
  // A "]" would end the section header early, "=" would split the line in the source list, a line
  // break would cut it in two, and an empty name gives no section at all.
  for (const std::string name : {"a]b", "x=y", "", "two\nlines"}) {
    SCOPED_TRACE(name);
    testUi.clear();
    EXPECT_FALSE(dsn_entries::ensure(ini, name, "/p.mdb", ""));
    EXPECT_EQ(testUi.texts("alert"), std::vector<std::string>{"Unable to create the DSN entry '" + name + "'"});
  }
}

TEST_F(DsnEntries, TheDocumentedFunctionsUseTheConfigurationFolder)
{
  const char* old = std::getenv("XDG_CONFIG_HOME");
  // The value is copied because setenv may invalidate the pointer from getenv; `old` is used
  // afterwards only to tell an unset variable from an empty one.
  const std::string saved = old ? old : "";
  setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
  // Despite its name the call also writes the entry, as the next line reads back. The checks up to
  // the restore are EXPECT, so a failure does not leave the variable changed for later tests.
  EXPECT_TRUE(ISDSNENTRY("Plots", "/p.mdb"));
  EXPECT_EQ(IniFile::read(dir.file("quadrell/odbc.ini"), "Plots", "Database"), "/p.mdb");
  EXPECT_FALSE(dsnConnectionText("Plots").empty());
  DELETEDSNENTRY("Plots");
  EXPECT_EQ(dsnConnectionText("Plots"), "");
  if (old)
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace

namespace {

// The same connection against a MariaDB server through its ODBC driver.
TEST(MariaDb, RoundTripWithBoundParametersAndQuotedNames)
{
  TempDir dir;
  // Declared after `dir` and before `connection`, so on leaving the test the connection goes
  // first, then the server, then the folder it works in.
  const MariaDbServer server(dir.path());
  ASSERT_TRUE(server.ready()) << server.error();
  OdbcConnection connection;
  // The first open names no database because "plots" does not exist yet. Once it is created, the
  // same object is opened again with the name.
  ASSERT_TRUE(connection.open(server.connectionText())) << connection.lastError();
  ASSERT_TRUE(connection.execute("CREATE DATABASE plots")) << connection.lastError();
  ASSERT_TRUE(connection.open(server.connectionText("plots"))) << connection.lastError();

  const std::string table = "Soort `x`";
  // The backticks around x are doubled, so the three at the end are two for the one in the name
  // and one that closes it.
  EXPECT_EQ(connection.quoteIdentifier(table), "`Soort ``x```");
  EXPECT_FALSE(SQLTABLEEXISTS(connection, table));
  ASSERT_TRUE(connection.execute("CREATE TABLE " + connection.quoteIdentifier(table) +
                                 " (NR INT, NAAM VARCHAR(100), OPM TEXT) CHARACTER SET utf8mb4"))
      << connection.lastError();
  EXPECT_TRUE(SQLTABLEEXISTS(connection, table));
  EXPECT_TRUE(SQLTABLEEXISTS(connection, "plots." + table));
  EXPECT_FALSE(SQLTABLEEXISTS(connection, "Soort WHERE 1=1; DROP TABLE `Soort ``x```; --"));

  // The backslash is here because MariaDB by default treats it as an escape in string literals; a
  // bound value must keep it as it is.
  const std::vector<OdbcRow> written = {{"1", "Cr\xE9pis biennis", "it's \\ \"quoted\"; DROP TABLE x"},
                                        {"2", "", std::nullopt},
                                        {"3", "?", std::string(10000, 'q')}};
  for (const OdbcRow& row : written)
    ASSERT_TRUE(connection.execute("INSERT INTO `Soort ``x``` VALUES (?, ?, ?)", row)) << connection.lastError();
  std::vector<OdbcRow> read;
  ASSERT_TRUE(connection.query("SELECT NR, NAAM, OPM FROM `Soort ``x``` ORDER BY NR", {}, read))
      << connection.lastError();
  EXPECT_EQ(read, written);
  EXPECT_TRUE(SQLTABLEEXISTS(connection, table));
}

}  // namespace
