// Speed of the shapefile and the KMZ file of 100,000 selected relevés (a database of 2,000,000 species records), each placed by its national grid kilometres.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "foundation/ui/ui.h"
#include "generated_installation.h"
#include "maps/exp_shapefile.h"
#include "maps/google_earth.h"

namespace {

// Times two map exports of the same selected relevés and reports the size of each file. The
// constructor overwrites the grid kilometres of every header record before the first export,
// because the relevés are placed by them. Both benchmarks share one installation, built on first
// use outside the timing loops, and an export that returns an empty result marks its benchmark as
// failed.
struct Installation : GeneratedInstallation
{
  Installation() : GeneratedInstallation("qdmapexp", true)
  {
    // Positions spread over the national grid.
    TableStatus status;
    // The base constructor has already created the database under the name Heide, which this path
    // has to follow.
    auto hab = WorkArea::open(root + "Local/Heide/qdhabita.dbf", "fill", {false, false}, status);
    if (!hab) {
      std::fprintf(stderr, "the header table did not open\n");
      return;
    }
    for (uint32_t r = 1; r <= hab->recCount(); ++r) {
      hab->goTo(r);
      // Record 1 gets X = 20 + 37 = 57 and Y = 310 + 53 = 363. X stays within 20 to 269 and Y
      // within 310 to 609; the pair repeats after 1,500 records, so many relevés share a position.
      hab->putDouble("KM_HOK_X", 20 + (r * 37) % 250);
      hab->putDouble("KM_HOK_Y", 310 + (r * 53) % 300);
    }
    hab->close();
  }
};

Installation& installation()
{
  static Installation built;
  return built;
}

void BM_Shapefile100000(benchmark::State& state)
{
  Installation& i = installation();
  ShapefileOptions options;
  options.folder = i.root;
  // These two must name the fields that the constructor filled.
  options.xLabel = "KM_HOK_X";
  options.yLabel = "KM_HOK_Y";
  const DictGroup& fields = i.dictionary.header;
  for (auto _ : state) {
    SilentMeter meter;
    if (EXP_SHAPEFILE(meter, options, fields, {1, 5, 7, 8}).empty())
      state.SkipWithError("the shapefile was not written");
  }
  state.SetItemsProcessed(state.iterations() * GeneratedInstallation::kReleves);
  // The options set no file name, so this relies on the export's own choice of qdexport.
  state.counters["shp_bytes"] = static_cast<double>(std::filesystem::file_size(i.root + "qdexport.shp"));
}
BENCHMARK(BM_Shapefile100000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Kmz100000(benchmark::State& state)
{
  Installation& i = installation();
  GoogleEarthOptions options;
  options.folder = i.root;
  options.show = false;
  for (auto _ : state) {
    SilentMeter meter;
    if (EXP_GOOGLEEARTH(meter, options).empty())
      state.SkipWithError("the KMZ file was not written");
  }
  state.SetItemsProcessed(state.iterations() * GeneratedInstallation::kReleves);
  state.counters["kmz_bytes"] = static_cast<double>(std::filesystem::file_size(i.root + "qdexport.kmz"));
}
BENCHMARK(BM_Kmz100000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
