/*
 * Checks the way from tab-separated ANSI text to a workbook and back. WRITE2EXCEL writes an .xlsx
 * file, readSheet picks a reader by the file's format and returns a SheetRead with a sheet or an
 * error, and EXCELTOTEXT turns the sheet into text that can be compared in one go. LibreOffice
 * serves as an independent reader and as the source of .xls files. The last tests damage valid
 * workbooks to see that the readers report an error.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "foundation/office/excel_text.h"
#include "foundation/office/sheet_reader.h"
#include "foundation/office/write2excel.h"
#include "foundation/office/xls_reader.h"
#include "foundation/office/xlsx_reader.h"
#include "office_fixture.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

struct ColumnCase
{
  int number;
  const char* letters;
};

class ExcelColumn : public testing::TestWithParam<ColumnCase> {};

// Letters count in base 26 without a zero: 702 is 26 * 26 + 26, hence ZZ, and 703 needs a third
// letter. 16384 is the last column of an .xlsx sheet. Zero and negative numbers give an empty
// string.
TEST_P(ExcelColumn, GivesTheLettersOfTheSheet)
{
  EXPECT_EQ(EXCELCOLUMN(GetParam().number), GetParam().letters);
}

INSTANTIATE_TEST_SUITE_P(Columns, ExcelColumn,
                         testing::Values(ColumnCase{1, "A"}, ColumnCase{26, "Z"}, ColumnCase{27, "AA"},
                                         ColumnCase{52, "AZ"}, ColumnCase{53, "BA"}, ColumnCase{702, "ZZ"},
                                         ColumnCase{703, "AAA"}, ColumnCase{1378, "AZZ"}, ColumnCase{1379, "BAA"},
                                         ColumnCase{16384, "XFD"}, ColumnCase{0, ""}, ColumnCase{-4, ""}));

TEST(ExcelText, NumbersKeepOnlyTheirSignificantDecimals)
{
  // Eight decimals are kept at most, with trailing zeros removed, so 1e-9 becomes 0. A tiny
  // negative value must give "0" too, not "-0".
  const std::pair<double, const char*> cases[] = {
      {12.5, "12.5"}, {12, "12"}, {0.1, "0.1"}, {-3.25, "-3.25"}, {1e-9, "0"}, {-1e-10, "0"},
      {123456789.123456789, "123456789.12345679"}, {100, "100"}, {0, "0"}};
  for (const auto& [value, text] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(excel_text::numberText(value), text);
  }
}

TEST(ExcelText, DatesCountFromTheFirstOfJanuary1900)
{
  // Serial 60 is 29 February 1900, a day that never existed but that Excel counts. From 61 on the
  // serials run one ahead of the real calendar, so both sides of the gap are checked. The fraction
  // in 45292.75 is a time of day and is dropped.
  const std::pair<double, const char*> cases[] = {{1, "01/01/1900"},  {59, "28/02/1900"}, {60, "29/02/1900"},
                                                  {61, "01/03/1900"}, {45292, "01/01/2024"}, {45292.75, "01/01/2024"}};
  for (const auto& [serial, text] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(excel_text::dateText(serial), text);
  }
}

TEST(ExcelText, WritesTheRectangleFromA1RowByRow)
{
  Sheet sheet;
  sheet.setText(1, 1, "Opnamenr.");
  sheet.setNumber(1, 3, 12.5);
  sheet.setCell(2, 2, {SheetCell::Kind::Date, 45292, {}});
  sheet.setCell(2, 3, {SheetCell::Kind::Logical, 1, {}});
  // Row 3, column 4 lies outside the 2 by 3 rectangle asked for and must not appear.
  sheet.setText(3, 4, "outside the rectangle");
  // A tab follows each cell, the last one included, so a row ends in a tab and a line break. Empty
  // cells keep their tab, which holds the columns in place.
  EXPECT_EQ(EXCELTOTEXT(sheet, 2, 3), "Opnamenr.\t\t12.5\t\r\n\t01/01/2024\tTRUE\t\r\n");
  EXPECT_EQ(EXCELTOTEXT(sheet, 0, 3), "");
}

TEST(ExcelText, SplitsTabSeparatedLines)
{
  using Rows = std::vector<std::vector<std::string>>;
  // The final line break ends the last row and starts no empty one; a leading tab gives an empty
  // first cell.
  EXPECT_EQ(excel_text::splitRows("a\tb\r\n\tc\r\n"), (Rows{{"a", "b"}, {"", "c"}}));
  EXPECT_EQ(excel_text::splitRows("a\nb"), (Rows{{"a"}, {"b"}}));
  EXPECT_EQ(excel_text::splitRows(""), Rows{});
}

class Write2Excel : public testing::Test
{
protected:
  TestUi testUi;
  TempDir dir;
  // ANSI text: "Quercus robur" with an e acute in the author, numbers, blanks.
  const std::string text = "Opnamenr.\tSoort\tBedekking\r\n1\tQuercus robur L. (\xE9t\xE9)\t12.5\r\n"
                           "2\t\t0.1\r\n3\t=SUM(A1:A2)\t 7\r\n";
};

TEST_F(Write2Excel, AnyExtensionBecomesXlsx)
{
  EXPECT_EQ(excelFileName("/d/log.txt"), "/d/log.xlsx");
  EXPECT_EQ(excelFileName("/d/log.xls"), "/d/log.xlsx");
  // An extension in capitals is replaced as well, so the result always ends in small letters.
  EXPECT_EQ(excelFileName("/d/log.XLSX"), "/d/log.xlsx");
  EXPECT_EQ(excelFileName("/d/log"), "/d/log.xlsx");
}

TEST_F(Write2Excel, TextCellsComeBackAsWritten)
{
  ASSERT_TRUE(WRITE2EXCEL(dir.file("log.txt"), text));
  // The name asked for is not used as it stands: the workbook goes to log.xlsx and no log.txt
  // appears.
  EXPECT_FALSE(std::filesystem::exists(dir.file("log.txt")));
  const SheetRead read = readSheet(dir.file("log.xlsx"));
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.sheet.name(), "Quadrell export");
  EXPECT_EQ(read.sheet.rows(), 4);
  EXPECT_EQ(read.sheet.columns(), 3);
  // By default each filled cell is stored as text, so 12.5 keeps its spelling and is no number.
  EXPECT_EQ(read.sheet.cell(2, 3), (SheetCell{SheetCell::Kind::Text, 0, "12.5"}));
  EXPECT_EQ(EXCELTOTEXT(read.sheet, 4, 3),
            "Opnamenr.\tSoort\tBedekking\t\r\n1\tQuercus robur L. (\xE9t\xE9)\t12.5\t\r\n2\t\t0.1\t\r\n"
            "3\t=SUM(A1:A2)\t 7\t\r\n");
  EXPECT_TRUE(testUi.shown().empty());
  // Only the workbook is left in the folder: no temporary file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(Write2Excel, WithoutTheTextFlagNumbersBecomeNumbers)
{
  // The first false switches off storing as text, so entries that are plain numbers become number
  // cells.
  ASSERT_TRUE(WRITE2EXCEL(dir.file("n.xls"), text, false, false));
  const SheetRead read = readXlsx(dir.file("n.xlsx"));
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.sheet.cell(2, 3), (SheetCell{SheetCell::Kind::Number, 12.5, {}}));
  EXPECT_EQ(read.sheet.cell(2, 1), (SheetCell{SheetCell::Kind::Number, 1, {}}));
  // A formula-like text and a number with a blank stay texts.
  EXPECT_EQ(read.sheet.cell(4, 2).kind, SheetCell::Kind::Text);
  // The leading blank keeps " 7" from counting as a number, and it must survive unchanged.
  EXPECT_EQ(read.sheet.cell(4, 3), (SheetCell{SheetCell::Kind::Text, 0, " 7"}));
}

TEST_F(Write2Excel, AFolderThatDoesNotExistGivesTheStopBoxAndNoFile)
{
  EXPECT_FALSE(WRITE2EXCEL(dir.file("missing/log.xls"), text));
  ASSERT_EQ(testUi.texts("stop").size(), 1u);
  // Only the opening is compared; the reason between the brackets is left open.
  EXPECT_TRUE(testUi.texts("stop")[0].starts_with("Export to Excel file failed (")) << testUi.texts("stop")[0];
  // Also shows that the folder "missing" was not created on the way.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(Write2Excel, ACellBeyondTheSheetsLimitFailsCleanly)
{
  // An Excel cell holds at most 32767 characters, so 40000 must make the export fail, again
  // without leaving a file.
  EXPECT_FALSE(WRITE2EXCEL(dir.file("long.xlsx"), std::string(40000, 'x')));
  EXPECT_EQ(testUi.texts("stop").size(), 1u);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// LibreOffice reads the workbook and gives the same cells back as tab-separated UTF-8.
TEST_F(Write2Excel, LibreOfficeReadsTheSameCells)
{
  ASSERT_TRUE(WRITE2EXCEL(dir.file("lo.xlsx"), text));
  // The numbers ask for tab as separator (9), double quotes (34) and UTF-8 (76). That is why the e
  // acute, one ANSI byte in the source, is expected as two bytes below.
  const std::string csv =
      convertWithLibreOffice(dir.file("lo.xlsx"), "csv:Text - txt - csv (StarCalc):9,34,76,1", ".csv", dir.path());
  ASSERT_FALSE(csv.empty()) << "soffice is installed by scripts/install-deps.sh";
  // Every cell is a text cell, so LibreOffice quotes each one.
  EXPECT_EQ(TempDir::read(csv), "\"Opnamenr.\"\t\"Soort\"\t\"Bedekking\"\n\"1\"\t\"Quercus robur L. (\xC3\xA9t\xC3\xA9)\"\t\"12.5\"\n"
                                "\"2\"\t\t\"0.1\"\n\"3\"\t\"=SUM(A1:A2)\"\t\" 7\"\n");
}

// The .xls reader gets its file from LibreOffice, which writes the old binary format.
TEST_F(Write2Excel, TheXlsReaderReadsWhatLibreOfficeSavedAsXls)
{
  // Written with real numbers, so the .xls reader has to handle number cells as well as text
  // cells.
  ASSERT_TRUE(WRITE2EXCEL(dir.file("old.xlsx"), text, false, false));
  const std::string xls = convertWithLibreOffice(dir.file("old.xlsx"), "xls", ".xls", dir.path());
  ASSERT_FALSE(xls.empty());
  // Checked separately, because readSheet relies on this to choose the reader.
  EXPECT_EQ(identifySheetFormat(xls), SheetFormat::Xls);
  const SheetRead read = readSheet(xls);
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.sheet.name(), "Quadrell export");
  EXPECT_EQ(EXCELTOTEXT(read.sheet, 4, 3), "Opnamenr.\tSoort\tBedekking\t\r\n1\tQuercus robur L. (\xE9t\xE9)\t12.5\t\r\n"
                                           "2\t\t0.1\t\r\n3\t=SUM(A1:A2)\t 7\t\r\n");
}

// Workbooks that LibreOffice writes from CSV use shared strings, date
// formats and logicals, which our own writer never does.
TEST(SheetReader, ReadsTheCellKindsLibreOfficeWrites)
{
  TempDir dir;
  // The same word stands in both rows to give a repeated string. It goes in as UTF-8 and must come
  // out as ANSI, 0xE9.
  const std::string csv = dir.write("kinds.csv", "Datum,Bedekking,Soort,Gevonden\n2024-01-31,12.5,Cr\xC3\xA9pis,TRUE\n"
                                                 "1999-12-31,-3,Cr\xC3\xA9pis,FALSE\n");
  // libfreexl hands logicals of .xls files over as the numbers 1 and 0.
  const std::pair<const char*, std::pair<const char*, const char*>> formats[] = {{"xlsx", {"TRUE", "FALSE"}},
                                                                                 {"xls", {"1", "0"}}};
  for (const auto& [format, logicals] : formats) {
    SCOPED_TRACE(format);
    // Comma-separated, double quotes, UTF-8.
    const std::string file = convertWithLibreOffice(csv, format, std::string(".") + format, dir.path(), "CSV:44,34,76");
    ASSERT_FALSE(file.empty());
    const SheetRead read = readSheet(file);
    ASSERT_TRUE(read.ok) << read.error;
    // EXCELTOTEXT writes a date only for this kind; read as a plain number, the cell would show
    // its serial.
    EXPECT_EQ(read.sheet.cell(2, 1).kind, SheetCell::Kind::Date);
    EXPECT_EQ(EXCELTOTEXT(read.sheet, 3, 4), std::string("Datum\tBedekking\tSoort\tGevonden\t\r\n") +
                                                 "31/01/2024\t12.5\tCr\xE9pis\t" + logicals.first + "\t\r\n" +
                                                 "31/12/1999\t-3\tCr\xE9pis\t" + logicals.second + "\t\r\n");
  }
}

TEST(SheetReader, AFileOfNeitherFormatIsRefusedByName)
{
  TempDir dir;
  // The name ends in .xlsx but the content is plain text, so the format must be judged by content,
  // not by extension.
  const std::string path = dir.write("plain.xlsx", "Opnamenr.\tSoort\r\n");
  EXPECT_EQ(identifySheetFormat(path), SheetFormat::Unknown);
  const SheetRead read = readSheet(path);
  EXPECT_FALSE(read.ok);
  EXPECT_EQ(read.error, "The file " + path + " is no .xlsx or .xls workbook");
  // Both readers are also called directly, since they must refuse such a file without the format
  // check in front.
  EXPECT_FALSE(readXlsx(path).ok);
  EXPECT_FALSE(readXls(path).ok);
  EXPECT_FALSE(readSheet(dir.file("absent.xlsx")).ok);
}

// Every truncation and a fixed set of byte flips of a valid workbook: an
// error naming the file or a sheet, never a crash. A truncation may only be
// read when all cells survive (an .xls file can end in unused sectors).
void garble(const std::string& valid, SheetRead (*reader)(const std::string&), const TempDir& dir)
{
  const std::string bytes = TempDir::read(valid);
  ASSERT_FALSE(bytes.empty());
  const SheetRead whole = reader(valid);
  ASSERT_TRUE(whole.ok) << whole.error;
  // Reference text of the undamaged workbook; a truncated file that still reads has to give
  // exactly this.
  const std::string cells = EXCELTOTEXT(whole.sheet, whole.sheet.rows(), whole.sheet.columns());
  const std::string path = dir.file("garbled");
  // Up to 64 bytes each length is tried. After that the step grows with the size, 2 at 64 and 101
  // at 6400, which keeps the number of rounds low for large files.
  for (size_t size = 0; size < bytes.size(); size += 1 + size / 64) {
    SCOPED_TRACE("truncated to " + std::to_string(size));
    dir.write("garbled", bytes.substr(0, size));
    const SheetRead read = reader(path);
    // The size of the whole sheet is used here too, so rows lost by the truncation show up as a
    // difference.
    if (read.ok)
      EXPECT_EQ(EXCELTOTEXT(read.sheet, whole.sheet.rows(), whole.sheet.columns()), cells);
    else
      EXPECT_TRUE(read.error.starts_with("The workbook " + path + " ")) << read.error;
  }
  // A fixed seed gives the same damage on each run, so a failing round can be repeated.
  std::mt19937 random(20261218);
  for (int round = 0; round < 300; ++round) {
    std::string flipped = bytes;
    // The mask is 1 to 255 and never 0, so each hit really changes a byte. Up to four places are
    // hit per round.
    for (int i = 0; i < 4; ++i)
      flipped[random() % flipped.size()] ^= static_cast<char>(1 + random() % 255);
    dir.write("garbled", flipped);
    const SheetRead read = reader(path);
    // A flip may leave a readable workbook with other cells, so success is accepted and only the
    // form of the error is checked.
    EXPECT_TRUE(read.ok || read.error.starts_with("The workbook " + path + " ")) << read.error;
  }
}

TEST_F(Write2Excel, GarbledWorkbooksGiveAClearError)
{
  ASSERT_TRUE(WRITE2EXCEL(dir.file("valid.xlsx"), text));
  // The reader is passed directly, because readSheet would turn away many damaged files before a
  // reader saw them.
  garble(dir.file("valid.xlsx"), &readXlsx, dir);
  const std::string xls = convertWithLibreOffice(dir.file("valid.xlsx"), "xls", ".xls", dir.path());
  ASSERT_FALSE(xls.empty());
  garble(xls, &readXls, dir);
}

}  // namespace
