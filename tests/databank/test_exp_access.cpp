#include "databank/exp_access.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "databank_fixture.h"
#include "export_front/export.h"
#include "foundation/dictionary/tcover.h"
#include "platform/codepage/codepage.h"
#include "xml_checks.h"

namespace fs = std::filesystem;
using text_fixture::Record;
using text_fixture::Releve;

namespace {

bool contains(const std::vector<std::string>& rows, const std::string& row)
{
  return std::find(rows.begin(), rows.end(), row) != rows.end();
}

struct TypeCase
{
  DbfField field;
  const char* type;
};

class ExtendSql : public ::testing::TestWithParam<TypeCase>
{
};

TEST_P(ExtendSql, FieldTypeGivesItsColumnType)
{
  EXPECT_EQ(EXTENDSQL(GetParam().field), GetParam().type);
}

INSTANTIATE_TEST_SUITE_P(
    Types, ExtendSql,
    ::testing::Values(TypeCase{{"T", 'C', 20, 0}, "TEXT(20)"}, TypeCase{{"L", 'L', 1, 0}, "BIT"},
                      TypeCase{{"B", 'N', 2, 0}, "BYTE"}, TypeCase{{"S3", 'N', 3, 0}, "SMALLINT"},
                      TypeCase{{"S4", 'N', 4, 0}, "SMALLINT"}, TypeCase{{"I", 'N', 5, 0}, "INTEGER"},
                      TypeCase{{"R", 'N', 5, 2}, "REAL"}, TypeCase{{"F", 'F', 8, 3}, "REAL"},
                      TypeCase{{"M", 'M', 10, 0}, "LONGTEXT"}, TypeCase{{"D", 'D', 8, 0}, ""}));

class ExpAccess : public DatabankTest
{
protected:
  ExpAccess()
  {
    options.folder = out;
    options.headerStructure = 2;
    options.speciesStructure = 2;
  }
  // Exports the selection; the database file, empty when none was written.
  std::string run()
  {
    loadDictionary();
    EXPORT exporter;
    exporter.nMode = 20;
    SilentMeter meter;
    exporter.Scan(meter);
    const std::string path = EXP_ACCESS(meter, options, exporter.aCumHabFlds, exporter.aCumAbuFlds);
    for (const std::string& text : ui.texts("alert"))
      ADD_FAILURE() << "alert: " << text;
    return path;
  }
  std::vector<std::string> rows(const std::string& sql) { return sqliteRows(out + "qdexport.mdb", sql); }

  AccessExportOptions options;
};

TEST_F(ExpAccess, TablesIndexesAndColumnTypes)
{
  database("Heide",
           {{"MOSS_COVER", 'N', 3, 0}, {"WET", 'L', 1, 0}, {"VISITED", 'D', 8, 0}, {"DEPTH", 'N', 5, 2}},
           {{1, {{1, "3"}}, "02", {{"AUTHOR", "0002"}}}}, {{"SOCIAB", 'N', 1, 0}});
  ASSERT_EQ(run(), out + "qdexport.mdb");
  EXPECT_EQ(rows("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"),
            (std::vector<std::string>{"abundancecodes", "abundancescales", "aspect", "associadata", "authors",
                                      "country", "headerdata", "literature", "project", "speciesdata",
                                      "specieslist", "syntaxa"}));
  EXPECT_EQ(rows("SELECT name || ':' || tbl_name FROM sqlite_master WHERE type='index' AND name NOT LIKE "
                 "'tempindex%' ORDER BY name"),
            (std::vector<std::string>{"abundancecodesindex:abundancecodes", "abundancescalesindex:abundancescales",
                                      "associaindex:associadata", "headerindex:headerdata",
                                      "literatureindex:literature", "speciesid:specieslist",
                                      "speciesindex:speciesdata"}));
  EXPECT_EQ(rows("SELECT count(*) FROM sqlite_master WHERE name LIKE 'tempindex%'"), std::vector<std::string>{"5"});
  const std::vector<std::string> header = rows("SELECT name || ' ' || type FROM pragma_table_info('headerdata')");
  for (const char* column : {"RELEVE_NR INTEGER", "REFERENCE TEXT(6)", "KM_HOK_X REAL", "INCLINATIO BYTE",
                             "COV_TOTAL SMALLINT", "TREE_HIGH SMALLINT", "MOSSES_ID BIT", "REMARKS LONGTEXT",
                             "MOSS_COVER SMALLINT", "WET BIT", "DEPTH REAL"})
    EXPECT_TRUE(contains(header, column)) << column;
  EXPECT_FALSE(contains(header, "VISITED ")) << "a date field has no column";
  EXPECT_EQ(header.size(), 36u + 3u);
  EXPECT_EQ(rows("SELECT name || ' ' || type FROM pragma_table_info('speciesdata')"),
            (std::vector<std::string>{"RELEVE_NR INTEGER", "SPECIES_NR INTEGER", "LAYER BYTE", "COVER_CODE TEXT(5)",
                                      "COVER_PERC DOUBLE", "ABUNDANCECODE_ID INTEGER", "SOCIAB BYTE"}));
  EXPECT_FALSE(fs::exists(out + "qdexport.mdb.part"));
}

TEST_F(ExpAccess, StandardStructuresLeaveTheFurtherFieldsOut)
{
  database("Heide", {{"MOSS_COVER", 'N', 3, 0}}, {{1, {{1, "3"}}, "02"}}, {{"SOCIAB", 'N', 1, 0}});
  options.headerStructure = 1;
  options.speciesStructure = 1;
  ASSERT_FALSE(run().empty());
  EXPECT_EQ(rows("SELECT count(*) FROM pragma_table_info('headerdata')"), std::vector<std::string>{"36"});
  EXPECT_EQ(rows("SELECT count(*) FROM pragma_table_info('speciesdata')"), std::vector<std::string>{"6"});
}

TEST_F(ExpAccess, HeaderValuesAreBoundAndCheckedAgainstTheirLists)
{
  database("Heide", {{"OWNER", 'C', 20, 0}, {"WET", 'L', 1, 0}, {"VISITED", 'D', 8, 0}},
           {{1,
             {{1, "3"}},
             "02",
             {{"AUTHOR", "0002"}, {"COUNTRY", "XX"}, {"REFERENCE", "R0002"}, {"SYNTAXON", "CALLUNOULIC"},
              {"EXPOSITION", "XYZ"}, {"OWNER", "d'Artois"}, {"WET", "T"}, {"ALTITUDE", "0"}},
             "Heath of d'Artois;  grazed"},
            {2, {}, "02", {{"AUTHOR", "9999"}, {"REFERENCE", "ZZZ"}}}});
  ASSERT_FALSE(run().empty());
  // A stored 0 is a value; a blank number is none.
  EXPECT_EQ(rows("SELECT RELEVE_NR, AUTHOR, quote(COUNTRY), REFERENCE, SYNTAXON, EXPOSITION, OWNER, WET, "
                 "quote(ALTITUDE), REMARKS FROM headerdata ORDER BY RELEVE_NR"),
            (std::vector<std::string>{"1|0002|NULL|R0002|CALLUNOULIC|XYZ|d'Artois|1|0|Heath of d'Artois; grazed",
                                      "2||NULL|||||0|NULL|"}));
  const std::vector<std::string> log = logged();
  EXPECT_TRUE(contains(log, "     1|Value 'XX' for 'COUNTRY' not exported because it doesn't exist in lookup table"));
  EXPECT_TRUE(contains(log, "     2|Value '9999' for 'AUTHOR' not exported because it doesn't exist in lookup table"));
  EXPECT_TRUE(contains(log, "     2|Value 'ZZZ' for 'REFERENCE' not exported because it doesn't exist in lookup table"));
  EXPECT_EQ(rows("SELECT count(*) FROM literature"), std::vector<std::string>{"6"});
}

TEST_F(ExpAccess, MandatoryListFieldWithoutAKnownValueIsLoggedAndExported)
{
  database("Heide", {}, {{1, {{1, "3"}}, "02"}, {2, {{1, "3"}}, "77"}});
  ASSERT_FALSE(run().empty());
  EXPECT_EQ(rows("SELECT count(*) FROM headerdata"), std::vector<std::string>{"2"});
  const std::vector<std::string> log = logged();
  EXPECT_TRUE(contains(log, "     2|Not all mandatory fields filled in"));
  EXPECT_FALSE(contains(log, "     1|Not all mandatory fields filled in"));
}

TEST_F(ExpAccess, WithoutPopupListsReferencesAreLoggedAndNoCodeIsFound)
{
  database("Heide", {}, {{1, {{1, "3"}}, "02", {{"REFERENCE", "R0002"}}}});
  options.popupLists = false;
  ASSERT_FALSE(run().empty());
  EXPECT_EQ(rows("SELECT quote(REFERENCE) FROM headerdata"), std::vector<std::string>{"NULL"});
  EXPECT_EQ(rows("SELECT ABUNDANCECODE_ID FROM speciesdata"), std::vector<std::string>{"0"});
  EXPECT_EQ(rows("SELECT count(*) FROM abundancecodes"), std::vector<std::string>{"0"});
  EXPECT_TRUE(contains(logged(), "     1|Value 'R0002' for 'REFERENCE' not exported because it doesn't exist in lookup table"));
}

TEST_F(ExpAccess, CoversFindTheirCodesAndRepeatedSpeciesAreLogged)
{
  database("Heide", {},
           {{1, {{1, "9X"}, {2, ".5"}, {4, "45"}}, "00"},
            {2, {{1, "3"}, {1, "+", 7}, {1, "1"}, {123, "2"}}, "02"},
            {3, {{1, SQZN2(1234)}}, "99"}});
  ASSERT_FALSE(run().empty());
  EXPECT_EQ(rows("SELECT RELEVE_NR, SPECIES_NR, LAYER, COVER_CODE, COVER_PERC, ABUNDANCECODE_ID FROM speciesdata "
                 "ORDER BY RELEVE_NR, SPECIES_NR, LAYER"),
            (std::vector<std::string>{"1|1|6|9X|100.0|109", "1|2|6|.5|0.5|5", "1|4|6|45|45.0|54",
                                      "2|1|6|3|37.5|123", "2|1|7|+|0.5|118", "3|1|6|1234|1234.0|0"}));
  EXPECT_EQ(rows("SELECT ID_ABUNDANCESCALE, CODE, PERCENTAGE FROM abundancecodes WHERE ID = 109"),
            std::vector<std::string>{"00|9X|100.0"});
  const std::vector<std::string> log = logged();
  EXPECT_TRUE(contains(log, "     2|Species number 1 exists more than once"));
  EXPECT_TRUE(contains(log, "     2|Unknown species number (123)"));
  EXPECT_EQ(rows("SELECT ID || ':' || DESCRIPTION FROM abundancescales WHERE ID IN ('02', '98', '99') ORDER BY ID"),
            (std::vector<std::string>{"02:Braun-Blanquet (Barkman, Doing & Segal)", "98:Numbers < 65025",
                                      "99:Numbers < 24000"}));
}

TEST_F(ExpAccess, EightResultRowsAreTwoSyntaxaOfARelevé)
{
  database("Heide", {}, {{1, {{1, "3"}}, "02"}, {2, {{1, "3"}}, "02"}});
  writeResults("Heide", {{1, "R1A", 1, 12.5}, {1, "R1A", 2, 0.7}, {1, "R1A", 3, 3}, {1, "R1A", 4, 40},
                         {1, "R2B", 1, 8}, {1, "R2B", 2, 0.2}, {1, "R2B", 3, 9.5}, {1, "R2B", 4, 61},
                         {2, "R1A", 1, 1}});
  ASSERT_FALSE(run().empty());
  EXPECT_EQ(rows("SELECT * FROM associadata ORDER BY RELEVE_NR, SYNTAXON"),
            (std::vector<std::string>{"1|R1A|12.5|0.7|3.0|40.0", "1|R2B|8.0|0.2|9.5|61.0", "2|R1A|1.0|||"}));
}

TEST_F(ExpAccess, ANumberInTwoDatabasesKeepsTheFirstRelevéWhole)
{
  // The walk takes Duin before Heide.
  database("Duin", {}, {{1, {{1, "3"}, {2, "1"}}, "02"}});
  database("Heide", {}, {{1, {{4, "5"}}, "02"}});
  writeResults("Heide", {{1, "R1A", 1, 5}, {1, "R1A", 2, 5}, {1, "R1A", 3, 5}, {1, "R1A", 4, 5}});
  ASSERT_FALSE(run().empty());
  EXPECT_EQ(rows("SELECT RELEVE_NR, SPECIES_NR FROM speciesdata ORDER BY SPECIES_NR"),
            (std::vector<std::string>{"1|1", "1|2"}));
  EXPECT_EQ(rows("SELECT count(*) FROM associadata"), std::vector<std::string>{"0"});
  EXPECT_EQ(count(logged().back(), "Error executing SQL statement 'INSERT INTO \"headerdata\""), 1u);
}

TEST_F(ExpAccess, SpeciesListHoldsTheSpeciesUsed)
{
  database("Heide", {}, {{1, {{1, "3"}, {50001, "1"}}, "02"}});
  ASSERT_FALSE(run().empty());
  EXPECT_EQ(rows("SELECT * FROM specieslist ORDER BY SPECIES_NR"),
            (std::vector<std::string>{"1|1|Achillea millefolium||0", "50001|4|Festuca rubra||1"}));
  options.speciesList = false;
  ASSERT_FALSE(run().empty());
  EXPECT_EQ(rows("SELECT count(*) FROM sqlite_master WHERE name = 'specieslist'"), std::vector<std::string>{"0"});
}

TEST_F(ExpAccess, CancelLeavesTheOlderFileAndNoHalfFile)
{
  database("Heide", {}, {{1, {{1, "3"}}, "02"}, {2, {{1, "3"}}, "02"}, {3, {{1, "3"}}, "02"}});
  const std::string target = out + "qdexport.mdb";
  fs::create_directories(out);
  std::ofstream(target) << "older";
  loadDictionary();
  EXPORT exporter;
  exporter.nMode = 20;
  SilentMeter scan;
  exporter.Scan(scan);
  CancellingMeter meter(1);
  EXPECT_EQ(EXP_ACCESS(meter, options, exporter.aCumHabFlds, exporter.aCumAbuFlds), "");
  EXPECT_EQ(TempDir::read(target), "older");
  EXPECT_FALSE(fs::exists(target + ".part"));
}

// A name with accented letters (program text) is made, compacted and put in
// place under its UTF-8 disk name; nothing else is left beside it.
TEST_F(ExpAccess, ANameWithAccentedLettersLeavesOnlyTheDatabase)
{
  database("Heide", {}, {{1, {{1, "3"}}, "02"}, {2, {{1, "+"}}, "02"}});
  int n = 0;
  for (const char* name : {"\xDC" "bersicht \xE9.sqlite", "\xDC" "bersicht \xE9.mdb"}) {
    SCOPED_TRACE(name);
    options.folder = out + "case" + std::to_string(++n) + "/";
    fs::create_directories(options.folder);
    options.file = name;
    ASSERT_EQ(run(), options.folder + name);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(options.folder))
      left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{codepage::ansiToUtf8(name)});
    EXPECT_EQ(sqliteRows(options.folder + codepage::ansiToUtf8(name), "SELECT count(*) FROM headerdata"),
              std::vector<std::string>{"2"});
  }
}

TEST_F(ExpAccess, ANameTheDriverCannotTakeIsRefused)
{
  database("Heide", {}, {{1, {{1, "3"}}, "02"}});
  options.file = "a;b.mdb";
  SilentMeter meter;
  EXPECT_EQ(EXP_ACCESS(meter, options, {}, {}), "");
  EXPECT_FALSE(fs::exists(out + "a;b.mdb"));
  EXPECT_FALSE(fs::exists(out + "a;b.mdb.part"));
  EXPECT_EQ(ui.texts("info"), std::vector<std::string>{"The database file name " + out + "a;b.mdb may not hold a \";\""});
}

} // namespace
