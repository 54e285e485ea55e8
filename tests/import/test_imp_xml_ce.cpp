/*
 * Runs the import of handheld XML exports against a throw-away demo installation and checks what
 * ends up in the tables. The fixture opens the demo database, makes it the current selection and
 * keeps relevé 1 as it was, so that tests can compare once IMPORTXMLCE has run. Accepted files are
 * checked through header() and species(), refused ones through the stop text of the test UI and
 * the raw bytes of the tables. The error log, the workspace and the global settings are shared
 * state, so the order of the set-up matters.
 */
#include "import/imp_xml_ce.h"

#include <filesystem>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <regex>

#include <gtest/gtest.h>

#include "databases/opendatabase.h"
#include "demo_installation.h"
#include "foundation/settings/access.h"
#include "foundation/tables/db_settings.h"
#include "foundation/log/errors.h"
#include "foundation/settings/global.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "import_fixture.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "platform/table/xdate.h"
#include "releves/remarks.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace fs = std::filesystem;

namespace {

// The CRLF is part of the text as it is stored. The constant serves two checks: the whole remark,
// and the piece of it that the header field REMARKS holds.
const std::string kRemark61 = "Wet hollow with Sphagnum cuspidatum and Drosera rotundifolia;\r\n"
                              "second visit: heavy grazing by sheep along the fence.";

std::string fixture() { return testDataDir() + "import/imp_xml_ce/releves_demo.xml"; }

using Row = std::map<std::string, std::string>;

// The current record of an area, field name -> trimmed value.
Row rowOf(const WorkArea& area)
{
  Row row;
  // Numbers come out the way std::to_string writes them, 12.5 as 12.500000, so the tests build
  // their expected values with that function.
  for (size_t i = 0; i < area.fields().size(); ++i)
    row[area.fields()[i].name] = xbase_text::trim(valueText(area, static_cast<int>(i)));
  return row;
}

class ImpXmlCe : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A failed ASSERT leaves SetUp, and the test body is then skipped. The log is registered
    // before the database is opened, and the snapshots come last because header() and species()
    // read the open areas.
    ASSERT_TRUE(demo.ok) << demo.error;
    log = std::make_unique<ERRORS>(OGLOBAL()->cTempDir);
    setOERRORS(log.get());
    entry = demo.demo();
    ASSERT_TRUE(OPENDATABASE_(entry));
    OGLOBAL()->aDbfSels = {entry};
    before = header(1);
    beforeSpecies = species(1);
  }
  // The global pointer is cleared while log still owns the object, since the members are destroyed
  // after TearDown.
  void TearDown() override { setOERRORS(nullptr); }

  // The area is looked up at each call, since an import can close the database and open it again,
  // and a kept reference would then dangle. The area must be open at the time of the call.
  WorkArea& hab() { return *Workspace::instance().area("hab"); }
  WorkArea& abu() { return *Workspace::instance().area("abu"); }

  // The header record of a relevé (empty when missing); the remarks under "remarks".
  Row header(long releveNr)
  {
    WorkArea& h = hab();
    for (h.goTop(); !h.eof(); h.skip())
      if (static_cast<long>(h.getDouble("RELEVE_NR")) == releveNr) {
        Row row = rowOf(h);
        // GETREMARKS takes no argument, so it is called while the area stands on this record. The
        // lower-case key keeps the full text apart from the table's own field REMARKS, which the
        // map holds in capitals.
        row["remarks"] = GETREMARKS();
        return row;
      }
    return {};
  }
  // The species records of a relevé: species number -> record.
  std::map<long, Row> species(long releveNr)
  {
    std::map<long, Row> rows;
    WorkArea& a = abu();
    // Scope and order are reset so that the loop runs over the whole table, whatever the import
    // left behind. A species recorded twice in a relevé keeps its last record here, so the size of
    // the result counts distinct numbers.
    a.clearScope();
    a.setOrder("");
    for (a.goTop(); !a.eof(); a.skip())
      if (static_cast<long>(a.getDouble("RELEVE_NR")) == releveNr)
        rows[static_cast<long>(a.getDouble("SPECIES_NR"))] = rowOf(a);
    return rows;
  }
  long headerCount() { return static_cast<long>(hab().recCount()); }
  std::string tables()
  {
    // Two equal results mean that the three files are the same byte for byte, which also catches a
    // changed table structure or record order. The admin table is not part of it.
    return TempDir::read(entry.folder + "qdhabita.dbf") + TempDir::read(entry.folder + "qdabund.dbf") +
           TempDir::read(entry.folder + "remarks.dbf");
  }

  // The order of the members matters: demo is built from dir.path(), so dir has to be declared
  // before it and is destroyed after it.
  TempDir dir;
  TestUi ui;
  DemoInstallation demo{dir.path()};
  std::unique_ptr<ERRORS> log;
  DbEntry entry;
  Row before;
  std::map<long, Row> beforeSpecies;
};

} // namespace

TEST_F(ImpXmlCe, NewRelevesAreAddedAndExistingOnesSkipped)
{
  ASSERT_TRUE(IMPORTXMLCE(fixture(), false, true));
  EXPECT_EQ(ui.texts("stop"), std::vector<std::string>{});
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{});
  // The fields of the handheld's dictionary and the metre coordinates joined the tables.
  for (const char* field : {"OBSERVER", "WATER_DEPT", "X_COORD", "Y_COORD"})
    EXPECT_GE(hab().fieldIndex(field), 0) << field;
  const DbfField& depth = hab().fields()[static_cast<size_t>(hab().fieldIndex("WATER_DEPT"))];
  EXPECT_EQ(depth.type, 'N');
  EXPECT_EQ(depth.length, 12);
  EXPECT_EQ(depth.decimals, 6);
  for (const char* field : {"SOCIABILIT", "VITALITY", "PHENOLOGY"})
    EXPECT_GE(abu().fieldIndex(field), 0) << field;
  // Relevé 1 exists: left as it was, with its species.
  Row one = header(1);
  // These four columns did not exist when the snapshot was taken, so they are dropped before the
  // comparison. What remains includes the remarks.
  one.erase("OBSERVER"), one.erase("WATER_DEPT"), one.erase("X_COORD"), one.erase("Y_COORD");
  EXPECT_EQ(one, before);
  EXPECT_EQ(species(1).size(), beforeSpecies.size());
  // Relevé 61 is new.
  const Row added = header(61);
  ASSERT_FALSE(added.empty());
  EXPECT_EQ(added.at("DATE"), "20250615");
  EXPECT_EQ(added.at("SYNTAXON"), "CALLUNOULIC");
  // 120 m is beyond what the field takes: capped at 99.99, which WIDTH (N 5,1) holds as 100.0.
  EXPECT_EQ(added.at("WIDTH"), std::to_string(100.0));
  // The tables hold OEM text, hence the conversion; the expected string is ANSI, where EB is an e
  // with diaeresis.
  EXPECT_EQ(codepage::oemToAnsi(added.at("OBSERVER")), "Zo\xEB & Piet \"de Boer\"");
  EXPECT_EQ(added.at("WATER_DEPT"), std::to_string(12.5));
  EXPECT_EQ(added.at("remarks"), kRemark61);
  // The header field takes the first 56 characters, which end within a word here: "Drosera
  // rotundif".
  EXPECT_EQ(added.at("REMARKS"), xbase_text::trim(kRemark61.substr(0, 56)));
  const std::map<long, Row> found = species(61);
  EXPECT_EQ(found.size(), 4u);
  EXPECT_EQ(found.at(55).at("SOCIABILIT"), "1");
  // Numbers outside 1..999999 are logged, not written.
  EXPECT_TRUE(header(0).empty());
  EXPECT_TRUE(header(1234567).empty());
  // The log's column for the relevé number shows 0 but stays blank for 1234567, which then appears
  // in the message instead.
  std::vector<std::string> logged;
  for (const ErrorLine& line : log->Lines())
    logged.push_back(xbase_text::trim(line.releveNr) + ": " + line.message);
  EXPECT_EQ(logged, (std::vector<std::string>{"0: Releve number not valid", ": Releve number not valid (1234567)"}));
  EXPECT_EQ(headerCount(), 61);
}

TEST_F(ImpXmlCe, CoversKeepTheirValuesOnThePercentageScale)
{
  ASSERT_TRUE(IMPORTXMLCE(fixture(), false, true));
  const std::map<long, Row> found = species(61);
  TCOVER cover(OGLOBAL()->aCoverScales);
  // Code2Num reads a code by the scale chosen with Set, so the scale has to be set before the
  // cases are checked.
  ASSERT_TRUE(cover.Set("00"));
  // The stored code has room for two characters: 0.3 loses its leading zero and becomes .3, 100
  // becomes 9X and 0.05 becomes %5. The value is what Code2Num must give back for the code.
  struct Case
  {
    long species;
    const char* stored;
    double value;
  };
  // A two-character code holds 12.5 as its nearest whole percentage.
  for (const Case& c : {Case{55, ".3", 0.3}, Case{56, "13", 13}, Case{89, "9X", 100}, Case{84, "%5", 0.05}}) {
    SCOPED_TRACE(c.stored);
    ASSERT_TRUE(found.count(c.species));
    EXPECT_EQ(found.at(c.species).at("COVER_CODE"), c.stored);
    EXPECT_DOUBLE_EQ(cover.Code2Num(found.at(c.species).at("COVER_CODE")), c.value);
  }
}

TEST_F(ImpXmlCe, OverwriteRefillsTheSentFieldsAndKeepsTheOthers)
{
  ASSERT_TRUE(IMPORTXMLCE(fixture(), true, true));
  const Row one = header(1);
  EXPECT_EQ(one.at("DATE"), "20250614");
  EXPECT_EQ(one.at("SYNTAXON"), "ERICION");
  EXPECT_EQ(one.at("ALTITUDE"), std::to_string(25.0));
  EXPECT_EQ(one.at("OBSERVER"), "Jan de Vries");
  EXPECT_EQ(one.at("remarks"), "Revisited after the burn;\r\nheather regrowing");
  // What the file does not carry stays.
  for (const char* kept : {"KM_HOK_X", "KM_HOK_Y", "AUTHOR", "REFERENCE", "TABLE_NR", "NR_IN_TAB", "LONGITUDE"})
    EXPECT_EQ(one.at(kept), before.at(kept)) << kept;
  // Its species are those of the file.
  const std::map<long, Row> found = species(1);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found.at(55).at("COVER_CODE"), "2a");
  EXPECT_EQ(found.at(103).at("COVER_CODE"), "3");
  // The provenance records the change.
  TableStatus status;
  // Opened under an alias of its own, beside the database that is still open.
  auto admin = WorkArea::open(entry.folder + "qdadmin.dbf", "look", {true, true}, status);
  ASSERT_TRUE(admin);
  // If several records name relevé 1, the last one decides.
  bool updated = false;
  for (admin->goTop(); !admin->eof(); admin->skip())
    if (static_cast<long>(admin->getDouble("RELEVE_NR")) == 1)
      updated = admin->getDate("MOD_DATE") == XDate::today();
  EXPECT_TRUE(updated);
  // The total is that of the run that skips relevé 1, so overwriting adds no second header for it.
  EXPECT_EQ(headerCount(), 61);
}

TEST_F(ImpXmlCe, OtherWellFormedLayoutsReadTheSame)
{
  const std::string lines = TempDir::read(fixture());
  // All on one line, without the per-field wrappers of the dictionary.
  std::string compact;
  // Line ends vanish inside the text of an element too, which is why the remark gets its break
  // back as a character reference below.
  for (const char c : lines)
    if (c != '\r' && c != '\n')
      compact += c;
  compact = std::regex_replace(compact, std::regex(R"(>\s+<)"), "><");
  // This finds its pattern only once the blanks between the tags are gone. It joins neighbouring
  // definitions, so that one dictionary element carries several fields in a row.
  compact = std::regex_replace(compact, std::regex("</dictionary><dictionary>"), "");
  // The remarks' line break as a character reference, a comment and a CDATA section.
  compact = std::regex_replace(compact, std::regex("burn;"), "burn;&#10;<!-- note -->");
  compact = std::regex_replace(compact, std::regex("<syntaxon>ERICION</syntaxon>"),
                               "<syntaxon><![CDATA[ERICION]]></syntaxon>");
  struct Layout
  {
    const char* name;
    std::string text;
  };
  // Both layouts go into the same database, so the second import meets relevé 61 already there;
  // overwriting makes it take the file's data again instead of skipping them.
  for (const Layout& layout : {Layout{"lines", lines}, Layout{"compact", compact}}) {
    SCOPED_TRACE(layout.name);
    const std::string file = dir.write(std::string(layout.name) + ".xml", layout.text);
    ASSERT_TRUE(IMPORTXMLCE(file, true, false));
    const Row one = header(1);
    EXPECT_EQ(one.at("SYNTAXON"), "ERICION");
    EXPECT_EQ(one.at("OBSERVER"), "Jan de Vries");
    // The 26 characters are the 25 of the first line and a CR. In the compact text the break was a
    // lone line feed, so this shows that a CR is put before it.
    EXPECT_EQ(one.at("remarks").substr(0, 26), "Revisited after the burn;\r");
    EXPECT_EQ(species(1).size(), 2u);
    EXPECT_EQ(species(61).size(), 4u);
  }
}

TEST_F(ImpXmlCe, IllegalFieldDefinitionsAreRefusedWithNothingWritten)
{
  const std::string good = TempDir::read(fixture());
  struct Case
  {
    const char* from;
    const char* to;
  };
  // One definition is spoilt at a time: a hyphen in a field name, a name that starts with a digit,
  // a name that clashes once shortened, a length of 300 where 254 is the limit, and a length that
  // is not a number.
  const Case cases[] = {
      {"<name>observer</name>", "<name>obs-erver</name>"},
      {"<name>observer</name>", "<name>1observer</name>"},
      // The same name as water_depth once cut to ten characters.
      {"<name>observer</name>", "<name>water_depth2</name>"},
      {"<name>observer</name>\r\n    <type>nvarchar</type>\r\n    <length>30</length>",
       "<name>observer</name>\r\n    <type>nvarchar</type>\r\n    <length>300</length>"},
      {"<name>water_depth</name>\r\n    <type>float</type>\r\n    <length>5</length>",
       "<name>water_depth</name>\r\n    <type>float</type>\r\n    <length>x5</length>"},
  };
  // Taken once before the loop, so a change made by one of the refused files would also show in
  // the later rounds.
  const std::string was = tables();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    std::string text = good;
    const size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::strlen(c.from), c.to);
    // Without this the stop texts of earlier rounds would add up, and the count of one would fail.
    ui.clear();
    EXPECT_FALSE(IMPORTXMLCE(dir.write("bad.xml", text), false, true));
    ASSERT_EQ(ui.texts("stop").size(), 1u);
    EXPECT_NE(ui.texts("stop")[0].find("The QuadrellCE file defines"), std::string::npos) << ui.texts("stop")[0];
    EXPECT_EQ(tables(), was);
  }
}

// Checks the conversion of single definitions, without a database. Names are trimmed, put in
// capitals and cut to ten characters. A float gets six decimals and a wider field than was asked
// for: length 5 becomes N 12,6 and length 12 becomes N 15,6. Text may be 254 long but not 255, and
// an int of 21 digits is refused.
TEST(ImpXmlCeFields, DefinitionsBecomeTableFieldsOrAreRefused)
{
  struct Case
  {
    const char* name;
    const char* type;
    const char* length;
    std::optional<DbfField> expected;
  };
  const Case cases[] = {
      {"observer", "nvarchar", "30", DbfField{"OBSERVER", 'C', 30, 0}},
      {"water_depth ", "float", "5", DbfField{"WATER_DEPT", 'N', 12, 6}},
      {"x_coord", "float", "12", DbfField{"X_COORD", 'N', 15, 6}},
      {"count", "int", "4", DbfField{"COUNT", 'N', 4, 0}},
      {"note", "ntext", "200", DbfField{"NOTE", 'C', 200, 0}},  // unknown types are text
      {"note", "blob", "254", DbfField{"NOTE", 'C', 254, 0}},
      {"note", "nvarchar", "255", std::nullopt},
      {"count", "int", "21", std::nullopt},
      {"count", "int", "0", std::nullopt},
      {"count", "int", "", std::nullopt},
      {"_hidden", "int", "3", std::nullopt},
      {"na me", "int", "3", std::nullopt},
      {"", "int", "3", std::nullopt},
      {"g\xE9n", "nvarchar", "3", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.type + " " + c.length);
    std::string why;
    const std::optional<DbfField> field = imp_xml_ce::tableField(c.name, c.type, c.length, why);
    // Stops unless both sides agree, so that the expected value can be dereferenced below.
    ASSERT_EQ(field.has_value(), c.expected.has_value());
    if (!field) {
      EXPECT_FALSE(why.empty());
      continue;
    }
    EXPECT_EQ(field->name, c.expected->name);
    EXPECT_EQ(field->type, c.expected->type);
    EXPECT_EQ(field->length, c.expected->length);
    EXPECT_EQ(field->decimals, c.expected->decimals);
  }
}

TEST_F(ImpXmlCe, DamagedOrForeignFilesAreRefusedWithNothingWritten)
{
  const std::string good = TempDir::read(fixture());
  const std::string damaged = "The QuadrellCE file is damaged or incomplete";
  struct Case
  {
    const char* name;
    std::string text;
    std::string stop;  // the beginning of the stop text
  };
  // The binary case gives its length because the leading NUL would otherwise end the string at
  // once. The 13 bytes are the four codes, the eight characters after them and the literal's
  // closing NUL.
  const std::vector<Case> cases = {
      {"empty", "", damaged},
      {"binary", std::string("\x00\x01\xFF\xFE garbage", 13), damaged},
      {"text", "relevé 1; Calluna 3", damaged},
      {"other root", "<?xml version=\"1.0\"?>\r\n<Plot_package>\r\n<dictionary/>\r\n</Plot_package>\r\n",
       "This is NOT a QuadrellCE export file"},
      {"no dictionary", "<NewDataSet>\r\n<plots>\r\n<releve_nr>70</releve_nr>\r\n</plots>\r\n</NewDataSet>\r\n",
       "This is NOT a proper QuadrellCE export file (dictionary is missing)"},
      {"unclosed", good.substr(0, good.find("</NewDataSet>")), damaged},
      {"bad nesting", std::regex_replace(good, std::regex("</plots>"), "</opnamen>"), damaged},
      {"undefined entity", std::regex_replace(good, std::regex("Jan de Vries"), "Jan &deVries;"), damaged},
  };
  const std::string was = tables();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.clear();
    EXPECT_FALSE(IMPORTXMLCE(dir.write("damaged.xml", c.text), false, true));
    ASSERT_EQ(ui.texts("stop").size(), 1u);
    // The message may go on after the part given in the case, so just its beginning is compared.
    EXPECT_EQ(ui.texts("stop")[0].substr(0, c.stop.size()), c.stop) << ui.texts("stop")[0];
    EXPECT_EQ(tables(), was);
  }
  // A file that cannot be opened has a message of its own with the path in it, and does not count
  // as damaged.
  ui.clear();
  EXPECT_FALSE(IMPORTXMLCE(dir.path() + "missing.xml", false, true));
  EXPECT_EQ(ui.texts("stop"), std::vector<std::string>{"Unable to open '" + dir.path() + "missing.xml'"});
}

TEST_F(ImpXmlCe, EveryTruncationAndRandomDamageIsReadOrRefusedWhole)
{
  const std::string good = TempDir::read(fixture());
  const std::string was = tables();
  // Trailing line ends are left out because a file cut there is still complete. Below this length
  // at least the last character of the closing tag is missing, so each cut has to be refused.
  const size_t end = good.find_last_not_of("\r\n") + 1;
  for (size_t length = 0; length < end; length += 7) {
    SCOPED_TRACE("truncated to " + std::to_string(length));
    ui.clear();
    EXPECT_FALSE(IMPORTXMLCE(dir.write("cut.xml", good.substr(0, length)), false, true));
    ASSERT_EQ(ui.texts("stop").size(), 1u);
    ASSERT_EQ(tables(), was);
  }
  // The fixed seed gives the same damage at each run, so a failing round can be repeated.
  std::mt19937 random(35);
  for (int round = 0; round < 200; ++round) {
    std::string bad = good;
    // Up to three bytes change, fewer when a position is drawn twice or a byte gets its old value.
    // C++17 evaluates the right-hand side first, so the two draws have a set order.
    for (int flips = 0; flips < 3; ++flips)
      bad[random() % bad.size()] = static_cast<char>(random() % 256);
    SCOPED_TRACE("round " + std::to_string(round));
    ui.clear();
    // Taken anew in each round, because a damaged file that can still be read may add or change
    // records. The name hides the fixture's member before.
    const std::string before = tables();
    if (!IMPORTXMLCE(dir.write("flipped.xml", bad), false, false)) {
      EXPECT_EQ(ui.texts("stop").size(), 1u);
      ASSERT_EQ(tables(), before);
    }
  }
}

TEST_F(ImpXmlCe, MonitoringNetworkDatabasesTakeTheNetworksDictionary)
{
  std::string text = TempDir::read(fixture());
  std::string network;
  for (const char* name : {"fgr", "begr_type", "beheer1", "beheer2", "pq_nr", "startjaar"})
    network += std::string("  <dictionary>\r\n    <name>") + name +
               "</name>\r\n    <type>nvarchar</type>\r\n    <length>10</length>\r\n  </dictionary>\r\n";
  // The search starts behind water_depth, so an earlier definition of releve_nr is not taken. The
  // one found opens the species fields, and inserting in front of it adds the network's fields to
  // those of the header.
  const size_t species = text.find("  <dictionary>\r\n    <name>releve_nr</name>", text.find("<name>water_depth</name>"));
  ASSERT_NE(species, std::string::npos);
  text.insert(species, network);
  const std::string file = dir.write("network.xml", text);
  DbSettings settings;
  // Without the network's dictionary in the installation nothing changes.
  ASSERT_TRUE(IMPORTXMLCE(file, false, true));
  ASSERT_TRUE(readDbSettings(entry.folder, settings));
  EXPECT_EQ(settings.dictionary, "");
  // With it, the database is set to it and open again.
  const std::string popup = OACCESS()->cPopUpDir;
  // The folder is made before the loop walks through its parent, so the loop meets it there and
  // passes over it, as it is not a regular file. The copies give the network's dictionary its own
  // set of tables.
  fs::create_directories(popup + "lmf");
  for (const auto& item : fs::directory_iterator(popup))
    if (item.is_regular_file())
      fs::copy_file(item.path(), popup + "lmf/" + item.path().filename().string());
  // Overwriting this time, as the first import has already added relevé 61.
  ASSERT_TRUE(IMPORTXMLCE(file, true, true));
  ASSERT_TRUE(readDbSettings(entry.folder, settings));
  EXPECT_EQ(settings.dictionary, "Lmf");
  ASSERT_EQ(OGLOBAL()->aDbfSels.size(), 1u);
  EXPECT_EQ(OGLOBAL()->aDbfSels.front().dictionary, "Lmf");
  EXPECT_NE(Workspace::instance().area("hab"), nullptr);
  EXPECT_FALSE(header(61).empty());
  EXPECT_EQ(ui.texts("stop"), std::vector<std::string>{});
}
