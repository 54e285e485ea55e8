// Opening a relevé database of 100,000 relevés and 2,000,000 species records whose indexes are current.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include "db_builder.h"
#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/tables/opendbase.h"
#include "databases/opendatabase.h"
#include "databases/tadmin.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

struct Database
{
  Database()
  {
    setOADMIN(&admin);
    entry.name = "Big";
    entry.folder = dir.path() + "big/";
    ::mkdir(entry.folder.c_str(), 0755);
    buildDatabase(entry.folder, dictionary, 100000, 20);
    // The first open builds the indexes; the measured opens find them current.
    ok = OPENDATABASE_(entry) && admin.lOpen;
    CLOSEDATABASE();
  }
  TempDir dir;
  TestUi ui;
  DbDictionary dictionary = testDictionary(1);
  DbEnvironment env{dir.path(), dictionary};
  TADMIN admin;
  DbEntry entry;
  bool ok = false;
};

void BM_OpenDatabase(benchmark::State& state)
{
  static Database db;
  if (!db.ok) {
    state.SkipWithError("the generated database did not open");
    return;
  }
  for (auto _ : state) {
    bool opened = OPENDATABASE_(db.entry);
    benchmark::DoNotOptimize(opened);
    state.PauseTiming();
    CLOSEDATABASE();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenDatabase)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
