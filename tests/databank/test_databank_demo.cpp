#include <filesystem>

#include <gtest/gtest.h>

#include "databank/exp_access.h"
#include "databank/exp_darwincore.h"
#include "databank/exp_xml_esveg.h"
#include "databank_fixture.h"
#include "demo_installation.h"
#include "export_front/export.h"
#include "foundation/log/errors.h"
#include "maps/degree_texts.h"
#include "platform/table/work_area.h"
#include "xml_checks.h"

namespace fs = std::filesystem;

namespace {

// The demo selection goes out all three ways on the sample installation.
TEST(DatabankDemo, DemoSelectionIsExportedAllThreeWays)
{
  TempDir dir;
  TestUi ui;
  DemoInstallation demo(dir.path());
  ASSERT_TRUE(demo.ok) << demo.error;
  demo.select();
  const long releves = demo.demo().lastReleve - demo.demo().firstReleve + 1;
  const std::string out = dir.path() + "out/";
  fs::create_directories(out);
  const auto scanned = [](int mode) {
    EXPORT exporter;
    exporter.nMode = mode;
    SilentMeter meter;
    exporter.Scan(meter);
    return exporter;
  };
  SilentMeter meter;
  {
    SCOPED_TRACE("database");
    AccessExportOptions options;
    options.folder = out;
    const EXPORT exporter = scanned(20);
    const std::string file = EXP_ACCESS(meter, options, exporter.aCumHabFlds, exporter.aCumAbuFlds);
    ASSERT_EQ(file, out + "qdexport.mdb");
    EXPECT_EQ(sqliteRows(file, "SELECT count(*) FROM headerdata"), std::vector<std::string>{std::to_string(releves)});
    EXPECT_EQ(sqliteRows(file, "SELECT count(*) FROM speciesdata WHERE ABUNDANCECODE_ID = 0"),
              std::vector<std::string>{"0"});
    EXPECT_EQ(sqliteRows(file, "SELECT count(*) FROM specieslist WHERE SPECIESNAME = ''"),
              std::vector<std::string>{"0"});
  }
  {
    SCOPED_TRACE("survey file");
    EsvegOptions options;
    options.folder = out;
    options.validate = false;
    const EXPORT exporter = scanned(34);
    const EsvegMapping mapping = loadEsvegMapping();
    ASSERT_FALSE(mapping.plotRows.empty());
    const std::string file = EXP_XML_ESVEG(meter, options, exporter.aCumHabFlds, exporter.aCumAbuFlds, mapping);
    ASSERT_EQ(file, out + "qdexport.xml");
    EXPECT_TRUE(xmllintAccepts(file));
    EXPECT_EQ(xmllintValue(file, "count(/ESVeg/plot)"), std::to_string(releves));
    EXPECT_EQ(xmllintValue(file, "count(/ESVeg/observation/observer)"), std::to_string(releves));
  }
  {
    SCOPED_TRACE("archive");
    DarwinCoreOptions options;
    options.folder = out;
    options.institutionName = "Demo";
    const EXPORT exporter = scanned(40);
    const std::string archive = EXP_DARWINCORE(meter, options, exporter.aComHabFlds, &LONGLATCONVERSION, {"true"});
    ASSERT_FALSE(archive.empty());
    EXPECT_TRUE(fs::exists(fs::path(archive).replace_extension(".eml")));
    // The demo's relevés name no country: each is named in the log, and the archive holds no row.
    EXPECT_EQ(ui.texts("info").back(), "The archive with 0 records is saved as " + archive);
    EXPECT_EQ(OERRORS()->Lines().size(), static_cast<size_t>(releves));
  }
}

// Reads the archive unpacked in `folder` as its descriptor says, with
// Python's csv module: the number of rows at 0, 0, then per relevé (from
// its remarks) its latitude, longitude and uncertainty; then the extent of
// the metadata `eml`.
const char* const kReadArchive = R"(import codecs, csv, sys, xml.etree.ElementTree as ET
folder, eml = sys.argv[1], sys.argv[2]
local = lambda e: e.tag.rsplit('}', 1)[-1]
core = next(e for e in ET.parse(folder + '/meta.xml').getroot().iter() if local(e) == 'core')
column = {f.get('term').rsplit('/', 1)[-1]: int(f.get('index')) for f in core if local(f) == 'field' and f.get('index')}
location = next(e.text for e in core.iter() if local(e) == 'location')
with open(folder + '/' + location, newline='', encoding=core.get('encoding')) as f:
    rows = list(csv.reader(f, delimiter=codecs.decode(core.get('fieldsTerminatedBy'), 'unicode_escape'),
                           quoting=csv.QUOTE_NONE))[int(core.get('ignoreHeaderLines')):]
at = lambda r, term: r[column[term]]
print('at 0,0:', sum(1 for r in rows if float(at(r, 'decimalLatitude') or 'nan') == 0
                     and float(at(r, 'decimalLongitude') or 'nan') == 0))
plots = {}
for r in rows:
    plot = int(at(r, 'occurrenceRemarks').split(';')[0].split(':')[1])
    plots[plot] = (at(r, 'decimalLatitude'), at(r, 'decimalLongitude'), at(r, 'coordinateUncertaintyInMeters'))
for plot in sorted(plots):
    print(plot, *plots[plot])
bounds = {local(e): e.text for e in ET.parse(eml).getroot().iter() if local(e).endswith('BoundingCoordinate')}
print(*(bounds[b + 'BoundingCoordinate'] for b in ('west', 'east', 'north', 'south')))
)";

// Relevés 1 to 6 of the demo have a position, the odd ones a plot area that
// stands as the uncertainty; the others have neither. Only real positions
// reach the archive and its extent.
TEST(DatabankDemo, ArchiveHoldsOnlyTheRealPositions)
{
  TempDir dir;
  TestUi ui;
  DemoInstallation demo(dir.path());
  ASSERT_TRUE(demo.ok) << demo.error;
  {
    TableStatus status;
    auto hab = WorkArea::open(demo.demo().folder + "qdhabita.dbf", "edit_hab", {false, false}, status);
    ASSERT_TRUE(hab) << status.message();
    for (hab->goTop(); !hab->eof(); hab->skip()) {
      const long n = static_cast<long>(hab->getDouble("RELEVE_NR"));
      ASSERT_TRUE(hab->isBlank("LONGITUDE") && hab->isBlank("SURF_AREA")) << "the demo as it is built";
      hab->putString("COUNTRY", "NL");
      if (n <= 6) {
        hab->putDouble("LONGITUDE", 5 + n / 10.0);
        hab->putDouble("LATITUDE", 52 + n / 100.0);
        if (n % 2 == 1)
          hab->putDouble("SURF_AREA", 25);
      }
      ASSERT_TRUE(hab->commit());
    }
  }
  demo.select();
  const std::string out = dir.path() + "out/";
  fs::create_directories(out + "unpacked");
  EXPORT exporter;
  exporter.nMode = 40;
  SilentMeter meter;
  exporter.Scan(meter);
  const auto position = [&](const char* name) {
    for (size_t i = 0; i < exporter.aComHabFlds.size(); ++i)
      if (dict::at(exporter.aComHabFlds[i], dict::kFieldName).asText() == name)
        return static_cast<int>(i) + 1;
    return 0;
  };
  DarwinCoreOptions options;
  options.folder = out;
  options.institutionName = "Demo";
  options.longitudeField = position("LONGITUDE");
  options.latitudeField = position("LATITUDE");
  options.precisionField = position("SURF_AREA");
  ASSERT_GT(options.precisionField, 0);
  const std::string archive = EXP_DARWINCORE(meter, options, exporter.aComHabFlds, &LONGLATCONVERSION, {"true"});
  ASSERT_FALSE(archive.empty());
  commandOutput("unzip -q -o '" + archive + "' -d '" + out + "unpacked'");
  const std::string eml = fs::path(archive).replace_extension(".eml").string();
  EXPECT_EQ(commandOutput("/usr/bin/python3 -W ignore " + dir.write("read.py", kReadArchive) + " '" + out +
                          "unpacked' '" + eml + "' 2>&1"),
            "at 0,0: 0\n"
            "1 52.01000000 5.10000000 25.0\n"
            "2 52.02000000 5.20000000 \n"
            "3 52.03000000 5.30000000 25.0\n"
            "4 52.04000000 5.40000000 \n"
            "5 52.05000000 5.50000000 25.0\n"
            "6 52.06000000 5.60000000 \n"
            "5.10000000 5.60000000 52.06000000 52.01000000\n");
}

} // namespace
