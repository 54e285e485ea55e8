// Speed of the relevé analyses: indicator values and diversity over 100,000 relevés, duplicate hunting over 10,000.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <unistd.h>

#include "analysis/diversity.h"
#include "bench_target.h"
#include "analysis/tcompare.h"
#include "releves/tindicator.h"
#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/tables/index_def.h"
#include "foundation/tables/opendbase.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "platform/table/work_area.h"
#include "db_builder.h"
#include "species/eco_config.h"
#include "species/flora.h"
#include "species/species_list_table.h"

namespace {

constexpr int kSpecies = 2000;
constexpr int kSpeciesPerReleve = 20;
const char* const kCodes[] = {"r", "+", "1", "2", "3", "4", "5"};

const CoverScaleList& scales()
{
  static const CoverScaleList list{{std::string("02"), std::string("Bench"), std::string(""), std::string("r"), 0.1,
                                    std::string("+"), 0.5, std::string("1"), 2.0, std::string("2"), 15.0,
                                    std::string("3"), 37.5, std::string("4"), 62.5, std::string("5"), 87.5}};
  return list;
}


// A species list "Bench" of kSpecies taxa with a side table of two indicator columns.
void writeList(const std::string& folder)
{
  std::filesystem::create_directories(folder);
  std::vector<DbfField> fields = newListFields();
  fields.push_back({"VALID_NR", 'N', 5, 0});
  auto list = createAndOpen(folder + "species.dbf", fields);
  std::vector<DbfField> ecoFields{{"SPECIES_NR", 'N', 5, 0}, {"F", 'N', 4, 1}, {"R", 'C', 3, 0}};
  auto eco = createAndOpen(folder + "zudidedo.dbf", ecoFields);
  for (int n = 1; n <= kSpecies; ++n) {
    list->appendBlank();
    list->putDouble("SPECIES_NR", n);
    list->putDouble("VALID_NR", n);
    list->putString("SHORTNAME", "Species " + std::to_string(n));
    list->putString("ABBREVIAT", "Species " + std::to_string(n));
    eco->appendBlank();
    eco->putDouble(0, n);
    eco->putDouble(1, n % 9 + 1);
    eco->putString(2, std::to_string(n % 7 + 1));
  }
  list->close();
  eco->close();
  EcoConfiguration config = alignEcoConfig({}, ecoFields);
  config[0].key = true;
  config[1].calculate = config[2].calculate = true;
  config[1].shortAlias = "F";
  config[2].shortAlias = "R";
  writeEcoConfig(folder + "zudidedo.set", config);
}

// Relevés 1..count of kSpeciesPerReleve random species each.
void writeDatabase(const std::string& folder, int count)
{
  std::filesystem::create_directories(folder);
  std::mt19937 random(count);
  auto hab = createAndOpen(folder + "qdhabita.dbf",
                    {{"RELEVE_NR", 'N', 6, 0}, {"DATE", 'D', 8, 0}, {"COVERSCALE", 'C', 2, 0}});
  auto abu = createAndOpen(folder + "qdabund.dbf",
                    {{"RELEVE_NR", 'N', 6, 0}, {"SPECIES_NR", 'N', 5, 0}, {"COVER_CODE", 'C', 2, 0}, {"LAYER", 'N', 1, 0}});
  for (int r = 1; r <= count; ++r) {
    hab->appendBlank();
    hab->putDouble(0, r);
    hab->putString(1, "20240501");
    hab->putString(2, "02");
    for (int s = 0; s < kSpeciesPerReleve; ++s) {
      abu->appendBlank();
      abu->putDouble(0, r);
      abu->putDouble(1, static_cast<double>(random() % kSpecies + 1));
      abu->putString(2, kCodes[random() % 7]);
      abu->putDouble(3, 6);
    }
  }
  hab->close();
  abu->close();
  createAndOpen(folder + "remarks.dbf", {{"RELEVE_NR", 'N', 6, 0}, {"REMARKS", 'C', 25, 0}})->close();
}

struct Installation
{
  explicit Installation(int releves) : access("")
  {
    std::string t = (std::filesystem::temp_directory_path() / "qdanalysis-XXXXXX").string();
    root = std::string(mkdtemp(t.data())) + "/";
    access.cFloraDir = root + "SPECIES/";
    global.cTempDir = root;
    setOACCESS(&access);
    setOGLOBAL(&global);
    setOFLORA(&flora);
    writeList(access.cFloraDir + "Bench/");
    writeDatabase(root + "Bench/", releves);
    for (const char* table : {"qdhabita", "qdabund", "remarks"}) {
      const std::string alias = std::string(table) == "qdhabita" ? "hab" : std::string(table) == "qdabund" ? "abu" : "rem";
      OPENDBASE(root + "Bench/" + table, alias, true, true, false, false, releveIndexDefs(table, root + "Bench/" + table));
    }
    DbEntry entry;
    entry.name = "Bench";
    entry.folder = root + "Bench/";
    global.aDbfSels = {entry};
    flora.Set("Bench");
  }
  ~Installation()
  {
    Workspace::instance().closeAll();
    setOFLORA(nullptr);
    setOGLOBAL(nullptr);
    setOACCESS(nullptr);
    std::filesystem::remove_all(root);
  }
  std::string root;
  ACCESS access;
  GLOBAL global;
  FLORA flora;
};

void BM_IndicatorValues100k(benchmark::State& state)
{
  showTarget(state, "5 s");
  Installation install(100000);
  install.flora.EcoConnect();
  WorkArea* hab = Workspace::instance().area("hab");
  for (auto _ : state) {
    TINDICATOR indicator(install.flora, scales());
    indicator.nMethod = kPercentages;
    indicator.lCombine = true;
    double sum = 0;
    const WorkArea::ReadRun habRun(*hab);
    const WorkArea::ReadRun abuRun(*Workspace::instance().area("abu"));
    for (hab->goTop(); !hab->eof(); hab->skip()) {
      indicator.Collect();
      sum += *indicator.aResult[0][0];
    }
    benchmark::DoNotOptimize(sum);
  }
  install.flora.EcoDisConnect();
}
BENCHMARK(BM_IndicatorValues100k)->Unit(benchmark::kSecond)->Iterations(1);

void BM_Diversity100k(benchmark::State& state)
{
  showTarget(state, "5 s");
  Installation install(100000);
  WorkArea* hab = Workspace::instance().area("hab");
  for (auto _ : state) {
    DIVERSITY diversity(scales());
    double sum = 0;
    const WorkArea::ReadRun habRun(*hab);
    const WorkArea::ReadRun abuRun(*Workspace::instance().area("abu"));
    for (hab->goTop(); !hab->eof(); hab->skip())
      sum += diversity.Calculate()[1];
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_Diversity100k)->Unit(benchmark::kSecond)->Iterations(1);

void BM_HuntDuplicates10k(benchmark::State& state)
{
  showTarget(state, "3 s");
  Installation install(10000);
  for (auto _ : state) {
    TCOMPARE compare(install.global.aDbfSels.front(), scales());
    compare.openResults();
    SilentMeter meter;
    compare.Calculate(&meter);
    compare.Close();
  }
}
BENCHMARK(BM_HuntDuplicates10k)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
