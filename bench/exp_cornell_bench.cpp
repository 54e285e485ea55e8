// Speed of the Cornell condensed file for 10,000 relevés selected in the generated database of 100,000 relevés with 2,000,000 species records.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "exchange/exp_cornell.h"
#include "foundation/settings/global.h"
#include "foundation/ui/ui.h"
#include "generated_installation.h"

namespace {

constexpr long kSelected = 10000;

// The generated records hold cover "3"; their relevés get a scale that knows it.
void giveScale(GeneratedInstallation& installation)
{
  installation.fixture->env.global.aCoverScales = {CoverScaleRow{std::string("02"), std::string("Braun-Blanquet"),
                                                                 std::string(""), std::string("1 "), 2.0,
                                                                 std::string("3 "), 37.5}};
  TableStatus status;
  auto hab = WorkArea::open(installation.root + "Local/Heide/qdhabita.dbf", "scale", {false, false}, status);
  for (hab->goTop(); !hab->eof(); hab->skip())
    hab->putString("COVERSCALE", "02");
  hab->close();
}

void BM_ExpCornell(benchmark::State& state)
{
  GeneratedInstallation installation("qdexpcc", false);
  giveScale(installation);
  installation.select(kSelected, GeneratedInstallation::kReleves / kSelected);
  CornellExportOptions options;
  options.folder = installation.root;
  options.combine.combine = true;
  // The generated tables come without index files: the first open builds them, outside the measurement.
  SilentMeter first;
  std::string path = EXP_CORNELL(first, options);
  for (auto _ : state) {
    SilentMeter meter;
    path = EXP_CORNELL(meter, options);
  }
  state.SetItemsProcessed(state.iterations() * kSelected);
  state.counters["bytes"] = path.empty() ? 0 : static_cast<double>(std::filesystem::file_size(path));
  // Every relevé is in the file with its species: the data end after 4 lines each.
  std::ifstream file(path, std::ios::binary);
  size_t lines = 0;
  for (std::string line; std::getline(file, line) && line != "0000\r";)
    ++lines;
  if (lines != 2 + 4 * static_cast<size_t>(kSelected))
    state.SkipWithError(("the file holds " + std::to_string(lines) + " header and data lines").c_str());
}
BENCHMARK(BM_ExpCornell)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
