/*
 * Builds water board exchange texts in memory, runs them through the Daduvuz import and compares
 * the database that results. The row builders supply the text, the fixture prepares the species
 * list, the conversion table and an empty target database, and the tests then start the import
 * either through the menu dispatcher or directly. Answers for the user interface must be queued
 * before the import starts, because the import asks for them while it runs. The later tests turn
 * to bad input: a refused file must leave no relevé and no added field behind, and the tables must
 * be free afterwards.
 */
#include "import/imp_daduvuz.h"

#include <algorithm>
#include <random>

#include "foundation/settings/access.h"
#include "foundation/dictionary/dictionary_types.h"
#include "foundation/settings/global.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "free_format_fixture.h"
#include "import/daduvuz_file.h"
#include "import/extenddbase.h"
#include "import_front/import.h"
#include "old_code_list.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "species/flora.h"
#include "water_board_fixture.h"

namespace {

using namespace old_code_list;

// "mpnidentificatie" stands before "mpnident": the exact name wins over the prefix.
const std::string kSpeciesHeader = "HEADER GW_MWA BIO;mpnidentificatie;mpnident;ewa.mdat;wrs.eco_groep_ident;"
                                   "wns.wnsident;mwawrden;mrfxcoor;mrfycoor;mpnomsch\r\n";
// The measurement rows carry no sampling group. Point and date are what ties them to a sampling.
const std::string kFieldHeader = "HEADER GW_MWA VELD;mpnident;ewa.mdat;mwa.gegdatum;mwa.d_mbx\r\n";

// The first cell after the marker is the point with an X before it, under "mpnidentificatie". If
// the column lookup took that column for "mpnident", the tests would see X101 instead of 101. The
// coordinates are in metres, so 155000 has to come back as kilometre 155.
std::string bio(const std::string& point, const std::string& date, const std::string& group, const std::string& code,
                const std::string& cover)
{
  return "//GW_MWA BIO//;X" + point + ";" + point + ";" + date + ";" + group + ";" + code + ";" + cover +
         ";155000.000;463000.000;Sloot " + point + "\r\n";
}

// The value is text, so a test can also pass a blank or something that is no number.
std::string veld(const std::string& point, const std::string& date, const std::string& parameter,
                 const std::string& value)
{
  return "//GW_MWA VELD//;" + point + ";" + date + ";" + parameter + ";" + value + "\r\n";
}

// The file of the main case: two samplings, the first coming back after the second.
std::string waterBoardFile()
{
  // The row order is part of the test. Point 101 opens relevé 1, its macrofauna row is passed
  // over, point 102 opens relevé 2, and the last row of 101 opens relevé 3 because another
  // sampling came in between. The group name is written in three ways of upper and lower case, all
  // of which must count as vegetation.
  return "Uitwisselbestand\r\n" + kSpeciesHeader + bio("101", "17-5-2010", "Vegetatie", "CALLVULG", "5") +
         bio("101", "17-5-2010", "vegetatie", "ERICTETR", "0") + bio("101", "17-5-2010", "macrofauna", "CALLVULG", "3") +
         bio("102", "18-5-2010", "VEGETATIE", "MOLILITO", "12") + bio("102", "18-5-2010", "vegetatie", "XXXX", "3") +
         bio("102", "18-5-2010", "vegetatie", "FESTRUBR", "") + bio("101", "17-5-2010", "vegetatie", "FESTRUBR", "4") +
         kFieldHeader + veld("101", "17-5-2010", "HGTBOOML", "250") + veld("101", "17-5-2010", "%BEDKRUIDL", "60") +
         veld("101", "17-5-2010", "BEDKROOS", "15") + veld("101", "17-5-2010", "RELEVE_NR", "999") +
         veld("101", "17-5-2010", "EXPONBEM", "ZW") + veld("101", "17-5-2010", "BRWATGEM", "abc") +
         veld("999", "1-1-2000", "BEDOEV", "3") + veld("102", "18-5-2010", "BEDOEV", "");
}

// Each test starts with an empty database whose species list has both the old letter codes and the
// conversion table.
class ImpDaduvuz : public FreeFormatTest
{
protected:
  void SetUp() override
  {
    FreeFormatTest::SetUp();
    old_code_list::write(OACCESS()->cFloraDir);
    water_board::writeConversion(OFLORA()->listFolder(kName));
    // Tree heights in metres with one decimal: the dictionary's field the database is made from.
    GLOBAL& g = *OGLOBAL();
    // The field is changed in the header dictionary and, if there is one, in the second dictionary
    // of aDict. With no second dictionary the null pointer makes the inner loop run over aDictHab
    // again, which sets the same values twice and does no harm.
    for (DictGroup* group : {&g.aDictHab, g.aDict.size() > 1 ? &g.aDict[1] : nullptr})
      for (DictEntry& def : group ? *group : g.aDictHab)
        if (dict::at(def, dict::kFieldName).isText() && xbase_text::trim(dict::at(def, dict::kFieldName).asText()) == "TREE_HIGH") {
          // Width 5 with 1 decimal leaves room for the 2.5 that the main case expects from a
          // height of 250.
          def[dict::kFieldLen - 1] = XbValue::number(5);
          def[dict::kFieldDec - 1] = XbValue::number(1);
        }
    // This comes last, because the tables take their field sizes from the dictionary changed
    // above.
    target = emptyDatabase("Sloten", 1, 999999, kName);
  }

  // Needs an open database. The tests ask for MEETPUNT, a field the import adds, to see whether
  // the table structure was touched.
  bool hasField(const std::string& name) const { return Workspace::instance().area("hab")->fieldIndex(name) >= 0; }
};

TEST(DaduvuzText, HeaderNamesAndDates)
{
  // Cells count from 0 with the marker included. "mpnident" would also fit cell 1 as a prefix, but
  // the exact name in cell 2 wins even with blanks around it. "mwa.d_mbx" has no exact match and
  // so falls to the longer name in cell 4.
  const DaduvuzHeader header(DaduvuzFile::cells("HEADER;mpnidentificatie; mpnident ;ewa.mdat;mwa.d_mbx_x"));
  EXPECT_EQ(header.column("mpnident"), 2);
  EXPECT_EQ(header.column("mwa.d_mbx"), 4);
  EXPECT_EQ(header.column("mwawrden"), -1);
  // A value comes back trimmed, and a row too short to reach the column gives an empty text
  // instead of reading past its end.
  EXPECT_EQ(header.value({"a", "b", " c ", "d"}, "mpnident"), "c");
  EXPECT_EQ(header.value({"a"}, "mpnident"), "");
  // Day and month are padded to two digits, so 17-5-2010 becomes 20100517. Text without all three
  // parts gives an empty date.
  const std::pair<const char*, const char*> dates[] = {
      {"17-5-2010", "20100517"}, {"01-12-1999", "19991201"}, {"17/05/2010", "20100517"}, {"2010", ""}};
  for (const auto& [text, date] : dates)
    EXPECT_EQ(DaduvuzFile::dateOf(text), date) << text;
}

TEST_F(ImpDaduvuz, SamplingsBecomeRelevesWithTheirSpeciesAndMeasurements)
{
  // The answer is the path that the import's file question will receive.
  ui.answerText(write("Sloten 2010.csv", waterBoardFile()));
  IMPORT_(14);
  // The chosen name keeps its case.
  EXPECT_TRUE(ui.texts("alert").empty());
  // Two samplings give three relevés, since the rows of 101 are not joined across those of 102.
  EXPECT_EQ(releveNumbers(), (std::vector<long>{1, 2, 3}));
  // The unknown covers 0 and 12 keep their species with a blank cover. The unknown species XXXX
  // and the row of 102 with an empty cover leave no species record.
  EXPECT_EQ(speciesRecords(), (std::multiset<SpeciesRecord>{{1, kCalluna, "5", 0}, {1, kErica, "", 0},
                                                            {2, kMolinia, "", 0}, {3, kFestuca, "4", 0}}));
  EXPECT_EQ(headerValue(1, "DATE"), "20100517");
  EXPECT_EQ(headerValue(1, "COVERSCALE"), "05");
  EXPECT_EQ(headerValue(1, "MEETPUNT"), "101");
  EXPECT_EQ(headerValue(2, "REMARKS"), "Sloot 102");
  EXPECT_EQ(headerValue(1, "KM_HOK_X"), "155");
  EXPECT_EQ(headerValue(1, "KM_HOK_Y"), "463");
  EXPECT_FALSE(headerValue(1, "BLOK").empty());
  // Field rows of a sampling go to its first relevé.
  EXPECT_EQ(headerValue(1, "TREE_HIGH"), "2.5");
  EXPECT_EQ(headerValue(1, "COV_HERBS"), "60");
  EXPECT_EQ(headerValue(1, "BEDKROOS"), "15");
  EXPECT_EQ(headerValue(1, "EXPOSITION"), "ZW");
  EXPECT_EQ(headerValue(3, "BEDKROOS"), "");
  // The messages follow the order of the rows. The key that is not found is point and date joined,
  // 999 and 1-1-2000. The RELEVE_NR row and the blank BEDOEV of 102 cause no message.
  EXPECT_EQ(logMessages(), (std::vector<std::string>{"Unknown cover code '0'", "Unknown cover code '12'",
                                                     "Unknown species code 'XXXX'", "Unknown cover code ''",
                                                     "Unable to import value 'abc' (BRWATGEM)",
                                                     "Unable to find key '9991-1-2000'"}));
  EXPECT_TRUE(tablesFree());
}

// The water boards' file is read as UTF-8 when it is UTF-8 or starts with
// the byte-order mark, else as ANSI: the remarks come out the same.
TEST_F(ImpDaduvuz, TheFileIsReadAsUtf8WhenItIsAndElseAsAnsi)
{
  // The same text is built each time, so the cases differ only in the mark and in the bytes of the
  // remark.
  const auto file = [](const std::string& mark, const std::string& remark) {
    return mark + "HEADER GW_MWA BIO;mpnident;ewa.mdat;wrs.eco_groep_ident;wns.wnsident;mwawrden;mpnomsch\r\n" +
           "//GW_MWA BIO//;101;17-5-2010;vegetatie;CALLVULG;5;" + remark + "\r\n" + kFieldHeader +
           veld("101", "17-5-2010", "EXPONBEM", "ZW");
  };
  // In the first case the byte E9 is followed by a space, which is not valid UTF-8, so the text
  // has to be taken as ANSI. In the other two the same letter is the pair C3 A9.
  const struct
  {
    const char* label;
    std::string text;
  } cases[] = {{"ANSI", file("", "Caf\xE9 in de sloot")},
               {"UTF-8", file("", "Caf\xC3\xA9 in de sloot")},
               {"UTF-8 with its byte-order mark", file("\xEF\xBB\xBF", "Caf\xC3\xA9 in de sloot")}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh database for each case keeps the expected relevé number at 1.
    emptyDatabase("Codering" + std::to_string(++n), 1, 999999, kName);
    ui.clear();
    ui.answerText(write("codering" + std::to_string(n) + ".csv", c.text));
    IMPORT_(14);
    EXPECT_TRUE(ui.texts("alert").empty()) << ui.texts("alert").front();
    EXPECT_EQ(releveNumbers(), std::vector<long>{1});
    // Header texts are stored in the OEM code page, so the expected remark is converted before the
    // comparison.
    EXPECT_EQ(headerValue(1, "REMARKS"), codepage::ansiToOem("Caf\xE9 in de sloot"));
    EXPECT_EQ(speciesRecords(), (std::multiset<SpeciesRecord>{{1, kCalluna, "5", 0}}));
  }
}

// A sampling without coordinates gets no position: its coordinate fields
// stay blank (never 0 km) and it gets no grid code; a 0 typed is kept.
TEST_F(ImpDaduvuz, BlankCoordinatesStayBlank)
{
  // The first row leaves both coordinates empty. The second has a single space for x, which must
  // also count as blank, and a real 0 for y.
  const std::string file = kSpeciesHeader + "//GW_MWA BIO//;X101;101;17-5-2010;vegetatie;CALLVULG;5;;;Sloot\r\n" +
                           "//GW_MWA BIO//;X102;102;18-5-2010;vegetatie;CALLVULG;5; ;0;Sloot\r\n";
  ui.answerText(write("zonder plaats.csv", file));
  IMPORT_(14);
  ASSERT_EQ(releveNumbers(), (std::vector<long>{1, 2}));
  EXPECT_EQ(headerValue(1, "KM_HOK_X"), "");
  EXPECT_EQ(headerValue(1, "KM_HOK_Y"), "");
  EXPECT_EQ(headerValue(1, "BLOK"), "");
  EXPECT_EQ(headerValue(2, "KM_HOK_X"), "");
  EXPECT_EQ(headerValue(2, "KM_HOK_Y"), "0");
  EXPECT_TRUE(tablesFree());
}

TEST_F(ImpDaduvuz, RefusalsLeaveTheDatabaseAsItWas)
{
  const std::string valid = waterBoardFile();
  // The cut row ends in the middle of its species code. The fourth case deletes the conversion
  // table that SetUp wrote, and the fifth therefore writes one for the list of its own database.
  const struct
  {
    const char* name;
    std::string text;
    std::function<void()> before;
    std::string message;
  } cases[] = {
      {"only field data", "x\r\n" + kFieldHeader + veld("101", "17-5-2010", "BEDOEV", "3"), {}, "Soortgegevens ontbreken"},
      {"a row cut short", valid.substr(0, valid.find("ERICTETR") + 4), {}, "The file is incomplete"},
      {"a byte no text holds", valid.substr(0, 200) + std::string(1, '\0') + valid.substr(200), {},
       "is not a Daduvuz file"},
      {"no conversion table", valid, [] { std::remove((OFLORA()->listFolder(kName) + "daduvuz.dbf").c_str()); },
       "Unable to open conversion table"},
      {"a list without old codes", valid, [this] {
         // With a conversion table in place for this list, the missing letter codes are what
         // remains to refuse the file.
         emptyDatabase("Demolist");
         water_board::writeConversion(OFLORA()->listFolder(OFLORA()->cAlias));
       },
       "The species list W_EUROPE holds no old letter codes\r\nThe Daduvuz file cannot be imported"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui.clear();
    if (c.before)
      c.before();
    EXPECT_FALSE(daduvuz_import::importFile(write("import.csv", c.text)));
    ASSERT_EQ(ui.texts("alert").size(), 1u);
    EXPECT_NE(ui.texts("alert").front().find(c.message), std::string::npos) << ui.texts("alert").front();
    // Both the rows and the structure are checked, since adding fields before the file is accepted
    // would change the table even with no relevé written.
    EXPECT_TRUE(releveNumbers().empty());
    EXPECT_FALSE(hasField("MEETPUNT"));
  }
}

TEST_F(ImpDaduvuz, DamagedFilesGiveAClearErrorOrImportWholeRows)
{
  const std::string valid = waterBoardFile();
  // Each input, and whether it ends inside a species row (fewer cells than the header names).
  std::vector<std::pair<std::string, bool>> inputs;
  // Cuts start at the first species row and move on 23 bytes at a time, so they fall at varying
  // places within the rows.
  for (size_t cut = valid.find("//GW_MWA BIO//"); cut < valid.size(); cut += 23) {
    const std::string text = valid.substr(0, cut);
    const std::string lastLine = text.substr(text.rfind('\n') + 1);
    // A whole species row has ten cells and so nine semicolons. A cut after the ninth only
    // shortens the remark and need not be refused. A cut within the marker itself does not match
    // here and leaves the result open.
    inputs.emplace_back(text, lastLine.rfind("//GW_MWA BIO//", 0) == 0 && std::count(lastLine.begin(), lastLine.end(), ';') < 9);
  }
  // The fixed seed gives the same damage on each run, so a failing input can be found again by its
  // number.
  std::mt19937 random(3);
  for (int flip = 0; flip < 25; ++flip) {
    std::string damaged = valid;
    damaged[random() % damaged.size()] = static_cast<char>(random() % 256);
    // False means that either result is allowed: a changed byte may still leave a readable file.
    inputs.emplace_back(damaged, false);
  }
  for (size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE("input " + std::to_string(i));
    // The database is replaced only after an input that changed it. After a refusal the same one
    // serves again, as it must still be empty.
    if (!releveNumbers().empty() || hasField("MEETPUNT"))
      emptyDatabase("Damaged" + std::to_string(i), 1, 999999, kName);
    ui.clear();
    const bool written = daduvuz_import::importFile(write("damaged.csv", inputs[i].first));
    if (inputs[i].second) {
      EXPECT_FALSE(written);
    }
    if (!written) {
      EXPECT_TRUE(releveNumbers().empty());
      EXPECT_FALSE(hasField("MEETPUNT"));
      EXPECT_FALSE(ui.texts("alert").empty());
    }
    EXPECT_TRUE(tablesFree());
  }
}

} // namespace
