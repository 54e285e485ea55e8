/*
 * Runs maintenance jobs by name on small tables written into a temporary folder and checks what
 * they leave behind in tables, text files and the returned message. The usual path is to write the
 * input, pass its paths in the order the job takes them, assert success, and read the result back
 * through jobs_fixture::rows. Some tests run several jobs in a row; where these share a table, the
 * later checks rely on one job keeping the fields that another has filled.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "foundation/tables/db_settings.h"
#include "jobs_fixture.h"
#include "maintenance_jobs/maintenance_jobs.h"
#include "platform/table/work_area.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using jobs_fixture::Row;
using S = std::string;

namespace {

// The fixture object is made anew for each test, so no test finds the tables of another in its
// folder.
class HeaderJobs : public ::testing::Test
{
protected:
  double numberAt(const S& path, size_t row, const S& field)
  {
    // Rows count from 0 here, unlike the record numbers of WorkArea. A missing row or field throws
    // from at(), and a text that is no number throws from stod, so a wrong table fails the test
    // instead of passing as zero.
    return std::stod(jobs_fixture::rows(path).at(row).at(field));
  }
  TempDir dir;
};

TEST_F(HeaderJobs, AMapSheetQuadrantMovesTheSheetPositionByAQuarterSheet)
{
  const S sheets = dir.file("mtb.dbf");
  jobs_fixture::table(sheets, {{"MTB", 'C', 4, 0}, {"LONG_DD", 'N', 10, 6}, {"LAT_DD", 'N', 10, 6}},
                      {{{"MTB", S("4711")}, {"LONG_DD", 7.5}, {"LAT_DD", 50.25}}});
  const S header = dir.file("header.dbf");
  // Quadrants 1 and 2 lie north of the sheet's position and 3 and 4 south, odd ones west and even
  // ones east. The steps are 1/12 degree and 0.05 degree, so 4711/1 goes from 7.5, 50.25 to
  // 7.416667, 50.30. Quadrant 5 does not exist and sheet 9999 is not in the table; both leave the
  // position at 0.
  const struct
  {
    const char* code;
    double longitude;
    double latitude;
  } cases[] = {
      {"4711/1", 7.5 - 1.0 / 12, 50.30}, {"4711/2", 7.5 + 1.0 / 12, 50.30}, {"4711/3", 7.5 - 1.0 / 12, 50.20},
      {"4711/4", 7.5 + 1.0 / 12, 50.20}, {"4711/5", 0, 0},                   {"9999/1", 0, 0},
  };
  std::vector<Row> rows;
  for (const auto& c : cases)
    rows.push_back({{"MTB_NO", S(c.code)}});
  jobs_fixture::table(header, {{"MTB_NO", 'C', 8, 0}, {"LONGITUDE", 'N', 12, 6}, {"LATITUDE", 'N', 12, 6}}, rows);
  ASSERT_TRUE(runMaintenanceJob("MTBQUADRANT", {header, sheets}).ok);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].code);
    // Six decimals store 7.41666... as 7.416667, about 3.3e-7 off, which the tolerance must allow.
    EXPECT_NEAR(numberAt(header, i, "LONGITUDE"), cases[i].longitude, 1e-6);  // N 12.6
    EXPECT_NEAR(numberAt(header, i, "LATITUDE"), cases[i].latitude, 1e-6);
  }
}

TEST_F(HeaderJobs, TheSettingsScanTellsTheLongitudeFormatOfEachDatabase)
{
  // A zero longitude decides nothing: Gamma has no other value and gets no format, while Alpha is
  // judged by 5230. In Beta the 6000 comes after values that fit decimal degrees and does not
  // change the answer.
  const struct
  {
    const char* name;
    std::vector<double> longitudes;
    const char* format;
  } cases[] = {
      {"Alpha", {0, 5230}, "DegreesDecimalMinutes"},
      {"Beta", {-3, 5.23, 6000}, "DecimalDegrees"},
      {"Gamma", {0}, ""},
  };
  for (const auto& c : cases) {
    const S folder = dir.path() + "data/" + c.name + "/";
    // The folder must exist before the settings and the header table can be written into it.
    fs::create_directories(folder);
    DbSettings settings;
    settings.speciesList = S("List of ") + c.name;
    settings.dictionary = "Dict";
    ASSERT_TRUE(writeDbSettings(folder, settings));
    std::vector<Row> rows;
    for (const double longitude : c.longitudes)
      rows.push_back({{"LONGITUDE", longitude}});
    jobs_fixture::table(folder + "qdhabita.dbf", {{"RELEVE_NR", 'N', 6, 0}, {"LONGITUDE", 'N', 10, 4}}, rows);
  }
  ASSERT_TRUE(runMaintenanceJob("scansettings", {dir.path() + "data", dir.file("settings.txt")}).ok);
  // One line per database: folder name, species list, dictionary and format, parted by tabs. An
  // unknown format still keeps its tab, so the number of columns stays the same.
  EXPECT_EQ(TempDir::read(dir.file("settings.txt")),
            "Alpha\tList of Alpha\tDict\tDegreesDecimalMinutes\r\n"
            "Beta\tList of Beta\tDict\tDecimalDegrees\r\n"
            "Gamma\tList of Gamma\tDict\t\r\n");
}

TEST_F(HeaderJobs, GermanCoverCodesArePutRightButNumbersAreLeftAlone)
{
  const S folder = dir.path() + "db/";
  fs::create_directories(folder);
  jobs_fixture::table(folder + "qdhabita.dbf", {{"RELEVE_NR", 'N', 6, 0}, {"COVERSCALE", 'C', 2, 0}},
                      {{{"RELEVE_NR", 1.0}, {"COVERSCALE", S("02")}},
                       {{"RELEVE_NR", 2.0}, {"COVERSCALE", S("01")}},
                       {{"RELEVE_NR", 3.0}, {"COVERSCALE", S("00")}},
                       {{"RELEVE_NR", 4.0}, {"COVERSCALE", S("99")}}});
  // The cover scale of the relevé chooses the correction. Under 02 a bare 2 becomes 2a and the
  // case of letters is mended; under 01 the 2 stays a number, though +R still loses its letter.
  // Scales 00 and 99 are not touched. The expected texts have no trailing blanks because rows()
  // trims them.
  const struct
  {
    double releve;
    const char* before;
    const char* after;
  } cases[] = {
      {1, "2 ", "2a"}, {1, "+r", "+"}, {1, "R ", "r"}, {1, "2M", "2m"}, {2, "2 ", "2"}, {2, "+R", "+"},
      {3, "+R", "+R"}, {4, "AB", "AB"},
  };
  std::vector<Row> rows;
  for (const auto& c : cases)
    rows.push_back({{"RELEVE_NR", c.releve}, {"COVER_CODE", S(c.before)}});
  jobs_fixture::table(folder + "qdabund.dbf", {{"RELEVE_NR", 'N', 6, 0}, {"COVER_CODE", 'C', 2, 0}}, rows);
  ASSERT_TRUE(runMaintenanceJob("DOGERMANY", {folder}).ok);
  const auto after = jobs_fixture::rows(folder + "qdabund.dbf");
  // The job keeps the record order, so record i still belongs to case i.
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(S(cases[i].before) + " in relevé " + std::to_string(cases[i].releve));
    EXPECT_EQ(after.at(i).at("COVER_CODE"), cases[i].after);
  }
}

TEST_F(HeaderJobs, PositionsComeFromDegreesMinutesSecondsAndFromTheGpsText)
{
  const S header = dir.file("header.dbf");
  jobs_fixture::table(header,
                      {{"LONGITUDE", 'C', 10, 0}, {"LATITUDE", 'C', 10, 0}, {"__LNG", 'N', 12, 6}, {"__LAT", 'N', 12, 6},
                       {"GPS", 'C', 30, 0}},
                      {{{"LONGITUDE", S("28:15:36")}, {"LATITUDE", S("25:30:00")}}, {{"LONGITUDE", S("bad")}}});
  ASSERT_TRUE(runMaintenanceJob("RSA", {header}).ok);
  // 28:15:36 is 28 + 15/60 + 36/3600 = 28.26. The latitude is given without a sign but stored as
  // negative, since the job takes it as south of the equator.
  EXPECT_NEAR(numberAt(header, 0, "__LNG"), 28.26, 1e-6);
  EXPECT_NEAR(numberAt(header, 0, "__LAT"), -25.5, 1e-6);
  // A text that cannot be split into degrees, minutes and seconds gives no position, and the job
  // still succeeds.
  EXPECT_EQ(numberAt(header, 1, "__LNG"), 0);

  const S gps = dir.file("gps.dbf");
  jobs_fixture::table(gps, {{"LONGITUDE", 'C', 10, 0}, {"LATITUDE", 'C', 10, 0}, {"GPS", 'C', 30, 0}},
                      {{{"GPS", S("N52.1234567 E5.65432101")}}});
  ASSERT_TRUE(runMaintenanceJob("GPSPOSITION", {gps}).ok);
  const auto rows = jobs_fixture::rows(gps);
  // Both numbers are exactly ten characters long, the full width of their fields, so the digits
  // must be copied as text without rounding.
  EXPECT_EQ(rows.at(0).at("LATITUDE"), "52.1234567");
  EXPECT_EQ(rows.at(0).at("LONGITUDE"), "5.65432101");
}

// A number its field cannot hold leaves the field as it was and is named,
// with its record, after the job's last word.
TEST_F(HeaderJobs, ANumberItsFieldCannotHoldIsToldAtTheEnd)
{
  const S header = dir.file("narrow.dbf");
  // The latitude -25.5 needs five characters and __LAT has three, while __LNG is wide enough. One
  // record thus shows that a refused value does not hold back its neighbour.
  jobs_fixture::table(header, {{"LONGITUDE", 'C', 10, 0}, {"LATITUDE", 'C', 10, 0}, {"__LNG", 'N', 12, 6}, {"__LAT", 'N', 3, 1}},
                      {{{"LONGITUDE", S("28:15:36")}, {"LATITUDE", S("25:30:00")}}});
  const JobResult result = runMaintenanceJob("RSA", {header});
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.message, "Klaar\nRecord 1: Value -25.5 too wide for field __LAT (N 3,1)");
  EXPECT_NEAR(numberAt(header, 0, "__LNG"), 28.26, 1e-6);
  TableStatus status;
  // Read directly, because rows() would turn the field into a number and hide whether it holds
  // blanks or something else.
  auto area = WorkArea::open(header, "look", {true, true}, status);
  ASSERT_TRUE(area && area->goTo(1).isOk());
  EXPECT_EQ(area->getString("__LAT"), "   ") << "left empty, not asterisks";
}

TEST_F(HeaderJobs, RepeatsNamesAndMissingNumbersAreFound)
{
  const S header = dir.file("lmf.dbf");
  // The first two keys differ only after the dash and count as repeats of each other, giving 2;
  // the third stands alone and gives 1. The syntaxon codes cover a full association code, a code
  // with no match and one too short for an alliance.
  jobs_fixture::table(header, {{"RELEVE_NR", 'N', 6, 0}, {"SLEUTEL_ZH", 'C', 15, 0}, {"HERHALING", 'N', 3, 0},
                               {"SYNTAXON", 'C', 8, 0}, {"NAME_ASS", 'C', 30, 0}, {"NAME_ALL", 'C', 30, 0}},
                      {{{"RELEVE_NR", 1.0}, {"SLEUTEL_ZH", S("12345678901-1")}, {"SYNTAXON", S("16AB01")}},
                       {{"RELEVE_NR", 2.0}, {"SLEUTEL_ZH", S("12345678901-2")}, {"SYNTAXON", S("16XX")}},
                       {{"RELEVE_NR", 3.0}, {"SLEUTEL_ZH", S("99999999999-1")}, {"SYNTAXON", S("77")}}});
  ASSERT_TRUE(runMaintenanceJob("DOLMFPQS", {header}).ok);
  const S syntaxa = dir.file("syntaxa.dbf");
  jobs_fixture::table(syntaxa, {{"CODE", 'C', 8, 0}, {"NAME", 'C', 30, 0}},
                      {{{"CODE", S("16AB01")}, {"NAME", S("Association")}}, {{"CODE", S("16AB")}, {"NAME", S("Alliance")}}});
  ASSERT_TRUE(runMaintenanceJob("DOBELGIUM", {header, syntaxa}).ok);
  auto rows = jobs_fixture::rows(header);
  EXPECT_EQ(rows.at(0).at("HERHALING"), "2");
  EXPECT_EQ(rows.at(2).at("HERHALING"), "1");
  // The whole code 16AB01 finds the association, and its first four characters, 16AB, find the
  // alliance.
  EXPECT_EQ(rows.at(0).at("NAME_ASS"), "Association");
  EXPECT_EQ(rows.at(0).at("NAME_ALL"), "Alliance");
  EXPECT_EQ(rows.at(1).at("NAME_ASS"), "");
  EXPECT_EQ(rows.at(2).at("NAME_ALL"), "");

  const S second = dir.file("second.dbf");
  jobs_fixture::table(second, {{"RELEVE_NR", 'N', 6, 0}}, {{{"RELEVE_NR", 2.0}}});
  ASSERT_TRUE(runMaintenanceJob("DOAUSTRIA", {header, second, dir.file("missing.txt")}).ok);
  // Relevé 2 is in both tables, so 1 and 3 are the numbers the second one lacks.
  EXPECT_EQ(TempDir::read(dir.file("missing.txt")), "1\r\n3\r\n");

  const S oldAdmin = dir.file("old.dbf"), newAdmin = dir.file("new.dbf");
  jobs_fixture::table(oldAdmin, {{"RELEVE_NR", 'N', 6, 0}, {"GUID", 'C', 38, 0}},
                      {{{"RELEVE_NR", 1.0}, {"GUID", S("{A}")}}, {{"RELEVE_NR", 2.0}, {"GUID", S("{B}")}}});
  jobs_fixture::table(newAdmin, {{"RELEVE_NR", 'N', 6, 0}, {"GUID", 'C', 38, 0}}, {{{"RELEVE_NR", 70.0}, {"GUID", S("{B}")}}});
  ASSERT_TRUE(runMaintenanceJob("PROVENANCEMAP", {oldAdmin, newAdmin, dir.file("map.txt")}).ok);
  // The tables are matched by GUID: {B} leads from old number 2 to new number 70, and {A} has no
  // partner, which is written as -1.
  EXPECT_EQ(TempDir::read(dir.file("map.txt")), "1\t-1\r\n2\t70\r\n");
}

TEST_F(HeaderJobs, TheCountryShareIsToldPerDatabaseWithEmptyCountries)
{
  const struct
  {
    const char* name;
    std::vector<const char*> countries;
  } databases[] = {{"Full", {"NL", "BE"}}, {"Third", {"NL", "", "DE"}}};
  for (const auto& d : databases) {
    const S folder = dir.path() + "data/" + d.name + "/";
    fs::create_directories(folder);
    ASSERT_TRUE(writeDbSettings(folder, DbSettings{}));
    std::vector<Row> rows;
    for (const char* country : d.countries)
      rows.push_back({{"COUNTRY", S(country)}});
    jobs_fixture::table(folder + "qdhabita.dbf", {{"COUNTRY", 'C', 2, 0}}, rows);
  }
  const JobResult result = runMaintenanceJob("COUNTRYSHARE", {dir.path() + "data"});
  ASSERT_TRUE(result.ok);
  // One of Third's three records has no country, hence 33.3%. Full has no gaps and is left out of
  // the message.
  EXPECT_EQ(result.message, "Third 33.3%\nReady");
}

TEST_F(HeaderJobs, AnUnknownJobOrMissingArgumentsAreRefused)
{
  EXPECT_EQ(runMaintenanceJob("NOSUCHJOB", {}).message, "Unknown job NOSUCHJOB");
  // Goes through the job table itself, so a job added there is tested too. Each must refuse an
  // empty argument list before it reads an argument from it.
  for (const MaintenanceJob& job : maintenanceJobs()) {
    SCOPED_TRACE(job.name);
    EXPECT_FALSE(job.run({}).ok);
  }
}

} // namespace
