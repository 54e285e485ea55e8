/*
 * Runs the whole handheld export against a demo installation and compares the XML text it leaves
 * on disk, then tries the small conversion helpers on their own. The fixture opens the demo
 * database, lists it in the global settings and points the hand-over folder at a temporary
 * directory. A test edits tables, selects relevés and sets options, and then calls run(), which
 * exports and returns the file's bytes. That text is a snapshot, so edits and selections have to
 * come first. Most checks search for literal fragments, line ends and attribute order included,
 * while xmllint judges whether the file is well-formed.
 */
#include "exchange/exp_xml_ce.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <tuple>

#include <gtest/gtest.h>

#include "databases/opendatabase.h"
#include "demo_installation.h"
#include "exchange/handheld_project_writer.h"
#include "foundation/settings/global.h"
#include "foundation/office/transfer_tool.h"
#include "foundation/tables/workspace.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "platform/table/xdate.h"
#include "import/extenddbase.h"
#include "releves/remarks.h"
#include "releves/selection.h"
#include "species/eco_config.h"
#include "species/flora.h"
#include "temp_dir.h"
#include "test_ui.h"
#include "environment_value.h"
#include "xml_checks.h"

namespace fs = std::filesystem;

namespace {

// Replaces the creation date by a star, so the golden file does not depend on the day of the run:
// creationdate="2024/05/01" becomes creationdate="*". The pattern ends at the next quote, which
// leaves the rest of the line open to comparison.
std::string masked(const std::string& xml)
{
  static const std::regex kToday(R"re(creationdate="[^"]*")re");
  return std::regex_replace(xml, kToday, "creationdate=\"*\"");
}

// The folder, made when missing.
std::string madeFolder(const std::string& path)
{
  fs::create_directories(path);
  return path;
}

// The demo installation with its database open and a hand-over folder of its own.
class ExpXmlCe : public ::testing::Test
{
protected:
  // A failed assertion here keeps the test body from running, so the tests can count on an open
  // database. The entry joins the global list after the database has opened.
  void SetUp() override
  {
    ASSERT_TRUE(demo.ok) << demo.error;
    DbEntry entry = demo.demo();
    ASSERT_TRUE(OPENDATABASE_(entry));
    OGLOBAL()->aDbfSels = {entry};
    options.folder = dir.path();
  }
  // Changes the demo's header table (the database closed around it).
  void editHeader(long releveNr, const std::function<void(WorkArea&)>& edit)
  {
    // Edits through the area that is already open: the walk starts at the first record in
    // releve_nr order and stops at the wanted number or past the end.
    WorkArea* hab = Workspace::instance().area("hab");
    hab->setOrder("releve_nr");
    hab->goTop();
    while (!hab->eof() && static_cast<long>(hab->getDouble("RELEVE_NR")) != releveNr)
      hab->skip();
    // An unknown number leaves the area past its last record, with nothing to lock or edit. The
    // assertion returns from this helper alone; the calling test is marked as failed but goes on.
    ASSERT_FALSE(hab->eof());
    // The record stays locked from before the edit until after the commit, so the change is
    // written before the lock is given up.
    ASSERT_TRUE(hab->lockRecord().isOk());
    edit(*hab);
    hab->commit();
    hab->unlock();
  }
  std::string run(Meter& meter)
  {
    // An empty path means that no file was delivered, as after a cancel. It becomes an empty text
    // here, which tests can assert on, instead of an attempt to read a file without a name.
    const std::string path = EXP_XML_CE(meter, options);
    return path.empty() ? std::string() : TempDir::read(path);
  }
  std::string run()
  {
    SilentMeter meter;
    return run(meter);
  }

  // The order of these members matters, because they are built from top to bottom: dir must exist
  // before tmp and demo, whose initialisers ask for its path, and the environment is set before
  // the installation is made. The user name returns in the temporary folder, tmp/quadrell-tester/,
  // which the cancel test relies on.
  const EnvironmentValue user{"USER", "tester"};
  const EnvironmentValue logname{"LOGNAME", "tester"};
  TempDir dir;
  const EnvironmentValue tmp{"TMP", madeFolder(dir.path() + "tmp")};
  TestUi ui;
  DemoInstallation demo{dir.path() + "install/"};
  XmlCeOptions options;
};

} // namespace

TEST_F(ExpXmlCe, DemoDatabaseMatchesTheGoldenFile)
{
  demo.select();
  const std::string written = masked(run());
  // Stops before the golden file can be touched; otherwise a failed export could be stored as the
  // new expectation.
  ASSERT_FALSE(written.empty());
  EXPECT_TRUE(xmllintAccepts(dir.path() + kHandheldProjectFile));
  EXPECT_EQ(count(written, "<releve database=\"Demo\">"), 60u);
  const std::string golden = testDataDir() + "export/exp_xml_ce/demo.xml";
  // The variable's presence is enough, whatever its value. The masked text then becomes the golden
  // file, and the comparison below reads it back. The stream is a temporary that closes at the end
  // of its statement, so the text is on disk by then.
  if (std::getenv("UPDATE_GOLDEN")) {
    fs::create_directories(fs::path(golden).parent_path());
    std::ofstream(golden, std::ios::binary) << written;
  }
  EXPECT_EQ(written, TempDir::read(golden));
  // The .part name may not outlive a finished export.
  EXPECT_FALSE(fs::exists(dir.path() + kHandheldProjectFile + ".part"));
  // Comparing the whole list also proves that no second alert was shown.
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Copy the QdexportCE.XML file from the folder '" + dir.path() +
                                                        "' on the desktop computer\r\nto the '..\\QuadrellCE\\Import' "
                                                        "folder on the PocketPC"});
}

TEST_F(ExpXmlCe, EmptySelectionGivesListsAndDictionaryOnly)
{
  // No select() call comes before this, so the export runs without a single relevé.
  const std::string written = run();
  ASSERT_FALSE(written.empty());
  EXPECT_TRUE(xmllintAccepts(dir.path() + kHandheldProjectFile));
  // The end of the relevé list must follow the creation date directly, which proves that nothing
  // was written in between. The date is not masked here and has to be today's.
  EXPECT_NE(written.find("creationdate=\"" + XDate::today().text() + "\">\r\n</releves>\r\n<coverscaledata>\r\n"),
            std::string::npos);
  EXPECT_EQ(count(written, "<record methodid=\"00\""), 118u);
  EXPECT_EQ(count(written, "<record methodid=\"99\""), 0u);
  // Three of these fragments join a closing tag to the next opening tag, so they fix the order of
  // the sections as well as their presence.
  for (const char* element : {"<layers>", "<sociability>", "<vitality>", "<phenology>", "</lookup_tables>",
                              "</header><species>", "</species><coverscaledata>", "</specieslist></dictionary>"})
    EXPECT_NE(written.find(element), std::string::npos) << element;
  EXPECT_NE(written.find("<record id=\"1\" desc=\"1 - Tree layer (high)\"/>"), std::string::npos);
  // The header fields of the open database are described by their menu
  // texts (the dictionary's short captions), the coordinates in metres.
  EXPECT_NE(written.find("<record name=\"x_coord\""), std::string::npos);
  EXPECT_NE(written.find("desc=\"X (m)\""), std::string::npos);
  EXPECT_NE(written.find("<record name=\"latitude\""), std::string::npos);
  // Both names are among those for which leftOut() answers true, so they may not appear as header
  // fields.
  EXPECT_EQ(written.find("name=\"reference\""), std::string::npos);
  EXPECT_EQ(written.find("name=\"table_nr\""), std::string::npos);
}

TEST_F(ExpXmlCe, TextsAreConvertedAndEscapedForTheDeclaredEncoding)
{
  // The tables hold the OEM code page: 0x82 is "é" there.
  editHeader(2, [](WorkArea& hab) {
    hab.putString("SYNTAXON", "O'N \"J\"<&>");
    // Three things are tried at once: the OEM byte, runs of spaces, which come out as one space,
    // and a line break, which must survive.
    hab.putString("REMARKS", "Caf\x82   au  lait\r\nnext");
  });
  demo.select({2});
  // One remark under three encodings. Windows-1252 and ISO-8859-2 both hold é as byte E9;
  // ISO-8859-5 has no such letter, so the file must carry a character reference with number 233,
  // the decimal form of E9.
  struct Case
  {
    const char* characterSet;
    std::string remark;  // the remark's bytes in the file
  };
  // The line break stays in the value, as character references.
  for (const Case& c : {Case{"Windows-1252 (Latin 1)", "Caf\xE9 au lait&#13;&#10;next"},
                        Case{"ISO-8859-2 (Central European)", "Caf\xE9 au lait&#13;&#10;next"},
                        Case{"ISO-8859-5 (Cyrillic)", "Caf&#233; au lait&#13;&#10;next"}}) {
    SCOPED_TRACE(c.characterSet);
    // The other options and the selection stay as they are from round to round. Each export writes
    // to the same path, so the file has to be checked before the next round.
    options.characterSet = c.characterSet;
    const std::string written = run();
    const std::string path = dir.path() + kHandheldProjectFile;
    EXPECT_TRUE(xmllintAccepts(path));
    EXPECT_NE(written.find("syntaxon=\"O&apos;N &quot;J&quot;&lt;&amp;&gt;\""), std::string::npos);
    EXPECT_NE(written.find("remarks=\"" + c.remark + "\""), std::string::npos);
    // The raw bytes were checked above; here a parser reads them back as UTF-8, which must give
    // the original text. The line break gets through because it was written as references: a
    // parser turns a literal line end in an attribute into a space.
    EXPECT_EQ(xmllintValue(path, "//releve/header/record/@syntaxon"), "O'N \"J\"<&>");
    EXPECT_EQ(xmllintValue(path, "//releve/header/record/@remarks"), "Caf\xC3\xA9 au lait\r\nnext");
    // The literal is split in two because 5 is a hexadecimal digit and would otherwise be taken
    // into the escape before it.
    EXPECT_EQ(xmllintValue(path, "//sociability/record[6]/@id"), "1\xE2\x80\xA6" "5");
  }
}

TEST_F(ExpXmlCe, HeaderValuesFollowTheirFieldRules)
{
  editHeader(3, [](WorkArea& hab) {
    // Dates fill eight characters. A year alone is completed to 1 January, and the fully blank
    // date of relevé 4 becomes 1901/01/01.
    hab.putString("DATE", "1998    ");
    hab.putDouble("ALTITUDE", 0);
    // The grid position is stored in kilometres and sent in metres: 151.5 becomes 151500. The zero
    // altitude above is sent as an empty value, not as 0.
    hab.putDouble("KM_HOK_X", 151.5);
  });
  editHeader(4, [](WorkArea& hab) { hab.putString("DATE", "        "); });
  demo.select({3, 4});
  options.headerOnly = true;
  const std::string written = run();
  EXPECT_NE(written.find("date=\"1998/01/01\" "), std::string::npos);
  EXPECT_NE(written.find("date=\"1901/01/01\" "), std::string::npos);
  EXPECT_NE(written.find("x_coord=\"151500\" "), std::string::npos);
  EXPECT_NE(written.find("altitude=\"\" "), std::string::npos);
  // With headerOnly the species element is still there but empty, once for each of the two
  // selected relevés.
  EXPECT_EQ(count(written, "<species>\r\n</species>"), 2u);
}

TEST_F(ExpXmlCe, SpeciesAreWrittenOncePerLayer)
{
  // Relevé 5 gets one species twice in its layer and once more in another layer.
  WorkArea* abu = Workspace::instance().area("abu");
  abu->clearScope();
  // Three records with the same species and cover, two of them in layer 6: the export must bring
  // them down to two, one per layer.
  for (const int layer : {6, 6, 4}) {
    // Appending takes a lock on the whole file, where editHeader() locks a single record. It is
    // released after each commit and taken again for the next record.
    ASSERT_TRUE(abu->lockFile().isOk());
    abu->appendBlank();
    abu->putDouble("RELEVE_NR", 5);
    abu->putDouble("SPECIES_NR", 55);
    abu->putString("COVER_CODE", "1");
    abu->putDouble("LAYER", layer);
    abu->commit();
    abu->unlock();
  }
  demo.select({5});
  options.includeSpeciesList = false;
  const std::string written = run();
  EXPECT_EQ(count(written, "<record species_nr=\"55\" cover=\"1\" layer=\"6\" />"), 1u);
  EXPECT_EQ(count(written, "<record species_nr=\"55\" cover=\"1\" layer=\"4\" />"), 1u);
  EXPECT_EQ(written.find("<specieslist>"), std::string::npos);
}

TEST_F(ExpXmlCe, CancelledExportLeavesNoFileAndStartsNothing)
{
  demo.select();
  // The transfer tool is replaced by a script that appends its first argument to this file. If the
  // file is missing, the tool was never started; otherwise it has one line per start.
  const std::string recorder = dir.path() + "ran.txt";
  transfer_tool::programPath() = dir.write("recorder.sh", "#!/bin/sh\necho \"$1\" >> '" + recorder + "'\n");
  // The script needs execute permission to be started as a program.
  fs::permissions(transfer_tool::programPath(), fs::perms::owner_all);
  const std::string handover = OGLOBAL()->cTempDir;
  const std::string stray = dir.write("tmp/quadrell-tester/other.xml", "<x/>");
  // Makes sure the stray file really lies in the hand-over folder, or its survival would prove
  // nothing. parent_path() drops the final slash, so it is added again.
  ASSERT_EQ(fs::path(stray).parent_path().string() + "/", handover);
  options.copyToDevice = true;
  // Cancels at the first reported position above 10, so the export is stopped during its walk and
  // not before it.
  CancellingMeter meter(10);
  EXPECT_EQ(EXP_XML_CE(meter, options), "");
  EXPECT_FALSE(fs::exists(handover + kHandheldProjectFile));
  EXPECT_FALSE(fs::exists(handover + kHandheldProjectFile + ".part"));
  EXPECT_FALSE(fs::exists(recorder));
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{});
  EXPECT_TRUE(fs::exists(stray));
  // Uncancelled, the tool is started once with "export" and the stray file stays.
  SilentMeter whole;
  // With copyToDevice set, the result goes to the temporary hand-over folder instead of
  // options.folder.
  EXPECT_EQ(EXP_XML_CE(whole, options), handover + kHandheldProjectFile);
  EXPECT_EQ(TempDir::read(recorder), "export\n");
  EXPECT_TRUE(fs::exists(stray));
}

TEST(ExpXmlCeHelpers, DatesLayersNamesAndNumbers)
{
  // Year, month and day are completed separately: a blank or zero month or day becomes 01 and a
  // blank year 1901, so a date without a year, "    0715", still keeps its 07/15.
  const std::pair<std::string, std::string> dates[] = {
      {"20240501", "2024/05/01"}, {"2024    ", "2024/01/01"}, {"        ", "1901/01/01"},
      {"20240000", "2024/01/01"}, {"    0715", "1901/07/15"}, {"", "1901/01/01"}};
  for (const auto& [stored, shown] : dates)
    EXPECT_EQ(xml_ce::dateText(stored), shown) << stored;
  // Just the last bracketed code goes, along with a dash left hanging before it. Earlier brackets
  // belong to the description, as in "Seedling (< 1 year) (sl)".
  const std::pair<std::string, std::string> layers[] = {{"1 - Tree layer (high) (t1)", "1 - Tree layer (high)"},
                                                        {"0 - No layer", "0 - No layer"},
                                                        {"1 - Boomlaag - (bl)", "1 - Boomlaag"},
                                                        {"8 - Seedling (< 1 year) (sl)", "8 - Seedling (< 1 year)"}};
  for (const auto& [label, shown] : layers)
    EXPECT_EQ(xml_ce::layerDescription(label), shown) << label;
  struct Native
  {
    const char* name;
    const char* genus;
    const char* species;
  };
  // The last word becomes the genus with a capital and the words before it the species in lower
  // case: "Grote en kleine klaver" gives "Klaver" and "grote en kleine". A lone word gets
  // "(soort)". A bracketed ending is not taken for the genus but moves to the species part, where
  // "(G)" is written out as "(genus)"; brackets in the middle stay in place.
  for (const Native& n : {Native{"Gewone struikhei", "Struikhei", "gewone"}, Native{"Struikhei", "Struikhei", "(soort)"},
                          Native{"Zegge (G)", "Zegge", "(genus)"}, Native{"Grote en kleine klaver", "Klaver", "grote en kleine"},
                          Native{"Gewone s.l. vlier", "Vlier", "gewone s.l."}, Native{"Rode (dood) bosbes", "Bosbes", "rode (dood)"},
                          Native{"Kleine (overig) ", "Kleine", "(overig)"}, Native{"Echte kamille (var)", "Kamille", "echte (var)"}}) {
    SCOPED_TRACE(n.name);
    const auto [genus, species] = xml_ce::nativeParts(n.name);
    EXPECT_EQ(genus, n.genus);
    EXPECT_EQ(species, n.species);
  }
  EXPECT_EQ(EXTRACTNUMBER(XbValue::number(7.25)), "7.25");
  EXPECT_EQ(EXTRACTNUMBER(XbValue::number(12)), "12");
  // From a text the number inside is taken, without the words around it; a text without digits
  // gives an empty string, not 0.
  EXPECT_EQ(EXTRACTNUMBER(XbValue::text("pH 5.5 (mean)")), "5.5");
  EXPECT_EQ(EXTRACTNUMBER(XbValue::text("x")), "");
  // Whole names only: short names that occur inside the left-out names stay in.
  for (const char* name : {"utm", "reference", "table_nr", "nr_in_tab"})
    EXPECT_TRUE(xml_ce::leftOut(name)) << name;
  for (const char* name : {"nr", "ref", "table", "tm", "in"})
    EXPECT_FALSE(xml_ce::leftOut(name)) << name;
  // The caller supplies the encoding with its quotes; the function adds none.
  EXPECT_EQ(XMLHEADER("\"ISO-8859-1\""), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
}

TEST(ExpXmlCeHelpers, OnlyTheExportsOwnFilesAreErased)
{
  TempDir dir;
  // The first two names must go, which shows that case is ignored and that the .part file counts
  // as the export's own. The .bak name begins like the first and must stay, so a matching start is
  // not enough.
  for (const char* name : {"qdexportce.xml", "QDEXPORTCE.XML.part", "releves_1.xml", "other.xml", "qdexportce.xml.bak"})
    dir.write(name, "x");
  DELETEXMLFILES(dir.path());
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path()))
    left.push_back(entry.path().filename().string());
  // A directory is listed in no fixed order, so the names are sorted before comparing.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"other.xml", "qdexportce.xml.bak", "releves_1.xml"}));
}

TEST_F(ExpXmlCe, EcologicalValuesOfTheSelectedFieldsJoinTheSpecies)
{
  FLORA* flora = OFLORA();
  const std::string folder = flora->flags().cPath;
  // F is numeric, R holds text and N is never selected below, so it must leave no trace in the
  // output.
  const std::vector<DbfField> fields{{"SPECIES_NR", 'N', 5, 0}, {"F", 'N', 4, 1}, {"R", 'C', 5, 0}, {"N", 'N', 2, 0}};
  ASSERT_TRUE(WorkArea::create(folder + "zudidedo.dbf", fields).isOk());
  {
    TableStatus status;
    auto eco = WorkArea::open(folder + "zudidedo.dbf", "fill", {false, false}, status);
    ASSERT_TRUE(eco);
    // Species 2 separates zero from empty: its F of 0 is written as eco01="0", while its empty R
    // gives no attribute at all. For species 1 the number is taken out of the text, so "x5.2y"
    // becomes 5.2.
    for (const auto& [number, f, r] : {std::tuple{1, 7.5, "x5.2y"}, std::tuple{2, 0.0, ""}}) {
      eco->appendBlank();
      eco->putDouble("SPECIES_NR", number);
      eco->putDouble("F", f);
      eco->putString("R", r);
    }
    eco->close();
  }
  EcoConfiguration config = alignEcoConfig({}, fields);
  // The entries are addressed by field position: 0 is the species number, 1 is F and 2 is R.
  config[0].key = true;
  config[1].calculate = config[2].calculate = true;
  config[1].shortAlias = "F   ";
  config[2].shortAlias = "R   ";
  ASSERT_TRUE(writeEcoConfig(folder + "zudidedo.set", config));
  // Makes the table five seconds older than its configuration, since two files written in quick
  // succession could otherwise carry the same time.
  fs::last_write_time(folder + "zudidedo.dbf", fs::last_write_time(folder + "zudidedo.set") - std::chrono::seconds(5));
  options.ecological = true;
  const std::string written = run();
  EXPECT_TRUE(xmllintAccepts(dir.path() + kHandheldProjectFile));
  // The ids count the selected fields, and the same numbers return in the attribute names eco01
  // and eco02. The padding of the aliases is gone.
  EXPECT_NE(written.find("<zudidedo>\r\n<record id=\"01\" desc=\"F\"/>\r\n<record id=\"02\" desc=\"R\"/>\r\n</zudidedo>\r\n"
                         "</lookup_tables>"),
            std::string::npos);
  EXPECT_NE(written.find("<record species_nr=\"1\" genus=\"Quercus\" species=\"robur\" group=\"1\" eco01=\"7.5\" eco02=\"5.2\"/>"),
            std::string::npos);
  EXPECT_NE(written.find("<record species_nr=\"2\" genus=\"Quercus\" species=\"petraea\" group=\"1\" eco01=\"0\"/>"),
            std::string::npos);
  // Without the option the lookup and the values stay out.
  options.ecological = false;
  EXPECT_EQ(run().find("zudidedo"), std::string::npos);
}

TEST_F(ExpXmlCe, NativeNamesAndSynonymsFollowTheirOptions)
{
  options.names = 2;
  const std::string native = run();
  EXPECT_EQ(native.find("genus=\"Quercus\""), std::string::npos);
  // Species 1 must still be listed, so the missing "Quercus" above comes from another name and not
  // from a dropped record.
  EXPECT_NE(native.find("<record species_nr=\"1\" genus="), std::string::npos);
  options.names = 1;
  // Counts the records that have a genus right after another attribute. Synonyms must raise this
  // count; by how much is left open.
  const size_t without = count(run(), "\" genus=\"");
  options.synonyms = true;
  const size_t with = count(run(), "\" genus=\"");
  EXPECT_GT(with, without);
}

// After a handheld import has added X_COORD and Y_COORD, an older relevé
// with those fields empty still sends its grid position; a filled X_COORD wins.
TEST_F(ExpXmlCe, EmptyOwnCoordinatesFallBackToTheGridKilometres)
{
  // The four decimals declared here explain the expected "120000.5000": a filled field of its own
  // is written with its own decimals.
  ASSERT_TRUE(addMissingFields({{"X_COORD", 'N', 12, 4}, {"Y_COORD", 'N', 12, 4}}));
  struct Case
  {
    long releve;
    double ownX, gridX;
    const char* written;
  };
  // In turn: the own field is empty, so 151.5 km is sent as 151500; both are filled and the own
  // value wins; both are zero and the attribute is empty.
  const Case cases[] = {{3, 0, 151.5, "151500"}, {4, 120000.5, 151.5, "120000.5000"}, {5, 0, 0, ""}};
  for (const Case& c : cases)
    editHeader(c.releve, [&c](WorkArea& hab) {
      hab.putDouble("X_COORD", c.ownX);
      hab.putDouble("KM_HOK_X", c.gridX);
    });
  demo.select({3, 4, 5});
  options.headerOnly = true;
  const std::string written = run();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.releve);
    // The quote after the number keeps relevé 3 from matching 30. If nothing is found, the next
    // search also finds nothing, but substr() would throw, so the assertion has to come before it.
    const size_t record = written.find("<record releve_nr=\"" + std::to_string(c.releve) + "\"");
    const size_t end = written.find("/>", record);
    ASSERT_NE(record, std::string::npos);
    const std::string attributes = written.substr(record, end - record);
    EXPECT_NE(attributes.find(" x_coord=\"" + std::string(c.written) + "\" "), std::string::npos) << attributes;
    // Two table fields can now supply this attribute, and XML forbids the same attribute twice in
    // one element.
    EXPECT_EQ(attributes.find(" x_coord=\"", attributes.find(" x_coord=\"") + 1), std::string::npos) << "one x_coord";
  }
}
