// Speed of the browse windows on 100,000 relevés with 2,000,000 species records, without a display.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "foundation/tables/workspace.h"
#include "platform/table/work_area.h"
#include "releve_fixture.h"
#include "releves/browse.h"
#include "releves/gui/browse_abu_window.h"
#include "releves/gui/browse_hab_window.h"
#include "foundation/tables/gui/work_area_model.h"

namespace {

constexpr int kReleves = 100000;
constexpr int kSpeciesPerReleve = 20;

struct Database
{
  Database()
  {
    std::string t = (std::filesystem::temp_directory_path() / "qdbrowse-XXXXXX").string();
    root = std::string(mkdtemp(t.data())) + "/";
    env = std::make_unique<releve_fixture::Environment>(root, kReleves, kSpeciesPerReleve);
    mdi.resize(1200, 800);
    BrowseHabWindow::install(&mdi);
  }
  ~Database()
  {
    env.reset();
    std::filesystem::remove_all(root);
  }
  std::string root;
  std::unique_ptr<releve_fixture::Environment> env;
  QMdiArea mdi;
};

Database& database()
{
  static Database db;
  return db;
}

long residentKb()
{
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void closeWindows(QMdiArea& mdi)
{
  for (QMdiSubWindow* sub : mdi.subWindowList())
    sub->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

BrowseHabWindow* openBrowse(QMdiArea& mdi)
{
  BROWSE* browse = WBROWSE();
  browse->New();
  browse->OpenHab();
  return mdi.findChild<BrowseHabWindow*>();
}

// From the open tables to the header window painted once (its pixels grabbed).
void BM_OpenToFirstPaintedHeaderBrowse(benchmark::State& state)
{
  Database& db = database();
  for (auto _ : state) {
    BrowseHabWindow* header = openBrowse(db.mdi);
    benchmark::DoNotOptimize(header->grab());
    state.PauseTiming();
    closeWindows(db.mdi);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenToFirstPaintedHeaderBrowse)->Unit(benchmark::kMillisecond)->Iterations(10);

// The last relevé and back to the first, each with the species window following and both grids' rows read.
void BM_JumpToLastReleveAndFollow(benchmark::State& state)
{
  Database& db = database();
  BrowseHabWindow* header = openBrowse(db.mdi);
  BrowseAbuWindow* species = header->speciesWindow();
  const int last = header->model()->rowCount() - 1;
  bool toLast = true;
  for (auto _ : state) {
    header->goToRow(toLast ? last : 0);
    WorkAreaModel* habModel = header->model();
    benchmark::DoNotOptimize(habModel->data(habModel->index(toLast ? last : 0, BrowseHabWindow::kFirstDataColumn)));
    benchmark::DoNotOptimize(species->model()->data(species->model()->index(0, 0)));
    toLast = !toLast;
  }
  state.counters["species_records"] = Workspace::instance().area("abu")->recCount();
  closeWindows(db.mdi);
}
BENCHMARK(BM_JumpToLastReleveAndFollow)->Unit(benchmark::kMillisecond);

// Resident memory growth over scrolling the whole header table page by page.
void BM_ScrollWholeTableMemory(benchmark::State& state)
{
  Database& db = database();
  BrowseHabWindow* header = openBrowse(db.mdi);
  WorkAreaModel* model = header->model();
  const long before = residentKb();
  for (auto _ : state)
    for (int row = 0; row < model->rowCount(); row += 64)
      benchmark::DoNotOptimize(model->data(model->index(row, BrowseHabWindow::kFirstDataColumn + 2)));
  state.counters["rss_growth_kb"] = static_cast<double>(residentKb() - before);
  state.counters["rows"] = model->rowCount();
  closeWindows(db.mdi);
}
BENCHMARK(BM_ScrollWholeTableMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  database();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
