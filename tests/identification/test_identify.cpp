/*
 * Tests identification by ASSOCIA and SynDiaT from start to end, with a shell script in place of
 * the real program. A test installs the script with a prepared result, sets a dialog hook that
 * executes at once, and calls IDENTIFY_. The script keeps the command file it was given and
 * delivers the result, which the code under test stores as rows in a result table and as columns
 * of the header table "hab". Helpers read both back. Settings, selection and hooks are shared by
 * the whole program, so the fixture sets them before each test and clears the hooks afterwards.
 */
#include "identification/identify.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "databases/opendatabase.h"
#include "demo_installation.h"
#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "identification/identify_pane.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini_file.h"
#include "platform/table/work_area.h"
#include "releves/browse.h"
#include "releves/selection.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace fs = std::filesystem;

namespace {

// Cancels as soon as the waiting asks.
class StoppingMeter : public SilentMeter
{
public:
  void set(long) override { cancel(); }
};

// The leading space moves the text of each line one place to the right, so "Rel." starts in the
// second column.
std::string line(const std::string& text) { return " " + text + "\r\n"; }

// One typall.out block of ASSOCIA for relevé `number` with the alternatives given.
std::string associaBlock(long number, const std::vector<std::pair<std::string, std::vector<double>>>& alternatives)
{
  char head[64];
  std::snprintf(head, sizeof head, "Rel. %8ld", number);
  std::string lines[15];
  lines[0] = head;
  for (size_t k = 0; k < alternatives.size(); ++k)
    for (int v = 0; v < 4; ++v) {
      char entry[32];
      std::snprintf(entry, sizeof entry, "%-9s%6.2f ", alternatives[k].first.c_str(), alternatives[k].second[v]);
      lines[7 + v] += entry;
    }
  std::string block;
  for (const std::string& l : lines)
    block += line(l);
  return block;
}

// SetUp puts a demo database in a temporary folder, selects its first two relevés and opens it, so
// that a test need only install a program and run it.
class Identify : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(demo.ok) << demo.error;
    ident = dir.path() + "ident/";
    fs::create_directories(ident);
    // The content is a dummy; the tests look for this file's path at the top of ASSOCIA's command
    // file.
    std::ofstream(ident + "pg-01-43.sys") << "reference";
    OACCESS()->cIdentDir = ident;
    entry = demo.demo();
    numbers = {entry.firstReleve, entry.firstReleve + 1};
    // The selection outlives a single test, so what an earlier one left is removed before the two
    // relevés are selected.
    OSELECT()->Clear();
    demo.select(numbers);
    ASSERT_TRUE(OPENDATABASE_(entry));
    OGLOBAL()->aDbfSels = {entry};
    capture = dir.path() + "seen.cmd";
  }
  void TearDown() override
  {
    // The hooks hold lambdas that refer to local variables of the finished test, so they must not
    // stay behind.
    IDENTIFY::dialogAssocia = nullptr;
    IDENTIFY::dialogSyndiat = nullptr;
  }

  // A stand-in for the program: a script that keeps a copy of the command
  // file, writes `result` as `resultFile` into its working folder and ends with `exitCode`.
  void install(int program, const std::string& result, const std::string& resultFile, int exitCode = 0,
               const std::string& extra = {})
  {
    const std::string fixture = dir.path() + "fixture.out";
    // Binary mode keeps the line ends and the non-ASCII bytes of the result exactly as given.
    std::ofstream(fixture, std::ios::binary) << result;
    const std::string script = dir.path() + "program.sh";
    std::ofstream out(script);
    // The command file comes either as the first argument or on standard input; both ways it is
    // copied to `capture`. The `extra` line runs before that, so a script killed there leaves
    // neither a copy nor a result. An exit code, by contrast, is returned after the result has
    // been delivered.
    out << "#!/bin/sh\n"
        << extra << "\n"
        << "if [ -n \"$1\" ]; then cp \"$1\" '" << capture << "'; else cat > '" << capture << "'; fi\n"
        << "cp '" << fixture << "' " << resultFile << "\n"
        << (program == 1 ? "rm -f associa.dat\n" : "")
        << "exit " << exitCode << "\n";
    // The script must be fully written and closed before it is run; Linux refuses to execute a
    // file that is still open for writing.
    out.close();
    fs::permissions(script, fs::perms::owner_all);
    const char* section = program == 1 ? "ASSOCIA" : "SYNDIAT";
    IniFile::write(OACCESS()->cIniFile, section, "Program", script);
    IniFile::write(OACCESS()->cIniFile, section, "Version", "2006");
    OGLOBAL()->nIdentMethod = program;
  }

  // The whole command: Run with a dialog that executes at once.
  bool runAssocia(Meter& meter, AssociaOptions options = {})
  {
    // Stays false when IDENTIFY_ gives up before it reaches the dialog. The hook refers to local
    // variables of this call, so it must be set again before IDENTIFY_ is called another time.
    bool stored = false;
    IDENTIFY::dialogAssocia = [&](IDENTIFY& identify) { stored = identify.ExecAssocia(options, meter); };
    IDENTIFY_();
    return stored;
  }

  std::string field(long number, const std::string& name)
  {
    WorkArea* hab = Workspace::instance().area("hab");
    hab->setOrder("releve_nr");
    // The index key is the number right-aligned in six places: 12 is sought as four spaces and
    // "12". Numbers may have at most six digits. The padRight part adds nothing.
    hab->seek(xbase_text::padRight("", 0) + std::string(6 - std::to_string(number).size(), ' ') + std::to_string(number));
    return hab->found() && hab->fieldIndex(name) >= 0 ? xbase_text::trim(hab->getString(name)) : "<none>";
  }

  // RELEVE_NR|SYNTAXON|values of every row of a result table.
  std::vector<std::string> rows(const std::string& table)
  {
    TableStatus status;
    // A table that can't be opened gives an empty list, just like a table without rows, so
    // "nothing stored" covers both.
    auto results = WorkArea::open(entry.folder + table, "check", {true, true}, status);
    std::vector<std::string> list;
    if (!results)
      return list;
    for (results->goTop(); !results->eof(); results->skip()) {
      EXPECT_FALSE(results->deleted()) << "the table is packed after a replacement";
      std::string row;
      for (const DbfField& f : results->fields())
        row += (row.empty() ? "" : "|") + xbase_text::trim(results->getString(f.name));
      list.push_back(row);
    }
    return list;
  }

  TempDir dir;
  TestUi ui;
  // Members are built in the order they are declared and destroyed in reverse: the temporary
  // folder must exist before the demo installation is put in it, and goes after it.
  DemoInstallation demo{dir.path()};
  DbEntry entry;
  std::vector<long> numbers;
  std::string ident, capture;
};

TEST_F(Identify, AssociaRunStoresResultRowsAndBestAlternativesInHeaderColumns)
{
  // Three blocks: a relevé with four alternatives, one that isn't in the database, and one without
  // alternatives.
  const std::string typall = associaBlock(numbers[0], {{"16AA2", {12.34, 1.25, 3, 4}}, {"16AA1", {8, 2, 3.5, 1}},
                                                       {"16B", {5, 6, 7, 8}}, {"9X", {1, 2, 3, 1000}}}) +
                             associaBlock(424242, {{"1A", {1, 1, 1, 1}}}) + associaBlock(numbers[1], {});
  install(1, typall, "typall.out");
  SilentMeter meter;
  EXPECT_TRUE(runAssocia(meter));
  // The command file as the program read it.
  const std::string work = TempDir::read(capture);
  const std::string expected = ident + "pg-01-43.sys\r\n\r\n";
  EXPECT_EQ(work.substr(0, expected.size()), expected);
  EXPECT_NE(work.find("qdexport.cc!\r\n1\r\n1\r\n0\r\n0.6\r\n20\r\n10\r\n"), std::string::npos) << work;
  const auto stored = rows("associa.dbf");
  // Four alternatives with four values each make 16 rows, so the unknown relevé and the one
  // without alternatives added none.
  ASSERT_EQ(stored.size(), 16u);
  // Values are stored with one decimal: 12.34 becomes 12.3 and 1.25 becomes 1.3.
  EXPECT_EQ(stored[0], std::to_string(numbers[0]) + "|16AA2|1|12.3");
  EXPECT_EQ(stored[1], std::to_string(numbers[0]) + "|16AA2|2|1.3");
  // The value was 1000; what is stored is limited to 999.0.
  EXPECT_EQ(stored[15], std::to_string(numbers[0]) + "|9X|4|999.0");
  // Three alternatives go into the header; relevé 424242 is not in the database.
  ASSERT_TRUE(Workspace::instance().used("hab"));
  EXPECT_EQ(field(numbers[0], "ASSOCIA_01"), "16AA2");
  EXPECT_EQ(field(numbers[0], "NORM_LH_01"), "1.3");
  EXPECT_EQ(field(numbers[0], "ASSOCIA_03"), "16B");
  // The suffix is the rank of the alternative, so this is the fourth value of the third one, 16B.
  EXPECT_EQ(field(numbers[0], "WEIRDNE_03"), "8.0");
  EXPECT_EQ(field(numbers[0], "ASSOCIA_04"), "<none>");
  EXPECT_EQ(field(numbers[1], "ASSOCIA_01"), "");

  // A second run replaces the relevé's rows and columns.
  install(1, associaBlock(numbers[0], {{"20C", {1, 2, 3, 4}}}), "typall.out");
  EXPECT_TRUE(runAssocia(meter));
  EXPECT_EQ(rows("associa.dbf").size(), 4u);
  EXPECT_EQ(field(numbers[0], "ASSOCIA_01"), "20C");
  // The column made by the first run remains, but its old value must go, since the new result has
  // just one alternative.
  EXPECT_EQ(field(numbers[0], "ASSOCIA_02"), "");

  // The pane's text of the current relevé.
  IDENTIFY shown;
  ASSERT_TRUE(shown.Open());
  // Called for its side effect: it puts the header table on the relevé that the pane is to show.
  field(numbers[0], "RELEVE_NR");
  const std::string text = shown.Refresh(true);
  const std::string head = "   Syntaxon  Index  Norm.Lh. Incompl. Weirdn.\r\n"
                           "   ------------------------------------------\r\n"
                           "   20C    1.0      2.0     3.0     4.0    ";
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  ASSERT_EQ(shown.Evaluate().size(), 1u);
  EXPECT_EQ(shown.Evaluate()[0].values[3], 4.0);
  field(numbers[1], "RELEVE_NR");
  // A relevé without results gives an empty text, without even the heading.
  EXPECT_EQ(shown.Refresh(true), "");
  shown.Close();
}

TEST_F(Identify, FailedRunsStoreNothingAndSayWhy)
{
  const std::string typall = associaBlock(numbers[0], {{"16AA2", {1, 2, 3, 4}}});
  // `extra` is a shell line for the script, `timeout` is in seconds as written in the ini file,
  // and a null `message` means that no alert may appear.
  const struct
  {
    const char* name;
    int exitCode;
    const char* extra;
    const char* timeout;
    bool stop;
    const char* message;
  } cases[] = {
      {"crash", 3, "", "60", false, "Unable to run Associa: it ended with exit code 3.\nNo results were stored."},
      {"signal", 0, "kill -9 $$", "60", false, "ended on signal 9"},
      {"time-out", 0, "sleep 20", "0.3", false, "did not finish within 0.3 seconds"},
      {"stop", 0, "sleep 20", "60", true, nullptr},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    // Drops the alerts of the previous case, so that the count of one below belongs to this case.
    ui.clear();
    install(1, typall, "typall.out", t.exitCode, t.extra);
    IniFile::write(OACCESS()->cIniFile, "ASSOCIA", "TimeOut", t.timeout);
    // In the stop case the script would end after 20 seconds, well within its limit of 60, and
    // deliver a valid result. An ignored cancel would therefore show up as stored rows.
    StoppingMeter stopping;
    SilentMeter silent;
    // The cast gives both sides of the conditional the type Meter&, so the meter is passed by
    // reference and not copied.
    EXPECT_FALSE(runAssocia(t.stop ? static_cast<Meter&>(stopping) : silent));
    EXPECT_TRUE(rows("associa.dbf").empty());
    if (t.message) {
      const auto alerts = ui.texts("alert");
      ASSERT_EQ(alerts.size(), 1u);
      EXPECT_NE(alerts[0].find(t.message), std::string::npos) << alerts[0];
    } else {
      EXPECT_TRUE(ui.texts("alert").empty());
    }
  }
}

TEST_F(Identify, MissingProgramAndOtherMethodsAreRefused)
{
  OGLOBAL()->nIdentMethod = 1;
  // The path names a file that doesn't exist, so the run must end with the message about the
  // program's location.
  IniFile::write(OACCESS()->cIniFile, "ASSOCIA", "Program", dir.path() + "nothing.exe");
  SilentMeter meter;
  EXPECT_FALSE(runAssocia(meter));
  EXPECT_TRUE(ui.sawText("For synsystematic identification ASSOCIA.EXE is required\n"
                         "Give its location as Program in the section [ASSOCIA] of the program's ini file."));
  install(1, associaBlock(numbers[0], {{"16AA2", {1, 2, 3, 4}}}), "typall.out");
  AssociaOptions distance;
  distance.method = 2;
  EXPECT_FALSE(runAssocia(meter, distance));
  // No copy of a command file means that the script never ran: method 2 was refused beforehand,
  // although a working program was installed.
  EXPECT_FALSE(fs::exists(capture));
}

TEST_F(Identify, SelectionIsLimitedToTheOpenDatabaseByFolderAndArea)
{
  // The same name in another folder: a different database.
  OSELECT()->AddRow(numbers[0] + 5, entry.name, "Elsewhere", entry.area);
  // Same name and folder but another area, which also counts as a different database. It can be
  // tried just when the demo database has an area.
  if (!entry.area.empty())
    OSELECT()->AddRow(numbers[0] + 6, entry.name, OGLOBAL()->SetFolder(entry), entry.area == "C" ? "P" : "C");
  ASSERT_TRUE(OSELECT()->FilterOpen());
  std::vector<long> seen;
  WorkArea* sel = nullptr;
  // The alias of the filtered selection isn't known here, so the table is recognised by its
  // DATABASE column.
  for (const std::string& alias : Workspace::instance().aliases())
    if (WorkArea* a = Workspace::instance().area(alias); a && a->fieldIndex("DATABASE") >= 0)
      sel = a;
  ASSERT_NE(sel, nullptr);
  for (sel->goTop(); !sel->eof(); sel->skip())
    seen.push_back(static_cast<long>(sel->getDouble("RELEVE_NR")));
  OSELECT()->RestoreFilter();
  EXPECT_EQ(seen, numbers);
  // RelevesOfOpen must give the same relevés after the filter has been removed.
  EXPECT_EQ(OSELECT()->RelevesOfOpen(), numbers);
}

TEST_F(Identify, SyndiatRunWritesCommandFileAndStoresRows)
{
  // The first lines give the column range of each field, and the block of a relevé starts with its
  // number in brackets. In the first row the code is in columns 1 to 7, 12345 in 8 to 12, 56 and
  // 78 end in 17 and 22, and the name starts in 24.
  const std::string sdr = "COD=1-7\r\nVAL=8-12\r\nSAT=14-17\r\nSIM=19-22\r\nNAM=24-60\r\n[" +
                          xbase_text::padRight(std::to_string(numbers[0]), 8) + "]\r\n" +
                          "12aa   12345   56   78 Calluno-Genistetum\r\n16b       12    9    1 Other\r\n";
  install(2, sdr, "qdexport.sdr");
  // The classification named in the options needs a file of that name, placed here beside the
  // script.
  std::ofstream(dir.path() + "Vmh_veg.sts") << "x";
  SyndiatOptions options;
  options.system = "Vmh_veg";
  options.options = "Vmh_veg";
  options.store = 1;
  bool stored = false;
  IDENTIFY::dialogSyndiat = [&](IDENTIFY& identify) {
    SilentMeter meter;
    bool stop = false;
    stored = identify.ExecSyndiat(meter, stop, options);
  };
  IDENTIFY_();
  EXPECT_TRUE(stored);
  const std::string command = TempDir::read(capture);
  EXPECT_EQ(command.substr(0, 31), "InFileType = cnd\r\nInFileName = ");
  EXPECT_NE(command.find("qdexport.cc!\r\nSyntaxa = Vmh_veg\r\nResFileName = "), std::string::npos);
  EXPECT_NE(command.find("qdexport.sdr\r\nOptions = Vmh_veg\r\nAutoRun = Batch\r\n"), std::string::npos);
  const auto stored_rows = rows("syndiat.dbf");
  ASSERT_EQ(stored_rows.size(), 2u);
  // The value 12345 is limited to 9999.
  EXPECT_EQ(stored_rows[0], std::to_string(numbers[0]) + "|12aa|9999|56|78|Calluno-Genistetum");
  EXPECT_EQ(field(numbers[0], "SYNDIAT_01"), "12aa");
  // With `store` at 1 the header gets one column, though the result table keeps both rows.
  EXPECT_EQ(field(numbers[0], "SYNDIAT_02"), "<none>");

  // The hook refers to `options`, so this change reaches the next run. `stored` is set to true
  // first, so that the false checked below must come from the refused run itself.
  options.options = "x=y";
  stored = true;
  IDENTIFY_();
  EXPECT_FALSE(stored);
}

// After a SynDiaT run the header grid's value information of a SYNDIAT_k
// column names the relevé's k-th result when its code is the column's value
// (the name as the result table stores it, OEM 850, shown in ANSI).
TEST_F(Identify, SyndiatColumnsExplainTheirValueByTheResultRow)
{
  // The name contains byte 0x81, which is "ü" in code page 850; the expected text below has it as
  // 0xFC, the ANSI code.
  const std::string sdr = "COD=1-7\r\nVAL=8-12\r\nSAT=14-17\r\nSIM=19-22\r\nNAM=24-60\r\n[" +
                          xbase_text::padRight(std::to_string(numbers[0]), 8) + "]\r\n" +
                          "12aa      123   56   78 Calluno-Genistetum T\x81xen\r\n16b       12    9    1 Other\r\n";
  install(2, sdr, "qdexport.sdr");
  SyndiatOptions options;
  options.store = 2;
  IDENTIFY::dialogSyndiat = [&](IDENTIFY& identify) {
    SilentMeter meter;
    bool stop = false;
    EXPECT_TRUE(identify.ExecSyndiat(meter, stop, options));
  };
  IDENTIFY_();
  ASSERT_EQ(field(numbers[0], "SYNDIAT_02"), "16b");

  // The hook is static, so its old value is kept and put back at the end.
  const auto savedOpen = BROWSE::openIdentification;
  BROWSE::openIdentification = [](const std::string& folder) { return IdentifyPane::open(folder); };
  OBROWSE(true);
  BROWSE* browse = WBROWSE();
  browse->New();
  ASSERT_TRUE(browse->OpenHab());
  ASSERT_TRUE(browse->oAssocia);
  WorkArea* hab = Workspace::instance().area("hab");
  // aColumns holds field numbers counted from 1 and fieldIndex counts from 0, hence the + 1. A
  // column that isn't in the grid gives the size of the list, which the ASSERT_LT below rules out
  // for SYNDIAT_02.
  const auto columnOf = [&](const char* name) {
    const auto at = std::find(browse->aColumns.begin(), browse->aColumns.end(), hab->fieldIndex(name) + 1);
    return static_cast<int>(at - browse->aColumns.begin());
  };
  ASSERT_LT(columnOf("SYNDIAT_02"), static_cast<int>(browse->aColumns.size()));
  const struct
  {
    const char* name;
    long releve;
    const char* column;
    const char* stored;  // written into the column first; nullptr: as the run left it
    std::string info;
  } cases[] = {
      {"the best result", numbers[0], "SYNDIAT_01", nullptr, "Syndiat_01 12aa =  Calluno-Genistetum T\xFCxen"},
      {"the second result", numbers[0], "SYNDIAT_02", nullptr, "Syndiat_02 16b =  Other"},
      {"a code that is not that row's", numbers[0], "SYNDIAT_02", "12aa", ""},
      {"a relevé without results", numbers[1], "SYNDIAT_01", "12aa", ""},
  };
  // The order matters: the third case overwrites SYNDIAT_02 with the code of the first result, so
  // the second case has to read the value of the run before that.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    field(c.releve, c.column);  // stands the header table on the relevé
    if (c.stored) {
      // The record is locked for the change and written out before the lock is released.
      ASSERT_TRUE(hab->lockRecord().isOk());
      hab->putString(c.column, c.stored);
      ASSERT_TRUE(hab->commit().isOk());
      hab->unlock();
    }
    const ContextMenuState state = browse->contextState(columnOf(c.column), "");
    // Compared in upper case, so differences in letter case don't count.
    EXPECT_EQ(codepage::upper(state.valueInfo), codepage::upper(c.info));
  }
  OBROWSE(true);
  BROWSE::openIdentification = savedOpen;
}

} // namespace

// Results replaced while another user has the result table open: the table is
// packed, and its index erased, only by a handle that holds it alone.
TEST_F(Identify, ResultsAreNotPackedNorTheirIndexErasedUnderAnotherUser)
{
  install(1, associaBlock(numbers[0], {{"16AA2", {1, 2, 3, 4}}, {"16B", {5, 6, 7, 8}}}), "typall.out");
  SilentMeter meter;
  ASSERT_TRUE(runAssocia(meter));
  // Two alternatives with four values each.
  ASSERT_EQ(rows("associa.dbf").size(), 8u);
  const std::string cdx = entry.folder + "associa.cdx";
  ASSERT_TRUE(fs::exists(cdx));

  TableStatus status;
  // This handle plays the other user: it keeps the table open during the second run.
  auto other = WorkArea::open(entry.folder + "associa.dbf", "other", {true, true}, status);
  ASSERT_TRUE(other) << status.message();
  install(1, associaBlock(numbers[0], {{"20C", {1, 2, 3, 4}}}), "typall.out");
  EXPECT_TRUE(runAssocia(meter));
  EXPECT_TRUE(fs::exists(cdx)) << "the index was erased under another user";
  {
    auto count = WorkArea::open(entry.folder + "associa.dbf", "count", {true, true}, status);
    ASSERT_TRUE(count) << status.message();
    // recCount includes records marked as deleted: the 8 old rows are still there beside the 4 new
    // ones.
    EXPECT_EQ(count->recCount(), 12u) << "the table was packed under another user";
  }
  // Closes the other user's handle; the counting handle was already closed at the end of its
  // block.
  other.reset();

  // Alone again: the next replacement packs.
  install(1, associaBlock(numbers[0], {{"21D", {1, 2, 3, 4}}}), "typall.out");
  EXPECT_TRUE(runAssocia(meter));
  const std::string nr = std::to_string(numbers[0]);
  // Of the 12 records just the 4 new ones remain. rows() also reports a failure for any record
  // still marked as deleted, so this shows that the table was packed.
  EXPECT_EQ(rows("associa.dbf"),
            (std::vector<std::string>{nr + "|21D|1|1.0", nr + "|21D|2|2.0", nr + "|21D|3|3.0", nr + "|21D|4|4.0"}));
}
