// Speed of turning species numbers into names on a list of 10,000 taxa: one look-up per species record of a large export.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "foundation/settings/access.h"
#include "foundation/tables/workspace.h"
#include "platform/table/work_area.h"
#include "species/flora.h"
#include "species/species_list_table.h"
#include "temp_dir.h"

namespace {

constexpr int kTaxa = 10000;
constexpr int kLookups = 1000000;

// A list of kTaxa accepted taxa numbered 1 to kTaxa, in shuffled record order.
void buildList(const std::string& table)
{
  std::vector<DbfField> fields = newListFields();
  fields.push_back({"VALID_NR", 'N', 5, 0});
  WorkArea::create(table, fields);
  TableStatus status;
  auto area = WorkArea::open(table, "fill", {false, false}, status);
  std::vector<int> numbers(kTaxa);
  for (int i = 0; i < kTaxa; ++i)
    numbers[static_cast<size_t>(i)] = i + 1;
  std::shuffle(numbers.begin(), numbers.end(), std::mt19937(7));
  for (int n : numbers) {
    area->appendBlank();
    area->putDouble("SPECIES_NR", n);
    area->putDouble("VALID_NR", n);
    const std::string name = "Genus" + std::to_string(n % 700) + " epithet" + std::to_string(n);
    area->putString("SHORTNAME", name);
    area->putString("ABBREVIAT", name);
  }
  area->close();
}

void BM_GetSpeciesName(benchmark::State& state)
{
  TempDir folder;
  std::filesystem::create_directories(folder.path() + "Bench");
  buildList(folder.path() + "Bench/species.dbf");
  ACCESS access;
  access.cFloraDir = folder.path();
  setOACCESS(&access);
  FLORA flora;
  setOFLORA(&flora);
  if (!flora.Set("Bench")) {
    state.SkipWithError("the list does not open");
    return;
  }
  std::mt19937 random(11);
  std::uniform_int_distribution<int> pick(1, kTaxa);
  std::vector<int> wanted(kLookups);
  for (int& n : wanted)
    n = pick(random);
  for (auto _ : state) {
    size_t letters = 0;
    for (int n : wanted)
      letters += flora.GetSpeciesName(n).size();
    benchmark::DoNotOptimize(letters);
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
  Workspace::instance().closeAll();
  setOFLORA(nullptr);
  setOACCESS(nullptr);
}
BENCHMARK(BM_GetSpeciesName)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
