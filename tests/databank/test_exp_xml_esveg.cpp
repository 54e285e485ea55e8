/*
 * Runs the ESVeg XML export over small survey databases and checks the file against a golden copy,
 * XPath values and a schema. The fixture writes its own mapping table and schema into the
 * installation folder, and mapping() loads that table and fills in the choices a user would make.
 * run() loads the dictionary, scans the databases and exports, so databases must be created before
 * it. Schema and mapping table describe the same elements and must be changed together.
 */
#include "databank/exp_xml_esveg.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "databank_fixture.h"
#include "export_front/export.h"
#include "platform/table/work_area.h"
#include "xml_checks.h"

namespace fs = std::filesystem;
using text_fixture::Record;
using text_fixture::Releve;

namespace {

// A row of the test's mapping table: element, type, kind, table, map_int, ignore.
struct MapRow
{
  const char* element;
  const char* type;
  const char* kind;
  const char* table;
  // An internal element is filled by the export itself: its name is listed, but it is not offered
  // as a row to map.
  bool internal;
  // An ignored element appears neither among the names nor among the rows.
  bool ignore = false;
};

const MapRow kMapping[] = {
    {"plotCode", "VARCHAR_20", "", "Plot", true},          {"projectCode", "VARCHAR_6", "", "Plot", true},
    {"plotNumber", "MEDIUMINT", "", "Plot", true},         {"area", "FLOAT", "", "Plot", true},
    {"slopeAspect", "SMALLINT", "", "Plot", true},         {"country", "VARCHAR_50", "", "Plot", true},
    {"elevation", "FLOAT", "", "Plot", true},              {"plotShape", "VARCHAR_10", "", "Plot", false},
    {"oldElement", "FLOAT", "", "Plot", false, true},      {"observationCode", "VARCHAR_30", "", "Observation", true},
    {"plotCode", "VARCHAR_20", "", "Observation", true},   {"obsEndDate", "DATETIME", "", "Observation", true},
    {"coverMethod", "VARCHAR_60", "", "Observation", true}, {"fieldCover", "PROCENT", "", "Observation", true},
    {"nonvascularCover", "PROCENT", "", "Observation", true}, {"fieldHeight", "FLOAT", "", "Observation", true},
    {"observer", "VARCHAR_60", "", "Observation", true},   {"referenceObservation", "VARCHAR_60", "", "Observation", true},
    {"community", "VARCHAR_100", "", "Observation", true}, {"stratumCode", "VARCHAR_2", "st", "Observation", false},
    {"stratumHeight", "FLOAT", "m", "Observation", false}, {"sociability", "TINYINT", "", "Cover", false},
};

// The element types of the test's schema: everything else is a string.
std::string typeOf(const std::string& element)
{
  // Numeric and date types reject an empty element, so validation fails if the export writes one
  // where it has no value.
  static const std::map<std::string, std::string> kTypes = {
      {"plotNumber", "xs:integer"},  {"area", "xs:decimal"},          {"slopeAspect", "xs:decimal"},
      {"elevation", "xs:decimal"},   {"obsEndDate", "xs:date"},       {"fieldCover", "xs:decimal"},
      {"nonvascularCover", "xs:decimal"}, {"fieldHeight", "xs:decimal"}, {"stratumHeight", "xs:decimal"},
      {"taxonCode", "xs:integer"},   {"sociability", "xs:integer"},   {"coverPercent", "xs:decimal"},
      {"upperLimit", "xs:decimal"},  {"lowerLimit", "xs:decimal"}};
  const auto it = kTypes.find(element);
  return it == kTypes.end() ? "xs:string" : it->second;
}

// Elements may be absent, but those present must keep this order and occur at most once, so
// validation also checks the order of writing.
std::string sequence(const std::vector<std::string>& elements)
{
  std::string text = "<xs:complexType><xs:sequence>";
  for (const std::string& e : elements)
    text += "<xs:element name=\"" + e + "\" type=\"" + typeOf(e) + "\" minOccurs=\"0\"/>";
  return text + "</xs:sequence></xs:complexType>";
}

// A schema of the elements the export writes, in the order it writes them.
std::string schemaText()
{
  std::vector<std::string> observation = {"observationCode", "plotCode",   "obsEndDate",  "coverMethod",
                                          "fieldCover",      "nonvascularCover", "fieldHeight", "observer",
                                          "referenceObservation", "community", "stratumCode", "stratumHeight"};
  // Numbers have two digits, def01Name to def50Value. With no def51Name in the schema, a
  // fifty-first user-defined field would make the file invalid.
  for (int k = 1; k <= 50; ++k) {
    const std::string n = (k < 10 ? "0" : "") + std::to_string(k);
    observation.push_back("def" + n + "Name");
    observation.push_back("def" + n + "Value");
  }
  // The third argument is the highest number of elements: "1" for the project, "unbounded" for the
  // rest.
  const auto element = [](const std::string& name, const std::string& type, const char* occurs) {
    return "<xs:element name=\"" + name + "\" minOccurs=\"0\" maxOccurs=\"" + occurs + "\">" + type + "</xs:element>";
  };
  return "<?xml version=\"1.0\"?>\n<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
         "<xs:element name=\"ESVeg\"><xs:complexType><xs:sequence>" +
         element("userdefined", sequence({"userDefinedName", "userDefinedType", "userDefinedTableName"}), "unbounded") +
         element("project", sequence({"projectCode"}), "1") +
         element("plot", sequence({"plotCode", "projectCode", "plotNumber", "area", "slopeAspect", "country",
                                   "elevation", "plotShape"}),
                 "unbounded") +
         element("coverindex", sequence({"coverMethod", "coverCode", "upperLimit", "lowerLimit", "coverPercent"}),
                 "unbounded") +
         element("reference", sequence({"referenceCode", "author", "publYear", "title", "additionalInfo"}),
                 "unbounded") +
         element("observation", sequence(observation), "unbounded") +
         element("taxon", sequence({"taxonCode", "originalName", "interpretationName", "interpretationReference"}),
                 "unbounded") +
         element("cover", sequence({"taxonCode", "observationCode", "stratumCode", "taxonCover", "sociability"}),
                 "unbounded") +
         "</xs:sequence></xs:complexType></xs:element></xs:schema>\n";
}

bool xmllintValidates(const std::string& file, const std::string& schema)
{
  const std::string command = "xmllint --noout --schema '" + schema + "' '" + file + "' >/dev/null 2>&1";
  // The tool's output is discarded; its exit status is zero only if the file is valid against the
  // schema.
  return std::system(command.c_str()) == 0;
}

class ExpXmlEsveg : public DatabankTest
{
protected:
  ExpXmlEsveg()
  {
    // Validation is off by default and switched on by the test that is about it.
    options.folder = out;
    options.validate = false;
    // This call creates the ESVeg folder, so it has to come before the schema is written there.
    writeMappingTable();
    installation = dir.path() + "ESVeg/";
    std::ofstream(installation + "ESVeg-2.4.xsd") << schemaText();
  }
  void writeMappingTable()
  {
    fs::create_directories(dir.path() + "ESVeg");
    const std::string path = dir.path() + "ESVeg/ESVegMapping.dbf";
    WorkArea::create(path, {{"ESVEG_ELEM", 'C', 30, 0}, {"TYPE", 'C', 12, 0}, {"KIND", 'C', 2, 0},
                            {"TABLE", 'C', 12, 0}, {"DESCRIPTIO", 'C', 60, 0}, {"MAPPING", 'C', 10, 0},
                            {"MEASURE", 'C', 2, 0}, {"IGNORE", 'L', 1, 0}, {"MAP_INT", 'L', 1, 0}});
    TableStatus status;
    auto table = WorkArea::open(path, "fill_map", {false, false}, status);
    for (const MapRow& r : kMapping) {
      // Each put below goes to the record appended here. MAPPING and MEASURE stay blank; mapping()
      // sets those choices in memory.
      table->appendBlank();
      table->putString("ESVEG_ELEM", r.element);
      table->putString("TYPE", r.type);
      table->putString("KIND", r.kind);
      table->putString("TABLE", r.table);
      table->putString("DESCRIPTIO", std::string("The ") + r.element);
      table->putBool("IGNORE", r.ignore);
      table->putBool("MAP_INT", r.internal);
    }
    table->close();
  }
  // A second reference of the first one's author and year.
  void addReference(const std::string& code, const std::string& author, const std::string& year)
  {
    TableStatus status;
    auto ref = WorkArea::open(fixture.env.access.cPopUpDir + "qdrefenc.dbf", "fill_ref", {false, false}, status);
    // In a helper a fatal assertion leaves the helper alone, and the calling test runs on.
    ASSERT_TRUE(ref);
    ref->appendBlank();
    ref->putString(0, code);
    ref->putString(1, author);
    ref->putString(2, year);
    ref->putString(3, "Another title");
    ref->close();
    // An index left from before would lack the new record, so it is removed once the table is
    // closed.
    fs::remove(fixture.env.access.cPopUpDir + "qdrefenc.cdx");
  }
  // Stands for the choices made in the export form: a fixed stratum code, a height taken from
  // HERB_CM in centimetres, and the sociability from S_SOC. Tests whose databases lack these
  // fields use it as well, and their export still succeeds.
  EsvegMapping mapping()
  {
    EsvegMapping m = loadEsvegMapping();
    // The plot rows hold the elements of the Observation table too, which is why the stratum
    // elements are found here.
    for (EsvegMappingRow& row : m.plotRows) {
      if (row.element == "stratumCode")
        row.mapping = "hl";
      if (row.element == "stratumHeight") {
        row.mapping = "HERB_CM";
        row.measure = "cm";
      }
    }
    for (EsvegMappingRow& row : m.coverRows)
      if (row.element == "sociability")
        row.mapping = "S_SOC";
    return m;
  }
  // Returns the text of the written file, or an empty text when the export gives no path. The scan
  // has its own meter, so a cancelling one acts on the export alone.
  std::string run(Meter& meter)
  {
    loadDictionary();
    EXPORT exporter;
    exporter.nMode = 34;
    SilentMeter scan;
    exporter.Scan(scan);
    const std::string path = EXP_XML_ESVEG(meter, options, exporter.aCumHabFlds, exporter.aCumAbuFlds, mapping());
    return path.empty() ? std::string() : TempDir::read(path);
  }
  std::string run()
  {
    SilentMeter meter;
    return run(meter);
  }
  // The survey fixture: relevé 123 with sixty user-defined fields and a
  // mapped height, relevé 124 dated by its year alone.
  void surveyDatabase()
  {
    std::vector<DbfField> extra = {{"HERB_CM", 'N', 4, 0}};
    // The values aim at limits: a herb cover of 140 and mosses and lichens of 80 and 50 must both
    // come out as 100, an exposition of 0 must still be written, and heights of 35 cm become 0.35
    // m.
    std::map<std::string, std::string> fields = {
        {"DATE", "20050615"},      {"EXPOSITION", "0"},  {"REFERENCE", "R0001"}, {"COUNTRY", "NL"},
        {"AUTHOR", "0003"},        {"SYNTAXON", "CALLUNOULIC"}, {"SURF_AREA", "12.5"}, {"ALTITUDE", "7"},
        {"COV_HERBS", "140"},      {"COV_MOSSES", "80"}, {"COV_LICHEN", "50"},  {"HERB_HIGH", "35"},
        {"HERB_CM", "35"}};
    // Sixty fields are ten more than the file has room for, so U51 to U60 must be left out.
    for (int k = 1; k <= 60; ++k) {
      const std::string name = "U" + std::string(k < 10 ? "0" : "") + std::to_string(k);
      extra.push_back({name, 'C', 10, 0});
      fields[name] = "v" + std::to_string(k);
    }
    // Replaces the plain value from the loop with one that holds an apostrophe, an ampersand and
    // quotes.
    fields["U01"] = "O'B&\"x\"";
    // Species 1 has two records in layer 6 and one in layer 9, which must give two cover elements;
    // species 2 has layer 0, which must give an empty stratum code.
    database("Survey", extra,
             {{123, {{1, "3", 6, "2"}, {1, "1", 9}, {1, "2", 6}, {2, "+", 0}}, "02", fields},
              {124, {{4, "r", 6}}, "02", {{"DATE", "2005"}, {"REFERENCE", "R0007"}}}},
             {{"S_SOC", 'N', 1, 0}});
    // Without this second reference of the same author and year there would be nothing to tell
    // apart; the export adds an "a" to the later one.
    addReference("R0007", "Braun-Blanquet, J.", "1964");
  }

  EsvegOptions options;
  std::string installation;
};

TEST_F(ExpXmlEsveg, SurveyFileMatchesTheGoldenFileAndTheSchema)
{
  surveyDatabase();
  const std::string xml = run();
  ASSERT_FALSE(xml.empty());
  const std::string golden = testDataDir() + "databank/esveg/survey.xml";
  // With UPDATE_GOLDEN set, the golden file is first rewritten from this run, so the comparison
  // below then holds by itself. Look through the changed file before keeping it.
  if (std::getenv("UPDATE_GOLDEN")) {
    fs::create_directories(fs::path(golden).parent_path());
    // Binary mode keeps line ends and bytes above 0x7F exactly as the export wrote them.
    std::ofstream(golden, std::ios::binary) << xml;
  }
  EXPECT_EQ(xml, TempDir::read(golden));
  // The schema was copied beside the file, and an outside validator takes both.
  EXPECT_EQ(TempDir::read(out + "ESVeg-2.4.xsd"), schemaText());
  EXPECT_TRUE(xmllintValidates(out + "qdexport.xml", out + "ESVeg-2.4.xsd"));
  // The export works in a file with the suffix .part, which must not remain after success.
  EXPECT_FALSE(fs::exists(out + "qdexport.xml.part"));
}

TEST_F(ExpXmlEsveg, ValuesOfTheSurveyFile)
{
  surveyDatabase();
  ASSERT_FALSE(run().empty());
  const std::string file = out + "qdexport.xml";
  struct Case
  {
    const char* xpath;
    const char* value;
  };
  // The plot code is "Vam001" followed by the relevé number in six digits, so 123 gives
  // Vam001000123. The observation code adds the date as eight digits, and the year 2005 alone
  // becomes 20050101. def01Name is U01 although HERB_CM comes first in the table: a mapped field
  // is not repeated as a user-defined one. The count() cases tell a missing element from an empty
  // one, as for the slope aspect of relevé 124 and the stratum code of species 2.
  const Case kCases[] = {
      {"/ESVeg/plot[1]/plotCode", "Vam001000123"},
      {"/ESVeg/plot[1]/slopeAspect", "0"},
      {"count(/ESVeg/plot[2]/slopeAspect)", "0"},
      {"/ESVeg/observation[1]/observationCode", "Vam00100012320050615"},
      {"/ESVeg/observation[2]/observationCode", "Vam00100012420050101"},
      {"/ESVeg/observation[2]/obsEndDate", "2005-01-01"},
      {"/ESVeg/observation[1]/fieldCover", "100"},
      {"/ESVeg/observation[1]/nonvascularCover", "100"},
      {"/ESVeg/observation[1]/fieldHeight", "0.35000"},
      {"/ESVeg/observation[1]/stratumHeight", "0.35000"},
      {"/ESVeg/observation[1]/stratumCode", "hl"},
      {"/ESVeg/observation[1]/observer", "Tüxen"},
      {"/ESVeg/observation[1]/referenceObservation", "Braun-Blanquet, J.1964"},
      {"/ESVeg/observation[2]/referenceObservation", "Braun-Blanquet, J.1964a"},
      {"/ESVeg/observation[1]/def01Name", "U01"},
      {"/ESVeg/observation[1]/def01Value", "O'B&\"x\""},
      {"/ESVeg/observation[1]/def50Name", "U50"},
      {"count(/ESVeg/observation[1]/def51Name)", "0"},
      {"count(/ESVeg/userdefined)", "50"},
      {"/ESVeg/cover[1]/stratumCode", "hl"},
      {"/ESVeg/cover[1]/sociability", "2"},
      {"count(/ESVeg/cover[2]/sociability)", "0"},
      {"/ESVeg/cover[2]/stratumCode", "ml"},
      {"count(/ESVeg/cover[taxonCode=1])", "2"},
      {"count(/ESVeg/cover[taxonCode=2]/stratumCode)", "1"},
      {"/ESVeg/cover[taxonCode=2]/stratumCode", ""},
      {"/ESVeg/taxon[1]/originalName", "Achillea millefolium"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.xpath);
    EXPECT_EQ(xmllintValue(file, c.xpath), c.value);
  }
}

TEST_F(ExpXmlEsveg, TextsAreEscapedAndCharactersOutsideTheSetAreReferences)
{
  // Table text is OEM 850 (0x82 is "\xE9"); a default value is typed as program text (0x80 is the euro sign).
  database("Heide", {{"NOTE", 'C', 20, 0}}, {{1, {{1, "3"}}, "02", {{"NOTE", "caf\x82 <a> 'b' \"c\""}}}});
  loadDictionary();
  // The export is called here and not through run(), because the mapping must be changed before it
  // is passed on. The first plot row is plotShape, whose default value fills the element since no
  // field is mapped to it.
  EsvegMapping m = mapping();
  m.plotRows.front().defaultValue = "5\x80";
  EXPORT exporter;
  exporter.nMode = 34;
  SilentMeter meter;
  exporter.Scan(meter);
  const std::string path = EXP_XML_ESVEG(meter, options, exporter.aCumHabFlds, exporter.aCumAbuFlds, m);
  const std::string xml = TempDir::read(path);
  // The accented e exists in the file's character set and stays a single byte, while markup
  // characters and both kinds of quotes become entities.
  EXPECT_NE(xml.find("<def01Value>caf\xE9 &lt;a&gt; &apos;b&apos; &quot;c&quot;</def01Value>"), std::string::npos);
  // The euro sign is U+20AC, which is 8364 in decimal; the character set has no place for it, so
  // it is written as a numeric reference.
  EXPECT_NE(xml.find("<plotShape>5&#8364;</plotShape>"), std::string::npos);
  EXPECT_TRUE(xmllintAccepts(path));
  // An XML reader resolves the reference, and xmllint prints the result as UTF-8.
  EXPECT_EQ(xmllintValue(path, "/ESVeg/plot/plotShape"), "5\u20AC");
}

TEST_F(ExpXmlEsveg, RepeatedPlotCodeIsLoggedAndItsRelevéLeftOut)
{
  // Both databases hold a relevé 5, and the plot code does not contain the database name, so the
  // two codes are equal.
  database("Duin", {}, {{5, {{1, "3"}}, "02", {{"DATE", "20200101"}}}});
  database("Heide", {}, {{5, {{2, "3"}}, "02", {{"DATE", "20210101"}}}});
  const std::string file = out + "qdexport.xml";
  ASSERT_FALSE(run().empty());
  EXPECT_EQ(xmllintValue(file, "count(/ESVeg/plot)"), "1");
  EXPECT_EQ(xmllintValue(file, "count(/ESVeg/observation)"), "1");
  EXPECT_EQ(xmllintValue(file, "count(/ESVeg/cover)"), "1");
  // Species 1 comes from "Duin", so the first relevé is kept and the cover of the second is left
  // out along with its plot and observation.
  EXPECT_EQ(xmllintValue(file, "/ESVeg/cover/taxonCode"), "1");
  EXPECT_EQ(logged(), std::vector<std::string>{"     5|Plot code Vam001000005 exists more than once; releve not exported"});
}

TEST_F(ExpXmlEsveg, ValidationNamesTheFirstFaultAndItsPlace)
{
  database("Heide", {}, {{1, {{1, "3"}}, "02", {{"DATE", "20050615"}}}});
  options.validate = true;
  ASSERT_FALSE(run().empty());
  // With the matching schema, validation passes without a message.
  EXPECT_TRUE(ui.texts("alert").empty());
  // A schema that wants a number where the file has a code.
  std::string schema = schemaText();
  const std::string text = "name=\"plotCode\" type=\"xs:string\"";
  // Only the first occurrence changes, which is the one in the plot element; the observation keeps
  // its text type. "Vam001000001" is then no integer and becomes the first fault.
  schema.replace(schema.find(text), text.size(), "name=\"plotCode\" type=\"xs:integer\"");
  std::ofstream(installation + "ESVeg-2.4.xsd") << schema;
  // The file is returned even when it is invalid; the fault is reported in one alert with the
  // element, line and position.
  ASSERT_FALSE(run().empty());
  ASSERT_EQ(ui.texts("alert").size(), 1u);
  const std::string alert = ui.texts("alert").front();
  EXPECT_NE(alert.find("plotCode"), std::string::npos) << alert;
  EXPECT_NE(alert.find("\nLinenum: 7\nLinepos: "), std::string::npos) << alert;
  // Without a schema in the installation folder validation cannot run. The earlier alert is
  // cleared first, since the texts pile up over the runs.
  fs::remove(installation + "ESVeg-2.4.xsd");
  ui.clear();
  ASSERT_FALSE(run().empty());
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Unable to validation!"});
  // The copies placed beside the file by the two earlier runs must not survive a run that has no
  // schema.
  EXPECT_FALSE(fs::exists(out + "ESVeg-2.4.xsd"));
}

// Neither the finished file nor the partial one may remain, and the returned path is empty.
TEST_F(ExpXmlEsveg, CancelLeavesNoFile)
{
  database("Heide", {}, {{1, {{1, "3"}}, "02"}, {2, {{1, "3"}}, "02"}});
  CancellingMeter meter(1);
  EXPECT_EQ(run(meter), "");
  EXPECT_FALSE(fs::exists(out + "qdexport.xml"));
  EXPECT_FALSE(fs::exists(out + "qdexport.xml.part"));
}

TEST_F(ExpXmlEsveg, MappingTableGivesTheRowsAndNames)
{
  std::vector<std::string> plotNames, observationNames;
  // With true the plot and observation elements are read: all names that are not ignored go into
  // the two lists, and the rows returned are the three that are not internal.
  const std::vector<EsvegMappingRow> rows = LOADESVEGMAPPING(plotNames, observationNames, true);
  EXPECT_EQ(plotNames, (std::vector<std::string>{"plotCode", "projectCode", "plotNumber", "area", "slopeAspect",
                                                 "country", "elevation", "plotShape"}));
  EXPECT_EQ(observationNames.size(), 12u);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].element, "plotShape");
  // The type is returned in lower case, and the default value is as wide as the type allows: ten
  // blanks for varchar_10, four for tinyint.
  EXPECT_EQ(rows[0].type, "varchar_10");
  EXPECT_EQ(rows[0].defaultValue, std::string(10, ' '));
  EXPECT_EQ(rows[1].kind, "st");
  std::vector<std::string> none;
  // With false the cover rows are read and the name lists stay untouched, so one vector can serve
  // for both.
  const std::vector<EsvegMappingRow> cover = LOADESVEGMAPPING(none, none, false);
  ASSERT_EQ(cover.size(), 1u);
  EXPECT_EQ(cover[0].defaultValue, std::string(4, ' '));
  EXPECT_TRUE(none.empty());
  fs::remove_all(installation);
  // A missing mapping table gives an empty mapping, not an error.
  EXPECT_TRUE(loadEsvegMapping().plotRows.empty());
}

} // namespace
