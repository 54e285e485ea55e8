// Speed of the Cornell condensed file for 10,000 relevés selected in a database of 100,000 relevés with 2,000,000 species records.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "exchange/exp_cornell.h"
#include "foundation/global.h"
#include "foundation/ui.h"
#include "platform/table/work_area.h"
#include "scan_fixture.h"
#include "species/flora.h"
#include "species/species_list_table.h"

namespace {

constexpr int kReleves = 100000;
constexpr int kSpeciesPerReleve = 20;
constexpr long kSelected = 10000;

struct Installation
{
  Installation()
  {
    std::string t = (std::filesystem::temp_directory_path() / "qdexpcc-XXXXXX").string();
    root = std::string(mkdtemp(t.data())) + "/";
    fixture = std::make_unique<ScanFixture>(root);
    installDictionary(fixture->env.global, dictionary);
    // The generated records hold cover "3"; their relevés get a scale that knows it.
    fixture->env.global.aCoverScales = {
        CoverScaleRow{std::string("02"), std::string("Braun-Blanquet"), std::string(""), std::string("1 "), 2.0,
                      std::string("3 "), 37.5}};
    makeSpeciesList();
    const DbEntry entry = fixture->add("Heide", dictionary, kReleves, kSpeciesPerReleve, false);
    setScale(entry.folder + "qdhabita.dbf");
    std::vector<long> numbers;
    for (long n = 1; n <= kSelected; ++n)
      numbers.push_back(n * (kReleves / kSelected));
    fixture->selection->AddRows(numbers, "Heide", "", "P");
  }
  static void setScale(const std::string& table)
  {
    TableStatus status;
    auto hab = WorkArea::open(table, "scale", {false, false}, status);
    for (hab->goTop(); !hab->eof(); hab->skip())
      hab->putString("COVERSCALE", "02");
    hab->close();
  }
  // The list the databases name, holding the species numbers the generated records use.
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
      list->putString("LETTERCODE", "SPEC" + std::to_string(100 + s));
      list->putString("ABBREVIAT", "Species number " + std::to_string(100 + s));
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

void BM_ExpCornell(benchmark::State& state)
{
  Installation installation;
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
