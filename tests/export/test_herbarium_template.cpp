/*
 * Checks how herbarium labels are made from a workbook template, from the placeholders in its
 * cells to the command that the user starts. Each test writes a template with libxlsxwriter, lets
 * THerbariumEtiquettes::Process fill it from the selected relevés and the query species, and reads
 * the result with readXlsx or LibreOffice. The choice of label species by CHECKSPECIES and the
 * degree text of LONGLATCONVERSION are also tested on their own. Both the selected rows in flora
 * and the three parameters in the first template row must be usable, or no output file is written.
 */
#include <filesystem>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include "export/exp_etikettes2.h"
#include "export/therbariumetiquettes.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/office/xlsx_reader.h"
#include "foundation/text/text_functions.h"
#include "platform/ini/ini_file.h"
#include "releves/selection_walker.h"
#include "office_fixture.h"
#include "text_export_fixture.h"

namespace fs = std::filesystem;
using namespace text_fixture;

namespace {

// Positions count from 1, like those in the messages of the export and in readXlsx; writeTemplate
// converts them.
struct TemplateCell
{
  int row, column;  // 1-based
  std::string text;
};

// libxlsxwriter counts rows and columns from 0, hence the subtraction. workbook_close is the step
// that writes the file and frees the book, so the template exists only after it.
void writeTemplate(const std::string& path, const std::vector<TemplateCell>& cells)
{
  lxw_workbook* book = workbook_new(path.c_str());
  lxw_worksheet* sheet = workbook_add_worksheet(book, "Etiquettes");
  for (const TemplateCell& c : cells)
    worksheet_write_string(sheet, static_cast<lxw_row_t>(c.row - 1), static_cast<lxw_col_t>(c.column - 1),
                           c.text.c_str(), nullptr);
  EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
}

// One band of three label blocks of four rows and two columns below the parameters.
std::vector<TemplateCell> labelTemplate(const std::string& rows = "RowBlockCount=4", const std::string& columns = "ColBlockCount=2",
                                        const std::string& blocks = "BlockCount=3")
{
  // The three parameter texts can be replaced to make a bad template, while the cells below keep
  // the same layout.
  std::vector<TemplateCell> cells = {{1, 1, rows}, {1, 2, columns}, {1, 3, blocks}};
  for (int block = 0; block < 3; ++block) {
    // Blocks are two columns wide, so they begin in columns 1, 3 and 5.
    const int c = 1 + block * 2;
    for (const TemplateCell& cell : std::vector<TemplateCell>{{2, c, "[SPECIES_NAME]"},
                                                              {3, c, "Collected: [DATE]"},
                                                              {3, c + 1, "[ALTITUDE]"},
                                                              {4, c, "[SOIL]"},
                                                              {4, c + 1, "[LONGITUDE]"},
                                                              {5, c, "[TITLE] Herbarium"},
                                                              {5, c + 1, "[LOWER(AUTHOR)]"}})
      cells.push_back(cell);
  }
  return cells;
}

// The cover bounds are texts of five characters with the number at the right, such as "   10" for
// 10 %.
SelectRow queryRow(long number, int layer, const std::string& low, const std::string& high, const std::string& name,
                   const std::string& suffix)
{
  SelectRow row;
  row.number = number;
  row.layer = layer;
  row.minCover = low;
  row.maxCover = high;
  row.name = name;
  row.suffix = suffix;
  return row;
}

// Sets up a database of four relevés, two query species and a labels object with its input and
// output path. The template itself is left to each test.
class HerbariumTemplateTest : public TextExportTest
{
protected:
  HerbariumTemplateTest()
  {
    // Soil codes have a popup list of their own (list 3).
    fixture.env.global.aHelpLst = {{}, {}, {{XbValue::text("S"), XbValue::text("Sand")}, {XbValue::text("C"), XbValue::text("Clay")}}};
    // Each species entry gives number, cover code and, where needed, layer. Relevé 1 has species 4
    // twice, in layers 6 and 7, so the layer decides which record a query row accepts. Relevé 4
    // uses scale 03 and the others 02.
    database("Herb", {{"SOIL", 'C', 4, 0}, {"LONGITUDE", 'C', 6, 0}},
             {{1, {{1, "3"}, {4, "1", 6}, {4, "2", 7}, {5, "+"}}, "02",
               {{"DATE", "20240501"}, {"ALTITUDE", "12"}, {"SOIL", "S"}, {"LONGITUDE", "052530"}}},
              {2, {{1, "1"}, {4, "3", 6}}, "02", {{"DATE", "20230704"}, {"ALTITUDE", "250"}, {"SOIL", "C"}}},
              {3, {{1, "r"}, {4, "4", 6}}, "02", {{"DATE", "20220630"}}},
              {4, {{4, "a", 6}}, "03", {{"DATE", "20210512"}}}});
    DictEntry soil = makeDef(2, "SOIL", 'C', 4);
    // The entry is lengthened first so that the place for the list number exists. The dict
    // constants count from 1, hence the subtraction below.
    soil.resize(dict::kHidden);
    soil[dict::kFieldList - 1] = XbValue::number(3);
    fixture.env.global.aDict[dict::kHeaderGroup - 1].push_back(soil);
    // This field gets no list, so its value reaches the label as stored.
    fixture.env.global.aDict[dict::kHeaderGroup - 1].push_back(makeDef(2, "LONGITUDE", 'C', 6));
    // Achillea in any layer and cover; Festuca in the herb layer from 10 %.
    flora.aSelectedRows = {queryRow(1, 0, "    0", "  100", "Achillea millefolium", ""),
                           queryRow(4, 6, "   10", "  100", "Festuca rubra (hl)", "(hl)")};
    templatePath = dir.path() + "template.xlsx";
    labels.New();
    labels.cInputFile = templatePath;
    labels.cOutputFile = dir.path() + "tmp/HerbariumEtiquettes.xlsx";
  }
  std::string templatePath;
  THerbariumEtiquettes labels;
};

} // namespace

// Labels fill the blocks in relevé order, and within a relevé in the order of the query species.
// The blocks thus hold Achillea of relevé 1 and then Achillea and Festuca of relevé 2; both labels
// of relevé 3 are left over.
TEST_F(HerbariumTemplateTest, LabelsFillTheBlocksOfTheTemplate)
{
  writeTemplate(templatePath, labelTemplate());
  ASSERT_TRUE(labels.Process());
  EXPECT_EQ(labels.nRowBlockCount, 4);
  EXPECT_EQ(labels.nColBlockCount, 2);
  EXPECT_EQ(labels.nBlockCount, 3);
  // Relevé 1 gives Achillea only (its Festuca has 3 % in the herb layer, 15 %
  // in another); 2 and 3 give both, 4 none (5 %): five labels for three blocks.
  EXPECT_EQ(labels.nEtiquette, 5);
  EXPECT_EQ(labels.nOutside, 2);
  const SheetRead read = readXlsx(labels.cOutputFile);
  ASSERT_TRUE(read.ok) << read.error;
  auto text = [&](int row, int column) { return read.sheet.cell(row, column).text; };
  // The parameter row is gone: the first block starts in row 1.
  EXPECT_EQ(text(1, 1), "Achillea millefolium ");
  // The field holds 20240501; a date is written with hyphens on the label.
  EXPECT_EQ(text(2, 1), "Collected: 2024-05-01");
  EXPECT_EQ(text(2, 2), "12");
  EXPECT_EQ(text(3, 1), "Sand") << "the popup list's description";
  EXPECT_EQ(text(3, 2), "052530");
  // No field is called TITLE, so the placeholder stays in the text as it is.
  EXPECT_EQ(text(4, 1), "[TITLE] Herbarium");
  EXPECT_EQ(text(4, 2), "[LOWER(AUTHOR)]") << "a text in brackets names a field and is never run";
  EXPECT_EQ(text(1, 3), "Achillea millefolium ");
  EXPECT_EQ(text(2, 3), "Collected: 2023-07-04");
  EXPECT_EQ(text(3, 3), "Clay");
  // Relevé 2 has no longitude. A known field without a value empties its cell instead of leaving
  // the placeholder.
  EXPECT_EQ(text(3, 4), "");
  // The name of this query row already ends in its suffix, and the label shows it once. A row with
  // an empty suffix, like Achillea, gets a blank at the end.
  EXPECT_EQ(text(1, 5), "Festuca rubra (hl)");
  EXPECT_EQ(text(2, 6), "250");
  // LibreOffice reads the labels.
  const std::string csv = convertWithLibreOffice(labels.cOutputFile, "csv:Text - txt - csv (StarCalc):44,34,76",
                                                 ".csv", dir.path() + "tmp/");
  ASSERT_FALSE(csv.empty());
  const std::string lines = TempDir::read(csv);
  EXPECT_EQ(lines.substr(0, lines.find('\n')),
            "Achillea millefolium ,,Achillea millefolium ,,Festuca rubra (hl),");
}

// A popup description is program text already: its accented letters reach the
// label as they are, and so do those of a field without a list.
TEST_F(HerbariumTemplateTest, AccentedDescriptionsAndValuesReachTheLabelWhole)
{
  // Index 2 is list 3, the one that SOIL refers to. The accented letters are single bytes here: FC
  // in the list becomes C3 BC in the UTF-8 text that LibreOffice writes.
  fixture.env.global.aHelpLst[2] = {{XbValue::text("S"), XbValue::text("D\xFCnensand (T\xFCxen)")},
                                    {XbValue::text("C"), XbValue::text("Kl\xE9i")}};
  writeTemplate(templatePath, labelTemplate());
  ASSERT_TRUE(labels.Process());
  const SheetRead read = readXlsx(labels.cOutputFile);
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.sheet.cell(3, 1).text, "D\xFCnensand (T\xFCxen)");
  EXPECT_EQ(read.sheet.cell(3, 3).text, "Kl\xE9i");
  const std::string csv = convertWithLibreOffice(labels.cOutputFile, "csv:Text - txt - csv (StarCalc):44,34,76",
                                                 ".csv", dir.path() + "tmp/");
  ASSERT_FALSE(csv.empty());
  const std::vector<std::string> lines = textLines(TempDir::read(csv));
  // The third line is read next, so the test must stop if the file is shorter.
  ASSERT_GE(lines.size(), 3u);
  // The third block belongs to relevé 2 as well, so Kl\xE9i appears twice. Its missing longitude
  // leaves the empty fields after it.
  EXPECT_EQ(lines[2], "D\xC3\xBCnensand (T\xC3\xBCxen),052530,Kl\xC3\xA9i,,Kl\xC3\xA9i,")
      << "UTF-8 as LibreOffice writes it";
}

// Covers a parameter without a value, one that is no number, an empty cell and a count of zero.
// The message gives the cell as row and column, and no labels may be written.
TEST_F(HerbariumTemplateTest, BadParametersAreNamed)
{
  struct Case
  {
    std::string rows, columns, blocks, message;
  };
  const Case cases[] = {
      {"RowBlockCount=", "ColBlockCount=2", "BlockCount=3", "Parameter 'RowBlockCount' not (well) defined in cell(1, 1)"},
      {"RowBlockCount=x", "ColBlockCount=2", "BlockCount=3", "Parameter 'RowBlockCount' not (well) defined in cell(1, 1)"},
      {"RowBlockCount=4", "", "BlockCount=3", "Parameter 'ColBlockCount' not (well) defined in cell(1, 2)"},
      {"RowBlockCount=4", "ColBlockCount=2", "BlockCount=0", "Parameter 'BlockCount' not (well) defined in cell(1, 3)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    writeTemplate(templatePath, labelTemplate(c.rows, c.columns, c.blocks));
    // The alerts of the case before are dropped, since each case compares the whole list with one
    // message.
    ui.clear();
    labels.New();
    EXPECT_FALSE(labels.Process());
    EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{c.message});
    EXPECT_FALSE(fs::exists(labels.cOutputFile));
  }
}

// The template is good here, so the empty species selection is the only reason to refuse.
TEST_F(HerbariumTemplateTest, WithoutQuerySpeciesNothingIsWritten)
{
  writeTemplate(templatePath, labelTemplate());
  flora.aSelectedRows.clear();
  EXPECT_FALSE(labels.Process());
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"You must first select the species for which you need etiquettes!"});
  EXPECT_FALSE(fs::exists(labels.cOutputFile));
}

// Plain text under the name of a workbook must lead to one alert. Only the start of the message is
// compared, up to the path.
TEST_F(HerbariumTemplateTest, ADamagedTemplateIsRefused)
{
  dir.write("template.xlsx", "no workbook");
  EXPECT_FALSE(labels.Process());
  ASSERT_EQ(ui.texts("alert").size(), 1u);
  EXPECT_TRUE(ui.texts("alert").front().starts_with("The workbook " + templatePath)) << ui.texts("alert").front();
  EXPECT_FALSE(fs::exists(labels.cOutputFile));
}

// A record takes the first row whose species, layer and cover range fit. In relevé 1 the layer 6
// record has 3 %, too little for the herb-layer row, and the other one lies in layer 7, so both
// fall to the catch-all row. In relevé 2 the herb-layer row fits and the catch-all adds no second
// label.
TEST_F(HerbariumTemplateTest, EachSpeciesRowTakesTheFirstMatchingLabelSpecies)
{
  // A second Festuca row for any layer and cover catches what the herb-layer row leaves.
  std::vector<LabelSpecies> species = {{1, 0, 0, 100, "Achillea millefolium", "Achillea millefolium "},
                                       {4, 6, 10, 100, "Festuca rubra (hl)", "Festuca rubra (hl)"},
                                       {4, 0, 0, 100, "Festuca rubra", "Festuca rubra "}};
  TCOVER scale(fixture.env.global.aCoverScales);
  ASSERT_TRUE(scale.Set("02"));
  struct Case
  {
    const char* releve;
    std::vector<std::string> names;
  };
  // Relevé numbers are passed as text, right-aligned in six places.
  const Case cases[] = {{"     1", {"Achillea millefolium ", "Festuca rubra ", "Festuca rubra "}},
                        {"     2", {"Achillea millefolium ", "Festuca rubra (hl)"}}};
  DbEntry entry = *fixture.env.global.DbfInfo("Herb", "", "P");
  // CHECKSPECIES gets no database, so the tables of Herb must be open before it is called.
  ASSERT_TRUE(SelectionWalker::openReadOnly({1, "Herb", "", "P"}, entry));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.releve);
    EXPECT_EQ(CHECKSPECIES(c.releve, scale, species), c.names);
  }
  // Without the catch-all row, 3 % below the 10 % bound gives no label, and
  // so does 5 % in relevé 4.
  species.pop_back();
  EXPECT_EQ(CHECKSPECIES("     1", scale, species), std::vector<std::string>{"Achillea millefolium "});
  // Relevé 4 was recorded in scale 03, so its code "a" can be turned into 5 % only after this
  // change.
  ASSERT_TRUE(scale.Set("03"));
  EXPECT_TRUE(CHECKSPECIES("     4", scale, species).empty());
  // With the lower bound at 5 the cover of exactly 5 % is accepted.
  species.back().lowest = 5;
  EXPECT_EQ(CHECKSPECIES("     4", scale, species), std::vector<std::string>{"Festuca rubra (hl)"}) << "bounds included";
}

// Text without a decimal point is cut up by the places of D, M and S in the format string: 052530
// gives 05, 25 and 30. The string literals are split after \xB0 because the digits that follow
// would otherwise be read as part of the hexadecimal escape.
TEST_F(HerbariumTemplateTest, DegreeTextFollowsTheFormatString)
{
  IniFile::write(fixture.env.access.cIniFile, "User", "Formatstring long/lat", "DDMMSS");
  fixture.env.global.nFormatLongLat = 2;
  EXPECT_EQ(herbarium::LONGLATCONVERSION("052530"), "05\xB0" "25'30''");
  EXPECT_EQ(herbarium::LONGLATCONVERSION("0525"), "05\xB0" "25'''");
  // A value with a decimal point is decimal degrees, not figures by position;
  // beyond 180 degrees it is no position.
  EXPECT_EQ(herbarium::LONGLATCONVERSION("18.425"), "18\xB0" "25'30''");
  // 0.92 degree is 55.2 minutes, and 0.2 minute is 12 seconds. The sign stays with the degrees.
  EXPECT_EQ(herbarium::LONGLATCONVERSION("-33.92"), "-33\xB0" "55'12''");
  EXPECT_EQ(herbarium::LONGLATCONVERSION("181.5"), "");
  // Unless the format string has its own point there.
  IniFile::write(fixture.env.access.cIniFile, "User", "Formatstring long/lat", "DD.MMSS");
  EXPECT_EQ(herbarium::LONGLATCONVERSION("05.2530"), "05\xB0" "25'.30''");
  // The point stands in another place than in DD.MMSS, so this is again decimal degrees: half a
  // degree is 30 minutes.
  EXPECT_EQ(herbarium::LONGLATCONVERSION("5.5"), "05\xB0" "30'00''");
  // With setting 1 the value comes back unchanged, whatever the format string says; with setting 2
  // an empty format string has the same effect.
  fixture.env.global.nFormatLongLat = 1;
  EXPECT_EQ(herbarium::LONGLATCONVERSION("052530"), "052530");
  fixture.env.global.nFormatLongLat = 2;
  IniFile::write(fixture.env.access.cIniFile, "User", "Formatstring long/lat", "");
  EXPECT_EQ(herbarium::LONGLATCONVERSION("052530"), "052530");
}

// The command asks for the template itself and does not use the fixture's labels object, so its
// output is looked for in cTempDir.
TEST_F(HerbariumTemplateTest, TheCommandAsksTheTemplateAndTellsWhereTheLabelsAre)
{
  writeTemplate(templatePath, labelTemplate());
  ui.answerText(templatePath);
  EXP_ETIKETTES2();
  EXPECT_EQ(ui.texts("wait"), std::vector<std::string>{"Creating etiquettes from template..."});
  const std::string stored = fixture.env.global.cTempDir + "HerbariumEtiquettes.xlsx";
  EXPECT_EQ(ui.texts("info"), std::vector<std::string>{"The herbarium etiquettes are stored in '" + stored +
                                                         "'\r\n2 of 5 etiquettes found no block in the template and are missing"});
  EXPECT_TRUE(fs::exists(stored));
  ui.answerCancel();
  EXP_ETIKETTES2();
  // The messages were not cleared, so the count of 1 is the message of the first run; the
  // cancelled run added none.
  EXPECT_EQ(ui.texts("info").size(), 1u);
}
