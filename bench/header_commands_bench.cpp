// Removing 1,000 relevés from, and adding diversity columns to, a relevé database of 100,000 relevés and 2,000,000 species records.
#include <benchmark/benchmark.h>

#include "app/derived_columns.h"
#include "bench_target.h"
#include "big_database.h"
#include "app/releve_removal.h"
#include "databases/opendatabase.h"
#include "databases/tadmin.h"
#include "db_builder.h"
#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/tables/opendbase.h"
#include "releves/browse.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

// The big database open, shared, with its browse, as the commands find it.
struct Database : BigDatabase
{
  Database()
  {
    env.global.aDictHab = dictionary.header;
    env.global.aCoverScales = {{std::string("05"), std::string("Five"), std::string("FV"), std::string("1"), 5.0,
                                std::string("3"), 50.0, std::string("5"), 95.0}};
    ok = ok && OPENDATABASE_(entry);
    env.global.aDbfSels = {entry};
    browse = WBROWSE();
    browse->New();
    browse->OpenHab();
  }
  BROWSE* browse = nullptr;
};

Database& database()
{
  static Database db;
  return db;
}

// The whole command: exclusive open, removal of a range of 1,000 relevés
// with their species, remarks and provenance, the packs, and the shared
// opening that rebuilds the indexes.
void BM_RemoveThousandReleves(benchmark::State& state)
{
  showNoTarget(state);
  Database& db = database();
  if (!db.ok) {
    state.SkipWithError("the generated database did not open");
    return;
  }
  long first = 1;
  deleteRelevesDialog = [&first](long, DeleteChoice& choice) {
    choice.lowest = first;
    choice.highest = first + 999;
    return true;
  };
  for (auto _ : state) {
    db.ui.answerYes();
    DELRELEVES();
    first += 1000;
  }
  deleteRelevesDialog = nullptr;
}
BENCHMARK(BM_RemoveThousandReleves)->Unit(benchmark::kSecond)->Iterations(2);

// The four diversity columns for every relevé: the first run rebuilds the
// header table to add them, the second writes into the columns it finds.
void diversityForAll(benchmark::State& state)
{
  Database& db = database();
  if (!db.ok) {
    state.SkipWithError("the generated database did not open");
    return;
  }
  showTarget(state, "5 s");
  DiversityChoice choice;
  choice.indices = {true, true, true, true};
  choice.range = {1, 2 * BigDatabase::kReleves};
  for (auto _ : state) {
    SilentMeter meter;
    benchmark::DoNotOptimize(ADDDIVERSITYINDEXVALUES_(choice, &meter));
  }
}
void BM_DiversityColumnsAdded(benchmark::State& state) { diversityForAll(state); }
void BM_DiversityColumnsRewritten(benchmark::State& state) { diversityForAll(state); }
BENCHMARK(BM_DiversityColumnsAdded)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_DiversityColumnsRewritten)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
