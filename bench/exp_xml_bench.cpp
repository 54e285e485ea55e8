// Speed of the XML exchange export of a whole selected database: the scan of the front end and the writer's walk.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "exchange/exp_xml.h"
#include "export_front/export.h"
#include "foundation/ui/ui.h"
#include "scan_fixture.h"

namespace {

constexpr int kSpeciesPerReleve = 15;

struct Installation
{
  explicit Installation(int releves)
  {
    std::string t = (std::filesystem::temp_directory_path() / "qdexpxml-XXXXXX").string();
    root = std::string(mkdtemp(t.data())) + "/";
    fixture = std::make_unique<ScanFixture>(root);
    installDictionary(fixture->env.global, dictionaryWith(1));
    fixture->add("Heide", dictionaryWith(1), releves, kSpeciesPerReleve);
  }
  ~Installation()
  {
    fixture.reset();
    std::filesystem::remove_all(root);
  }
  std::string root;
  std::unique_ptr<ScanFixture> fixture;
};

void BM_ExpXml(benchmark::State& state)
{
  Installation installation(static_cast<int>(state.range(0)));
  XmlExportOptions options;
  options.folder = installation.root;
  for (auto _ : state) {
    EXPORT exporter;
    exporter.nMode = 25;
    SilentMeter meter;
    exporter.Scan(meter);
    benchmark::DoNotOptimize(EXP_XML(meter, options, exporter.aCumHabFlds, exporter.aCumAbuFlds));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(installation.root + "qdexport.xml"));
}
BENCHMARK(BM_ExpXml)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
