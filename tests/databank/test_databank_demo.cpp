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

} // namespace
