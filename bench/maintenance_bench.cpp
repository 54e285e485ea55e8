// Renumbering, re-indexing (with pack) and restructuring a relevé database of 100,000 relevés and 2,000,000 species records.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include "big_database.h"
#include "databases/maintenance.h"
#include "databases/modistruct.h"
#include "databases/opendatabase.h"
#include "databases/tadmin.h"
#include "db_builder.h"
#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/tables/opendbase.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

using Database = BigDatabase;

Database& database()
{
  static Database db;
  return db;
}

// The whole command as the menu runs it: exclusive open, every table built
// aside with the new numbers, put in place, indexes built at the next open.
void BM_Renumber(benchmark::State& state)
{
  Database& db = database();
  if (!db.ok) {
    state.SkipWithError("the generated database did not open");
    return;
  }
  long start = 1;
  maintenanceDialogs().renumber = [&start](const std::string&, const auto&, RenumberChoice& c) {
    c.start = start;
    return true;
  };
  for (auto _ : state) {
    start = start == 1 ? 200001 : 1;
    RENUM_(db.entry);
    DbEntry e = db.entry;
    benchmark::DoNotOptimize(OPENDATABASE_(e));
    CLOSEDATABASE();
  }
}
BENCHMARK(BM_Renumber)->Unit(benchmark::kSecond)->Iterations(2);

void BM_ReindexWithPack(benchmark::State& state)
{
  Database& db = database();
  if (!db.ok) {
    state.SkipWithError("the generated database did not open");
    return;
  }
  for (auto _ : state)
    REINDEX_(db.entry);
}
BENCHMARK(BM_ReindexWithPack)->Unit(benchmark::kSecond)->Iterations(2);

// "Modify structure" adding one field to the species table: the exclusive
// open, the rebuild of all 2,000,000 records beside the old table and the swap.
void BM_RebuildSpeciesTableWithOneField(benchmark::State& state)
{
  Database& db = database();
  if (!db.ok) {
    state.SkipWithError("the generated database did not open");
    return;
  }
  int added = 0;
  structureDialog() = [&added](const std::string&, std::array<StructurePage, 2>& pages) {
    pages[1].entry = {"S_NOTE" + std::to_string(++added), "C", 12, 0};
    return ADDFIELD(pages[1]) ? 1 : -1;
  };
  for (auto _ : state)
    MODISTRUCT_(db.entry);
  state.SetItemsProcessed(int64_t(state.iterations()) * BigDatabase::kReleves * 20);
  structureDialog() = {};
}
BENCHMARK(BM_RebuildSpeciesTableWithOneField)->Unit(benchmark::kSecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
