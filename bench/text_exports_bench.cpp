// Speed of the SDF files for 10,000 relevés and of the SYNTAX files for 2,000 relevés, selected in a database of 100,000 relevés with 2,000,000 species records.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "export/exp_sdf.h"
#include "export/exp_syntax.h"
#include "export_front/export.h"
#include "foundation/ui/ui.h"
#include "generated_installation.h"

namespace {

constexpr long kReleves = GeneratedInstallation::kReleves;

struct Installation : GeneratedInstallation
{
  // The generated records carry cover code "3": a scale that knows it.
  Installation() : GeneratedInstallation("qdtextexp", false)
  {
    fixture->env.global.aCoverScales = {
        {std::string("  "), std::string("Braun-Blanquet"), std::string("bb"), std::string("3"), 37.5}};
  }
};

Installation& installation()
{
  static Installation built;
  return built;
}

void BM_Sdf10000(benchmark::State& state)
{
  Installation& i = installation();
  i.select(10000, kReleves / 10000);
  EXPORT exporter;
  exporter.nMode = 6;
  SilentMeter scan;
  exporter.Scan(scan);
  SdfOptions options;
  options.folder = i.root;
  for (auto _ : state) {
    SilentMeter meter;
    if (!EXP_SDF(meter, options, exporter.aCumHabFlds, exporter.aCumAbuFlds))
      state.SkipWithError("the SDF files were not written");
  }
  state.SetItemsProcessed(state.iterations() * 10000);
  state.counters["species_bytes"] = static_cast<double>(std::filesystem::file_size(i.root + "qdexport.abu"));
}
BENCHMARK(BM_Sdf10000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Syntax2000(benchmark::State& state)
{
  Installation& i = installation();
  i.select(2000, kReleves / 2000);
  SyntaxOptions options;
  options.folder = i.root;
  for (auto _ : state) {
    SilentMeter meter;
    if (!EXP_SYNTAX(meter, options))
      state.SkipWithError("the SYNTAX files were not written");
  }
  state.SetItemsProcessed(state.iterations() * 2000);
  state.counters["matrix_bytes"] = static_cast<double>(std::filesystem::file_size(i.root + "matrix.syn"));
}
BENCHMARK(BM_Syntax2000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
