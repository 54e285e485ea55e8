/*
 * Takes one message log through its life: Open creates the errlog table and a window, Write adds a
 * line and informs the window, Close ends both unless there are messages to read, and the save
 * methods export the lines as text, table or spreadsheet. The fixture replaces the window with a
 * recorder through the view factory. Answers to the file dialog are queued in the test UI before
 * the call that asks for them.
 */
#include "foundation/log/errors.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "foundation/office/excel_text.h"
#include "foundation/office/sheet_reader.h"
#include "foundation/tables/workspace.h"
#include "platform/table/work_area.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace fs = std::filesystem;

namespace {

// A log window that records what the log told it.
struct ViewRecord
{
  std::vector<std::string> counts;
  std::vector<size_t> rows;
  int ended = 0;
  int made = 0;
};

// Records into a struct owned by the fixture, because the log owns the view and may destroy it
// before the test looks at the result.
class RecordingView : public ErrorLogView
{
public:
  explicit RecordingView(ViewRecord& r) : m_r(r) { ++m_r.made; }
  void setCount(const std::string& text) override { m_r.counts.push_back(text); }
  void refresh(size_t row) override { m_r.rows.push_back(row); }
  void end() override { ++m_r.ended; }
  void setFocus() override {}

private:
  ViewRecord& m_r;
};

class MessageLog : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The factory captures this fixture, so TearDown has to remove it again.
    ERRORS::setViewFactory([this](ERRORS&) { return std::make_unique<RecordingView>(view); });
  }
  void TearDown() override
  {
    // Closed while the temporary folder still exists, as the table lies in it.
    log.CloseDatabase();
    ERRORS::setViewFactory({});
    Workspace::instance().closeAll();
  }
  TempDir dir;
  TestUi testUi;
  ViewRecord view;
  // Declared after dir because its constructor needs the path, and members are initialised in the
  // order of declaration.
  ERRORS log{dir.path()};
};

// The table and the window are made by Open, so a message written earlier is dropped without a
// trace.
TEST_F(MessageLog, WriteBeforeOpenDoesNothing)
{
  log.Write("1", "lost");
  EXPECT_EQ(log.nErr, 0);
  EXPECT_FALSE(fs::exists(dir.file("errlog.dbf")));
  EXPECT_EQ(view.made, 0);
}

TEST_F(MessageLog, MessagesAreWrittenCountedAndShown)
{
  log.Open();
  EXPECT_EQ(log.cFile, dir.file("errlog"));
  ASSERT_TRUE(log.lOpen);
  EXPECT_TRUE(fs::exists(dir.file("errlog.dbf")));
  log.Write("12", "Code unknown \xe9", std::string("X1"));  // program text: kept as it is
  log.Write("13", "Second");
  // Open itself announces a count of zero, and each Write sends a new one. The refreshed rows
  // count from 0.
  EXPECT_EQ(view.counts, (std::vector<std::string>{"Messages: 0", "Messages: 1", "Messages: 2"}));
  EXPECT_EQ(view.rows, (std::vector<size_t>{0, 1}));
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 2u);
  // The number is kept as text, padded to six characters.
  EXPECT_EQ(lines[0].releveNr, "12    ");
  EXPECT_EQ(lines[0].message, "Code unknown \xe9");  // the message is taken as OEM text
  EXPECT_EQ(lines[0].extra, "X1");
  // A log with messages stays on screen after Close.
  log.Close();
  EXPECT_EQ(view.ended, 0);
  EXPECT_TRUE(log.lOpen);
  // Close brings the window back to the first message, ready for reading from the top.
  EXPECT_EQ(view.rows.back(), 0u);
}

// Covers both ways to a real close: a log without messages, and Close(true), which throws away the
// message it holds. The record is reset on each pass because the same log is opened again.
TEST_F(MessageLog, AnEmptyOrResetLogClosesItsWindowAndTable)
{
  for (bool reset : {false, true}) {
    SCOPED_TRACE(reset);
    view = {};
    log.Open();
    if (reset)
      log.Write("1", "x");
    log.Close(reset);
    EXPECT_EQ(view.ended, 1);
    EXPECT_EQ(log.nErr, 0);
    EXPECT_FALSE(log.lOpen);
    EXPECT_FALSE(fs::exists(dir.file("errlog.dbf")));
  }
}

// An empty log is saved as an empty file and counts as a success. In the text forms trailing
// blanks of the message are cut, the number keeps its six characters, and the extra text appears
// only in the table.
TEST_F(MessageLog, SavedAsTextTableAndSpreadsheetText)
{
  log.Open();
  EXPECT_TRUE(log.SaveText(dir.file("empty.txt")));
  EXPECT_EQ(TempDir::read(dir.file("empty.txt")), "");
  log.Write("7", "First  ", std::string("e"));
  log.Write("8", "Second");
  ASSERT_TRUE(log.SaveText(dir.file("log.txt")));
  EXPECT_EQ(TempDir::read(dir.file("log.txt")), "[7     ] First\r\n[8     ] Second\r\n");
  EXPECT_EQ(log.SpreadsheetText(), "7     \tFirst\r\n8     \tSecond\r\n");
  ASSERT_TRUE(log.SaveTable(dir.file("log.dbf")));
  TableStatus status;
  auto saved = WorkArea::open(dir.file("log.dbf"), "saved", {true, true}, status);
  ASSERT_TRUE(saved);
  ASSERT_EQ(saved->recCount(), 2u);
  saved->goTop();
  // Readable as a number here, while EXTRA comes back padded to the width of its field.
  EXPECT_EQ(saved->getDouble("RELEVE_NR"), 7);
  EXPECT_EQ(saved->getString("EXTRA"), "e         ");
  // Save2File picks the format by the chosen file's extension.
  testUi.answerText(dir.file("chosen.txt"));
  log.Save2File();
  EXPECT_EQ(TempDir::read(dir.file("chosen.txt")), TempDir::read(dir.file("log.txt")));
}

// The user chooses an .xls name but the file is written as .xlsx. Reading it back shows that the
// accented letter survives the way into the workbook and out again.
TEST_F(MessageLog, SavedAsSpreadsheetKeepsAccentedMessages)
{
  log.Open();
  log.Write("7", "Soort niet gevonden: Cr\xe9pis");
  testUi.answerText(dir.file("chosen.xls"));
  log.Save2File();
  EXPECT_TRUE(testUi.texts("alert").empty());
  const SheetRead read = readSheet(dir.file("chosen.xlsx"));
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(EXCELTOTEXT(read.sheet, read.sheet.rows(), read.sheet.columns()),
            "7     \tSoort niet gevonden: Cr\xE9pis\t\r\n");
}

// A file chosen in an accented folder: the dialog gives the name in the
// program's code page, the file lands under its UTF-8 name, whatever its kind.
TEST_F(MessageLog, SavedIntoAnAccentedFolderUnderItsDiskName)
{
  std::filesystem::create_directories(dir.path() + "Best\xC3\xA4nde");  // "Bestände" on disk
  log.Open();
  log.Write("7", "Soort niet gevonden: Cr\xe9pis");
  struct Case
  {
    const char* chosen;  // as the file dialog hands it over (ANSI)
    const char* onDisk;  // UTF-8
  };
  for (const Case& c : {Case{"Best\xE4nde/log.txt", "Best\xC3\xA4nde/log.txt"},
                        Case{"Best\xE4nde/log.dbf", "Best\xC3\xA4nde/log.dbf"},
                        Case{"Best\xE4nde/log.xls", "Best\xC3\xA4nde/log.xlsx"}}) {
    SCOPED_TRACE(c.onDisk);
    testUi.clear();
    testUi.answerText(dir.path() + c.chosen);
    log.Save2File();
    // The text after << is evaluated only when the expectation fails, so front() is not called on
    // an empty vector.
    EXPECT_TRUE(testUi.texts("alert").empty()) << testUi.texts("alert").front();
    EXPECT_TRUE(testUi.texts("stop").empty()) << testUi.texts("stop").front();
    EXPECT_TRUE(std::filesystem::exists(dir.path() + c.onDisk));
  }
}

// The log takes the monitoring layout when the open "hab" table has these extra fields. That table
// must therefore be open before log.Open, which sets lLmfVersion.
TEST_F(MessageLog, MonitoringLayoutWritesItsFields)
{
  const std::string hab = dir.file("qdhabita.dbf");
  std::vector<DbfField> fields = {{"RELEVE_NR", 'C', 6, 0}};
  for (const char* f : {"FGR", "BEGR_TYPE", "BEHEER1", "BEHEER2", "PQ_NR", "STARTJAAR"})
    fields.push_back({f, 'C', 5, 0});
  ASSERT_TRUE(WorkArea::create(hab, fields).isOk());
  TableStatus status;
  ASSERT_TRUE(Workspace::instance().open(hab, "hab", {true, true}, status));
  log.Open();
  ASSERT_TRUE(log.lLmfVersion);
  log.Write("5", "Fout", std::string("PQ1"), std::string("20240131"), 4);
  // The date 20240131 is written as 2024/01/31 and the type 4 is set right in three places. Only
  // this layout puts a line of headings in the spreadsheet text.
  EXPECT_EQ(log.TextLines(), (std::vector<std::string>{"[5     , PQ1            , 2024/01/31] [  4] Fout"}));
  EXPECT_EQ(log.SpreadsheetText(), "Opnamenr.\tPQ-nr.\tDatum\tType fout\tOpmerking\r\n"
                                   "5     \tPQ1            \t2024/01/31\t4\tFout\r\n");
}

} // namespace

TEST_F(MessageLog, EveryFailureIsReported)
{
  // No temporary folder: nothing is written in the current folder.
  ERRORS homeless{""};
  homeless.Open();
  EXPECT_FALSE(homeless.lOpen);
  EXPECT_EQ(testUi.texts("alert"),
            (std::vector<std::string>{"Unable to create the message log (there is no temporary folder)"}));
  EXPECT_FALSE(fs::exists("errlog.dbf"));

  log.Open();
  log.Write("7", "First");
  testUi.clear();
  // The folder "gone" is not created, so each of the three saves fails and gives one alert.
  // Save2File adds none of its own: its alert equals the one from SaveText.
  const std::string missing = dir.file("gone/log");
  EXPECT_FALSE(log.SaveText(missing + ".txt"));
  EXPECT_FALSE(log.SaveTable(missing + ".dbf"));
  testUi.answerText(missing + ".txt");
  log.Save2File();
  const std::vector<std::string> alerts = testUi.texts("alert");
  ASSERT_EQ(alerts.size(), 3u);
  EXPECT_EQ(alerts[0], "Unable to save the message log to " + missing + ".txt");
  // Only the beginning is compared, which leaves room for a reason after the file name.
  EXPECT_EQ(alerts[1].rfind("Unable to save the message log to " + missing + ".dbf", 0), 0u);
  EXPECT_EQ(alerts[2], alerts[0]);
}

TEST_F(MessageLog, ALongMessageIsKeptWholeInTextAndReportedCutInATable)
{
  // 22 + 260 + 4 = 286 characters, well over the 120 that the saved table holds. The text file
  // must have them all, and the table save must report one cut message, not two.
  const std::string longMessage = "Species code unknown: " + std::string(260, 'x') + " end";
  log.Open();
  log.Write("9", longMessage);
  log.Write("10", "short");
  ASSERT_TRUE(log.SaveText(dir.file("log.txt")));
  EXPECT_EQ(TempDir::read(dir.file("log.txt")), "[9     ] " + longMessage + "\r\n[10    ] short\r\n");
  ASSERT_TRUE(log.SaveTable(dir.file("log.dbf")));
  EXPECT_EQ(testUi.texts("info"),
            (std::vector<std::string>{"1 message was cut to 120 characters in " + dir.file("log.dbf") +
                                      "; save the log as text to keep them whole"}));
  TableStatus status;
  auto saved = WorkArea::open(dir.file("log.dbf"), "saved", {true, true}, status);
  ASSERT_TRUE(saved);
  saved->goTop();
  EXPECT_EQ(saved->getString("REMARKS"), longMessage.substr(0, 120));
  // A new batch starts with no long messages of the last one.
  log.Open();
  log.Write("1", "x");
  // The new message takes row 0, where the long one was before; its own text shows that nothing is
  // left over from the old batch.
  EXPECT_EQ(log.Lines()[0].message, "x");
}
