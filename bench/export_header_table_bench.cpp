// Speed of the delimited header-data file of all 100,000 relevés of a database with 2,000,000 species records, and of the spreadsheet table of 2,000 of them.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "export/exp_header.h"
#include "export/exp_table.h"
#include "foundation/ui/ui.h"
#include "generated_installation.h"

namespace {

// Both benchmarks time one export from a shared temporary database and then report the size of the
// written file. The database is built on the first call of installation(), ahead of the timing
// loop, and lives until the program ends. The selection in it is shared state: the table benchmark
// narrows it, so it has to stay registered after the one that counts all relevés.
constexpr int kReleves = GeneratedInstallation::kReleves;
constexpr long kTableReleves = 2000;

struct Installation : GeneratedInstallation
{
  Installation() : GeneratedInstallation("qdexphdr", true)
  {
    // The exports pick fields by position in this list, counted from 1: {2, 3, 4, 7} means table,
    // year, altitude and number of species. Inserting a field shifts every later pick.
    fields = {labelledField("RELEVE_NR", 'N', 6, 0, "Releve"), labelledField("TABLE_NR", 'C', 8, 0, "Table"),
              labelledField("_YEAR_", 'C', 4, 0, "Year"), labelledField("ALTITUDE", 'N', 5, 0, "Altitude"),
              labelledField("KM_HOK_X", 'N', 7, 3, "X"), labelledField("REMARKS", 'C', 56, 0, "Remarks"),
              labelledField("NR_OF_SPEC", 'N', 3, 0, "Number of species")};
  }
  DictGroup fields;
};

Installation& installation()
{
  static Installation built;
  return built;
}

void BM_HeaderDelimitedAllReleves(benchmark::State& state)
{
  Installation& i = installation();
  HeaderExportOptions options;
  options.folder = i.root;
  options.file = "qdhabitx.exp";
  options.structureFile = "qdhabitx.str";
  options.format = HeaderExportOptions::Delimited;
  for (auto _ : state) {
    SilentMeter meter;
    benchmark::DoNotOptimize(EXP_HEADER(meter, options, i.fields, {1, 2, 3, 4, 5, 6, 7}));
  }
  state.SetItemsProcessed(state.iterations() * kReleves);
  // This form of file_size throws when the file is absent, so an export that wrote nothing under
  // this name stops the run.
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(i.root + "qdhabitx.exp"));
}
BENCHMARK(BM_HeaderDelimitedAllReleves)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SpreadsheetTable2000(benchmark::State& state)
{
  Installation& i = installation();
  // The step is 100,000 / 2,000 = 50, which selects relevés 50, 100 and so on up to 100,000.
  i.select(kTableReleves, kReleves / kTableReleves);
  TableExportOptions options;
  options.folder = i.root;
  options.file = "qdexport.xlsx";
  options.cumAbuFlds = fieldsOf(i.dictionary.species);
  for (auto _ : state) {
    SilentMeter meter;
    benchmark::DoNotOptimize(EXP_TABLE(meter, options, i.fields, {2, 3, 4, 7}, {}));
  }
  state.SetItemsProcessed(state.iterations() * kTableReleves);
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(i.root + "qdexport.xlsx"));
}
BENCHMARK(BM_SpreadsheetTable2000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
