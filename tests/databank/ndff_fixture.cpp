#include "ndff_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "databases/tadmin.h"
#include "foundation/files/program_ini.h"
#include "platform/table/work_area.h"

namespace fs = std::filesystem;

NdffTest::NdffTest()
{
  settings.registerBase = "http://register.test";
  settings.codeListBase = "http://codes.test";
  settings.ownBase = "http://maker.test/quadrell";
  settings.helpDesk = "helpdesk@codes.test";
  // The translation table: species 5 has none.
  auto taxa = createAndOpen(dir.path() + "SPECIES/Floraned/ndff_taxa_translation.dbf",
                            {{"SPECIES_NR", 'N', 5, 0}, {"IDENTITY", 'C', 60, 0}});
  for (const auto& [number, uri] : {std::pair{1, "http://taxa.test/1"}, std::pair{2, "http://taxa.test/2"},
                                    std::pair{4, "http://taxa.test/4"}, std::pair{3, ""}}) {
    taxa->appendBlank();
    taxa->putDouble("SPECIES_NR", number);
    taxa->putString("IDENTITY", uri);
  }
  taxa->close();
  // Scale 02 has a numeric databank code, 03 a text one.
  for (CoverScaleRow& row : fixture.env.global.aCoverScales) {
    if (std::get<std::string>(row[0]) == "02")
      row[2] = std::string("31$6");
    else if (std::get<std::string>(row[0]) == "03")
      row[2] = std::string("fc$7");
  }
  fixture.env.global.cTempDir = dir.path() + "temp/";
  fs::create_directories(fixture.env.global.cTempDir);
  out = dir.path() + "out/";
  fs::create_directories(out);
  locationService("1");
}

void NdffTest::locationService(const std::string& reply, bool answer)
{
  service = std::make_unique<LoopbackServer>(200, reply, answer);
  const std::string ini = dir.path() + "qdmain.ini";
  std::ofstream(ini, std::ios::trunc) << "[Webservice]\r\nRoot=" << service->url("") << "\r\nTimeout=0.5\r\n";
  setProgramIniPath(ini);
}

std::string NdffTest::guid(int number)
{
  char text[64];
  std::snprintf(text, sizeof text, "{0000AAAA-0000-0000-0000-%012d}", number);
  return text;
}

std::string NdffTest::outFile(const std::string& name) const { return TempDir::read(out + name); }

void NdffTest::expectGolden(const std::string& written, const std::string& name)
{
  const std::string golden = testDataDir() + "databank/ndff/" + name;
  if (std::getenv("UPDATE_GOLDEN")) {
    fs::create_directories(fs::path(golden).parent_path());
    std::ofstream(golden, std::ios::binary) << written;
  }
  EXPECT_EQ(written, TempDir::read(golden)) << "golden file " << name;
}
