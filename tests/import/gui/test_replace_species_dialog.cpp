/*
 * Tests the species mapping dialog without a user: a test builds rows, hands them to the dialog,
 * finds the widgets through Qt's object tree and emits the signal or click that a user's choice
 * would cause. The dialog changes the caller's rows in place, so results are read from `rows`
 * itself, which must outlive the dialog. A TestUi is made first, because it answers the dialog's
 * questions and records the texts that the tests then compare.
 */
#include "import/gui/replace_species_dialog.h"

#include <cstdlib>

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "foundation/office/sheet_reader.h"
#include "platform/codepage/codepage.h"
#include "office_fixture.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

// Row 0 is a species with a list number (53); rows 1 and 2 have list number 0 and the action
// "ignore". The tests count on this order and on there being three rows.
std::vector<SpeciesMappingRow> sampleRows()
{
  using codepage::OemText;
  return {{53, OemText::stored("Calluna vulgaris"), OemText::stored("Calluna vulgaris"), 53, "replace"},
          {900, OemText::stored("Planta ignota"), {}, 0, "ignore"},
          {-1, OemText::stored("[Cladonia sp.]"), {}, 0, "ignore"}};
}

// The names come as the tables and the file's text hold them; the dialog shows them converted once.
TEST(ReplaceSpeciesDialog, AccentedNamesShowAsWritten)
{
  TestUi ui;
  // Byte 0x82 is e acute in the OEM code page. Shown unconverted or converted twice it would be
  // another character.
  std::vector<SpeciesMappingRow> rows = {
      {12, codepage::OemText::stored("Cr\x82pis"), codepage::OemText::stored("Cr\x82pis capillaris"), 12, "replace"}};
  ReplaceSpeciesDialog dialog(rows, "w_europe");
  auto* table = dialog.findChild<QTableWidget*>();
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->rowCount(), 1);
  EXPECT_EQ(table->item(0, 1)->text(), QString::fromUtf8("Cr\u00e9pis"));
  EXPECT_EQ(table->item(0, 2)->text(), QString::fromUtf8("Cr\u00e9pis capillaris"));
}

TEST(ReplaceSpeciesDialog, RowsShowTheSearchAndTheCommonActionChangesOnlyRowsWithoutNumber)
{
  TestUi ui;
  std::vector<SpeciesMappingRow> rows = sampleRows();
  ReplaceSpeciesDialog dialog(rows, "w_europe");
  auto* table = dialog.findChild<QTableWidget*>();
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->rowCount(), 3);
  EXPECT_EQ(dialog.windowTitle(), "Map taxa from XML file with taxa from species list 'w_europe'");
  EXPECT_EQ(table->item(0, 3)->text(), "53");
  // A row with a list number is white, one with 0 is dark red.
  EXPECT_EQ(table->item(0, 3)->background().color(), QColor(Qt::white));
  EXPECT_EQ(table->item(1, 3)->background().color(), QColor(Qt::darkRed));
  if (const char* shot = std::getenv("QD_SCREENSHOT")) {
    dialog.show();
    dialog.grab().save(shot);
  }

  // The combo box under the browse asks first; No clears it and changes nothing.
  QComboBox* all = nullptr;
  // The search is recursive and also finds the action box in each table row, so the parent tells
  // the common box apart.
  for (QComboBox* box : dialog.findChildren<QComboBox*>())
    if (box->parent() == &dialog)
      all = box;
  ASSERT_NE(all, nullptr);
  ui.answerNo();
  // Setting the text of a combo box does not emit textActivated, which Qt sends for a user's
  // choice only, so the test emits it. The answer is queued first, since the question comes while
  // the signal is handled.
  all->setCurrentText("replace");
  emit all->textActivated("replace");
  EXPECT_EQ(ui.texts("yesno"), std::vector<std::string>{"Are you sure to replace all actions with 'replace'"});
  EXPECT_EQ(all->currentIndex(), 0);
  EXPECT_EQ(rows[1].action, "ignore");
  ui.answerYes();
  // The box went back to index 0 after No; the action now comes from the signal's argument alone.
  emit all->textActivated("replace");
  EXPECT_EQ(rows[0].action, "replace");
  EXPECT_EQ(rows[1].action, "replace");
  EXPECT_EQ(rows[2].action, "replace");
  EXPECT_EQ(rows[0].listNr, 53);
}

// The action combo box of a row.
QComboBox* actionBox(ReplaceSpeciesDialog& dialog, int row)
{
  return qobject_cast<QComboBox*>(dialog.findChild<QTableWidget*>()->cellWidget(row, 4));
}

TEST(ReplaceSpeciesDialog, NewIsOfferedOnlyWhenTheListIsUpdated)
{
  TestUi ui;
  for (const bool allowNew : {false, true}) {
    SCOPED_TRACE(allowNew ? "list updated" : "list kept");
    std::vector<SpeciesMappingRow> rows = sampleRows();
    ReplaceSpeciesDialog dialog(rows, "w_europe", allowNew);
    QComboBox* action = actionBox(dialog, 1);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->findText("new") >= 0, allowNew);
    if (!allowNew)
      continue;
    // Choosing "new" for a found species drops its number.
    actionBox(dialog, 0)->setCurrentText("new");
    emit actionBox(dialog, 0)->textActivated("new");
    EXPECT_EQ(rows[0].action, "new");
    EXPECT_EQ(rows[0].listNr, 0);
  }
}

TEST(ReplaceSpeciesDialog, SaveWritesTheRowsToASpreadsheetThatLibreOfficeReads)
{
  TestUi ui;
  TempDir dir;
  std::vector<SpeciesMappingRow> rows = sampleRows();
  ReplaceSpeciesDialog dialog(rows, "w_europe");
  auto* save = dialog.findChild<QPushButton*>("c1002");
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(save->toolTip(), "Save species list to file");
  ui.answerText(dir.file("mapping.xls"));
  save->click();
  ASSERT_EQ(ui.texts("file"), std::vector<std::string>{"Excel files (*.xls) |*.xls|All files (*.*) |*.*|"});
  EXPECT_EQ(ui.shown().front().title, "Save species list as...");
  EXPECT_TRUE(ui.texts("alert").empty());
  // Workbooks are written as .xlsx.
  const SheetRead read = readSheet(dir.file("mapping.xlsx"));
  ASSERT_TRUE(read.ok) << read.error;
  // The four rows are the headings and the three samples. Rows and columns count from 1, so cell
  // (3, 2) is the file's name of the second sample.
  EXPECT_EQ(read.sheet.rows(), 4);
  EXPECT_EQ(read.sheet.cell(1, 5).text, "Action");
  EXPECT_EQ(read.sheet.cell(3, 2).text, "Planta ignota");
  // LibreOffice gets the separator and the quote as character codes: 9 is the tab and 34 the
  // double quote seen in the expected text below.
  const std::string csv =
      convertWithLibreOffice(dir.file("mapping.xlsx"), "csv:Text - txt - csv (StarCalc):9,34,76,1", ".csv", dir.path());
  ASSERT_FALSE(csv.empty()) << "soffice is installed by scripts/install-deps.sh";
  EXPECT_EQ(TempDir::read(csv),
            "\"Nr in XML file\"\t\"Species name in XML file\"\t\"Quadrell species name\"\t\"Quadrell species nr\"\t\"Action\"\n"
            "\"53\"\t\"Calluna vulgaris\"\t\"Calluna vulgaris\"\t\"53\"\t\"replace\"\n"
            "\"900\"\t\"Planta ignota\"\t\t\"0\"\t\"ignore\"\n"
            "\"-1\"\t\"[Cladonia sp.]\"\t\t\"0\"\t\"ignore\"\n");
}

} // namespace
