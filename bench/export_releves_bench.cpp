// Speed of the data sheets and of the copy into a new database for 10,000 relevés selected in a database of 100,000 relevés with 2,000,000 species records.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <cstdio>
#include <fstream>

#include "export/exp_quadrell.h"
#include "export/exp_releves.h"
#include "foundation/ui/ui.h"
#include "generated_installation.h"

namespace {

// Both benchmarks export the same 10,000 selected relevés, once as a text file and once as a new
// database. One installation serves both and is built, selection included, before the first timing
// loop. The text benchmark reads the start of its result back after timing, since sheets without
// species would make the figure meaningless.
constexpr int kReleves = GeneratedInstallation::kReleves;
constexpr long kSelected = 10000;

struct Installation : GeneratedInstallation
{
  // The base starts with nothing selected; the step 100,000 / 10,000 = 10 then takes relevés 10,
  // 20 and so on, spread over the whole table.
  Installation() : GeneratedInstallation("qdexprel", false) { select(kSelected, kReleves / kSelected); }
};

Installation& installation()
{
  static Installation built;
  return built;
}

void BM_ReleveSheets(benchmark::State& state)
{
  Installation& i = installation();
  ReleveSheetOptions options;
  options.folder = i.root;
  for (auto _ : state) {
    SilentMeter meter;
    benchmark::DoNotOptimize(EXP_RELEVES(meter, options));
  }
  state.SetItemsProcessed(state.iterations() * kSelected);
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(i.root + "releves.txt"));
  // The sheets list their species: the list was found and read.
  std::ifstream sheets(i.root + "releves.txt");
  // Only the first 4,096 bytes are searched. The buffer starts as zero bytes, so a shorter file
  // leaves a tail that cannot match the message.
  std::string head(4096, '\0');
  sheets.read(head.data(), static_cast<std::streamsize>(head.size()));
  if (head.find("No species found") != std::string::npos)
    state.SkipWithError("the sheets hold no species");
}
BENCHMARK(BM_ReleveSheets)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CopyIntoNewDatabase(benchmark::State& state)
{
  Installation& i = installation();
  QuadrellCopyOptions options;
  options.parentFolder = i.fixture->env.access.cLocQdDir;
  options.header = fieldsOf(i.dictionary.header);
  options.species = fieldsOf(i.dictionary.species);
  int run = 0;
  for (auto _ : state) {
    // The number rises before use: the first pass makes Copy1, and a second would make Copy2
    // instead of meeting the first copy's name.
    options.name = "Copy" + std::to_string(++run);
    SilentMeter meter;
    benchmark::DoNotOptimize(EXP_QUADRELL(meter, options));
  }
  state.SetItemsProcessed(state.iterations() * kSelected);
}
BENCHMARK(BM_CopyIntoNewDatabase)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
