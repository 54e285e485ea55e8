// The demo selection exported to both spreadsheets through the Export menu, as a user does it, and opened by LibreOffice.
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QListWidget>
#include <QPushButton>

#include <sstream>

#include "first_hour_frame.h"
#include "foundation/ui/command_registry.h"
#include "modal.h"
#include "office_fixture.h"
#include "releves/selection.h"

namespace {

// Selects every relevé, lets each export dialog write one workbook, and compares the workbooks
// with the size of the selection. Each dialog handler is registered before the command that opens
// its dialog, because the handler has to act while the dialog is up. Both exports share one
// folder, which is set before the first command. LibreOffice then turns each workbook into
// tab-separated text, which is split into lines so that rows can be counted and cells matched.
std::vector<std::string> lines(const std::string& text)
{
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    out.push_back(line);
  return out;
}

// Picks the first `count` fields of list `number` and presses Export.
void pickAndExport(QDialog* d, const char* list, int count)
{
  auto* fields = child<QListWidget>(d, list);
  // A failure here returns from this helper only, before Export is pressed.
  ASSERT_NE(fields, nullptr);
  for (int row = 0; row < count && row < fields->count(); ++row)
    fields->item(row)->setSelected(true);
  child<QPushButton>(d, "c1001")->click();
}

TEST_F(FirstHour, TheDemoSelectionGoesToBothSpreadsheets)
{
  ASSERT_NO_FATAL_FAILURE(open(demo));
  ASSERT_TRUE(CommandRegistry::instance().run("SELECTION:SelectAll"));
  settle();
  const long selected = OSELECT()->count();
  ASSERT_GT(selected, 0);
  const std::string folder = dir.path() + "exports/";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
  OGLOBAL()->cExportDir = folder;

  QString headerDialog;
  onModal<QDialog>([&](QDialog* d) {
    headerDialog = d->objectName();
    ASSERT_EQ(child<QComboBox>(d, "c106")->currentText(), "MS Excel");
    pickAndExport(d, "c103", 8);
  });
  ASSERT_TRUE(CommandRegistry::instance().run("_EXPORT:4"));
  settle();
  EXPECT_EQ(headerDialog, "Dialog_Export_Header");

  QString tableDialog;
  onModal<QDialog>([&](QDialog* d) {
    tableDialog = d->objectName();
    pickAndExport(d, "c103", 3);
  });
  ASSERT_TRUE(CommandRegistry::instance().run("_EXPORT:5"));
  settle();
  EXPECT_EQ(tableDialog, "_Dialog_Export_Table32");
  // The streamed text is evaluated only when the check fails, so front() is not reached on an
  // empty list.
  EXPECT_TRUE(ui.texts("stop").empty()) << ui.texts("stop").front();

  // LibreOffice opens both: a row per relevé and its header, a column per relevé and its two name columns.
  const std::string header = convertWithLibreOffice(folder + "qdhabitx.xlsx", "csv:Text - txt - csv (StarCalc):9,34,76,1",
                                                    ".csv", dir.path());
  ASSERT_FALSE(header.empty()) << "no header-data spreadsheet in " << folder;
  const std::vector<std::string> headerRows = lines(TempDir::read(header));
  // One header line comes on top of the relevés: 20 selected give 21 lines. The closing newline
  // adds no empty entry, as getline stops there.
  ASSERT_EQ(static_cast<long>(headerRows.size()), selected + 1);
  EXPECT_EQ(headerRows[0].rfind("\"Table number\"\t", 0), 0u);
  EXPECT_EQ(headerRows[1].rfind("\"1\"\t", 0), 0u);
  const std::string table = convertWithLibreOffice(folder + "qdexport.xlsx", "csv:Text - txt - csv (StarCalc):9,34,76,1",
                                                   ".csv", dir.path());
  ASSERT_FALSE(table.empty()) << "no spreadsheet table in " << folder;
  const std::vector<std::string> tableRows = lines(TempDir::read(table));
  ASSERT_GT(tableRows.size(), 5u);
  // The two tabs enclose the empty second name column, so the first relevé stands in the third.
  EXPECT_EQ(tableRows[0].rfind("\"Table number\"\t\t\"1\"\t", 0), 0u);
  // The quotes are part of the search, so 20 is not found inside 120.
  EXPECT_NE(tableRows[0].find("\"" + std::to_string(selected) + "\""), std::string::npos);
  EXPECT_NE(tableRows[4].find("\"Species no.\""), std::string::npos) << tableRows[4];
  ASSERT_NO_FATAL_FAILURE(closeDatabase());
}

} // namespace
