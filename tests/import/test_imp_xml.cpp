/*
 * Exports the demo database to XML, imports the file into a new database and compares the tables
 * of both. Between the two steps many tests change the text of the file, to bring in unknown
 * species, extra fields, foreign codes or plain damage. Copies are closed before their tables are
 * read from disk, and the species mapping dialog is replaced by a function where a test needs the
 * user's choice. Other tests hold locks through a second handle, to see that an import stops when
 * it cannot get them and lets go of its own. The final test checks the import session by itself,
 * without an XML file.
 */
#include "import/imp_xml.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "databases/newdatabase.h"
#include "databases/opendatabase.h"
#include "demo_installation.h"
#include "exchange/exp_xml.h"
#include "export_front/export.h"
#include "foundation/settings/global.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "imp_xml_fixture.h"
#include "import/import_session.h"
#include "import_fixture.h"
#include "import_front/import.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "xml_checks.h"
#include "releves/remarks.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace fs = std::filesystem;

namespace {

// Whether another handle can lock the header, species and remarks tables of
// the database in `folder`, that is, nothing holds their locks.
bool lockableByOthers(const std::string& folder)
{
  // A table that cannot be opened counts as not lockable too. Each lock taken here is released at
  // once, so the probe does not get in the way of the import it looks at.
  for (const char* name : {"qdhabita.dbf", "qdabund.dbf", "remarks.dbf"}) {
    TableStatus status;
    auto other = WorkArea::open(folder + name, "probe", {true, false}, status);
    if (!other || !other->lockFile().isOk())
      return false;
    other->unlock();
  }
  return true;
}

// The plain round trip, in which neither a stop nor an alert may appear.
TEST_F(ImpXml, DemoDatabaseComesBackWithTheSameReleves)
{
  const std::string file = exportDemo();
  ASSERT_FALSE(file.empty());
  const DbEntry copy = emptyDatabase("Copy");
  importFile(file);
  // The text after << is evaluated only when the check fails, and then the list has a first
  // element.
  EXPECT_TRUE(ui.texts("stop").empty()) << ui.texts("stop").front();
  EXPECT_TRUE(ui.texts("alert").empty()) << ui.texts("alert").front();
  // The remarks are read through the open database, so this comes before it is closed.
  EXPECT_EQ(remarks(), sourceRemarks);
  CLOSEDATABASE();
  // The remarks table may split the text over other rows; its text is compared above.
  const std::set<std::string> skip = {"REMARKS"};
  const auto header = table(source.folder + "qdhabita.dbf", skip);
  // Without this check two empty tables would pass as equal.
  ASSERT_FALSE(header.empty());
  // The rows are compared as sets, so their order in the two tables does not matter.
  EXPECT_EQ(asSet(table(copy.folder + "qdhabita.dbf", skip)), asSet(header));
  const auto species = table(source.folder + "qdabund.dbf");
  ASSERT_FALSE(species.empty());
  EXPECT_EQ(asSet(table(copy.folder + "qdabund.dbf")), asSet(species));
}

// Positions the source leaves blank come back blank, as an outside reader
// of the copy's header table sees them; a stored 0 comes back 0.
TEST_F(ImpXml, BlankNumbersComeBackBlank)
{
  {
    TableStatus status;
    // The source itself is edited before the export, so the file is made from these values.
    auto hab = WorkArea::open(source.folder + "qdhabita.dbf", "edit_hab", {false, false}, status);
    ASSERT_TRUE(hab) << status.message();
    for (hab->goTop(); !hab->eof(); hab->skip()) {
      const long n = static_cast<long>(hab->getDouble("RELEVE_NR"));
      ASSERT_TRUE(hab->isBlank("LONGITUDE") && hab->isBlank("LATITUDE")) << "the demo as it is built";
      if (n <= 2) {
        // Relevé 1 gets 5.25 and 52.5, relevé 2 gets a stored 0 for both, and the others stay
        // blank. Exporting 1, 2 and 3 thus covers a value, a zero and a blank.
        hab->putDouble("LONGITUDE", n == 1 ? 5.25 : 0);
        hab->putDouble("LATITUDE", n == 1 ? 52.5 : 0);
      }
      ASSERT_TRUE(hab->commit());
    }
  }
  const std::string file = exportDemo({1, 2, 3});
  ASSERT_FALSE(file.empty());
  const DbEntry copy = emptyDatabase("Copy");
  importFile(file);
  EXPECT_TRUE(ui.texts("stop").empty()) << ui.texts("stop").front();
  CLOSEDATABASE();
  // The script sorts by relevé number, so the output does not depend on the record order. The
  // reader shows a blank number as None and a stored zero as 0.0.
  const std::string script = "import dbf\n"
                             "t = dbf.Table(r'" + copy.folder + "qdhabita.dbf')\n"
                             "t.open()\n"
                             "for r in sorted(t, key=lambda r: r['releve_nr']):\n"
                             "  print(int(r['releve_nr']), r['longitude'], r['latitude'])\n";
  std::string read;
  // Error output is joined to the normal output, so a Python failure shows up in the text of the
  // failed check.
  if (FILE* pipe = ::popen(("/usr/bin/python3 -W ignore " + dir.write("read.py", script) + " 2>&1").c_str(), "r")) {
    char buffer[256];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      read.append(buffer, n);
    ::pclose(pipe);
  }
  EXPECT_EQ(read, "1 5.25 52.5\n2 0.0 0.0\n3 None None\n") << "python3-dbf is installed by scripts/install-deps.sh";
}

TEST_F(ImpXml, RelevesWhoseNumberIsInUseAreSkippedWhole)
{
  const std::string file = exportDemo();
  const DbEntry copy = emptyDatabase("Copy");
  // The first import fills the copy, so that in the second one each relevé number of the file is
  // already taken.
  importFile(file);
  CLOSEDATABASE();
  const std::string hab = TempDir::read(copy.folder + "qdhabita.dbf");
  const std::string abu = TempDir::read(copy.folder + "qdabund.dbf");
  DbEntry again = copy;
  ASSERT_TRUE(OPENDATABASE_(again));
  // The reopened database must also be the selected one before the import runs again.
  OGLOBAL()->aDbfSels = {again};
  ui.clear();
  ui.answerYes();  // import into a database that holds relevés
  importFile(file);
  EXPECT_EQ(ui.texts("yesno"),
            std::vector<std::string>{"It's recommended to import the XML file into an empty database\r\nDo you want to continue?"});
  CLOSEDATABASE();
  // Sizes equal to the source show that the second import added neither header rows nor species
  // rows to relevés already there.
  EXPECT_EQ(table(copy.folder + "qdhabita.dbf").size(), table(source.folder + "qdhabita.dbf").size());
  EXPECT_EQ(table(copy.folder + "qdabund.dbf").size(), table(source.folder + "qdabund.dbf").size());
  (void)hab;
  (void)abu;
}

TEST_F(ImpXml, UnknownSpeciesGoThroughTheMapping)
{
  std::string text = TempDir::read(exportDemo());
  // Species 53 of the file gets a name the list does not know.
  const std::string record = "<species_record nr=\"53\" code=\"";
  const size_t at = text.find(record);
  ASSERT_NE(at, std::string::npos);
  // Neither its name nor its author is known here.
  const size_t name = text.find("name=\"", at) + 6;
  text.replace(name, text.find('"', name) - name, "Planta ignota");
  const size_t author = text.find("author=\"", at) + 8;
  text.replace(author, text.find('"', author) - author, "Nemo");
  const std::string file = dir.path() + "mapped.xml";
  std::ofstream(file, std::ios::binary) << text;

  const struct
  {
    const char* name;
    const char* action;
    long number;
  } cases[] = {{"replaced by another species", "replace", 55}, {"ignored", "ignore", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SpeciesMappingRow> shown;
    std::string target;
    bool free = false;
    // The function stands in for the dialog and is called during the import. It returns true to go
    // on with the rows as it has changed them.
    imp_xml::mappingDialog() = [&](std::vector<SpeciesMappingRow>& rows, const std::string&, bool) {
      // While the user maps species the target's tables are not locked.
      free = lockableByOthers(target);
      for (SpeciesMappingRow& row : rows)
        if (row.fileNr == 53) {
          // The row is copied before it is changed, so the checks below see what the import
          // proposed: ignore, with no species number.
          shown.push_back(row);
          row.action = c.action;
          row.listNr = c.number;
        }
      return true;
    };
    const DbEntry copy = emptyDatabase(std::string("Map") + c.action);
    // The dialog function reads this folder when it is called, so it must be set before the import
    // starts.
    target = copy.folder;
    importFile(file);
    CLOSEDATABASE();
    EXPECT_TRUE(free);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front().action, "ignore");
    EXPECT_EQ(shown.front().listNr, 0);
    size_t with53 = 0, with55 = 0, sourceWith55 = 0, sourceWith53 = 0;
    // Each comparison adds 0 or 1, which makes the sums counts of species records.
    for (const auto& [nr, row] : table(copy.folder + "qdabund.dbf")) {
      with53 += std::stol(row.at("SPECIES_NR")) == 53;
      with55 += std::stol(row.at("SPECIES_NR")) == 55;
    }
    for (const auto& [nr, row] : table(source.folder + "qdabund.dbf")) {
      sourceWith53 += std::stol(row.at("SPECIES_NR")) == 53;
      sourceWith55 += std::stol(row.at("SPECIES_NR")) == 55;
    }
    // If the demo had no record of species 53, the counts below would prove nothing.
    ASSERT_GT(sourceWith53, 0u);
    EXPECT_EQ(with53, 0u);
    // When replaced, the records of 53 are added to those of 55. When ignored, 55 keeps just its
    // own.
    EXPECT_EQ(with55, sourceWith55 + (c.number == 55 ? sourceWith53 : 0));
  }
}

TEST_F(ImpXml, ExtraFieldsOfTheFileAreCheckedThenAddedToTheTables)
{
  const std::string text = TempDir::read(exportDemo({1}));
  const std::string header = "<standard_record releve_nr=\"1\"";
  const size_t headerLine = text.find(header);
  const size_t headerEnd = text.find("\r\n", headerLine) + 2;
  // The header record starts with releve_nr and the species records with nr, so this finds the
  // first species record.
  const size_t speciesLine = text.find("<standard_record nr=");
  const size_t speciesEnd = text.find("\r\n", speciesLine) + 2;
  ASSERT_NE(headerLine, std::string::npos);
  ASSERT_NE(speciesLine, std::string::npos);
  const auto withFields = [&](const std::string& headerUdf, const std::string& speciesUdf) {
    std::string changed = text;
    // The species line goes in first because it lies further on in the text. Inserting the header
    // line first would shift speciesEnd and put the field in the wrong place.
    changed.insert(speciesEnd, "\t\t\t\t\t" + speciesUdf + "\r\n");
    changed.insert(headerEnd, "\t\t\t\t" + headerUdf + "\r\n");
    return changed;
  };
  // The two valid fields, one for the header table and one for the species table. Each bad case
  // spoils one of them and keeps the other valid.
  const std::string soil = R"(<udf_record ispredefined="false" name="soil" type="C" len="12" dec="0" value="podzol"/>)";
  const std::string vitality = R"(<udf_record ispredefined="false" name="vitality" type="N" len="3" dec="0" value="2"/>)";
  const struct
  {
    const char* name;
    std::string headerUdf;
    std::string speciesUdf;
    const char* refusal;  // empty: the fields are added
  } cases[] = {
      {"plain fields", soil, vitality, ""},
      {"name that is no field name", R"(<udf_record ispredefined="false" name="soil;x" type="C" len="12" dec="0" value="a"/>)",
       vitality, "The XML file defines a field that cannot be added: 'soil;x'"},
      {"unknown type", soil, R"(<udf_record ispredefined="false" name="vitality" type="Z" len="3" dec="0" value="2"/>)",
       "The XML file defines a field that cannot be added: 'vitality'"},
      {"length out of range", R"(<udf_record ispredefined="false" name="soil" type="C" len="900" dec="0" value="a"/>)",
       vitality, "The XML file defines a field that cannot be added: 'soil'"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.path() + "fields.xml";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << withFields(c.headerUdf, c.speciesUdf);
    const DbEntry copy = emptyDatabase("Fields" + std::to_string(++n));
    ui.clear();
    importFile(file);
    CLOSEDATABASE();
    const auto hab = table(copy.folder + "qdhabita.dbf");
    const auto abu = table(copy.folder + "qdabund.dbf");
    if (*c.refusal) {
      // One message is expected, naming the field as the file spells it.
      EXPECT_EQ(ui.texts("stop"), std::vector<std::string>{c.refusal});
      EXPECT_TRUE(hab.empty());
      // The field count shows that the structure is unchanged as well. In the case of the unknown
      // type the header field is valid, so it must not have been added before the species field
      // was checked.
      EXPECT_EQ(fieldNames(copy.folder + "qdhabita.dbf").size(), fieldNames(source.folder + "qdhabita.dbf").size());
      continue;
    }
    EXPECT_TRUE(ui.texts("stop").empty());
    ASSERT_EQ(hab.size(), 1u);
    EXPECT_EQ(hab.begin()->second.at("SOIL"), "podzol");
    size_t withVitality = 0;
    // The field line stands under a single species record, so one row is expected to hold the 2.
    for (const auto& [nr, row] : abu)
      withVitality += std::stod(row.at("VITALITY")) == 2;
    EXPECT_EQ(withVitality, 1u);
  }
}

// A value that its field cannot hold is logged under the relevé with the
// field and the value, and the field stays empty.
TEST_F(ImpXml, AValueTooWideForItsFieldIsLoggedAndLeftOut)
{
  std::string text = TempDir::read(exportDemo({1}));
  const size_t headerLine = text.find("<standard_record releve_nr=\"1\"");
  ASSERT_NE(headerLine, std::string::npos);
  // A field of width 3 with 1 decimal holds at most 9.9 as a positive number, while 123.4 needs
  // five characters.
  text.insert(text.find("\r\n", headerLine) + 2,
              "\t\t\t\t<udf_record ispredefined=\"false\" name=\"depth\" type=\"N\" len=\"3\" dec=\"1\" value=\"123.4\"/>\r\n");
  const std::string file = dir.path() + "wide.xml";
  std::ofstream(file, std::ios::binary) << text;
  const DbEntry copy = emptyDatabase("Wide");
  importFile(file);
  CLOSEDATABASE();
  EXPECT_EQ(logged(), std::vector<std::string>{
                          "Error writing header data to field 'DEPTH' (Value 123.4 too wide for field DEPTH (N 3,1))"});
  TableStatus status;
  auto hab = WorkArea::open(copy.folder + "qdhabita.dbf", "look", {true, true}, status);
  ASSERT_TRUE(hab && hab->goTo(1).isOk());
  // Three blanks are the full width of the field, as getString does not trim.
  EXPECT_EQ(hab->getString("DEPTH"), "   ") << "left empty, not asterisks";
}

TEST_F(ImpXml, CodesOfTheFileBecomeTheCodesOfTheSameEntriesHere)
{
  std::string text = TempDir::read(exportDemo({1}));
  // The sending installation numbered Westhoff 0099 and knew an author this one does not.
  const auto replace = [&](const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  };
  // The relevé and the author list must get the same new code, or the file would refer to an entry
  // it does not hold.
  replace("author=\"0002\"", "author=\"0099\"");
  replace("<author_record code=\"0002\" description=\"Westhoff\"/>",
          "<author_record code=\"0099\" description=\"Westhoff\"/>\r\n\t\t\t"
          "<author_record code=\"0042\" description=\"Nobody here\"/>");
  const std::string file = dir.path() + "codes.xml";
  std::ofstream(file, std::ios::binary) << text;
  const DbEntry copy = emptyDatabase("Codes");
  // The parser is used directly here, so that its translations can be asked for after the file has
  // been read.
  TXmlParser parser;
  ASSERT_TRUE(parser.Read(file));
  // The file's 0099 is described as Westhoff, and the entry with that description has code 0002
  // here. The next check also shows that the field name may be in upper case.
  EXPECT_EQ(parser.TranslateValue("author", "0099"), "0002");
  EXPECT_EQ(parser.TranslateValue("AUTHOR", "0042"), "0042") << "not found here: the file's code";
  EXPECT_EQ(parser.TranslateValue("author", "7777"), "?") << "not in the file's list";
  EXPECT_EQ(parser.TranslateValue("altitude", "22"), "22") << "no list: the value itself";
  CLOSEDATABASE();
  const auto hab = table(copy.folder + "qdhabita.dbf");
  ASSERT_EQ(hab.size(), 1u);
  // The stored header value must be the translated code and not the 0099 of the file.
  EXPECT_EQ(hab.begin()->second.at("AUTHOR"), "0002");
}

TEST_F(ImpXml, CancelledMappingImportsNothingAndSaysNothingMore)
{
  const std::string file = exportDemo();
  const DbEntry copy = emptyDatabase("Copy");
  // Returning false is the user's cancel. It must end the import without a stop message and
  // without any relevé written.
  imp_xml::mappingDialog() = [](std::vector<SpeciesMappingRow>&, const std::string&, bool) { return false; };
  importFile(file);
  CLOSEDATABASE();
  EXPECT_TRUE(ui.texts("stop").empty());
  EXPECT_TRUE(table(copy.folder + "qdhabita.dbf").empty());
}

TEST_F(ImpXml, GarbledFilesGiveAClearErrorAndWriteNothing)
{
  // One relevé without the dictionary template, which the reader passes over:
  // small enough for every truncation to be read.
  std::string good = TempDir::read(exportDemo({1}));
  const size_t templateAt = good.find("\t<Template>");
  const size_t templateEnd = good.find("</Template>\r\n");
  ASSERT_NE(templateAt, std::string::npos);
  ASSERT_NE(templateEnd, std::string::npos);
  // The 13 is the length of the closing tag with its line break, 11 and 2 characters, so the whole
  // block goes and the next line starts cleanly.
  good.erase(templateAt, templateEnd + 13 - templateAt);
  const DbEntry copy = emptyDatabase("Copy");
  const std::string file = dir.path() + "garbled.xml";
  // The raw bytes of the three tables are joined, so any change to them shows, even one that
  // leaves the record count alone.
  const auto tables = [&] {
    return TempDir::read(copy.folder + "qdhabita.dbf") + TempDir::read(copy.folder + "qdabund.dbf") +
           TempDir::read(copy.folder + "remarks.dbf");
  };
  const std::string before = tables();
  // Every truncation that cuts into the document.
  const size_t end = good.find_last_not_of("\r\n") + 1;
  for (size_t length = 0; length < end; ++length) {
    SCOPED_TRACE("truncated to " + std::to_string(length));
    std::ofstream(file, std::ios::binary | std::ios::trunc) << good.substr(0, length);
    ui.clear();
    // A new parser for each text keeps anything from the previous read out of this one.
    TXmlParser parser;
    EXPECT_FALSE(parser.Read(file));
    ASSERT_EQ(ui.texts("stop").size(), 1u);
    // An ASSERT ends the test at the first length that writes something, since later lengths would
    // fail for the same reason.
    ASSERT_EQ(tables(), before);
  }
  // Byte flips from a fixed seed: either refused with a message and nothing
  // written, or read as the (still well-formed) file says.
  std::mt19937 random(24);
  for (int round = 0; round < 300; ++round) {
    std::string bad = good;
    // The three changes may hit the same byte or put back the value it had, so a round can also
    // leave a readable file.
    for (int flips = 0; flips < 3; ++flips)
      bad[random() % bad.size()] = static_cast<char>(random() % 256);
    SCOPED_TRACE("round " + std::to_string(round));
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bad;
    ui.clear();
    // The state is taken again in each round, because an earlier round that was accepted may have
    // written to the tables.
    const std::string was = tables();
    TXmlParser parser;
    if (!parser.Read(file)) {
      EXPECT_FALSE(ui.texts("stop").empty() && ui.texts("alert").empty());
      ASSERT_EQ(tables(), was);
    }
  }
  // The sample itself reads.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << good;
  TXmlParser parser;
  EXPECT_TRUE(parser.Read(file));
}

TEST_F(ImpXml, TablesLockedElsewhereImportNothingAndSaySo)
{
  const std::string file = exportDemo({1});
  const DbEntry copy = emptyDatabase("Locked");
  TableStatus status;
  // Only the species table is held by the other handle. The header table is free, yet it must stay
  // empty too, so the import may not write to it before it has all its locks.
  auto other = WorkArea::open(copy.folder + "qdabund.dbf", "other", {true, false}, status);
  ASSERT_TRUE(other && other->lockFile().isOk());
  importFile(file);
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Unable to lock the currently opened database"});
  // The other handle is given up before the database is closed and its header table is read.
  other.reset();
  CLOSEDATABASE();
  EXPECT_TRUE(table(copy.folder + "qdhabita.dbf").empty());
}

// The demo, with a remark holding accents, "&", "€" and line breaks, goes
// out in three declared character sets and comes back into a new database
// whole: header values, species, remarks and provenance GUIDs. xmllint reads
// each file in the character set it declares.
TEST_F(ImpXml, RoundTripInEveryDeclaredCharacterSetKeepsEverything)
{
  // The remark mixes XML special characters, quotes, accents, a euro sign (byte 80 in
  // Windows-1252) and line breaks, and is longer than the header field can hold.
  const std::string remark = "T\xFCxen & Braun-Blanquet\r\n\x80 5 per m\xB2, \"nat\" \xE9t\xE9\r\n"
                             "second line < third line, past the header field's 56 characters";
  DbEntry e = source;
  ASSERT_TRUE(OPENDATABASE_(e));
  WorkArea* hab = Workspace::instance().area("hab");
  // With this order the top record is the one with the lowest relevé number.
  hab->setOrder("releve_nr");
  hab->goTop();
  const long first = static_cast<long>(hab->getDouble("RELEVE_NR"));
  ASSERT_TRUE(hab->lockRecord().isOk());
  const codepage::OemText stored = codepage::OemText::fromAnsi(remark);
  // The header field gets only the first 56 bytes. The whole text goes to the remarks table
  // through SAVEREMARKS, and that is what the later comparison uses.
  hab->putString("REMARKS", stored.bytes().substr(0, 56));
  hab->commit();
  hab->unlock();
  ASSERT_TRUE(SAVEREMARKS(first, stored));
  // Taken after the new remark is saved, so it is part of what has to come back.
  const std::map<long, std::string> before = remarks();
  CLOSEDATABASE();
  // Collects the GUID of each relevé by number, so that a GUID given to another relevé would also
  // show.
  const auto guids = [](const std::string& folder) {
    std::map<long, std::string> out;
    for (const auto& [number, row] : table(folder + "qdadmin.dbf"))
      out[number] = row.at("GUID");
    return out;
  };
  const std::set<std::string> skip = {"REMARKS"};
  // ISO-8859-5 has no ü, é or € of its own, so these cannot go out there as plain characters, and
  // still the import must give them back.
  const char* sets[] = {"Windows-1252 (Latin 1)", "ISO-8859-5 (Cyrillic)", "Windows-1255 (Hebrew)"};
  int n = 0;
  for (const char* set : sets) {
    SCOPED_TRACE(set);
    ui.clear();
    XmlExportOptions options;
    // A folder chosen in the file dialog comes as program text; on disk it has its UTF-8 name.
    options.folder = dir.path() + "Best\xE4nde/";
    fs::create_directories(paths::toDisk(options.folder));
    options.characterSet = set;
    const std::string file = exportDemo({}, options);
    ASSERT_FALSE(file.empty()) << (ui.shown().empty() ? "" : ui.shown().back().text);
    ASSERT_TRUE(xmllintAccepts(paths::toDisk(file)));
    const std::string plot = "//Plot[@releve_nr='" + std::to_string(first) + "']/header_data/standard_record/@remarks";
    // An outside reader sees the two quotes crossed, as the exchanged files have always held them.
    std::string crossed = remark;
    // Both quotes are exchanged in one pass over the text. Two replacements after each other would
    // turn the first ones back.
    for (char& c : crossed)
      c = c == '"' ? '\'' : c == '\'' ? '"' : c;
    // The value is compared as UTF-8 for all three sets, whatever character set the file declares.
    EXPECT_EQ(xmllintValue(paths::toDisk(file), plot), codepage::ansiToUtf8(crossed));
    const DbEntry copy = emptyDatabase("Rond" + std::to_string(++n));
    importFile(file);
    EXPECT_TRUE(ui.texts("stop").empty()) << ui.texts("stop").front();
    EXPECT_TRUE(ui.texts("alert").empty()) << ui.texts("alert").front();
    // The remarks are compared while the copy is still open. The tables and GUIDs follow after it
    // is closed.
    EXPECT_EQ(remarks(), before);
    CLOSEDATABASE();
    EXPECT_EQ(asSet(table(copy.folder + "qdhabita.dbf", skip)), asSet(table(source.folder + "qdhabita.dbf", skip)));
    EXPECT_EQ(asSet(table(copy.folder + "qdabund.dbf")), asSet(table(source.folder + "qdabund.dbf")));
    EXPECT_EQ(guids(copy.folder), guids(source.folder));
  }
}

// The fixture is a local object here, since this test needs a database but none of the XML
// helpers.
TEST(ImportSession, FindsTheHighestNumberAndReleasesTheTablesOnEveryWayOut)
{
  ImportFixture fixture;
  DbEntry heide = fixture.make("Heide", 3, fixture.dictionary);
  ASSERT_TRUE(fixture.open(heide));
  WorkArea* hab = Workspace::instance().area("hab");
  // The highest number sits in the middle of the file, and the browse shows another order.
  hab->setOrder("");
  // The second of the three records gets number 7, so neither the first nor the last record in the
  // file holds the highest number. A session that just looked at the last record would give the
  // wrong answer.
  hab->goTo(2);
  ASSERT_TRUE(hab->lockRecord().isOk());
  hab->putDouble("RELEVE_NR", 7);
  hab->commit();
  hab->unlock();
  // The exception leaves the block in which the session lives, so its destructor has run by the
  // time the handler is entered. This is the way out of an importer that fails halfway.
  try {
    ImportSession session;
    ASSERT_TRUE(session.locked());
    EXPECT_EQ(session.highestReleveNr(), 7);
    throw std::runtime_error("importer failed");
  } catch (const std::runtime_error&) {
  }
  // Another handle may lock the tables again.
  for (const char* table : {"qdhabita.dbf", "qdabund.dbf", "remarks.dbf"}) {
    TableStatus status;
    auto other = WorkArea::open(heide.folder + table, "other", {true, false}, status);
    ASSERT_TRUE(other) << table;
    EXPECT_TRUE(other->lockFile().isOk()) << table;
  }
}

} // namespace
