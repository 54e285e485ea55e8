/*
 * Builds source databases in a temporary folder, copies them with EXP_QUADRELL and reads the
 * target's tables back. build makes a source with its provenance, options describes the target,
 * copy runs the export, and rowsOf and ogrinfo show what was written. Relevés and values that
 * could not be copied end up in the ERRORS log, which the export reaches through a global pointer
 * set by SetUp. A test that copies twice closes that log in between, so that logged gives the
 * lines of the last run. The last test checks ValidTarget, without copying.
 */
#include "export/exp_quadrell.h"

#include <map>

#include <cstdio>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "../export_front/scan_fixture.h"
#include "analysis_fixture.h"
#include "databases/tadmin.h"
#include "export_front/valid_target.h"
#include "foundation/tables/db_settings.h"
#include "foundation/log/errors.h"
#include "foundation/tables/opendbase.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "species/flora.h"
#include "platform/table/work_area.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace fs = std::filesystem;

namespace {

// Every record of a table as {field name -> stored text}, in record order.
std::vector<std::map<std::string, std::string>> rowsOf(const std::string& path)
{
  // A table that cannot be opened gives the same empty list as a table without records, so tests
  // check the size before they look at a row.
  std::vector<std::map<std::string, std::string>> rows;
  TableStatus status;
  auto area = WorkArea::open(path, "read_back", {true, true}, status);
  if (!area)
    return rows;
  for (area->goTop(); !area->eof(); area->skip()) {
    std::map<std::string, std::string> row;
    // The text is kept at the full width of the field, as in "     3" for a relevé number; tests
    // that do not care about the padding trim it.
    for (const DbfField& f : area->fields())
      row[f.name] = area->getString(f.name);
    rows.push_back(row);
  }
  return rows;
}

// Asks GDAL for the summary only: the number of records and the fields with their types, not the
// records themselves.
std::string ogrinfo(const std::string& path)
{
  std::string out;
  const std::string command = "ogrinfo -ro -al -so '" + path + "' 2>&1";
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
      out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

class ExpQuadrell : public ::testing::Test
{
protected:
  // The global pointer refers to a member of this fixture, so TearDown has to clear it before the
  // log is destroyed.
  void SetUp() override { setOERRORS(&log); }
  void TearDown() override
  {
    log.CloseDatabase();
    setOERRORS(nullptr);
  }
  // Database `name` built from `dictionary`, its tables changed by `edit`, with a provenance table of one row per relevé.
  DbEntry build(const std::string& name, const DbDictionary& dictionary, int releves, int species,
                const std::function<void(WorkArea& hab, WorkArea& abu)>& edit = {})
  {
    // The dictionary is installed in the globals before the database is added, and it stays
    // installed for the export.
    installDictionary(fixture.env.global, dictionary);
    const DbEntry entry = fixture.add(name, dictionary, releves, species);
    TableStatus status;
    if (edit) {
      auto hab = WorkArea::open(entry.folder + "qdhabita.dbf", "edit_hab", {false, false}, status);
      auto abu = WorkArea::open(entry.folder + "qdabund.dbf", "edit_abu", {false, false}, status);
      // Both tables stand on their first record when edit is called, so it can write to relevé 1
      // at once and reach the next record with skip.
      hab->goTop();
      abu->goTop();
      edit(*hab, *abu);
      // The tables are closed before the export, which opens the same files.
      hab->close();
      abu->close();
    }
    TADMIN maker;
    EXPECT_TRUE(maker.CreateTable(entry.folder, false));
    auto admin = WorkArea::open(entry.folder + "QdAdmin.dbf", "edit_admin", {false, false}, status);
    for (int r = 1; r <= releves; ++r) {
      admin->appendBlank();
      admin->putDouble("RELEVE_NR", r);
      // The text holds the database and the relevé, such as {GUID-Heide-2}, so a copied row can be
      // traced to its source.
      admin->putString("GUID", "{GUID-" + name + "-" + std::to_string(r) + "}");
      admin->putString("CREAT_USER", "maker");
    }
    admin->close();
    return entry;
  }
  // Takes over the fields of the dictionary unchanged; tests that want another type, layout or
  // name change the result before they call copy.
  QuadrellCopyOptions options(const DbDictionary& dictionary) const
  {
    QuadrellCopyOptions o;
    o.name = "Target";
    o.parentFolder = fixture.env.access.cLocQdDir;
    o.header = fieldsOf(dictionary.header);
    o.species = fieldsOf(dictionary.species);
    return o;
  }
  bool copy(const QuadrellCopyOptions& o)
  {
    SilentMeter meter;
    return EXP_QUADRELL(meter, o);
  }
  // Has to agree with the name and parent folder in options. It ends in a slash because file names
  // are appended to it directly.
  std::string target() const { return fixture.env.access.cLocQdDir + "Target/"; }
  std::vector<std::string> logged() const
  {
    std::vector<std::string> lines;
    // The relevé number is right-aligned text six wide, so a line reads "     1|" followed by the
    // message.
    for (const ErrorLine& line : OERRORS()->Lines())
      lines.push_back(line.releveNr + "|" + line.message);
    return lines;
  }

  // dir comes first because fixture and log both work in its folder; being destroyed last, it is
  // removed after they are done with it.
  TempDir dir;
  TestUi ui;
  ScanFixture fixture{dir.path()};
  ERRORS log{dir.path()};
};

} // namespace

TEST_F(ExpQuadrell, CopiesRelevesSpeciesRemarksAndProvenanceIntoANewDatabase)
{
  const DbDictionary dictionary = testDictionary(0);
  build("Heide", dictionary, 3, 2);
  ASSERT_TRUE(copy(options(dictionary)));
  const auto hab = rowsOf(target() + "qdhabita.dbf");
  ASSERT_EQ(hab.size(), 3u);
  EXPECT_EQ(hab[2].at("RELEVE_NR"), "     3");
  // Three relevés of two species each give six records.
  EXPECT_EQ(rowsOf(target() + "qdabund.dbf").size(), 6u);
  const auto rem = rowsOf(target() + "remarks.dbf");
  ASSERT_EQ(rem.size(), 3u);
  EXPECT_EQ(xbase_text::trimRight(rem[0].at("REMARKS")), "remark 1");
  const auto admin = rowsOf(target() + "QdAdmin.dbf");
  ASSERT_EQ(admin.size(), 3u);
  EXPECT_EQ(xbase_text::trimRight(admin[1].at("GUID")), "{GUID-Heide-2}");
  EXPECT_EQ(xbase_text::trimRight(admin[1].at("CREAT_USER")), "maker");
  DbSettings settings;
  ASSERT_TRUE(readDbSettings(target(), settings));
  // The range in the settings of the new database matches the relevés copied, 1 to 3.
  EXPECT_EQ(settings.firstReleve, 1);
  EXPECT_EQ(settings.lastReleve, 3);
  // Tables a user's other programs read.
  const std::string info = ogrinfo(target() + "qdhabita.dbf");
  EXPECT_NE(info.find("Feature Count: 3"), std::string::npos) << info;
  EXPECT_NE(ogrinfo(target() + "qdabund.dbf").find("SPECIES_NR: Integer"), std::string::npos);
  EXPECT_TRUE(logged().empty());
}

TEST_F(ExpQuadrell, ARelevePresentInTheTargetIsLoggedAndNotCopied)
{
  const DbDictionary dictionary = testDictionary(0);
  build("Heide", dictionary, 2, 2);
  ASSERT_TRUE(copy(options(dictionary)));
  // Ends the log of the first copy, so that the lines read below come from the second.
  OERRORS()->CloseDatabase();
  // The copy succeeds although nothing is added: a relevé already present is a line in the log,
  // not a failure. Its species and remarks are skipped with it, so those tables keep 4 and 2
  // records.
  ASSERT_TRUE(copy(options(dictionary)));
  EXPECT_EQ(rowsOf(target() + "qdhabita.dbf").size(), 2u);
  EXPECT_EQ(rowsOf(target() + "qdabund.dbf").size(), 4u);
  EXPECT_EQ(rowsOf(target() + "remarks.dbf").size(), 2u);
  EXPECT_EQ(logged(), (std::vector<std::string>{"     1|Releve already in target database",
                                                "     2|Releve already in target database"}));
}

TEST_F(ExpQuadrell, FieldsAreCopiedByNameWithTextAndNumberConversion)
{
  DbDictionary dictionary = testDictionary(0);
  dictionary.header.push_back(makeDef(2, "DEPTH", 'N', 5, 1));
  dictionary.header.push_back(makeDef(2, "NOTE", 'C', 10));
  dictionary.header.push_back(makeDef(2, "SMALL", 'N', 3, 0));
  // Relevé 1 gets a text that is no number and a number too large for its target; relevé 2 gets a
  // text that is a number.
  build("Heide", dictionary, 2, 1, [](WorkArea& hab, WorkArea&) {
    hab.putDouble("DEPTH", 12.5);
    hab.putString("NOTE", "abc");
    hab.putDouble("SMALL", 999);
    hab.skip();
    hab.putString("NOTE", "42");
  });
  QuadrellCopyOptions o = options(dictionary);
  // Cuts off the three fields added above and keeps the 36 of the standard dictionary, so that
  // they can be added again with other types. SOURCEDB has no counterpart in the source; the
  // export fills it with the name of the source database.
  o.header.resize(36);
  o.header.push_back({"DEPTH", 'C', 10, 0});
  o.header.push_back({"NOTE", 'N', 5, 0});
  o.header.push_back({"SMALL", 'N', 2, 0});
  o.header.push_back({"SOURCEDB", 'C', 20, 0});
  ASSERT_TRUE(copy(o));
  const auto hab = rowsOf(target() + "qdhabita.dbf");
  ASSERT_EQ(hab.size(), 2u);
  // A number turned into text starts at the left and a text turned into a number is right-aligned.
  // "abc" has no number in it and becomes 0, without a line in the log.
  EXPECT_EQ(hab[0].at("DEPTH"), "12.5      ");
  EXPECT_EQ(hab[0].at("NOTE"), "    0");
  EXPECT_EQ(hab[1].at("NOTE"), "   42");
  EXPECT_EQ(xbase_text::trimRight(hab[0].at("SOURCEDB")), "Heide");
  // 999 does not fit two digits: logged and left empty, never asterisks.
  EXPECT_EQ(hab[0].at("SMALL"), "  ");
  EXPECT_EQ(logged(), (std::vector<std::string>{"     1|Error writing variable SMALL"}));
}

// A blank number or date stays blank in the copy whatever the target field's
// type, and so does a blank text bound for a number; a 0 stays 0.
TEST_F(ExpQuadrell, BlankValuesStayBlank)
{
  DbDictionary dictionary = testDictionary(0);
  dictionary.header.push_back(makeDef(2, "DEPTH", 'N', 5, 1));
  dictionary.header.push_back(makeDef(2, "SPAN", 'N', 5, 1));
  dictionary.header.push_back(makeDef(2, "NOTE", 'C', 10));
  dictionary.header.push_back(makeDef(2, "VISITED", 'D', 8));
  // Relevé 1 gets zeros and relevé 2 blanks in the same fields, so a conversion that mixes up the
  // two shows in one of the rows. The date has no zero and gets a real day.
  build("Heide", dictionary, 2, 1, [](WorkArea& hab, WorkArea&) {
    hab.putDouble("DEPTH", 0);
    hab.putDouble("SPAN", 0);
    hab.putString("NOTE", "0");
    hab.putDate("VISITED", XDate::fromYmd(2024, 5, 1));
    hab.skip();
    for (const char* field : {"DEPTH", "SPAN", "NOTE", "VISITED"})
      hab.putBlank(field);
  });
  QuadrellCopyOptions o = options(dictionary);
  // Leaves the 36 standard fields; the four that follow cover number to number, number to text,
  // text to number and date to date.
  o.header.resize(36);
  o.header.push_back({"DEPTH", 'N', 5, 1});
  o.header.push_back({"SPAN", 'C', 10, 0});
  o.header.push_back({"NOTE", 'N', 5, 0});
  o.header.push_back({"VISITED", 'D', 8, 0});
  ASSERT_TRUE(copy(o));
  const auto hab = rowsOf(target() + "qdhabita.dbf");
  ASSERT_EQ(hab.size(), 2u);
  const auto values = [](const std::map<std::string, std::string>& row) {
    return std::vector<std::string>{row.at("DEPTH"), row.at("SPAN"), row.at("NOTE"), row.at("VISITED")};
  };
  // As text the zero keeps the decimal of its source field, 0.0, while the number field without
  // decimals shows 0.
  EXPECT_EQ(values(hab[0]), (std::vector<std::string>{"  0.0", "0.0       ", "    0", "20240501"}));
  // Each blank fills the width of its target field: 5, 10, 5 and 8 characters. A blank is not an
  // error, so the log stays empty.
  EXPECT_EQ(values(hab[1]), (std::vector<std::string>{"     ", std::string(10, ' '), "     ", "        "}));
  EXPECT_TRUE(logged().empty());
}

TEST_F(ExpQuadrell, AnotherSpeciesListIsRefused)
{
  const DbDictionary dictionary = testDictionary(0);
  build("Heide", dictionary, 1, 1);
  // The target is made by hand, with a header table and settings naming another species list, so
  // that the export meets an existing database.
  fs::create_directories(target());
  ASSERT_TRUE(WorkArea::create(target() + "qdhabita.dbf", fieldsOf(dictionary.header)).isOk());
  writeDbSettings(target(), {"Eurolist", 1, 999999, 0, 0, "", ""});
  EXPECT_FALSE(copy(options(dictionary)));
  // The message names the list of the source, which is empty text when no flora is loaded.
  const std::string source = OFLORA() ? OFLORA()->cAlias : std::string();
  EXPECT_EQ(ui.texts("alert"), (std::vector<std::string>{"The target database is connected to flora list 'Eurolist'\n"
                                                         "where as the source is connected to '" + source + "'"}));
  EXPECT_TRUE(rowsOf(target() + "qdhabita.dbf").empty());
}

TEST_F(ExpQuadrell, DictionaryOfANewExtendedTargetIsSetOnlyWhenShared)
{
  const DbDictionary dictionary = dictionaryWith(1);
  build("Heide", dictionary, 1, 1);
  build("Veen", dictionary, 1, 1);
  // Set after build, because the entries exist only once the databases have been added. They stand
  // in the order of the build calls: Heide is 0 and Veen is 1.
  fixture.env.global.aDbfNames[0].dictionary = "moor";
  fixture.env.global.aDbfNames[1].dictionary = "moor";
  // Relevé 1 is in both; the second is logged, the settings are what counts here.
  ASSERT_TRUE(copy(options(dictionary)));
  DbSettings settings;
  ASSERT_TRUE(readDbSettings(target(), settings));
  EXPECT_EQ(settings.dictionary, "moor");
  fixture.env.global.aDbfNames[1].dictionary = "fen";
  QuadrellCopyOptions o = options(dictionary);
  // Another name, so that this target is new as well; the first one already has its dictionary
  // set.
  o.name = "Second";
  ASSERT_TRUE(copy(o));
  ASSERT_TRUE(readDbSettings(fixture.env.access.cLocQdDir + "Second/", settings));
  // With "moor" and "fen" the sources do not agree, and the new database gets no dictionary rather
  // than the first one found.
  EXPECT_EQ(settings.dictionary, "");
}

TEST_F(ExpQuadrell, OlderLayoutStoresPercentagesAndExposureTimesTen)
{
  // The cover codes are turned into percentages through these scales, so they must be present
  // before the copy.
  fixture.env.global.aCoverScales = analysis_fixture::scales();
  // A source whose field 14 holds four digits: 1000 times ten does not fit the target's four characters.
  DbDictionary dictionary = testDictionary(0);
  dictionary.header[13] = makeDef(2, "EXPOSITION", 'C', 5);
  // Relevé 1 has 45, which becomes 450 and fits four characters. Relevé 2 has 1000, which becomes
  // 10000 and does not fit, so that field stays blank and is logged while the relevé itself is
  // still copied.
  build("Heide", dictionary, 2, 2, [](WorkArea& hab, WorkArea& abu) {
    hab.putString("COVERSCALE", "01");
    hab.putString("EXPOSITION", "45");
    hab.skip();
    hab.putString("COVERSCALE", "01");
    hab.putString("EXPOSITION", "1000");
    abu.putString("COVER_CODE", "e");
    abu.skip();
    abu.putString("COVER_CODE", "b");
  });
  QuadrellCopyOptions o = options(dictionary);
  o.layout = 2;
  ASSERT_TRUE(copy(o)) << ::testing::PrintToString(ui.texts("alert")) << ::testing::PrintToString(ui.texts("info"));
  TableStatus status;
  auto abu = WorkArea::open(target() + "qdabund.dbf", "read_abu", {true, true}, status);
  ASSERT_TRUE(abu);
  // In this layout the percentage stands in the species table as its fourth field. With scale 01
  // the codes e and b give 99 and 25.
  ASSERT_EQ(abu->fields().size(), 5u);
  EXPECT_EQ(abu->fields()[3].name, "COVER_PERC");
  abu->goTop();
  EXPECT_EQ(abu->getString("COVER_PERC"), "99");
  abu->skip();
  EXPECT_EQ(abu->getString("COVER_PERC"), "25");
  abu->close();
  const auto hab = rowsOf(target() + "qdhabita.dbf");
  ASSERT_EQ(hab.size(), 2u);
  EXPECT_EQ(hab[0].at("EXPOSITION"), " 450");
  EXPECT_EQ(hab[1].at("EXPOSITION"), "    ");
  EXPECT_EQ(logged(), (std::vector<std::string>{"     2|Error writing variable EXPOSITION"}));
}

TEST_F(ExpQuadrell, EmptyingAnExistingTargetAsksFirst)
{
  const DbDictionary dictionary = testDictionary(0);
  build("Heide", dictionary, 2, 1);
  ASSERT_TRUE(copy(options(dictionary)));
  QuadrellCopyOptions o = options(dictionary);
  o.emptyTarget = true;
  // The refusal has to leave the two relevés where they are, so their number is checked before the
  // second attempt.
  ui.answerNo();
  EXPECT_FALSE(copy(o));
  EXPECT_EQ(ui.texts("yesno"),
            (std::vector<std::string>{"Empty target database TARGET?\nIt holds 2 releves, which will be erased."}));
  EXPECT_EQ(rowsOf(target() + "qdhabita.dbf").size(), 2u);
  ui.answerYes();
  OERRORS()->CloseDatabase();
  ASSERT_TRUE(copy(o));
  EXPECT_EQ(rowsOf(target() + "qdhabita.dbf").size(), 2u);
  // The empty log shows that the target was really emptied: otherwise both relevés would have been
  // logged as already present, with the same count of two.
  EXPECT_TRUE(logged().empty());
}

TEST_F(ExpQuadrell, ATargetInUseIsNotTouched)
{
  const DbDictionary dictionary = testDictionary(0);
  build("Heide", dictionary, 1, 1);
  ASSERT_TRUE(copy(options(dictionary)));
  TableStatus status;
  // Opened in the way rowsOf reads a table, and kept open during the copy; that is enough to make
  // the export refuse the target.
  auto holder = WorkArea::open(target() + "qdhabita.dbf", "holder", {true, true}, status);
  ASSERT_TRUE(holder);
  EXPECT_FALSE(copy(options(dictionary)));
  EXPECT_TRUE(ui.sawText("Cannot open target database"));
}

TEST_F(ExpQuadrell, ATargetEqualToASourceIsRefusedInAnySpelling)
{
  const DbDictionary dictionary = testDictionary(0);
  const DbEntry heide = build("Heide", dictionary, 1, 1);
  // The sources are given as folders, while the target is a name that still has to be turned into
  // a folder before the two can be compared.
  const std::vector<std::string> selected = {heide.folder};
  EXPECT_TRUE(ValidTarget("Target", "", "", selected));
  EXPECT_FALSE(ValidTarget("Heide", "", "", selected));
  // Capitals and blanks at the end make no difference to the comparison.
  EXPECT_FALSE(ValidTarget("HEIDE  ", "", "", selected));
  // The same folder reached through a link.
  fs::create_directory_symlink(fixture.env.access.cLocQdDir, dir.path() + "link");
  // The paths differ as text but lead to the same folder, so comparing their spelling would not
  // find this one.
  EXPECT_FALSE(ValidTarget("Heide", "", "", {dir.path() + "link/Heide/"}));
  // Three alerts for the three refusals so far, and none for the accepted name.
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>(3, "Target database is (one of) the source databases"));
  // Refused for its asterisk and not for its folder. It comes after the alerts are counted, so a
  // message of its own does not disturb that check.
  EXPECT_FALSE(ValidTarget("a*b", "", "", selected));
}
