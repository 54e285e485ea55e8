#include "multi_databases.h"

#include <filesystem>

#include "foundation/tables/db_settings.h"
#include "foundation/tables/opendbase.h"
#include "foundation/tables/workspace.h"
#include "platform/table/work_area.h"
#include "databases/opendatabase.h"

// `dictionary` is declared before `env`, so it is already built when `env` receives it. Keep that
// order in the class.
MultiDatabases::MultiDatabases(const std::string& folder) : root(folder), env(folder, dictionary)
{
  retryTiming() = {1, 1, 1, 1};
  setOADMIN(&admin);
  SpeciesListSeam& seam = speciesListSeam();
  seam.set = [](const std::string& list) { return list == "Floraned"; };
  seam.exists = [](const std::string& list) { return list == "Floraned"; };
  seam.isLayer = [] { return true; };
}

// Databases are closed while the admin object is still installed; its pointer is cleared before
// the member itself is destroyed.
MultiDatabases::~MultiDatabases()
{
  CLOSEDATABASE();
  Workspace::instance().closeAll();
  speciesListSeam() = {};
  setOADMIN(nullptr);
  retryTiming() = {};
}

void MultiDatabases::add(const std::string& name, const std::vector<long>& numbers, bool broken, int extraHeader)
{
  DbEntry entry;
  entry.name = name;
  entry.area = "P";
  entry.speciesList = "Floraned";
  entry.folder = env.access.cLocQdDir + name + "/";
  std::filesystem::create_directories(entry.folder);
  // A broken database still gets its folder and its place in the list, but no settings or tables.
  if (!broken) {
    writeDbSettings(entry.folder, {"Floraned", 1, 999999, 0, 0, "", ""});
    buildDatabase(entry.folder, extraHeader == 1 ? dictionary : testDictionary(extraHeader),
                  static_cast<int>(numbers.size()), 1);
    TableStatus status;
    auto hab = WorkArea::open(entry.folder + "qdhabita.dbf", "renumber", {false, false}, status);
    for (size_t i = 0; i < numbers.size(); ++i) {
      // Records count from 1, so numbers[0] goes to record 1, replacing the number the builder
      // wrote.
      hab->goTo(static_cast<uint32_t>(i + 1));
      hab->putDouble("RELEVE_NR", static_cast<double>(numbers[i]));
    }
    hab->close();
  }
  env.global.aDbfSels.push_back(entry);
}

bool MultiDatabases::anyTableOpen() const
{
  const Workspace& ws = Workspace::instance();
  return ws.used("hab") || ws.used("abu") || ws.used("rem") || ws.used(admin.cAlias);
}

std::vector<std::string> MultiDatabases::openNames() const
{
  std::vector<std::string> names;
  for (const DbEntry& entry : env.global.aDbfSels)
    names.push_back(entry.name);
  return names;
}
