// Speed of the species checklist and of the FLOR table for 10,000 relevés, selected in a database of 100,000 relevés with 2,000,000 species records.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "export/exp_checklst.h"
#include "export/exp_flor.h"
#include "foundation/ui/ui.h"
#include "generated_installation.h"

namespace {

// Both benchmarks write a file from the same 10,000 selected relevés and report the rate and the
// file's size. The installation is built once, on first use outside the timing loops, and its
// constructor sets the cover scale before it selects. Each export tells through its return value
// whether it wrote the file, and a failure marks the benchmark as failed.
constexpr long kReleves = GeneratedInstallation::kReleves;
constexpr long kSelected = 10000;

struct Installation : GeneratedInstallation
{
  // The generated records carry cover code "3": a scale that knows it.
  Installation() : GeneratedInstallation("qdlabels", false)
  {
    // This replaces the whole list of scales. The one scale left pairs code "3" with 37.5, so
    // another cover code would have no entry here.
    fixture->env.global.aCoverScales = {
        {std::string("  "), std::string("Braun-Blanquet"), std::string("bb"), std::string("3"), 37.5}};
    // The step is 100,000 / 10,000 = 10, so relevés 10, 20 and so on up to 100,000 are selected.
    select(kSelected, kReleves / kSelected);
  }
};

Installation& installation()
{
  static Installation built;
  return built;
}

void BM_Checklist10000(benchmark::State& state)
{
  Installation& i = installation();
  ChecklistOptions options;
  options.folder = i.root;
  options.releveNumbers = true;
  for (auto _ : state) {
    SilentMeter meter;
    if (EXP_CHECKLST(meter, options).empty())
      state.SkipWithError("the checklist was not written");
  }
  state.SetItemsProcessed(state.iterations() * kSelected);
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(i.root + "checklst.txt"));
}
BENCHMARK(BM_Checklist10000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Flor10000(benchmark::State& state)
{
  Installation& i = installation();
  for (auto _ : state) {
    if (!EXP_FLOR(i.root + "flor.dbf"))
      state.SkipWithError("the FLOR table was not written");
  }
  state.SetItemsProcessed(state.iterations() * kSelected);
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(i.root + "flor.dbf"));
}
BENCHMARK(BM_Flor10000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
