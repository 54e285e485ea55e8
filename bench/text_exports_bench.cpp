// Speed of the SDF files for 10,000 relevés and of the SYNTAX files for 2,000 relevés, selected in a database of 100,000 relevés with 2,000,000 species records.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "export/exp_sdf.h"
#include "export/exp_syntax.h"
#include "export_front/export.h"
#include "foundation/ui.h"
#include "platform/table/work_area.h"
#include "scan_fixture.h"
#include "species/flora.h"
#include "species/species_list_table.h"

namespace {

constexpr int kReleves = 100000;
constexpr int kSpeciesPerReleve = 20;

struct Installation
{
  Installation()
  {
    std::string t = (std::filesystem::temp_directory_path() / "qdtextexp-XXXXXX").string();
    root = std::string(mkdtemp(t.data())) + "/";
    fixture = std::make_unique<ScanFixture>(root);
    installDictionary(fixture->env.global, dictionary);
    fixture->env.global.aCoverScales = {{std::string("02"), std::string("Braun-Blanquet"), std::string("bb"),
                                         std::string("3"), 37.5}};
    makeSpeciesList();
    fixture->add("Heide", dictionary, kReleves, kSpeciesPerReleve, false);
  }
  // Selects `count` relevés spread over the database.
  void select(long count)
  {
    fixture->selection->Clear();
    std::vector<long> numbers;
    for (long n = 1; n <= count; ++n)
      numbers.push_back(n * (kReleves / count));
    fixture->selection->AddRows(numbers, "Heide", "", "P");
  }
  void makeSpeciesList()
  {
    const std::string folder = root + "SPECIES/";
    fixture->env.access.cFloraDir = folder;
    std::filesystem::create_directories(folder + "Floraned/");
    const std::string table = folder + "Floraned/species.dbf";
    WorkArea::create(table, newListFields());
    TableStatus status;
    auto list = WorkArea::open(table, "fill", {false, false}, status);
    for (int s = 0; s < kSpeciesPerReleve; ++s) {
      list->appendBlank();
      list->putDouble("SPECIES_NR", 100 + s);
      list->putString("LETTERCODE", "SPEC" + std::to_string(s));
      list->putString("SHORTNAME", "Species number " + std::to_string(100 + s));
    }
    list->close();
    setOFLORA(&flora);
    if (!flora.Set("Floraned"))
      std::fprintf(stderr, "the species list did not open\n");
  }
  ~Installation()
  {
    setOFLORA(nullptr);
    fixture.reset();
    std::filesystem::remove_all(root);
  }
  DbDictionary dictionary = dictionaryWith(1);
  std::string root;
  std::unique_ptr<ScanFixture> fixture;
  FLORA flora;
};

Installation& installation()
{
  static Installation built;
  return built;
}

void BM_Sdf10000(benchmark::State& state)
{
  Installation& i = installation();
  i.select(10000);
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
  i.select(2000);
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
