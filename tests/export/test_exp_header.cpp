/*
 * Runs EXP_HEADER over a small fixture database and checks what it leaves on disk. A test makes
 * its options with optionsFor, picks fields by their position in fixture.fields and reads the
 * result back: text and Cornell files against golden files, spreadsheets through LibreOffice,
 * dBase tables through WorkArea, GDAL and python3-dbf. The Cornell export asks for its variables
 * through a process-wide dialog hook, so a test must install an answer before the call, and
 * TearDown takes it away again. The HeaderCornell tests call the label and writing functions
 * directly, without a database.
 */
#include "export/exp_header.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "../foundation/office_fixture.h"
#include "export/export_rows.h"
#include "export/header_cornell.h"
#include "databases/opendatabase.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "releves/releve_species.h"
#include "releves/remarks.h"
#include "releves/selection_walker.h"
#include "header_table_fixture.h"
#include "recording_meter.h"
#include "platform/table/work_area.h"

namespace {

// The members depend on their order: fixture builds its tables in the folder of dir, so dir is
// made before it and removed after it.
class ExpHeader : public ::testing::Test
{
protected:
  void SetUp() override
  {
    options.folder = fixture.out;
    // A semicolon and a decimal comma differ from the point the spreadsheet writes, so a test can
    // tell whether an export used these settings or changed them.
    fixture.scan.env.global.cDelimiter = ";";
    fixture.scan.env.global.cDecimal = ",";
  }
  // The hook outlives the test, and the answer set by answerVariables holds a pointer to this
  // fixture. Left in place, it would be called on a destroyed object by a later export.
  void TearDown() override { setHeaderVariablesDialog({}); }

  // The formats used here are 1 spreadsheet, 2 fixed width, 3 delimited, 4 dBase and 5 Cornell.
  // What is not set below keeps the value fromInfo gives for an empty info, and that leaves out
  // relevés without species: tests that need relevé 3 turn excludeEmpty off.
  HeaderExportOptions optionsFor(int format, const std::string& file, const std::string& structure = {})
  {
    HeaderExportOptions o = HeaderExportOptions::fromInfo({});
    o.folder = fixture.out;
    o.format = format;
    o.file = file;
    o.structureFile = structure;
    return o;
  }
  // Answers the variables dialog with `definitions` and keeps the fields it was shown.
  void answerVariables(std::vector<HeaderVariable> definitions)
  {
    // The definitions are captured by value because the dialog runs later, inside EXP_HEADER, when
    // the argument is gone. An optional with a value means the dialog was confirmed; nullopt would
    // mean it was cancelled.
    setHeaderVariablesDialog([this, definitions](const std::vector<HeaderVariableField>& fields) {
      shownFields = fields;
      return std::optional<std::vector<HeaderVariable>>(definitions);
    });
  }

  TempDir dir;
  TestUi ui;
  HeaderTableFixture fixture{dir.path()};
  HeaderExportOptions options;
  // Filled while EXP_HEADER runs, so it says something only after a Cornell export that reached
  // the dialog.
  std::vector<HeaderVariableField> shownFields;
};

// What a command prints on its standard output and error.
std::string outputOf(const std::string& command)
{
  // Standard error is joined in, so the message of a tool that is not installed appears in the
  // failed comparison. If the pipe cannot be opened the result is empty.
  std::string report;
  if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
      report.append(buffer, n);
    pclose(pipe);
  }
  return report;
}

// Stores `text` as the remarks of relevé `releve` of `database`.
void setRemarks(DbEntry database, long releve, const std::string& text)
{
  // A failed ASSERT leaves this function but not the test that called it, which then goes on to
  // its own checks.
  ASSERT_TRUE(OPENDATABASE_(database));
  WorkArea* hab = Workspace::instance().area("hab");
  // The seek looks in the order that is active, so the order on the relevé number has to be set
  // first.
  hab->setOrder("releve_nr");
  hab->seek(ReleveSpecies::key(releve));
  ASSERT_TRUE(hab->found());
  ASSERT_TRUE(hab->lockRecord().isOk());
  // The remark is stored in two places: its first 56 characters in the header record and the whole
  // text through SAVEREMARKS. A remark of 300 characters is therefore complete only in the second.
  hab->putString("REMARKS", text.substr(0, 56));
  hab->commit();
  hab->unlock();
  ASSERT_TRUE(SAVEREMARKS(releve, codepage::OemText::stored(text)));
  CLOSEDATABASE();
}

// The missing value is given as text and has a flag of its own, so "0" can be present as the
// default without being declared missing.
HeaderVariable numerical(const std::string& name, bool missingFlag = false, const std::string& missing = "0")
{
  HeaderVariable v;
  v.kind = HeaderVariable::Kind::Numerical;
  v.name = name;
  v.missingFlag = missingFlag;
  v.missing = missing;
  return v;
}

// The two lists run in parallel: values[i] is shown under labels[i]. No name is set, since a
// nominal variable is known by its labels.
HeaderVariable nominal(std::vector<std::string> values, std::vector<std::string> labels)
{
  HeaderVariable v;
  v.kind = HeaderVariable::Kind::Nominal;
  v.values = std::move(values);
  v.labels = std::move(labels);
  return v;
}

} // namespace

// Each text format against a file written by hand; relevé 3 has no species
// and relevé 7 is not in the database.
TEST_F(ExpHeader, TextFormatsMatchTheirGoldenFiles)
{
  struct Case
  {
    const char* name;
    int format;
    // Positions in fixture.fields counted from 1, so 8 means fields[7]. The columns come out in
    // the order picked, which need not be the order of the fields.
    std::vector<int> picked;
    bool excludeEmpty;
    bool juice;
    const char* dataGolden;
    const char* structureGolden;
  };
  const Case cases[] = {
      // Remarks 500 wide, the grid value 10 wide: the structure file follows both.
      {"fixed width with remarks", 2, {2, 4, 5, 6, 3}, true, false, "fixed_remarks.exp", "fixed_remarks.str"},
      // ";" and ",": 12.5;x becomes 12,5/x; a relevé without species is kept.
      {"semicolon and comma", 3, {2, 5, 8, 7}, false, false, "delimited.exp", "delimited.str"},
      // The relevé number leads and the format is fixed width whatever was asked.
      {"juice", 1, {5}, true, true, "juice.exp", "juice.str"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share their file names, so each run also has to replace what the one before it
    // wrote; text left over would break the comparison with the golden file.
    HeaderExportOptions o = optionsFor(c.format, "header.exp", "header.str");
    o.excludeEmpty = c.excludeEmpty;
    // A new meter for each case, because texts is compared as a whole and would otherwise still
    // hold the message of the earlier run.
    RecordingMeter meter;
    ASSERT_TRUE(EXP_HEADER(meter, o, fixture.fields, c.picked, c.juice));
    EXPECT_EQ(TempDir::read(fixture.out + "header.exp"), golden("exp_header", c.dataGolden));
    EXPECT_EQ(TempDir::read(fixture.out + "header.str"), golden("exp_header", c.structureGolden));
    EXPECT_EQ(meter.texts, std::vector<std::string>{"Writing header data..."});
  }
  // A selected relevé that is not in the database is passed over without a stop message.
  EXPECT_TRUE(ui.texts("stop").empty());
}

TEST_F(ExpHeader, TheProgramsDelimiterAndDecimalSignStayAfterASpreadsheet)
{
  RecordingMeter meter;
  // The name asked for ends in .xls but the file written is an .xlsx, so the extension is replaced
  // and not added to.
  ASSERT_TRUE(EXP_HEADER(meter, optionsFor(1, "qdhabitx.xls"), fixture.fields, {2, 8}));
  EXPECT_TRUE(std::filesystem::exists(fixture.out + "qdhabitx.xlsx"));
  EXPECT_FALSE(std::filesystem::exists(fixture.out + "qdhabitx.xls"));
  // The text formats read these two globals, so a spreadsheet export that left other signs behind
  // would change the next text file.
  EXPECT_EQ(fixture.scan.env.global.cDelimiter, ";");
  EXPECT_EQ(fixture.scan.env.global.cDecimal, ",");
}

TEST_F(ExpHeader, LibreOfficeReadsTheSpreadsheet)
{
  RecordingMeter meter;
  ASSERT_TRUE(EXP_HEADER(meter, optionsFor(1, "qdhabitx.xlsx"), fixture.fields, {2, 3, 4, 8, 7}));
  // In the filter options 9 and 34 are the character codes of the tab and the double quote that
  // appear in the expected text.
  const std::string csv = convertWithLibreOffice(fixture.out + "qdhabitx.xlsx",
                                                 "csv:Text - txt - csv (StarCalc):9,34,76,1", ".csv", dir.path());
  ASSERT_FALSE(csv.empty()) << "soffice is installed by scripts/install-deps.sh";
  // Text cells: the tab-delimited values with their points, remarks on one line.
  EXPECT_EQ(TempDir::read(csv), "\"Table number\"\t\"Table\"\t\"Year\"\t\"Remarks\"\t\"Area\"\t\"Number of species\"\n"
                                "\"1\"\t\"12.5;x\"\t\"2023\"\t\"Wet meadow remark 1\"\t\"12.5\"\t\"3\"\n"
                                "\"2\"\t\"T2\"\t\"1999\"\t\"line1/ line2\"\t\"0.0\"\t\"3\"\n");
}

TEST_F(ExpHeader, DbaseTableHoldsLongRemarksAndWholeGridValues)
{
  RecordingMeter meter;
  ASSERT_TRUE(EXP_HEADER(meter, optionsFor(4, "qdhabitx.dbf"), fixture.fields, {1, 4, 6, 7, 3}));
  EXPECT_FALSE(std::filesystem::exists(fixture.out + "qdhabitx.dbf.part"));
  TableStatus status;
  auto table = WorkArea::open(fixture.out + "qdhabitx.dbf", "check", {true, true}, status);
  ASSERT_TRUE(table) << status.message();
  // The remarks take eight character fields of 254, the most a dBase field holds.
  const std::vector<DbfField>& f = table->fields();
  // One field for the relevé number, eight for the remarks and three for the other fields picked:
  // 1 + 8 + 3 = 12. Field 0 is RELEVE_NR, so the remarks begin at 1 and KM_HOK_X is at 9.
  ASSERT_EQ(f.size(), 12u);
  const char* const pieces[] = {"REMARKS",   "REMARKS_2", "REMARKS_3", "REMARKS_4",
                                "REMARKS_5", "REMARKS_6", "REMARKS_7", "REMARKS_8"};
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(f[1 + i].name, pieces[i]);
    EXPECT_EQ(f[1 + i].type, 'C');
    EXPECT_EQ(f[1 + i].length, 254);
  }
  // Ten characters are just enough for the grid value with its three decimals: 155123.000.
  EXPECT_EQ(f[9].length, 10);
  ASSERT_EQ(table->recCount(), 2u);
  table->goTop();
  EXPECT_EQ(table->getDouble("RELEVE_NR"), 1);
  EXPECT_EQ(table->getDouble("KM_HOK_X"), 155123);
  EXPECT_EQ(table->getDouble("NR_OF_SPEC"), 3);
  EXPECT_EQ(table->getString("_YEAR_"), "2023");
  EXPECT_EQ(table->getString("REMARKS").substr(0, 11), "Wet  meadow");
  table->close();
}

// Numbers relevé 3 leaves blank hold no value: empty cells in the delimited
// file and blank fields in the dBase table, as python3-dbf reads them;
// relevé 2's zeros stay zeros.
TEST_F(ExpHeader, BlankNumbersStayBlank)
{
  {
    // The work area lives no longer than this block, so the edited table is let go before the
    // export opens it.
    TableStatus status;
    auto hab = WorkArea::open(fixture.database.folder + "qdhabita.dbf", "edit_hab", {false, false}, status);
    ASSERT_TRUE(hab) << status.message();
    hab->goTo(3);
    // goTo counts records, not relevé numbers, so this makes sure that record 3 is relevé 3 before
    // its fields are blanked.
    ASSERT_EQ(hab->getDouble("RELEVE_NR"), 3);
    for (const char* field : {"ALTITUDE", "KM_HOK_X", "SURF_AREA"})
      hab->putBlank(field);
    ASSERT_TRUE(hab->commit());
  }
  HeaderExportOptions o = optionsFor(3, "header.exp", "header.str");
  // Relevé 3 has no species and would otherwise be left out, together with the blanks this test is
  // about.
  o.excludeEmpty = false;
  RecordingMeter meter;
  ASSERT_TRUE(EXP_HEADER(meter, o, fixture.fields, {5, 6, 8}));
  std::vector<std::string> lines;
  const std::string text = TempDir::read(fixture.out + "header.exp");
  // Splits at the line ends. There is no heading line, so three relevés give three lines; text
  // after the last line end would not be counted.
  for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(text.substr(at, end - at));
  ASSERT_EQ(lines.size(), 3u) << text;
  // A stored zero is written with the decimals of its field: three for the grid value and one for
  // the area. In the line of relevé 3 below, the number is followed by three empty cells.
  EXPECT_TRUE(lines[1].ends_with(";0,000;0,0")) << lines[1];
  EXPECT_EQ(lines[2], "3;;;");
  o = optionsFor(4, "qdhabitx.dbf");
  o.excludeEmpty = false;
  ASSERT_TRUE(EXP_HEADER(meter, o, fixture.fields, {1, 5, 6, 8}));
  const std::string script = "import dbf\n"
                             "t = dbf.Table(r'" + fixture.out + "qdhabitx.dbf')\n"
                             "t.open()\n"
                             "for r in t:\n"
                             "  print(int(r['releve_nr']), r['altitude'] is None, r['km_hok_x'], r['surf_area'])\n";
  // Python's warnings are switched off because outputOf also catches standard error, and a warning
  // would spoil the comparison.
  EXPECT_EQ(outputOf("/usr/bin/python3 -W ignore " + dir.write("read.py", script)),
            "1 False 155123.0 12.5\n2 False 0.0 0.0\n3 True None None\n");
}

// A remark of 2000 characters fills the eight pieces; a cut next to a blank
// moves back into the word before it, so the pieces joined as read (blanks
// at both ends dropped) give the remark.
TEST_F(ExpHeader, DbasePiecesOfALongRemarkJoinToTheRemark)
{
  struct Case
  {
    const char* name;
    std::string remark;
  };
  // Readers drop blanks at the ends of a field, so a cut may not touch one. With 253 letters and a
  // blank, a cut after 254 or 253 would lose the blank; the last cut that keeps it is after 252,
  // leaving "a" and the blank to open the second piece. With ten blanks after 250 letters it is
  // after 249. The 2000 characters need no such shift: seven pieces take 1778 and the eighth the
  // other 222.
  const Case cases[] = {
      {"2000 characters", std::string(2000, 'r')},
      {"blank at the cut", std::string(253, 'a') + " " + std::string(46, 'b')},
      {"blanks across the cut", std::string(250, 'a') + std::string(10, ' ') + "end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setRemarks(fixture.database, 1, c.remark);
    RecordingMeter meter;
    ASSERT_TRUE(EXP_HEADER(meter, optionsFor(4, "qdhabitx.dbf"), fixture.fields, {1, 4}));
    TableStatus status;
    auto table = WorkArea::open(fixture.out + "qdhabitx.dbf", "check", {true, true}, status);
    ASSERT_TRUE(table) << status.message();
    table->goTop();
    std::string joined;
    // The pieces are fields 1 to 8, after the relevé number in field 0. Trimming both ends does
    // what an outside reader does, and pieces that are not needed add nothing.
    for (int field = 1; field <= 8; ++field)
      joined += xbase_text::trim(table->getString(field));
    EXPECT_EQ(joined, c.remark);
    // The next case writes a table of the same name, so this one has to be closed first.
    table->close();
  }
}

// GDAL and python3-dbf read every field of a table with a 300-character
// remark whole, the fields after the remarks included.
TEST_F(ExpHeader, OutsideReadersReadEveryFieldAfterALongRemark)
{
  const std::string remark = std::string(253, 'a') + " " + std::string(46, 'b');
  setRemarks(fixture.database, 1, remark);
  RecordingMeter meter;
  ASSERT_TRUE(EXP_HEADER(meter, optionsFor(4, "qdhabitx.dbf"), fixture.fields, {1, 4, 6, 7, 3}));
  const std::string table = fixture.out + "qdhabitx.dbf";
  // One line per record: the remarks joined, then the fields after them.
  const std::string script =
      "import dbf\n"
      "t = dbf.Table(r'" + table + "')\n"
      "t.open()\n"
      "for r in t:\n"
      "  print(''.join(str(r['remarks' if n == 1 else 'remarks_%d' % n]).strip() for n in range(1, 9))"
      " + '|%s|%s|%s' % (r['km_hok_x'], r['nr_of_spec'], str(r['_year_']).strip()))\n";
  EXPECT_EQ(outputOf("/usr/bin/python3 -W ignore " + dir.write("read.py", script)),
            remark + "|155123.0|3|2023\nline1\r\nline2|0.0|3|1999\n")
      << "python3-dbf is installed by scripts/install-deps.sh";

  const std::string report = outputOf("ogrinfo -ro -al -q " + table);
  // The pieces of the first feature, joined.
  std::string joined;
  // GDAL numbers features from 0, so this is where the second record begins. The loop stops there
  // and joins the pieces of relevé 1 alone; it also stops when find gives npos.
  const size_t second = report.find("OGRFeature(qdhabitx):1");
  for (size_t at = report.find("  REMARKS"); at < second; at = report.find("  REMARKS", at + 1)) {
    const size_t value = report.find(" = ", at) + 3;
    const std::string text = report.substr(value, report.find('\n', value) - value);
    // GDAL prints a blank field as (null), which is not part of the remark.
    if (text != "(null)")
      joined += text;
  }
  EXPECT_EQ(joined, remark) << report;
  EXPECT_NE(report.find("  KM_HOK_X (Real) = 155123.000\n  NR_OF_SPEC (Integer) = 3\n  _YEAR_ (String) = 2023\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("OGRFeature(qdhabitx):1\n  RELEVE_NR (Integer) = 2\n"), std::string::npos) << report;
  EXPECT_NE(report.find("  NR_OF_SPEC (Integer) = 3\n  _YEAR_ (String) = 1999\n"), std::string::npos) << report;
}

// GDAL reads the dBase table without remarks.
TEST_F(ExpHeader, GdalReadsTheDbaseTable)
{
  RecordingMeter meter;
  ASSERT_TRUE(EXP_HEADER(meter, optionsFor(4, "qdhabitx.dbf"), fixture.fields, {1, 2, 6, 7, 3}));
  const std::string report = outputOf("ogrinfo -ro -al -q " + fixture.out + "qdhabitx.dbf");
  // The table number keeps its point and semicolon here, while the delimited file turns 12.5;x
  // into 12,5/x: a dBase field has no delimiter to protect.
  EXPECT_NE(report.find("OGRFeature(qdhabitx):0\n  RELEVE_NR (Integer) = 1\n  TABLE_NR (String) = 12.5;x\n"
                        "  KM_HOK_X (Real) = 155123.000\n  NR_OF_SPEC (Integer) = 3\n  _YEAR_ (String) = 2023\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("OGRFeature(qdhabitx):1\n  RELEVE_NR (Integer) = 2\n"), std::string::npos) << report;
}

TEST_F(ExpHeader, CornellFileOfOneNumericalVariable)
{
  // The area as N 5.1, 0 its missing value.
  fixture.fields[7] = labelled("SURF_AREA", 'N', 5, 1, "Area");
  answerVariables({numerical("AREA", true, "0")});
  RecordingMeter meter;
  ASSERT_TRUE(EXP_HEADER(meter, optionsFor(5, "header.cc!"), fixture.fields, {8}));
  EXPECT_EQ(TempDir::read(fixture.out + "header.cc!"), golden("exp_header", "cornell_one.cc!"));
  ASSERT_EQ(shownFields.size(), 1u);
  EXPECT_EQ(shownFields[0].label, "Area");
  // The values are padded to the field width and sorted: relevé 1 has 12.5 and relevé 2 has 0.0,
  // yet 0.0 comes first.
  EXPECT_EQ(shownFields[0].values, (std::vector<std::string>{"  0.0", " 12.5"}));
  // The three messages follow the three steps: the fields go into a work table, its values are
  // gathered for the dialog, and the file is written from it after the answer.
  EXPECT_EQ(meter.texts, (std::vector<std::string>{"Collecting header data...", "Scanning data...",
                                                   "Writing Cornell file..."}));
  // The work table is gone.
  EXPECT_FALSE(std::filesystem::exists(fixture.scan.env.global.cTempDir + "temp.dbf"));
}

TEST_F(ExpHeader, CornellFileWithANominalVariable)
{
  fixture.fields[7] = labelled("SURF_AREA", 'N', 5, 1, "Area");
  // The definitions follow the order of the picked fields: the first belongs to field 8, the area,
  // and the second to field 2, the table number, whose values are those of relevés 1 and 2.
  answerVariables({numerical("AREA", true, "0"), nominal({"12.5;x", "T2"}, {"wet", "dry"})});
  RecordingMeter meter;
  ASSERT_TRUE(EXP_HEADER(meter, optionsFor(5, "header.cc!"), fixture.fields, {8, 2}));
  EXPECT_EQ(TempDir::read(fixture.out + "header.cc!"), golden("exp_header", "cornell_nominal.cc!"));
}

TEST_F(ExpHeader, CornellFileIsNotWrittenWhenTheDialogIsCancelledOrLabelsClash)
{
  // nullopt stands for a dialog that was cancelled. The single alert expected further on shows
  // that cancelling gives no message of its own.
  setHeaderVariablesDialog([](const std::vector<HeaderVariableField>&) { return std::nullopt; });
  RecordingMeter meter;
  EXPECT_FALSE(EXP_HEADER(meter, optionsFor(5, "header.cc!"), fixture.fields, {8}));
  // A numerical variable's name and a nominal variable's labels share one set of names in the
  // file, so WET may not be both.
  answerVariables({numerical("WET"), nominal({"12.5;x", "T2"}, {"WET", "dry"})});
  EXPECT_FALSE(EXP_HEADER(meter, optionsFor(5, "header.cc!"), fixture.fields, {8, 2}));
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Label 'WET' exists more than once"});
  EXPECT_FALSE(std::filesystem::exists(fixture.out + "header.cc!"));
}

TEST_F(ExpHeader, CancelLeavesNoDataFileButTheStructureFile)
{
  // Built with 1, this meter cancels the export. The structure file does not depend on the data
  // being finished and stays, but neither the data file nor its .part may be left.
  RecordingMeter meter(1);
  EXPECT_FALSE(EXP_HEADER(meter, optionsFor(2, "header.exp", "header.str"), fixture.fields, {2}));
  EXPECT_FALSE(std::filesystem::exists(fixture.out + "header.exp"));
  EXPECT_FALSE(std::filesystem::exists(fixture.out + "header.exp.part"));
  EXPECT_TRUE(std::filesystem::exists(fixture.out + "header.str"));
}

TEST_F(ExpHeader, AnUnwritableTableIsReportedByName)
{
  fixture.scan.env.global.cTempDir = dir.path() + "missing/folder/";
  // The dialog gets a valid answer so that a cancelled dialog cannot be the reason for the
  // failure; what fails is the work table in a folder that does not exist.
  answerVariables({numerical("AREA")});
  RecordingMeter meter;
  EXPECT_FALSE(EXP_HEADER(meter, optionsFor(5, "header.cc!"), fixture.fields, {8}));
  ASSERT_EQ(ui.texts("stop").size(), 1u);
  // rfind from position 0 finds the text only at the very start. The path is shown in capitals.
  EXPECT_EQ(ui.texts("stop")[0].rfind("Unable to open ", 0), 0u);
  EXPECT_NE(ui.texts("stop")[0].find("MISSING/FOLDER/TEMP.DBF"), std::string::npos);
}

TEST(HeaderCornell, LabelListFillsNominalLabelsAndRefusesDoubles)
{
  TestUi ui;
  // An empty label takes the one before it, so values 1 and 2 share "wet". An empty label at the
  // start has nothing to take and stays empty.
  EXPECT_EQ(fillLabels({"wet", "", "dry"}), (std::vector<std::string>{"wet", "wet", "dry"}));
  EXPECT_EQ(fillLabels({"", "dry"}), (std::vector<std::string>{"", "dry"}));
  const HeaderVariable moisture = nominal({"1", "2", "3"}, fillLabels({"wet", "", "dry"}));
  // Neighbouring values with the same label count as one, so wet, wet, dry gives two names. A
  // variable that was not filled in adds none.
  EXPECT_EQ(NODOUBLE({numerical("ALT"), HeaderVariable{}, moisture}),
            (std::vector<std::string>{"ALT", "wet", "dry"}));
  EXPECT_TRUE(ui.texts("alert").empty());
  // "wet" again after "dry" is a second use, not a shared label.
  EXPECT_FALSE(NODOUBLE({nominal({"1", "2", "3"}, {"wet", "dry", "wet"})}));
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Label 'wet' exists more than once"});
}

TEST(HeaderCornell, TenLabelsFillOneLineAndNoEmptyLineFollows)
{
  TempDir dir;
  TestUi ui;
  // The relevé number is field 0, so definition i - 1 describes field i.
  std::vector<DbfField> fields = {{"_REL_NR_", 'N', 6, 0}};
  std::vector<HeaderVariable> definitions;
  std::vector<std::string> labels;
  for (int i = 1; i <= 10; ++i) {
    fields.push_back({"V" + std::to_string(i), 'N', 3, 0});
    definitions.push_back(numerical("N" + std::to_string(i)));
    labels.push_back("N" + std::to_string(i));
  }
  ASSERT_TRUE(WorkArea::create(dir.file("ten.dbf"), fields));
  TableStatus status;
  auto table = WorkArea::open(dir.file("ten.dbf"), "tmp", {false, false}, status);
  ASSERT_TRUE(table);
  table->appendBlank();
  table->putDouble(0, 12);
  for (int i = 1; i <= 10; ++i)
    table->putDouble(i, i);
  table->commit();
  SilentMeter meter;
  ASSERT_TRUE(header_cornell::write(dir.file("ten.cc!"), *table, definitions, labels, meter));
  EXPECT_EQ(TempDir::read(dir.file("ten.cc!")), golden("exp_header", "cornell_ten.cc!"));
}

// Remarks read once in record order are the ones a seek per relevé finds.
TEST_F(ExpHeader, RemarksReadInOnePassMatchThoseSoughtOneByOne)
{
  ReleveRemarks sought, scanned;
  std::vector<std::string> seen;
  SelectionWalker walker;
  walker.walk([&](const SelectedReleve& row, const DbEntry&, bool first) {
    if (first) {
      // Both readers are prepared on the row marked first, before of is called. The argument
      // decides how remarks are fetched: 0 gives a seek per relevé, 1000 the single pass.
      sought.prepare(0);
      scanned.prepare(1000);
    }
    WorkArea* hab = Workspace::instance().area("hab");
    hab->setOrder("releve_nr");
    hab->seek(ReleveSpecies::key(row.releveNr));
    if (!hab->found())
      return;
    EXPECT_EQ(scanned.of(*hab), sought.of(*hab)) << row.releveNr;
    seen.push_back(scanned.of(*hab));
  });
  // Relevé 7 is selected but not found, which leaves relevés 1, 2 and 3.
  EXPECT_EQ(seen.size(), 3u);
  ASSERT_FALSE(seen.empty());
  // Two readers that both gave empty text would also agree, so this shows that a real remark was
  // read.
  EXPECT_EQ(seen[0].substr(seen[0].size() - 8), "remark 1");
}
