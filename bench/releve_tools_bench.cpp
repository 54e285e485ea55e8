// Replacing species numbers (a conversion table of 500 rows) and synonyms in a database of 100,000 relevés and 2,000,000 species records, with the species table held alone and open elsewhere.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <filesystem>

#include "bench_target.h"
#include "databases/opendatabase.h"
#include "databases/tadmin.h"
#include "db_builder.h"
#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/tables/opendbase.h"
#include "platform/table/work_area.h"
#include "releves/releve_tools.h"
#include "species/flora.h"
#include "species/species_list_table.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

// Species 100 to 119 are recorded (20 per relevé); in the list 100 to 109
// are synonyms of 1100 to 1109.
void buildList(const std::string& table)
{
  std::vector<DbfField> fields = newListFields();
  fields.push_back({"VALID_NR", 'N', 5, 0});
  WorkArea::create(table, fields);
  TableStatus status;
  auto area = WorkArea::open(table, "fill", {false, false}, status);
  auto add = [&](int n, int valid, bool synonym) {
    area->appendBlank();
    area->putDouble("SPECIES_NR", n);
    area->putDouble("VALID_NR", valid);
    area->putBool("SYNONYM", synonym);
    area->putString("SHORTNAME", "Genus epithet" + std::to_string(n));
    area->putString("ABBREVIAT", "Genus epithet" + std::to_string(n));
  };
  for (int n = 100; n < 120; ++n)
    add(n, n < 110 ? n + 1000 : n, n < 110);
  for (int n = 1100; n < 1110; ++n)
    add(n, n, false);
  area->close();
}

struct Database
{
  Database()
  {
    setOADMIN(&admin);
    speciesListSeam().set = [](const std::string&) { return true; };
    env.access.cIniFile = dir.path() + "qdmain.ini";
    env.access.cFloraDir = dir.path() + "lists/";
    std::filesystem::create_directories(env.access.cFloraDir + "Bench");
    buildList(env.access.cFloraDir + "Bench/species.dbf");
    entry.name = "Big";
    entry.folder = dir.path() + "big/";
    ::mkdir(entry.folder.c_str(), 0755);
    buildDatabase(entry.folder, dictionary, 100000, 20);
    ok = OPENDATABASE_(entry);
    env.global.aDbfSels = {entry};
  }
  ~Database() { CLOSEDATABASE(); }
  TempDir dir;
  TestUi ui;
  DbDictionary dictionary = testDictionary(1);
  DbEnvironment env{dir.path(), dictionary};
  TADMIN admin;
  DbEntry entry;
  bool ok = false;
};

Database& database()
{
  static Database db;
  return db;
}

// A conversion table of `rows` rows: OLD_NR from + i gets NEW_NR from + i + shift.
std::string writeConversion(Database& db, int from, int shift, int rows)
{
  const std::string table = db.dir.path() + "conv.dbf";
  std::filesystem::remove(table);
  WorkArea::create(table, {{"OLD_NR", 'N', 5, 0}, {"NEW_NR", 'N', 5, 0}});
  TableStatus status;
  auto conv = WorkArea::open(table, "fill_conv", {false, false}, status);
  for (int i = 0; i < rows; ++i) {
    conv->appendBlank();
    conv->putDouble("OLD_NR", from + i);
    conv->putDouble("NEW_NR", from + i + shift);
    conv->commit();
  }
  return table;
}

// 500 rows: the 20 recorded species move up by 5000 (or back), 480 rows match nothing.
void BM_ReplaceByConversionTable(benchmark::State& state)
{
  showNoTarget(state);
  Database& db = database();
  if (!db.ok) {
    state.SkipWithError("the generated database did not open");
    return;
  }
  bool up = true;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string table = writeConversion(db, up ? 100 : 5100, up ? 5000 : -5000, 500);
    up = !up;
    state.ResumeTiming();
    benchmark::DoNotOptimize(REPLACESPECIES_(true, 1, 999999, 0, 0, table, "", ""));
  }
}
BENCHMARK(BM_ReplaceByConversionTable)->Unit(benchmark::kSecond)->Iterations(2);

// A million records of ten synonyms get their accepted numbers: with the
// species table held alone, then open in another handle too (the shared
// path, record by record under the file lock). Before each run the accepted
// numbers go back to the synonyms.
void replaceSynonyms(benchmark::State& state, bool elsewhere)
{
  Database& db = database();
  FLORA flora;
  setOFLORA(&flora);
  if (!db.ok || !flora.Set("Bench")) {
    state.SkipWithError("the database or the list did not open");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    REPLACESPECIES_(true, 1, 999999, 0, 0, writeConversion(db, 1100, -1000, 10), "", "");
    TableStatus status;
    std::unique_ptr<WorkArea> other;
    if (elsewhere)
      other = WorkArea::open(db.entry.folder + "qdabund.dbf", "other", {true, true}, status);
    state.ResumeTiming();
    state.counters["replaced"] = static_cast<double>(REPLACESYNONYMS_());
    state.PauseTiming();
    other.reset();
    state.ResumeTiming();
  }
  setOFLORA(nullptr);
}

void BM_ReplaceSynonyms(benchmark::State& state)
{
  showNoTarget(state);
  replaceSynonyms(state, false);
}
BENCHMARK(BM_ReplaceSynonyms)->Unit(benchmark::kSecond)->Iterations(1);

void BM_ReplaceSynonymsTableOpenElsewhere(benchmark::State& state)
{
  showTarget(state, "10 s");
  replaceSynonyms(state, true);
}
BENCHMARK(BM_ReplaceSynonymsTableOpenElsewhere)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
