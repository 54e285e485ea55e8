// Speed of the occurrence-list import (200,000 lines) and of the water-board file import (50,000 species lines).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "databases/newdatabase.h"
#include "demo_installation.h"
#include "list_names.h"
#include "foundation/settings/access.h"
#include "foundation/log/errors.h"
#include "foundation/settings/global.h"
#include "foundation/tables/workspace.h"
#include "import/imp_daduvuz.h"
#include "import/speciesdb.h"
#include "old_code_list.h"
#include "platform/table/work_area.h"
#include "species/flora.h"
#include "species/species_list_table.h"
#include "test_ui.h"
#include "water_board_fixture.h"

namespace {

// Both benchmarks write a source file with a regular pattern of species lines, then time its
// import into an empty database. Each has its own installation in a temporary folder, which is
// removed when the function returns. A first database is made before the loop, as the setup works
// with the species list it uses; each pass then gets a new one while the clock is stopped. The
// record counts in the report show whether the import took the lines in.
const char* const kLayers[] = {"t1", "s1", "hl", "ml"};
const char* const kCovers[] = {"+", "1", "2", "3", "r", "4", "5"};
const char* const kWaterBoardCodes[] = {"CALLVULG", "ERICTETR", "FESTRUBR", "MOLILITO"};

// An installation in a temporary folder with a new empty database of `list` open.
class BenchInstallation
{
public:
  BenchInstallation()
  {
    std::string t = (std::filesystem::temp_directory_path() / "qdotherimports-XXXXXX").string();
    root = std::string(mkdtemp(t.data())) + "/";
    // Built before the log, which takes its folder from OGLOBAL().
    demo = std::make_unique<DemoInstallation>(root);
    log = std::make_unique<ERRORS>(OGLOBAL()->cTempDir);
    setOERRORS(log.get());
  }
  ~BenchInstallation()
  {
    // The global pointer is cleared before the log it points at is destroyed. The folder goes
    // last, when the installation that uses it is gone.
    setOERRORS(nullptr);
    log.reset();
    demo.reset();
    std::filesystem::remove_all(root);
  }
  bool newDatabase(const std::string& list = {})
  {
    NewDatabaseChoice choice;
    // The run number makes each name new within this installation: Bench1 before the loop, Bench2
    // in the first pass.
    choice.name = "Bench" + std::to_string(++m_run);
    choice.speciesList = list.empty() ? demo->demo().speciesList : list;
    choice.dictionary = "Default dictionary";
    choice.rangeMin = 1;
    choice.rangeMax = 999999;
    return createDatabase(choice);
  }

  TestUi ui;
  std::string root;
  std::unique_ptr<DemoInstallation> demo;
  std::unique_ptr<ERRORS> log;

private:
  int m_run = 0;
};

void BM_OccurrenceListImport(benchmark::State& state)
{
  BenchInstallation bench;
  if (!bench.demo->ok || !bench.newDatabase()) {
    state.SkipWithError("no installation");
    return;
  }
  const long lines = state.range(0);
  // The file below uses names 0 to 199, so the list has to supply all 200.
  const std::vector<std::string> names = listNames(200);
  const std::string file = bench.root + "occurrences.txt";
  {
    // Line i = 20 starts relevé 2 with name 140, layer t1 and cover 5. Steps of 7 through 200
    // names give the twenty lines of a relevé twenty different positions. The stream closes at the
    // end of this block, so the file is complete before the import reads it.
    std::ofstream out(file, std::ios::binary);
    // Twenty species a relevé.
    for (long i = 0; i < lines; ++i)
      out << i / 20 + 1 << ';' << names[static_cast<size_t>(i * 7 % 200)] << ';' << kLayers[i % 4] << ';'
          << kCovers[i % 7] << "\r\n";
  }
  for (auto _ : state) {
    // Each pass needs an empty database, or its records would add to those of the pass before;
    // making it is kept out of the timing.
    state.PauseTiming();
    bench.newDatabase();
    state.ResumeTiming();
    SpeciesDB db;
    db.New(file);
    db.ScanFile();
    db.TransSpecies();
    db.SelectScale("01");
    // Every layer code gets the same target, which has to be set before Complete is called.
    for (CodeMapping& layer : db.aLayer)
      layer.target = "6 - Herb layer (hl)";
    benchmark::DoNotOptimize(db.Complete());
    state.counters["records"] = static_cast<double>(Workspace::instance().area("abu")->recCount());
  }
  state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_OccurrenceListImport)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WaterBoardImport(benchmark::State& state)
{
  BenchInstallation bench;
  // The list is written first, because newDatabase picks it by name in the next step.
  old_code_list::write(OACCESS()->cFloraDir);
  if (!bench.demo->ok || !bench.newDatabase(old_code_list::kName)) {
    state.SkipWithError("no installation");
    return;
  }
  // The conversion goes into the old code list's folder and has to be there before the import
  // starts.
  water_board::writeConversion(OFLORA()->listFolder(old_code_list::kName));
  const long lines = state.range(0);
  const std::string file = bench.root + "waterboard.csv";
  {
    std::ofstream out(file, std::ios::binary);
    // The values below follow this column order, nine to a line; the second block has its own
    // heading with five.
    out << "HEADER GW_MWA BIO;mpnident;ewa.mdat;wrs.eco_groep_ident;wns.wnsident;mwawrden;mrfxcoor;mrfycoor;mpnomsch\r\n";
    // Ten species a sampling.
    for (long i = 0; i < lines; ++i)
      out << "//GW_MWA BIO//;" << i / 10 + 1 << ";17-5-2010;vegetatie;" << kWaterBoardCodes[i % 4] << ';' << i % 9 + 1
          << ";155000;463000;Sloot\r\n";
    // The 50,000 species lines make 5,000 samplings, and this block adds one line for each, under
    // the same number.
    out << "HEADER GW_MWA VELD;mpnident;ewa.mdat;mwa.gegdatum;mwa.d_mbx\r\n";
    for (long i = 0; i < lines / 10; ++i)
      out << "//GW_MWA VELD//;" << i + 1 << ";17-5-2010;%BEDKRUIDL;" << i % 100 << "\r\n";
  }
  for (auto _ : state) {
    state.PauseTiming();
    bench.newDatabase(old_code_list::kName);
    state.ResumeTiming();
    benchmark::DoNotOptimize(daduvuz_import::importFile(file));
    state.counters["releves"] = static_cast<double>(Workspace::instance().area("hab")->recCount());
    state.counters["records"] = static_cast<double>(Workspace::instance().area("abu")->recCount());
  }
  // The rate counts the species lines only, not the 5,000 lines of the second block.
  state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_WaterBoardImport)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
