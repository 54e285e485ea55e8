// Speed of queries into the selection on 100,000 relevés with 2,000,000 species records.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <unistd.h>

#include "bench_target.h"
#include "foundation/tables/index_def.h"
#include "foundation/tables/opendbase.h"
#include "foundation/tables/workspace.h"
#include "platform/table/work_area.h"
#include "releve_fixture.h"
#include "releves/query.h"
#include "releves/selection.h"

namespace {

constexpr int kReleves = 100000;
constexpr int kSpeciesPerReleve = 20;
// Species are drawn from a list of this many, so one species is found in about 1,000 relevés.
constexpr int kSpeciesInList = 2000;

struct Database
{
  Database()
  {
    std::string t = (std::filesystem::temp_directory_path() / "qdquery-XXXXXX").string();
    root = std::string(mkdtemp(t.data())) + "/";
    env = std::make_unique<releve_fixture::Environment>(root, kReleves, 0);
    env->global.aDictHab = releve_fixture::headerDictionary();
    const std::string path = env->folder + "qdabund";
    Workspace::instance().close("abu");
    TableStatus status;
    auto abu = WorkArea::open(path + ".dbf", "fill", {false, false}, status);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> draw(1, kSpeciesInList);
    for (int releve = 1; releve <= kReleves; ++releve)
      for (int s = 0; s < kSpeciesPerReleve; ++s) {
        abu->appendBlank();
        abu->putDouble(0, releve);
        abu->putDouble(1, draw(random));
        abu->putString(2, "1 ");
        abu->putDouble(3, s % 3);
      }
    abu->close();
    std::filesystem::remove(path + ".cdx");
    OPENDBASE(path, "abu", true, true, false, false, releveIndexDefs("qdabund", path));
  }
  ~Database()
  {
    env.reset();
    std::filesystem::remove_all(root);
  }
  std::string root;
  std::unique_ptr<releve_fixture::Environment> env;
};

Database& database()
{
  static Database db;
  return db;
}

void run(benchmark::State& state, const std::string& target, const std::function<void(QUERY&)>& build)
{
  showTarget(state, target);
  database();
  long found = 0;
  for (auto _ : state) {
    QUERY q;
    build(q);
    q.Execute(nullptr);
    found = OSELECT()->count();
  }
  state.counters["selected"] = static_cast<double>(found);
}

// Relevés holding one species, found through the species tag.
void BM_QueryOneSpecies(benchmark::State& state)
{
  run(state, "30 ms", [](QUERY& q) {
    QuerySpecies s;
    s.number = 1234;
    q.SetAndOr({s});
  });
}
BENCHMARK(BM_QueryOneSpecies)->Unit(benchmark::kMillisecond);

// A header condition over every relevé (altitude between 100 and 300: a fifth of them).
void BM_QueryHeaderCondition(benchmark::State& state)
{
  run(state, "300 ms", [](QUERY& q) { q.cHabCondition = "hab->ALTITUDE>=100.and. hab->ALTITUDE<=300"; });
}
BENCHMARK(BM_QueryHeaderCondition)->Unit(benchmark::kMillisecond);

// A header list of authors (one in five relevés) combined with one species.
void BM_QueryHeaderListAndSpecies(benchmark::State& state)
{
  run(state, "100 ms", [](QUERY& q) {
    const std::vector<std::string> authors = {"Author A"};
    q.Condition(1, QUERY::Operator::And, nullptr, &authors, QUERY::kHeader);
    QuerySpecies s;
    s.number = 1234;
    q.SetAndOr({s});
  });
}
BENCHMARK(BM_QueryHeaderListAndSpecies)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
