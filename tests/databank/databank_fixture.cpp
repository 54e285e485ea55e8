#include "databank_fixture.h"

#include <filesystem>
#include <memory>

#include "foundation/text/xbase_text.h"
#include "mariadb_server.h"
#include "maps/grid_code_install.h"
#include "platform/table/work_area.h"

namespace fs = std::filesystem;

DatabankTest::DatabankTest()
{
  // The percentage scale beside the fixture's three.
  fixture.env.global.aCoverScales.push_back({std::string("00"), std::string("Percentage"), std::string("pc")});
  installGridCodeLink();
}

std::string DatabankTest::folderOf(const std::string& name) const
{
  const DbEntry* entry = fixture.env.global.DbfInfo(name, "", "P");
  return entry ? entry->folder : std::string();
}

void DatabankTest::writeResults(const std::string& name, const std::vector<ResultRow>& rows)
{
  auto table = createAndOpen(folderOf(name) + "associa.dbf", {{"RELEVE_NR", 'N', 6, 0},
                                                              {"SYNTAXON", 'C', 9, 0},
                                                              {"INDEX", 'N', 1, 0},
                                                              {"VALUE", 'N', 6, 1}});
  for (const ResultRow& r : rows) {
    table->appendBlank();
    table->putDouble("RELEVE_NR", static_cast<double>(r.releve));
    table->putString("SYNTAXON", r.syntaxon);
    table->putDouble("INDEX", r.index);
    table->putDouble("VALUE", r.value);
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
