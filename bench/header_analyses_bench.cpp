// Speed of the header statistics (number of species over 100,000 relevés) and of the year chart of 100,000 selected relevés.
#include <benchmark/benchmark.h>

#include "analysis/header_chart.h"
#include "databases/opendatabase.h"
#include "foundation/ui/ui.h"
#include "generated_installation.h"
#include "releves/header_statistics.h"

namespace {

// One benchmark charts the selected relevés by year, the other computes statistics over the open
// database. Both use one installation, whose constructor first writes a date into every header
// record, so that there are years to chart. The statistics also need the database opened before
// the loop and closed after it, which keeps both steps out of the timing.
constexpr int kReleves = GeneratedInstallation::kReleves;
// The years the generated relevés are spread over.
constexpr int kYears = 30;

struct Installation : GeneratedInstallation
{
  Installation() : GeneratedInstallation("qdhdrana", true)
  {
    // Every relevé gets a date: 1 June of one of thirty years.
    const DbEntry& heide = fixture->env.global.aDbfNames.back();
    TableStatus status;
    auto hab = WorkArea::open(heide.folder + "qdhabita.dbf", "dates", {false, false}, status);
    for (uint32_t n = 1; n <= hab->recCount(); ++n) {
      hab->goTo(n);
      // Record 1 gets 19910601, record 29 gets 20190601 and record 30 wraps round to 19900601.
      // With 100,000 records the years 1991 to 2000 get 3,334 relevés each and the other twenty
      // years 3,333.
      hab->putString("DATE", std::to_string(1990 + static_cast<int>(n) % kYears) + "0601");
    }
    hab->close();
    items = {labelledField("RELEVE_NR", 'N', 6, 0, "Releve"), labelledField("_YEAR_", 'C', 4, 0, "Year"),
             labelledField("NR_OF_SPEC", 'N', 3, 0, "Number of species")};
  }
  DictGroup items;
};

Installation& installation()
{
  static Installation built;
  return built;
}

void BM_YearChartOfAllSelected(benchmark::State& state)
{
  Installation& i = installation();
  HeaderChartOptions options;
  options.xPos = options.yPos = 2;
  size_t rows = 0;
  for (auto _ : state) {
    SilentMeter meter;
    const std::optional<AnalysisChart> chart = GRAPHICS(meter, options, i.items);
    // A missing chart counts as zero rows, so it shows up in the report as years = 0.
    rows = chart ? chart->rows.size() : 0;
  }
  state.SetItemsProcessed(state.iterations() * kReleves);
  state.counters["years"] = static_cast<double>(rows);
}
BENCHMARK(BM_YearChartOfAllSelected)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_StatisticsOfTheSpeciesCount(benchmark::State& state)
{
  Installation& i = installation();
  // A copy, so that a change made to the entry during opening cannot reach the installation's
  // list.
  DbEntry heide = i.fixture->env.global.aDbfNames.back();
  if (!OPENDATABASE_(heide)) {
    state.SkipWithError("the database did not open");
    return;
  }
  std::vector<StatisticsRow> rows;
  for (auto _ : state) {
    SilentMeter meter;
    benchmark::DoNotOptimize(STATISTICS_(meter, {0, "Number of species"}, rows));
  }
  state.SetItemsProcessed(state.iterations() * kReleves);
  // The check keeps front() from being called on an empty vector; no rows are reported as a count
  // of 0.
  state.counters["count"] = rows.empty() ? 0 : static_cast<double>(rows.front().count);
  CLOSEDATABASE();
}
BENCHMARK(BM_StatisticsOfTheSpeciesCount)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
