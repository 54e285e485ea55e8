// The upload into the PostGIS edition of the databank, against a private PostgreSQL server with PostGIS.
#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>

#include "databank/tlvdpostgis.h"
#include "databank_fixture.h"
#include "foundation/dictionary/tcover.h"
#include "import_front/import.h"
#include "platform/table/work_area.h"
#include "postgres_server.h"

namespace {

// The refusal test compares every message and log line with the password in use, so this text must
// not be an ordinary word of the messages.
constexpr const char* kPassword = "secret-pg";

// The spatial reference tables: regions (two of them twice, one unknown)
// and one Natura 2000 area, in national-grid metres.
const char* const kSpatialTables = R"(
CREATE TABLE fgr (afk varchar(40), the_geom geometry(Polygon, 28992));
INSERT INTO fgr VALUES
  ('duinen', ST_MakeEnvelope(150000, 460000, 160000, 470000, 28992)),
  ('zeekleigebied ', ST_MakeEnvelope(155000, 460000, 165000, 470000, 28992)),
  ('duinen', ST_MakeEnvelope(151000, 461000, 159000, 469000, 28992)),
  ('onbekend', ST_MakeEnvelope(0, 300000, 300000, 620000, 28992)),
  ('heuvelland', ST_MakeEnvelope(180000, 300000, 190000, 310000, 28992));
CREATE TABLE n2kgebieden_12jan2010 (n2k_nr int4, the_geom geometry(Polygon, 28992));
INSERT INTO n2kgebieden_12jan2010 VALUES (123, ST_MakeEnvelope(150000, 460000, 156000, 466000, 28992));
)";

// The databank's location function: a location per geometry, none west of x 1000.
const char* const kInsertLocation = R"(
CREATE FUNCTION __insert_location(g geometry) RETURNS bigint LANGUAGE plpgsql AS $$
DECLARE found bigint;
BEGIN
  IF ST_XMin(g) < 1000 THEN RAISE EXCEPTION 'no location west of 1000'; END IF;
  SELECT gid INTO found FROM locaties WHERE the_geom = g;
  IF found IS NULL THEN
    INSERT INTO locaties (the_geom) VALUES (g) RETURNING gid INTO found;
  END IF;
  RETURN found;
END $$;
)";

// Gives each test a databank without any tables, next to a spatial reference database that stays
// for the whole program. Checks go through connections of their own, apart from the one the upload
// opens.
class LvdPostGis : public DatabankTest
{
protected:
  void SetUp() override
  {
    PostgresServer& server = sharedPostgresServer();
    ASSERT_TRUE(server.ready()) << server.error();
    // The reference tables are made once per process because the tests only need to read them. The
    // flag is set after success, so a failed attempt is repeated by the next test instead of being
    // taken for done.
    static bool spatial = false;
    if (!spatial) {
      ASSERT_TRUE(server.createSpatialDatabase("sd_netherlands") && server.run("sd_netherlands", kSpatialTables))
          << server.error();
      spatial = true;
    }
    // The statement runs from the postgres database because a database cannot be dropped by a
    // session connected to it. FORCE ends sessions that are still open on lvd, which would
    // otherwise block the drop.
    ASSERT_TRUE(server.run("postgres", "DROP DATABASE IF EXISTS lvd WITH (FORCE)")) << server.error();
    // The location function can be created before the table locaties exists: PL/pgSQL looks up the
    // tables in a function body when the statement runs, by which time the upload has made them.
    ASSERT_TRUE(server.createSpatialDatabase("lvd") && server.run("lvd", kInsertLocation)) << server.error();
    // A host that is a folder path makes the PostgreSQL client use the socket in that folder, with
    // the port as part of the socket's name. Messages still call it localhost.
    settings.host = server.socketFolder();
    settings.port = server.port();
    settings.password = kPassword;
    import_front::installDatabaseExtender();
  }

  // The rows of a query in the databank, each value as text or "NULL".
  std::vector<std::vector<std::string>> rows(const std::string& sql)
  {
    // Every query opens its own connection, which ends with the function. It always logs in with
    // the fixture's settings, so it still works after a test has tried a wrong password on a copy.
    PgConnection connection;
    EXPECT_TRUE(connection.open({{"host", settings.host}, {"port", std::to_string(settings.port)}, {"dbname", "lvd"},
                                 {"user", settings.user}, {"password", settings.password}}))
        << connection.lastError();
    std::vector<PgRow> found;
    EXPECT_TRUE(connection.query(sql, {}, found)) << sql << ": " << connection.lastError();
    std::vector<std::vector<std::string>> texts;
    for (const PgRow& row : found) {
      texts.emplace_back();
      for (const PgValue& v : row)
        texts.back().push_back(v.value_or("NULL"));
    }
    return texts;
  }

  void upload(bool fromScratch = true)
  {
    SilentMeter meter;
    EXP_LVD_POSTGIS(meter, fromScratch, false, settings);
  }

  // The log's messages that start with `start`.
  std::vector<std::string> loggedStarting(const std::string& start) const
  {
    std::vector<std::string> found;
    // Searching backwards from position 0 can match only at the start, so rfind serves as a prefix
    // test. "     1|" with its padding thus finds relevé 1 and not 11 or 21.
    for (const std::string& line : logged())
      if (line.rfind(start, 0) == 0)
        found.push_back(line);
    return found;
  }

  LvdPostGisSettings settings;
};

const std::vector<DbfField> kExtraFields = {{"NAT2000GEB", 'C', 4, 0}, {"NEW_SYNTAX", 'C', 7, 0}};

TEST_F(LvdPostGis, ARefusedLoginOrAnUnauthorisedUserWritesNothing)
{
  database("Heide", kExtraFields, {{1, {{1, "3"}}, "02", {{"BLOK", "3234"}}}});
  struct Case
  {
    std::string password;
    int level;
    std::vector<std::string> stops;
  };
  // The first case has the right level and a wrong password, the second the right password and a
  // level that may not upload. Only the first shows a message; the second ends silently.
  const Case cases[] = {{"wrong-password", 0, {"Unable to connect to the database (localhost)"}},
                        {kPassword, 1, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password + " at level " + std::to_string(c.level));
    ui.clear();
    LvdPostGisSettings s = settings;
    s.password = c.password;
    fixture.env.access.nLevel = c.level;
    SilentMeter meter;
    EXP_LVD_POSTGIS(meter, true, false, s);
    EXPECT_EQ(ui.texts("stop"), c.stops);
    for (const auto& shown : ui.shown())
      EXPECT_EQ(shown.text.find(c.password), std::string::npos);
    for (const std::string& line : logged())
      EXPECT_EQ(line.find(c.password), std::string::npos);
    // The databank starts without tables, so a missing kopgegevens shows that the run ended before
    // it created anything.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM pg_tables WHERE tablename = 'kopgegevens'"),
              (std::vector<std::vector<std::string>>{{"0"}}));
  }
}

using Rows = std::vector<std::vector<std::string>>;

class LvdPostGisUpload : public LvdPostGis
{
protected:
  void SetUp() override
  {
    LvdPostGis::SetUp();
    // The point is 155123, 463456 in metres. It lies in both duinen polygons, in zeekleigebied and
    // in the Natura 2000 area.
    const std::map<std::string, std::string> point = {{"KM_HOK_X", "155.123"}, {"KM_HOK_Y", "463.456"}};
    // Joins two sets of fields into a new map. insert() keeps a key that is already there, so the
    // coordinates in `base` win over the same fields in `more`.
    const auto with = [](std::map<std::string, std::string> base, const std::map<std::string, std::string>& more) {
      base.insert(more.begin(), more.end());
      return base;
    };
    // Relevés 1 and 5 share place and date, which makes 5 the duplicate; 4 has the same place but
    // another date. Relevé 6 has no species and 7 has species 1 twice. Relevé 8 lies at x = 500
    // metres, which the location function refuses.
    database("Heide", kExtraFields,
             {{1, {{1, "3"}, {2, "+", 7}}, "02",
               with(point, {{"DATE", "19870704"}, {"COV_TOTAL", "80"}, {"LENGTH", "2"}, {"WIDTH", "3"},
                            {"SURF_AREA", "5"}, {"NEW_SYNTAX", "16AA"}}),
               "Heide  met \"ven\"\r\nen caf\x82"},
              {2, {{4, "9x"}}, "00", {{"BLOK", "3234"}, {"DATE", "20050101"}}},
              {3, {{1, SQZN2(12345)}}, "99", {{"BLOK", "*"}}},
              {4, {{1, "1"}}, "02", with(point, {{"DATE", "18500101"}, {"NAT2000GEB", "?057"}})},
              {5, {{1, "1"}}, "02", with(point, {{"DATE", "19870704"}})},
              {6, {}, "02", point},
              {7, {{1, "1"}, {1, "3"}, {5, "2"}}, "02", {{"BLOK", "32342100"}}},
              {8, {{1, "1"}}, "02", {{"KM_HOK_X", "0.5"}, {"KM_HOK_Y", "463.456"}}}});
    // Only relevés 1 and 5 get results, and the two syntaxa of relevé 1 make three rows of associa
    // in all.
    writeResults("Heide", {{1, "16AA01", 1, 12.5}, {1, "16AA01", 2, 0.8}, {1, "16AA01", 3, 10}, {1, "16AA01", 4, 2},
                           {1, "20B", 1, 30}, {1, "20B", 2, 0.1}, {1, "20B", 3, 40}, {1, "20B", 4, 5},
                           {5, "16AA01", 1, 11}, {5, "16AA01", 2, 0.7}, {5, "16AA01", 3, 10}, {5, "16AA01", 4, 3}});
    // Zand cannot be written: its relevés go up without write-back.
    database("Zand", kExtraFields, {{1, {{1, "1"}}, "02", {{"BLOK", "3234"}}}, {9, {{1, "1"}}, "02", point}});
    ::chmod((folderOf("Zand") + "qdhabita.dbf").c_str(), 0444);
  }
};

TEST_F(LvdPostGisUpload, EachReleveGetsItsLocationRegionsAreaAndDuplicate)
{
  upload();
  // The one counted here is relevé 1 of Zand, whose number Heide has already taken. Relevé 6 is
  // left out without being counted.
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"1 releves not exported!"});
  // The decade counts tens of years from 1900: 1987 gives 08 and 2005 gives 10. A blank date and
  // the year 1850 both give 00, but only the latter is logged.
  EXPECT_EQ(rows("SELECT releve_nr, qd_database, coverscale, datum, jaar, decade, kmhok, uurhok, resolutie, "
                 "double_releve_nr FROM kopgegevens ORDER BY releve_nr"),
            (Rows{{"1", "Heide", "02", "19870704", "1987", "08", "323421", "3234", "5", "NULL"},
                  {"2", "Heide", "00", "20050101", "2005", "10", "3234", "3234", "1", "NULL"},
                  {"3", "Heide", "99", "", "", "00", "*", "*", "0", "NULL"},
                  {"4", "Heide", "02", "18500101", "1850", "00", "323421", "3234", "5", "NULL"},
                  {"5", "Heide", "02", "19870704", "1987", "08", "323421", "3234", "5", "1"},
                  {"7", "Heide", "02", "", "", "00", "323421", "3234", "2", "NULL"},
                  {"8", "Heide", "02", "", "", "00", "293*21", "293*", "5", "NULL"},
                  {"9", "Zand", "02", "", "", "00", "323421", "3234", "5", "NULL"}}));
  // Locations: the 2 m square of a point, the 5 km square of a code alone; none for class 0 or a refused one.
  EXPECT_EQ(rows("SELECT releve_nr, ST_AsText(the_geom) FROM kopgegevens JOIN locaties USING (gid) "
                 "WHERE releve_nr IN (1, 2) ORDER BY releve_nr"),
            (Rows{{"1", "POLYGON((155122 463455,155122 463457,155124 463457,155124 463455,155122 463455))"},
                  {"2", "POLYGON((155000 460000,155000 465000,160000 465000,160000 460000,155000 460000))"}}));
  // Each region appears once although duinen matches twice, and the unknown region that covers
  // everything adds nothing. The square of relevé 2 overlaps the area only up to x = 156000 and
  // gets no area number. Relevé 4 brings its own value, and "?057" becomes -57.
  EXPECT_EQ(rows("SELECT releve_nr, gid IS NULL, fgr, n2k_id FROM kopgegevens WHERE releve_nr IN (1, 2, 3, 4, 8, 9) "
                 "ORDER BY releve_nr"),
            (Rows{{"1", "f", "du,zk", "123"},
                  {"2", "f", "du,zk", "NULL"},
                  {"3", "t", "NULL", "NULL"},
                  {"4", "f", "du,zk", "-57"},
                  {"8", "t", "NULL", "NULL"},
                  {"9", "f", "du,zk", "123"}}));
  // Length times width, 2 by 3, gives the surface 6 and takes precedence over the 5 in SURF_AREA.
  // In the remarks the double blank becomes one, double quotes become apostrophe entities and the
  // line break becomes "; ".
  EXPECT_EQ(rows("SELECT associa_01, normalised_likelyhood_01, incompleteness_01, weirdness_01, oppervlakte, "
                 "bedekking_totaal, bedekking_bomen, syntaxon_onderzoeker, opmerkingen FROM kopgegevens "
                 "WHERE releve_nr = 1"),
            (Rows{{"16AA01", "0.8", "10", "2", "6", "80", "NULL", "16AA",
                   "Heide met &apos;ven&apos;; en caf&#233;"}}));
  EXPECT_EQ(rows("SELECT releve_nr, syntaxon, combined_index, normalised_likelyhood, incompleteness, weirdness "
                 "FROM associa ORDER BY releve_nr, syntaxon"),
            (Rows{{"1", "16AA01", "12.5", "0.8", "10", "2"},
                  {"1", "20B", "30", "0.1", "40", "5"},
                  {"5", "16AA01", "11", "0.7", "10", "3"}}));
  // Covers as the scales show them; the refused second row of species 1 in relevé 7 drops alone.
  EXPECT_EQ(rows("SELECT releve_nr, species_nr, cover_code, cover_perc, layer FROM soortgegevens "
                 "WHERE releve_nr IN (1, 2, 3, 7) ORDER BY releve_nr, species_nr"),
            (Rows{{"1", "1", "3    ", "37.5", "6"},
                  {"1", "2", "+    ", "0.5", "7"},
                  {"2", "4", "9x   ", "100", "6"},
                  {"3", "1", "12345", "12345", "6"},
                  {"7", "1", "1    ", "3", "6"},
                  {"7", "5", "2    ", "15", "6"}}));
  // Exactly one line for relevé 7 means that its header and its other species went in without
  // complaint; the next check tells which message that line is.
  EXPECT_EQ(loggedStarting("     7|").size(), 1u);
  EXPECT_EQ(loggedStarting("     7|Error exporting species data").size(), 1u);
  EXPECT_EQ(loggedStarting("     4|"), std::vector<std::string>{"     4|Year before 1900: decade 00"});
  EXPECT_EQ(loggedStarting("     8|Error exporting location").size(), 1u);
  EXPECT_EQ(loggedStarting("     1|Error exporting header data").size(), 1u);
  EXPECT_EQ(loggedStarting("      |No write access to Zand").size(), 1u);
  // Written back into Heide, with a provenance row; Zand stays as it was and never gains the field.
  EXPECT_EQ(headerField("Heide", 5, "DOUBLE_REL"), "1");
  EXPECT_EQ(headerField("Heide", 1, "DOUBLE_REL"), "");
  EXPECT_EQ(headerField("Heide", 1, "NAT2000GEB"), "0123");
  EXPECT_EQ(headerField("Heide", 7, "NAT2000GEB"), "0123");
  EXPECT_EQ(headerField("Heide", 4, "NAT2000GEB"), "?057");
  EXPECT_EQ(headerField("Zand", 9, "NAT2000GEB"), "");
  EXPECT_EQ(headerField("Zand", 9, "DOUBLE_REL"), "<no field>");
  TableStatus status;
  auto provenance = WorkArea::open(folderOf("Heide") + "qdadmin.dbf", "check_admin", {true, true}, status);
  ASSERT_TRUE(provenance);
  std::vector<long> modified;
  for (provenance->goTop(); !provenance->eof(); provenance->skip())
    if (!provenance->getDate("MOD_DATE").isEmpty())
      modified.push_back(static_cast<long>(provenance->getDouble("RELEVE_NR")));
  // Only relevés that received a value count as modified: 1 and 7 an area, 5 also its duplicate
  // number. Relevé 4 kept its own area and is absent.
  EXPECT_EQ(modified, (std::vector<long>{1, 5, 7}));
}

TEST_F(LvdPostGisUpload, ARunFromScratchReplacesTheTablesAndAnAppendingRunAddsToThem)
{
  upload();
  upload();
  // Eight headers are left of the ten relevés, without the empty relevé 6 and the refused one of
  // Zand. Their species rows add up to 10: two each for relevés 1 and 7 and one for each of the
  // other six.
  const Rows counts = {{"8", "10", "3"}};
  const std::string count = "SELECT (SELECT COUNT(*) FROM kopgegevens), (SELECT COUNT(*) FROM soortgegevens), "
                            "(SELECT COUNT(*) FROM associa)";
  EXPECT_EQ(rows(count), counts);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM pg_indexes WHERE indexname IN ('kopgegevens_releve', 'associa_weirdness', "
                 "'soortgegevens_species_nr', 'locaties_the_geom_gist')"),
            (Rows{{"4"}}));
  ui.clear();
  // Nine header inserts fail: seven from Heide, where relevé 6 is not tried, and both from Zand.
  // The unchanged counts show that no species or result rows stay behind without their header.
  upload(false);
  // Every relevé is there already: each header insert fails and rolls its rows back.
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"9 releves not exported!"});
  EXPECT_EQ(rows(count), counts);
}

} // namespace
