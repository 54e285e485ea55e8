/*
 * Runs export 30, which writes the selected relevés to a workbook for the water boards, and checks
 * the cells that arrive. SetUp() writes the species list, the conversion table and the cover table
 * and opens an empty database; releve() adds a relevé and selects it; exportAndRead() then runs
 * the export and has LibreOffice turn the workbook into CSV, so soffice must be installed. After a
 * heading row, a relevé gives rows for its species and its cover totals.
 */
#include "export/exp_daduvuz.h"

#include <map>

#include "db_builder.h"
#include "export_front/export.h"
#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/text/text_functions.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "free_format_fixture.h"
#include "office_fixture.h"
#include "old_code_list.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "releves/remarks.h"
#include "releves/selection.h"
#include "species/flora.h"
#include "text_export_fixture.h"
#include "water_board_fixture.h"

namespace {

using namespace old_code_list;

struct Species
{
  long number;
  const char* cover;
};

class ExpDaduvuz : public FreeFormatTest
{
protected:
  void SetUp() override
  {
    FreeFormatTest::SetUp();
    old_code_list::write(OACCESS()->cFloraDir);
    water_board::writeConversion(OFLORA()->listFolder(kName));
    water_board::writeCoverTable(paths::withSlash(OACCESS()->cPopUpDir));
    target = emptyDatabase("Sloten", 1, 999999, kName);
  }

  // Adds a relevé with header values (numbers for numeric fields), remarks and species, and selects it.
  void releve(long number, const std::map<std::string, std::string>& values, const std::string& remarks,
              const std::vector<Species>& species)
  {
    WorkArea& hab = *Workspace::instance().area("hab");
    WorkArea& abu = *Workspace::instance().area("abu");
    ASSERT_TRUE(hab.lockFile().isOk() && abu.lockFile().isOk());
    hab.appendBlank();
    hab.putDouble("RELEVE_NR", static_cast<double>(number));
    for (const auto& [field, value] : values) {
      const int at = hab.fieldIndex(field);
      ASSERT_GE(at, 0) << field;
      // Numeric fields take the number read from the text, 2.4 from "2.4"; other types take the
      // text as it stands.
      if (hab.fields()[static_cast<size_t>(at)].type == 'N')
        hab.putDouble(at, xbase_text::val(value));
      else
        hab.putString(at, value);
    }
    // The header field holds 56 characters; longer remarks are also saved in full by SAVEREMARKS
    // below. Text of exactly 56 fits and needs no second copy.
    hab.putString("REMARKS", remarks.substr(0, 56));
    hab.commit();
    for (const Species& s : species) {
      abu.appendBlank();
      abu.putDouble("RELEVE_NR", static_cast<double>(number));
      abu.putDouble("SPECIES_NR", static_cast<double>(s.number));
      abu.putString("COVER_CODE", s.cover);
    }
    abu.commit();
    hab.unlock();
    abu.unlock();
    if (remarks.size() > 56) {
      ASSERT_TRUE(SAVEREMARKS(number, codepage::OemText::fromAnsi(remarks)));
    }
    OSELECT()->AddRows({number}, target.name, OGLOBAL()->SetFolder(target), target.area);
  }

  // Runs export 30 into `name`; the CSV LibreOffice makes of the workbook, as rows of cells.
  std::vector<std::vector<std::string>> exportAndRead(const std::string& name = "water.xls")
  {
    // The answer has to be waiting before the export starts, since New(30) asks for the file name.
    ui.answerText(dir.path() + name);
    EXPORT().New(30);
    // The workbook gets the ending xlsx although the answer has another one: water.xls becomes
    // water.xlsx.
    const std::string workbook = dir.path() + name.substr(0, name.rfind('.')) + ".xlsx";
    // 59 and 34 are the character codes of the semicolon and the double quote: the one parts the
    // cells and the other wraps text, which the loop below relies on.
    const std::string csv = convertWithLibreOffice(workbook, "csv:Text - txt - csv (StarCalc):59,34,76,1", ".csv",
                                                   dir.path() + "csv/");
    EXPECT_FALSE(csv.empty()) << "soffice is installed by scripts/install-deps.sh";
    std::vector<std::vector<std::string>> rows;
    // Text cells come between quotes: every cell that holds something must be text.
    for (const std::string& line : textLines(TempDir::read(csv))) {
      rows.push_back(CDADELIMIT(line, ";"));
      for (std::string& cell : rows.back()) {
        if (cell.empty())
          continue;
        EXPECT_TRUE(cell.size() >= 2 && cell.front() == '"' && cell.back() == '"') << cell;
        cell = cell.substr(1, cell.size() - 2);
      }
    }
    return rows;
  }
};

TEST(ExpDaduvuzText, DatesScalesAndClasses)
{
  // Missing parts are filled up: no date gives 1 January 1901, a year alone its 1 January, year
  // and month the first of that month, with trailing blanks ignored.
  const std::pair<const char*, const char*> dates[] = {
      {"", "01/01/1901"}, {"2010", "01/01/2010"}, {"201005  ", "01/05/2010"}, {"20100517", "17/05/2010"}};
  for (const auto& [date, text] : dates)
    EXPECT_EQ(exp_daduvuz::dateText(date), text) << date;
  const std::pair<const char*, const char*> scales[] = {{"01", "Braun-Blanquet"}, {"02", "Braun-Blanquet"},
                                                        {"03", "Londo"},          {"04", "Presentie"},
                                                        {"06", "Barkman Doing en Segal"}, {"07", "Doing"},
                                                        {"11", "Tansley"},        {"05", "????"}};
  for (const auto& [code, name] : scales)
    EXPECT_EQ(exp_daduvuz::scaleName(code), name) << code;
  // 0.1 goes down to 0, 3 stays as it is, and 37.5 gives a star instead of a number.
  EXPECT_EQ(exp_daduvuz::classText(0.1), "0");
  EXPECT_EQ(exp_daduvuz::classText(3), "3");
  EXPECT_EQ(exp_daduvuz::classText(37.5), "*");
  EXPECT_EQ(exp_daduvuz::columnNames().size(), 30u);
}

TEST_F(ExpDaduvuz, LibreOfficeReadsEveryRowWithThirtyCells)
{
  releve(1, {{"COVERSCALE", "01"}, {"KM_HOK_X", "155"}, {"KM_HOK_Y", "463"}, {"WIDTH", "2"}, {"LENGTH", "2.4"},
             {"COV_TOTAL", "80"}, {"COV_HERBS", "60"}},
         "Nat\tveen\r\nslootkant", {{kCalluna, "3"}, {kFestucaCommutata, "+"}, {kQuercus, "1"}});
  releve(2, {{"COVERSCALE", "03"}, {"DATE", "20100517"}, {"SURF_AREA", "25"}}, "", {{kErica, "2"}});
  const auto rows = exportAndRead();
  // The heading, three species and two cover totals of relevé 1, and one species of relevé 2. The
  // species do not keep their order of entry: Quercus, added last, is row 2 and Festuca row 3.
  ASSERT_EQ(rows.size(), 1u + 5u + 1u);
  for (const auto& row : rows)
    EXPECT_EQ(row.size(), 30u) << row.front();
  EXPECT_EQ(rows[0], exp_daduvuz::columnNames());
  const auto& calluna = rows[1];
  EXPECT_EQ(calluna[0], "//GW_MWA BIO//");
  EXPECT_EQ(calluna[2], "01/01/1901");
  EXPECT_EQ(calluna[5], "QD_1");
  EXPECT_EQ(calluna[13], "Braun-Blanquet");
  // Relevé 1 has no SURF_AREA, so the area comes from width and length: 2 * 2.4 = 4.8, rounded to
  // 5. Relevé 2 gives its 25 directly.
  EXPECT_EQ(calluna[14], "5");
  // The tab and the line break of the remarks stay inside their cell.
  EXPECT_EQ(calluna[17], "Nat veen/ slootkant");
  // Kilometres become metres: 155 gives 155000.000.
  EXPECT_EQ(calluna[18], "155000.000");
  EXPECT_EQ(calluna[19], "463000.000");
  EXPECT_FALSE(calluna[20].empty());
  EXPECT_EQ((std::vector<std::string>(calluna.begin() + 24, calluna.end())),
            (std::vector<std::string>{"CALLVULG", "Calluna vulgaris", "Struikhei", "3", "4", ""}));
  // Without any conversion: the old code, the short name after a star.
  EXPECT_EQ((std::vector<std::string>(rows[2].begin() + 24, rows[2].end())),
            (std::vector<std::string>{"QUER_ROB", "*Quercus robur", "Zomereik", "1", "3", ""}));
  // A subspecies the conversion lacks goes out under its species.
  EXPECT_EQ((std::vector<std::string>(rows[3].begin() + 24, rows[3].end())),
            (std::vector<std::string>{"FESTRUBR", "Festuca rubra", "Rood zwenkgras", "+", "1", ""}));
  // The totals follow the species as rows of their own, with a fixed code in the species code's
  // place and the percentage itself, 80 from COV_TOTAL, where a species has its converted cover.
  EXPECT_EQ(rows[4][24], "%BEDWVEGT");
  EXPECT_EQ(rows[4][28], "80");
  EXPECT_EQ(rows[5][24], "%BEDKRUIDL");
  EXPECT_EQ(rows[5][28], "60");
  EXPECT_EQ(rows[6][2], "17/05/2010");
  EXPECT_EQ(rows[6][13], "Londo");
  EXPECT_EQ(rows[6][14], "25");
}

// The author and the project are described by the popup lists the dictionary
// gives their fields (authors in list 3, projects in list 4; list 2 holds the
// countries); accented letters of the descriptions and the remarks arrive whole.
TEST_F(ExpDaduvuz, AuthorProjectAndRemarksAreReadFromTheirOwnListsAndPage)
{
  struct Case
  {
    const char* author;
    const char* project;
    const char* remarks;  // program text
    const char* authorCell;
    const char* projectCell;
    const char* remarksCell;  // UTF-8, as LibreOffice gives it
  };
  // The literals are split before the last "e" because a hex escape takes in the hex digits that
  // follow it, and e is one.
  const Case cases[] = {
      {"0003", "HEATH", "Caf\xE9 au bord", "T\xC3\xBCxen", "Heathland monitoring", "Caf\xC3\xA9 au bord"},
      {"0002", "DUNES", "Na\xEFve\r\ngr\xF6\xDF" "e", "Westhoff", "Coastal dune permanent plots",
       "Na\xC3\xAFve/ gr\xC3\xB6\xC3\x9F" "e"},
      // A code its list lacks: the author's code itself, no project.
      {"0099", "NOWHERE", "", "0099", "", ""},
  };
  // Numbers run from 1 in the order of the cases, and a relevé here has one species and no cover
  // totals, so rows[i + 1] belongs to cases[i].
  long number = 0;
  for (const Case& c : cases)
    releve(++number, {{"COVERSCALE", "01"}, {"AUTHOR", c.author}, {"PROJECT", c.project}, {"COUNTRY", "DE"}},
           codepage::ansiToOem(c.remarks), {{kCalluna, "3"}});
  const auto rows = exportAndRead();
  ASSERT_EQ(rows.size(), 1u + std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].author);
    const auto& row = rows[i + 1];
    ASSERT_EQ(row.size(), 30u);
    EXPECT_EQ(row[12], cases[i].authorCell);
    EXPECT_EQ(row[23], cases[i].projectCell);
    EXPECT_EQ(row[17], cases[i].remarksCell);
  }
}

// The water boards' conversion table is read in the page its header
// declares: a table written in Windows-1252 gives its names whole.
TEST_F(ExpDaduvuz, TheConversionTableIsReadInItsDeclaredPage)
{
  const std::string table = OFLORA()->listFolder(kName) + "daduvuz.dbf";
  // Mark 0x03 declares Windows-1252, so the name is stored in those bytes; 0x00 declares no page,
  // and the name is stored as OEM text. Both must come out as the same UTF-8.
  const struct
  {
    unsigned char mark;
    std::string stored;
  } cases[] = {{0x03, "Call\xFAna vulg\xE1ris"}, {0x00, codepage::ansiToOem("Call\xFAna vulg\xE1ris")}};
  releve(1, {{"COVERSCALE", "01"}}, "", {{kCalluna, "3"}});
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mark));
    {
      TableStatus status;
      auto area = WorkArea::open(table, "fill", {false, false}, status);
      ASSERT_TRUE(area);
      area->goTop();
      // The new name must go into Calluna's row, so the test first makes sure that the top record
      // is that one.
      ASSERT_EQ(xbase_text::trim(area->getString("QD_CODE")), "CALL_VUL");
      area->putString("WET_NAAM", c.stored);
      area->close();
    }
    // The mark is changed after the block above has closed the table, so nothing written on
    // closing can undo it.
    ASSERT_TRUE(markLanguageDriver(table, c.mark));
    // A file name for each case, mark3 and mark0, keeps the second from reading the first one's
    // workbook.
    const auto rows = exportAndRead("mark" + std::to_string(c.mark) + ".xls");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][25], "Call\xC3\xBAna vulg\xC3\xA1ris");
  }
}

TEST_F(ExpDaduvuz, AMissingCodeTableIsNamedAndNothingIsWritten)
{
  releve(1, {{"COVERSCALE", "01"}}, "", {{kCalluna, "3"}});
  const std::string conversion = OFLORA()->listFolder(kName) + "daduvuz.dbf";
  const struct
  {
    std::string table;
    std::string message;
  } cases[] = {
      {conversion, "'" + conversion + "' kan niet worden geopend."},
      {exp_daduvuz::coverTablePath(), "'" + exp_daduvuz::coverTablePath() + "' kan niet worden geopend."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    // Drops the alert of the case before, as exactly one is expected below.
    ui.clear();
    // The conversion table removed in the first case is still gone in the second. That the one
    // alert then names the cover table shows that this table is looked for first and that the
    // export stops at the first one missing.
    std::remove(c.table.c_str());
    ui.answerText(dir.path() + "missing.xls");
    EXPORT().New(30);
    EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{c.message});
    EXPECT_FALSE(paths::isFile(dir.path() + "missing.xlsx"));
  }
}

} // namespace
