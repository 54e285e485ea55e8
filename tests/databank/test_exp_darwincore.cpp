/*
 * Runs the Darwin Core export over small databases written by the tests and reads the result back
 * with unzip and xmllint. The fixture lays out the folders, the metadata template and a complete
 * set of options; a test adds databases, changes options or field names, and then calls run(),
 * which loads the dictionary, scans the databases, looks up the field positions and exports. The
 * returned archive path leads to the rows, the descriptor and the metadata, while messages and log
 * lines come from the base fixture. The last tests call the text helpers directly.
 */
#include "databank/exp_darwincore.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "databank_fixture.h"
#include "export_front/export.h"
#include "make_sample/sample_databank.h"
#include "make_sample/sample_dictionary.h"
#include "maps/degree_texts.h"
#include "platform/table/xdate.h"
#include "xml_checks.h"

namespace fs = std::filesystem;
using text_fixture::Record;
using text_fixture::Releve;

namespace {

// Keeps empty parts: the vector starts with one part and each separator opens another, so n
// separators give n + 1 parts. An empty text gives one empty part, and a text that ends in a
// separator ends in an empty part, which the line counts below rely on.
std::vector<std::string> split(const std::string& text, char separator)
{
  std::vector<std::string> parts(1);
  for (const char c : text)
    if (c == separator)
      parts.emplace_back();
    else
      parts.back() += c;
  return parts;
}

std::string todayIso()
{
  // dtos() gives eight digits with the year first, so 20240501 is cut at 4 and 6 into 2024-05-01.
  const std::string d = XDate::today().dtos();
  return d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2);
}

// The options, the mail client and the coordinate field names are read when run() is called, so a
// test must set them before that call.
class ExpDarwinCore : public DatabankTest
{
protected:
  // Puts the template and the folders in place before a test body starts. Some option texts are
  // untidy on purpose: a tab in the description, an ampersand in the data set name, and an empty
  // keyword between two semicolons.
  ExpDarwinCore()
  {
    fs::create_directories(dir.path() + "DarwinCoreArchive");
    fs::copy_file(sampleEmlTemplateSource(), dir.path() + "DarwinCoreArchive/DwCA_Eml_Template.xml");
    fixture.env.access.cOldSelDir = dir.path() + "OLD_SELS/";
    fs::create_directories(fixture.env.access.cOldSelDir);
    fs::create_directories(out);
    options.folder = out;
    options.givenName = "Jan";
    options.surname = "Smit";
    options.email = "jan@example.org";
    options.institutionName = "Dune Institute";
    options.institutionCode = "DI";
    options.description = "Heath\tplots";
    // Language and character set hold a code followed by a description; the descriptor is expected
    // to carry the bare codes "en" and "ISO-8859-1".
    options.language = "en - English";
    options.characterSet = "ISO-8859-1 (Western)";
    options.datasetName = "Heath & dunes";
    options.keywords = "heath; dune;;grazing ";
    options.datasetId = "ds-1";
  }
  // Database "Heide": relevé 1 (a species in three layers and one more),
  // 2 (presence scale, dated by its year), 3 (no country), 4 (no GUID) and
  // 5 (no coordinates).
  void heath()
  {
    // The coordinates are character fields here, while the "Duin" test below keeps them as
    // numbers, so both ways of storing them are covered.
    const std::vector<DbfField> extra = {
        {"LONG_DD", 'C', 12, 0}, {"LAT_DD", 'C', 12, 0}, {"PREC", 'N', 5, 0}, {"PLACE", 'C', 30, 0}};
    database("Heide", extra,
             {{1,
               {{1, "3", 6}, {1, "1", 1}, {1, "+", 9}, {2, "+", 6}},
               "02",
               {{"DATE", "20240501"}, {"COUNTRY", "NL"}, {"AUTHOR", "0003"}, {"SYNTAXON", "CALLUNOULIC"},
                {"ALTITUDE", "12"}, {"LONG_DD", "5.12345"}, {"LAT_DD", "52.5"}, {"PREC", "-1"},
                {"PLACE", "caf\x82 heath"}},
               "Wet\theath\r\nline two"},
              {2, {{4, "x", 6}}, "04",
               {{"DATE", "2023"}, {"COUNTRY", "NL"}, {"LONG_DD", "6"}, {"LAT_DD", "53.25"}, {"PREC", "25"}}},
              {3, {{1, "3"}}, "02", {{"DATE", "20240502"}, {"LONG_DD", "5"}, {"LAT_DD", "52"}}},
              {4, {{1, "3"}}, "02", {{"DATE", "20240503"}, {"COUNTRY", "NL"}, {"LONG_DD", "5"}, {"LAT_DD", "52"}}},
              {5, {{1, "3"}}, "02", {{"DATE", "20240504"}, {"COUNTRY", "NL"}}}});
    // Relevé 4 has no entry, which is what makes its GUID missing. Relevé 2 has an entry without a
    // modification date, so its row must fall back on today.
    writeProvenance("Heide", {{1, "{ABC-1}", 0, "20240601"}, {2, "{DEF-2}"}, {3, "{GHI-3}"}, {5, "{JKL-5}"}});
  }
  // The databases must exist before this call, because the field list is collected from them. A
  // test may call it more than once: dictionary, exporter and positions are set up anew each time.
  std::string run(Meter& meter)
  {
    loadDictionary();
    EXPORT exporter;
    exporter.nMode = 40;
    // The scan gets a meter of its own, so a cancelling meter passed by a test reaches the export
    // alone and not this preparation.
    SilentMeter scan;
    exporter.Scan(scan);
    // Positions in the options count from 1, and 0 stands for a field that the databases do not
    // have. The first field in the list gives 1, and a database without LONG_DD gives 0.
    const auto position = [&](const char* name) {
      for (size_t i = 0; i < exporter.aComHabFlds.size(); ++i)
        if (dict::at(exporter.aComHabFlds[i], dict::kFieldName).asText() == name)
          return static_cast<int>(i) + 1;
      return 0;
    };
    options.longitudeField = position(longitudeName);
    options.latitudeField = position(latitudeName);
    options.precisionField = position("PREC");
    options.localityField = position("PLACE");
    return EXP_DARWINCORE(meter, options, exporter.aComHabFlds, &LONGLATCONVERSION, mailClient);
  }
  std::string run()
  {
    SilentMeter meter;
    return run(meter);
  }
  std::string member(const std::string& archive, const std::string& name)
  {
    // unzip -p writes the member to standard output, so nothing is unpacked on disk. The quotes
    // are needed because the default archive name contains a space.
    return commandOutput("unzip -p '" + archive + "' '" + name + "'");
  }
  // Holds for an empty selection name and the institution set in the constructor. On 2024-05-01
  // the file is "DwCA_Dune Institute_2024_05_01.zip"; tests that change either one build the name
  // themselves.
  std::string defaultArchive() const
  {
    std::string date = todayIso();
    std::replace(date.begin(), date.end(), '-', '_');
    return out + "DwCA_Dune Institute_" + date + ".zip";
  }

  DarwinCoreOptions options;
  // The command "true" exits with success without sending anything; a test puts "false" here to
  // play a failing mail client.
  std::vector<std::string> mailClient = {"true"};
  const char* longitudeName = "LONG_DD";
  const char* latitudeName = "LAT_DD";
};

TEST_F(ExpDarwinCore, ArchiveHoldsTheOccurrencesTheirDescriptorAndMetadata)
{
  heath();
  const std::string archive = run();
  ASSERT_EQ(archive, defaultArchive());
  EXPECT_NE(commandOutput("unzip -t '" + archive + "'").find("No errors detected"), std::string::npos);
  std::vector<std::string> members;
  // unzip -Z1 prints one name per line in archive order. The line break after the last name leaves
  // an empty part, which is skipped.
  for (const std::string& line : split(commandOutput("unzip -Z1 '" + archive + "'"), '\n'))
    if (!line.empty())
      members.push_back(line);
  EXPECT_EQ(members, (std::vector<std::string>{"qdexport.txt", "meta.xml", "qdexport.eml"}));
  // The members are first written as work files in the output folder, and these must be gone once
  // the archive exists.
  for (const char* work : {"qdexport.txt", "meta.xml", "qdexport.eml"})
    EXPECT_FALSE(fs::exists(out + work)) << work;
  // The metadata is also kept beside the archive under the archive's own name, with the same
  // content as the member.
  EXPECT_EQ(TempDir::read(fs::path(archive).replace_extension(".eml")), member(archive, "qdexport.eml"));
  // The three records are two species of relevé 1 and one of relevé 2.
  EXPECT_EQ(ui.texts("info"), std::vector<std::string>{"The archive with 3 records is saved as " + archive});
  // The whole log is compared, so this also shows that relevé 5 is dropped for its missing
  // coordinates without a log line.
  EXPECT_EQ(logged(), (std::vector<std::string>{"     3|Country code missing; releve not exported",
                                                "     4|Missing Guid"}));
}

TEST_F(ExpDarwinCore, OccurrenceRowsFollowTheDescriptor)
{
  heath();
  const std::string archive = run();
  ASSERT_FALSE(archive.empty());
  const std::vector<std::string> lines = split(member(archive, "qdexport.txt"), '\n');
  // A header line, three rows and the empty part after the final line break make five.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines.back(), "");
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    ASSERT_FALSE(lines[i].empty());
    EXPECT_EQ(lines[i].back(), '\r');
    // The carriage return is cut off before splitting, since it would otherwise stick to the last
    // cell. The header and the rows must all have 19 columns.
    EXPECT_EQ(split(lines[i].substr(0, lines[i].size() - 1), '\t').size(), 19u) << lines[i];
  }
  // The descriptor: the location is a member, the identifier column 3, and
  // one field per column, indexed in the order of the header line.
  fs::create_directories(dir.path() + "unpacked");
  const std::string meta = dir.path() + "unpacked/meta.xml";
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before xmllint opens it.
  std::ofstream(meta) << member(archive, "meta.xml");
  // local-name() matches an element whatever its namespace; a plain name in XPath 1.0 would match
  // only elements that have none.
  const std::string core = "/*[local-name()=\"archive\"]/*[local-name()=\"core\"]";
  EXPECT_EQ(xmllintValue(meta, core + "/*[local-name()=\"files\"]/*[local-name()=\"location\"]"), "qdexport.txt");
  EXPECT_EQ(xmllintValue(meta, core + "/*[local-name()=\"id\"]/@index"), "3");
  EXPECT_EQ(xmllintValue(meta, core + "/@encoding"), "ISO-8859-1");
  EXPECT_EQ(xmllintValue(meta, "/*[local-name()=\"archive\"]/@metadata"), "qdexport.eml");
  const std::vector<std::string> header = split(lines[0].substr(0, lines[0].size() - 1), '\t');
  for (size_t i = 0; i < header.size(); ++i) {
    SCOPED_TRACE(header[i]);
    const std::string term =
        xmllintValue(meta, core + "/*[local-name()=\"field\"][@index=\"" + std::to_string(i) + "\"]/@term");
    // The slash in front keeps a column name from matching the tail of a longer term.
    EXPECT_TRUE(term.ends_with("/" + header[i])) << term;
  }
  // Together with the loop above, this rules out an indexed field for which the rows have no
  // column. The language has no column and is given as a default value instead.
  EXPECT_EQ(xmllintValue(meta, "count(" + core + "/*[local-name()=\"field\"][@index])"), "19");
  EXPECT_EQ(xmllintValue(meta, core + "/*[local-name()=\"field\"][@term=\"http://purl.org/dc/terms/language\"]/@default"),
            "en");
  // Relevé 1: one row for the species of three layers, with its first record's cover (the lowest layer's).
  const std::vector<std::string> first = split(lines[1].substr(0, lines[1].size() - 1), '\t');
  // Traces relevé 1 through the export: the GUID loses its braces and gets the species number
  // behind a slash, the OEM byte 0x82 becomes 0xE9, the precision of -1 gives an empty
  // uncertainty, and the tab and line break in the remarks become commas. The cover 2.00000000
  // belongs to the record with cover code "1" in layer 1, not to the first one in the input.
  const std::vector<std::string> expected = {
      "2024-06-01", "T\xFCxen", "Braun-Blanquet (Barkman, Doing & Segal)", "ABC-1/1", "ABC-1/1", "2024-05-01",
      "Quadrell:Floraned", "Achillea millefolium", "NL", "caf\xE9 heath", "52.50000000", "5.12345000", "",
      "Cover abundance", "Percentages", "2.00000000", "12",
      "Calluno-Ulicetea Br.-Bl. & T\xFCxen ex Klika & Hadac 1944", "Plot no: 1; Wet, heath, line two"};
  EXPECT_EQ(first, expected);
  // Relevé 2: the presence scale measures nothing; a missing modification date is today.
  const std::vector<std::string> third = split(lines[3].substr(0, lines[3].size() - 1), '\t');
  EXPECT_EQ(third[0], todayIso());
  // A date of the year alone is written as the first of January.
  EXPECT_EQ(third[5], "2023-01-01");
  EXPECT_EQ(third[12], "25");
  EXPECT_EQ(third[13], "");
  EXPECT_EQ(third[14], "");
}

TEST_F(ExpDarwinCore, MetadataTakesTheOptionsExtentAndDates)
{
  heath();
  const std::string archive = run();
  ASSERT_FALSE(archive.empty());
  const std::string eml = fs::path(archive).replace_extension(".eml").string();
  EXPECT_TRUE(xmllintAccepts(eml));
  EXPECT_NE(TempDir::read(eml).find("encoding=\"ISO-8859-1\""), std::string::npos);
  struct Case
  {
    const char* xpath;
    std::string value;
  };
  // The extent and the period cover exported relevés only. Relevé 3 lies at 5 east and 52 north
  // and would move the west and south bounds if it counted; relevés 3 to 5 are dated after
  // 2024-05-01 and would move the end date. The three keywords show that the empty one is skipped
  // and that blanks around a keyword are removed.
  const Case kCases[] = {
      {"//title", "Heath & dunes"},
      {"//abstract/para", "Heath, plots"},
      {"//geographicDescription", "Netherlands"},
      {"//westBoundingCoordinate", "5.12345000"},
      {"//eastBoundingCoordinate", "6.00000000"},
      {"//northBoundingCoordinate", "53.25000000"},
      {"//southBoundingCoordinate", "52.50000000"},
      {"//beginDate/calendarDate", "2023-01-01"},
      {"//endDate/calendarDate", "2024-05-01"},
      {"//pubDate", todayIso()},
      {"count(//keywordSet/keyword)", "3"},
      {"//keywordSet/keyword[3]", "grazing"},
      {"//language", "en - English"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.xpath);
    EXPECT_EQ(xmllintValue(eml, c.xpath), c.value);
  }
  // The stamp carries a time after the T, which the test cannot foretell, so the date part alone
  // is compared.
  EXPECT_TRUE(xmllintValue(eml, "//dateStamp").starts_with(todayIso() + "T"));
}

// Positions kept as numbers: a blank coordinate is no position (no row, no
// part of the extent) and a blank precision no uncertainty; zero stays zero.
TEST_F(ExpDarwinCore, BlankNumbersAreNoPositionAndNoUncertainty)
{
  // Relevé 3 lacks both coordinates, 4 the longitude and 5 the latitude. Read as zero, a blank
  // would give these relevés rows; the latitude 51 and longitude 4 would also widen the extent to
  // the south and west if half a position counted.
  database("Duin", {{"LONGITUDE", 'N', 11, 6}, {"LATITUDE", 'N', 11, 6}, {"PREC", 'N', 5, 0}},
           {{1, {{1, "3"}}, "02",
             {{"DATE", "20240501"}, {"COUNTRY", "NL"}, {"LONGITUDE", "5.5"}, {"LATITUDE", "52.25"}, {"PREC", "0"},
              {"ALTITUDE", "0"}}},
            {2, {{1, "3"}}, "02", {{"DATE", "20240502"}, {"COUNTRY", "NL"}, {"LONGITUDE", "6.75"}, {"LATITUDE", "53"}}},
            {3, {{1, "3"}}, "02", {{"DATE", "20240503"}, {"COUNTRY", "NL"}}},
            {4, {{1, "3"}}, "02", {{"DATE", "20240504"}, {"COUNTRY", "NL"}, {"LATITUDE", "51"}}},
            {5, {{1, "3"}}, "02", {{"DATE", "20240505"}, {"COUNTRY", "NL"}, {"LONGITUDE", "4"}}}});
  writeProvenance("Duin", {{1, "{A-1}"}, {2, "{A-2}"}, {3, "{A-3}"}, {4, "{A-4}"}, {5, "{A-5}"}});
  longitudeName = "LONGITUDE";
  latitudeName = "LATITUDE";
  const std::string archive = run();
  ASSERT_FALSE(archive.empty());
  const std::vector<std::string> lines = split(member(archive, "qdexport.txt"), '\n');
  ASSERT_EQ(lines.size(), 4u) << "a header line and the rows of relevés 1 and 2";
  // Latitude, longitude, uncertainty and elevation of each row.
  const std::vector<std::vector<std::string>> expected = {{"52.25000000", "5.50000000", "0", "0"},
                                                          {"53.00000000", "6.75000000", "", ""}};
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const std::vector<std::string> cells = split(lines[i + 1].substr(0, lines[i + 1].size() - 1), '\t');
    ASSERT_EQ(cells.size(), 19u);
    EXPECT_EQ((std::vector<std::string>{cells[10], cells[11], cells[12], cells[16]}), expected[i]);
  }
  const std::string eml = fs::path(archive).replace_extension(".eml").string();
  const std::pair<const char*, const char*> kExtent[] = {{"//westBoundingCoordinate", "5.50000000"},
                                                         {"//eastBoundingCoordinate", "6.75000000"},
                                                         {"//northBoundingCoordinate", "53.00000000"},
                                                         {"//southBoundingCoordinate", "52.25000000"}};
  for (const auto& [xpath, value] : kExtent)
    EXPECT_EQ(xmllintValue(eml, xpath), value) << xpath;
}

// The database has no coordinate fields, so run() passes position 0 for them and the only relevé
// gives no row. The bounds then keep opposite extremes, west 180 and east -180, which the first
// real position would replace. An archive is still made and reported with 0 records.
TEST_F(ExpDarwinCore, WithoutARowTheExtentStaysOpenAndTheDatesEmpty)
{
  database("Heide", {}, {{1, {{1, "3"}}, "02", {{"DATE", "20240501"}, {"COUNTRY", "NL"}}}});
  writeProvenance("Heide", {{1, "{ABC-1}"}});
  const std::string archive = run();
  ASSERT_FALSE(archive.empty());
  const std::string eml = fs::path(archive).replace_extension(".eml").string();
  EXPECT_EQ(xmllintValue(eml, "//westBoundingCoordinate"), "180.00000000");
  EXPECT_EQ(xmllintValue(eml, "//eastBoundingCoordinate"), "-180.00000000");
  EXPECT_EQ(xmllintValue(eml, "//northBoundingCoordinate"), "-90.00000000");
  EXPECT_EQ(xmllintValue(eml, "//southBoundingCoordinate"), "90.00000000");
  EXPECT_EQ(xmllintValue(eml, "//beginDate/calendarDate"), "");
  EXPECT_EQ(xmllintValue(eml, "//endDate/calendarDate"), "");
  EXPECT_EQ(ui.texts("info"), std::vector<std::string>{"The archive with 0 records is saved as " + archive});
}

// A selection name becomes the archive name; without one, the name is built from the institution
// and the date, and a table of that name is saved in the folder for old selections. Slashes in
// either name turn into underscores.
TEST_F(ExpDarwinCore, ArchiveNamesFromSelectionOrInstitution)
{
  heath();
  struct Case
  {
    std::string selection;
    std::string institution;
    std::string archive;
    bool saved;
  };
  const Case kCases[] = {
      {"Heath 2024", "Dune Institute", out + "Heath 2024.zip", false},
      {"../up/one", "Dune Institute", out + ".._up_one.zip", false},
      {"", "Dune/Institute", "", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.selection + "|" + c.institution);
    fixture.selection->cSelection = c.selection;
    options.institutionName = c.institution;
    std::string expected = c.archive;
    if (expected.empty()) {
      std::string date = todayIso();
      std::replace(date.begin(), date.end(), '-', '_');
      expected = out + "DwCA_Dune_Institute_" + date + ".zip";
    }
    EXPECT_EQ(run(), expected);
    const std::string saved =
        fixture.env.access.cOldSelDir + fs::path(expected).stem().string() + ".dbf";
    EXPECT_EQ(fs::exists(saved), c.saved);
  }
  // With its slashes kept, "../up/one" would have led out of the export folder.
  EXPECT_FALSE(fs::exists(dir.path() + "up"));
}

TEST_F(ExpDarwinCore, MailCarriesTheArchiveAndItsMetadata)
{
  heath();
  options.sendMail = true;
  const std::string archive = run();
  ASSERT_FALSE(archive.empty());
  const std::string message = TempDir::read(fixture.env.global.cTempDir + "darwin-core-mail.eml");
  EXPECT_NE(message.find("Subject: Quadrell Darwin Core Archive"), std::string::npos);
  // The two attachments are the archive and the metadata file beside it.
  EXPECT_EQ(count(message, "Content-Disposition: attachment"), 2u);
  EXPECT_NE(message.find(fs::path(archive).filename().string()), std::string::npos);
  EXPECT_NE(message.find(fs::path(archive).replace_extension(".eml").filename().string()), std::string::npos);
  EXPECT_TRUE(ui.texts("alert").empty());
  // A client that exits with an error leads to an alert, but the archive stays valid and its path
  // is still returned.
  mailClient = {"false"};
  ASSERT_FALSE(run().empty());
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"The e-mail is not sent"});
}

// Three ways to end without an archive, run one after the other on the same fixture. Cancelling
// comes first, while the template is still in place, so that the meter is what stops the export.
TEST_F(ExpDarwinCore, CancelMissingTemplateAndUserLevelLeaveNoArchive)
{
  heath();
  {
    SCOPED_TRACE("cancel");
    CancellingMeter meter(1);
    EXPECT_EQ(run(meter), "");
  }
  {
    SCOPED_TRACE("no template");
    fs::remove(dir.path() + "DarwinCoreArchive/DwCA_Eml_Template.xml");
    EXPECT_EQ(run(), "");
    EXPECT_EQ(ui.texts("stop"), std::vector<std::string>{"EML template file not found!"});
  }
  {
    SCOPED_TRACE("not the manager");
    fixture.env.access.nLevel = 1;
    EXPECT_EQ(run(), "");
  }
  // Each leftover is reported by name, work files included.
  for (const auto& entry : fs::directory_iterator(out))
    ADD_FAILURE() << "left behind: " << entry.path();
}

TEST_F(ExpDarwinCore, CharactersTheSetLacksAreLogged)
{
  heath();
  // The Cyrillic set has no accented e, so "café" must come out with a question mark.
  options.characterSet = "ISO-8859-5 (Cyrillic)";
  const std::string archive = run();
  ASSERT_FALSE(archive.empty());
  const std::string rows = member(archive, "qdexport.txt");
  EXPECT_NE(rows.find("\tcaf? heath\t"), std::string::npos);
  const std::vector<std::string> log = logged();
  EXPECT_NE(std::find(log.begin(), log.end(), "     1|Characters that ISO-8859-5 lacks written as '?'"), log.end());
  // Relevé 1 gives two rows with the same replaced characters, yet it is logged once.
  EXPECT_EQ(std::count(log.begin(), log.end(), "     1|Characters that ISO-8859-5 lacks written as '?'"), 1);
}

TEST(DarwinCoreTexts, SaveStringCleansSeparatorsAndBlanks)
{
  // A carriage return with its line feed counts as one break, while either alone counts as a break
  // too. Runs of blanks shrink to one, and blanks before a comma or at the end disappear.
  const std::pair<const char*, const char*> kCases[] = {
      {"a\tb", "a, b"},       {"a\r\nb", "a, b"}, {"a\rb\nc", "a, b, c"}, {"a  b", "a b"},
      {"a , b", "a, b"},      {"text   ", "text"},  {"", ""}};
  for (const auto& [in, expected] : kCases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(SAVESTRING(in), expected);
  }
}

TEST(DarwinCoreTexts, KeywordsAreElementsOfTheirOwn)
{
  // Blanks around a keyword go, the empty one between two semicolons gives no element, and the
  // less-than sign is escaped.
  EXPECT_EQ(KEYWORDS(" heath ;dune;; a<b "), "<keyword>heath</keyword><keyword>dune</keyword><keyword>a&lt;b</keyword>");
  EXPECT_EQ(KEYWORDS(""), "");
}

TEST(DarwinCoreTexts, FormIsCompleteWhenNoTextOrChoiceIsEmpty)
{
  // The logical false belongs to a complete form: a choice of "no" is an answer, not an empty
  // field.
  const std::vector<XbValue> complete = {XbValue::text("/tmp/"), XbValue::text("Dummy"), XbValue::number(3),
                                         XbValue::logical(false)};
  TestUi ui;
  EXPECT_TRUE(REQUEREDFIELDSFILLEDIN(complete));
  // A blank text, a zero and a value without a type each make the form incomplete when put between
  // filled fields.
  for (const XbValue& empty : {XbValue::text("   "), XbValue::number(0), XbValue()}) {
    std::vector<XbValue> info = complete;
    info.insert(info.begin() + 2, empty);
    EXPECT_FALSE(REQUEREDFIELDSFILLEDIN(info));
  }
  // Three alerts for three incomplete forms also show that the complete form raised none.
  EXPECT_EQ(ui.texts("alert").size(), 3u);
  EXPECT_EQ(ui.texts("alert").front(), "Sorry, the form is not completed");
}

TEST_F(ExpDarwinCore, LanguagesComeFromThePopupFolder)
{
  // Without a language table the list is empty, not an error; after the table is built in the
  // popup folder the entries are read as code and name.
  EXPECT_TRUE(LOADLANGUAGES().empty());
  std::string error;
  ASSERT_TRUE(buildSampleTable(sampleLanguagesSource(), fixture.env.access.cPopUpDir + "Languages.dbf", error))
      << error;
  const std::vector<std::string> languages = LOADLANGUAGES();
  ASSERT_EQ(languages.size(), 6u);
  EXPECT_EQ(languages[1], "en - English");
}

} // namespace
