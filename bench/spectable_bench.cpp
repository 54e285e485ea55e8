// Speed of the species table import: a table of 2,000 species rows and 500 relevé columns read, matched, translated and written, with the species table held alone or open elsewhere too.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "bench_target.h"
#include "databases/newdatabase.h"
#include "demo_installation.h"
#include "foundation/settings/global.h"
#include "foundation/tables/workspace.h"
#include "list_names.h"
#include "import/scanned_text.h"
#include "import/extenddbase.h"
#include "import/spectable.h"
#include "platform/table/work_area.h"
#include "species/flora.h"
#include "species/species_list_table.h"
#include "test_ui.h"

namespace {

const char* const kLayers[] = {"t1", "s1", "hl", "ml"};
const char* const kCovers[] = {"+", "1", "2", "3", "r", "4", "5"};

// A table whose cells are filled in `percent` of the cells, spread evenly.
std::string writeTable(const std::string& path, int rows, int releves, int percent)
{
  const std::vector<std::string> names = listNames(static_cast<size_t>(rows / 4));
  std::ofstream out(path, std::ios::binary);
  for (int r = 0; r < rows; ++r) {
    out << names[static_cast<size_t>(r) % names.size()] << ',' << kLayers[(r / names.size()) % 4];
    for (int c = 0; c < releves; ++c)
      out << ',' << ((r * 37 + c * 61) % 100 < percent ? kCovers[(r + c) % 7] : "");
    out << "\r\n";
  }
  return path;
}

// Adds the field the import adds to a species table that lacks it, which
// it cannot do while the table is open elsewhere.
void addOriginalNames()
{
  std::vector<DbfField> fields = Workspace::instance().area("abu")->fields();
  fields.push_back({"_ORIG_NAME", 'C', 56, 0});
  DbEntry entry = OGLOBAL()->aDbfSels.front();
  EXTENDDBASE(entry, fields, 2);
}

void BM_SpeciesTableImport(benchmark::State& state)
{
  // The dense table (10 % of the cells filled) is to import in 3 s.
  state.range(2) >= 10 ? showTarget(state, "3 s") : showNoTarget(state);
  const bool elsewhere = state.range(3) != 0;
  std::string t = (std::filesystem::temp_directory_path() / "qdspectable-XXXXXX").string();
  const std::string root = std::string(mkdtemp(t.data())) + "/";
  {
    TestUi ui;
    DemoInstallation demo(root);
    const int rows = static_cast<int>(state.range(0));
    const int releves = static_cast<int>(state.range(1));
    int run = 0;
    const auto newDatabase = [&] {
      NewDatabaseChoice choice;
      choice.name = "Bench" + std::to_string(++run);
      choice.speciesList = demo.demo().speciesList;
      choice.dictionary = "Default dictionary";
      choice.rangeMin = 1;
      choice.rangeMax = 999999;
      return createDatabase(choice);
    };
    // The species list is open with a database.
    if (!demo.ok || !newDatabase()) {
      state.SkipWithError("no installation");
      return;
    }
    const std::string file = writeTable(root + "table.csv", rows, releves, static_cast<int>(state.range(2)));
    spectable::coverQuestion() = [](const std::string& code, const TCOVER&) -> CoverAnswer { return code; };
    for (auto _ : state) {
      state.PauseTiming();
      newDatabase();
      // The new database's species table open in a second handle too.
      TableStatus status;
      std::unique_ptr<WorkArea> other;
      if (elsewhere) {
        addOriginalNames();
        other = WorkArea::open(Workspace::instance().area("abu")->path(), "other", {true, true}, status);
      }
      state.ResumeTiming();
      SPECTABLE table;
      table.Load(file);
      table.source.SetLayout(scanned_text::kComma);
      table.Next();
      table.nColSpec = 1;
      table.nColLayer = 2;
      for (int c = 2; c < 2 + releves; ++c)
        table.ToggleReleve(c);
      table.Next();
      table.cScale = "01";
      table.Next();
      benchmark::DoNotOptimize(table.Complete());
      state.counters["releves"] = static_cast<double>(table.written.size());
      state.counters["records"] = static_cast<double>(Workspace::instance().area("abu")->recCount());
    }
    spectable::coverQuestion() = {};
  }
  std::filesystem::remove_all(root);
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}
// Rows, relevé columns, the percentage of filled cells and whether the
// species table is open elsewhere: a field table (some 30 species a relevé)
// and a dense one (200), the dense one held alone and open elsewhere.
BENCHMARK(BM_SpeciesTableImport)
    ->Args({2000, 500, 2, 0})
    ->Args({2000, 500, 10, 0})
    ->Args({2000, 500, 10, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace

BENCHMARK_MAIN();
