#include "databank_fixture.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "databases/tadmin.h"
#include "foundation/text/xbase_text.h"
#include "make_sample/sample_dictionary.h"
#include "mariadb_server.h"
#include "maps/grid_code_install.h"
#include "platform/table/work_area.h"
#include "platform/table/xdate.h"

namespace fs = std::filesystem;

namespace {
constexpr size_t kStandardHeader = 36;
}

DatabankTest::DatabankTest()
{
  // The environment leaves an empty dictionary table that would stop the sample's from being written.
  fs::remove(fixture.env.access.cPopUpDir + "dbasedic.dbf");
  std::string error;
  EXPECT_TRUE(buildSampleDictionary(fixture.env.access.cPopUpDir, sampleDictionarySources(), error)) << error;
  // The percentage scale beside the fixture's three.
  fixture.env.global.aCoverScales.push_back({std::string("00"), std::string("Percentage"), std::string("pc")});
  installGridCodeLink();
}

void DatabankTest::loadDictionary()
{
  SilentMeter meter;
  GLOBAL& g = fixture.env.global;
  EXPECT_TRUE(g.ReadDictionary(meter));
  // The fixture's databases hold the standard header fields; the sample's
  // further ones would ask for a conversion.
  if (g.aDict.size() >= dict::kHeaderGroup && g.aDict[dict::kHeaderGroup - 1].size() > kStandardHeader)
    g.aDict[dict::kHeaderGroup - 1].resize(kStandardHeader);
  EXPECT_TRUE(g.ReadHlpLists(meter));
}

std::string DatabankTest::folderOf(const std::string& name) const
{
  return fixture.env.access.cLocQdDir + name + "/";
}

void DatabankTest::writeResults(const std::string& name, const std::vector<ResultRow>& rows)
{
  const std::string path = folderOf(name) + "associa.dbf";
  WorkArea::create(path, {{"RELEVE_NR", 'N', 6, 0}, {"SYNTAXON", 'C', 7, 0}, {"INDEX", 'N', 1, 0}, {"VALUE", 'N', 5, 1}});
  TableStatus status;
  auto table = WorkArea::open(path, "fill_ass", {false, false}, status);
  for (const ResultRow& r : rows) {
    table->appendBlank();
    table->putDouble("RELEVE_NR", static_cast<double>(r.releve));
    table->putString("SYNTAXON", r.syntaxon);
    table->putDouble("INDEX", r.index);
    table->putDouble("VALUE", r.value);
  }
  table->close();
}

void DatabankTest::writeProvenance(const std::string& name, const std::vector<ProvenanceRow>& rows)
{
  TADMIN admin;
  ASSERT_TRUE(admin.CreateTable(folderOf(name), false));
  TableStatus status;
  auto table = WorkArea::open(folderOf(name) + "QdAdmin.dbf", "fill_admin", {false, false}, status);
  ASSERT_TRUE(table);
  for (const ProvenanceRow& r : rows) {
    table->appendBlank();
    table->putDouble("RELEVE_NR", static_cast<double>(r.releve));
    table->putString("GUID", r.guid);
    table->putDouble("NDFF_QUAL", r.quality);
    if (!r.modified.empty())
      table->putDate("MOD_DATE", XDate::fromDtos(r.modified));
  }
  table->close();
}

std::string DatabankTest::headerField(const std::string& name, long releve, const std::string& field) const
{
  TableStatus status;
  auto hab = WorkArea::open(folderOf(name) + "qdhabita.dbf", "check_hab", {true, true}, status);
  if (!hab || hab->fieldIndex(field) < 0)
    return "<no field>";
  for (hab->goTop(); !hab->eof(); hab->skip())
    if (static_cast<long>(hab->getDouble("RELEVE_NR")) == releve)
      return xbase_text::trim(hab->getString(field));
  return "<no relevé>";
}

std::string commandOutput(const std::string& command)
{
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
      out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

std::vector<std::string> sqliteRows(const std::string& file, const std::string& sql)
{
  const std::string out = commandOutput("sqlite3 -batch '" + file + "' \"" + sql + "\" 2>&1");
  std::vector<std::string> rows;
  size_t start = 0;
  for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
    rows.push_back(out.substr(start, end - start));
  return rows;
}

namespace {

// The server's folder: a short path, since a socket's path must fit in 107 bytes.
struct SharedMariaDb
{
  SharedMariaDb()
  {
    std::string templ = "/tmp/qdmy-XXXXXX";
    if (mkdtemp(templ.data()))
      folder = templ + "/";
    server = std::make_unique<MariaDbServer>(folder);
  }
  ~SharedMariaDb()
  {
    server.reset();
    std::error_code ec;
    if (!folder.empty())
      fs::remove_all(folder, ec);
  }
  std::string folder;
  std::unique_ptr<MariaDbServer> server;
};

SharedMariaDb& shared()
{
  static SharedMariaDb server;
  return server;
}

} // namespace

MariaDbServer& sharedMariaDb() { return *shared().server; }

std::string sharedMariaDbSocket() { return shared().folder + "mysqld.sock"; }
