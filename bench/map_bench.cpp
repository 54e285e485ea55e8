// Speed of drawing the distribution map of 100,000 selected relevés, and of the grid code conversions.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <unistd.h>

#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/tables/workspace.h"
#include "maps/map_data.h"
#include "maps/national_grid.h"
#include "platform/table/work_area.h"

namespace {

// Two speeds are measured: drawing a map from tables on disk and converting grid codes in memory.
// The map benchmark needs an installation, which writes a header table, a map outline and a
// selection table into a temporary folder, points the global settings at its own members and
// leaves the selection open under the alias sel. The grid code benchmark uses none of this and
// walks through coordinates of about the same range.
constexpr long kReleves = 100000;

// One database of 100,000 relevés spread over the grid, all of them selected,
// and a map outline of 2,000 points.
struct Installation
{
  Installation()
  {
    std::string t = (std::filesystem::temp_directory_path() / "qdmap-XXXXXX").string();
    root = std::string(mkdtemp(t.data())) + "/";
    access.cLocQdDir = root + "DATA/";
    access.cRemQdDir = access.cLocQdDir;
    setOACCESS(&access);
    setOGLOBAL(&global);
    DbEntry e;
    e.name = "Groot";
    e.folder = access.cLocQdDir + "groot/";
    e.map = "Nederlnd";
    global.aDbfNames.push_back(e);
    std::filesystem::create_directories(e.folder);
    std::filesystem::create_directories(mapDir());
    fill(e.folder + "qdhabita.dbf");
    outline(mapDir() + "nederlnd.dbf");
    TableStatus status;
    // The loop below writes by position, 0 and 1, so the order of these fields matters. FOLDER is
    // left as appendBlank made it.
    WorkArea::create(root + "sel.dbf", {{"RELEVE_NR", 'N', 6, 0}, {"DATABASE", 'C', 100, 0}, {"FOLDER", 'C', 100, 0}});
    auto sel = WorkArea::open(root + "sel.dbf", "fill", {false, false}, status);
    for (long n = 1; n <= kReleves; ++n) {
      sel->appendBlank();
      sel->putDouble(0, static_cast<double>(n));
      sel->putString(1, "Groot");
      sel->commit();
    }
    sel->close();
    Workspace::instance().open(root + "sel.dbf", "sel", {}, status);
  }
  ~Installation()
  {
    // The tables close before their folder is deleted, and the global pointers are cleared because
    // they point at members that die with this object.
    Workspace::instance().closeAll();
    setOGLOBAL(nullptr);
    setOACCESS(nullptr);
    std::filesystem::remove_all(root);
  }

  static void fill(const std::string& path)
  {
    WorkArea::create(path, {{"RELEVE_NR", 'N', 6, 0}, {"BLOK", 'C', 8, 0}, {"KM_HOK_X", 'N', 7, 3}, {"KM_HOK_Y", 'N', 7, 3}});
    TableStatus status;
    auto hab = WorkArea::open(path, "fill", {false, false}, status);
    // The fixed seed gives the same sequence of random numbers in every run, so timings stay
    // comparable.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> x(10, 270), y(310, 610);
    for (long n = 1; n <= kReleves; ++n) {
      // HOKNUMMER gets these full values, while the table keeps only three decimals.
      const double px = x(random), py = y(random);
      hab->appendBlank();
      hab->putDouble(0, static_cast<double>(n));
      // Half the relevés carry their atlas code, half only their coordinates.
      hab->putString(1, n % 2 ? HOKNUMMER(px, py) : std::string());
      hab->putDouble(2, px);
      hab->putDouble(3, py);
      hab->commit();
    }
    hab->close();
  }

  static void outline(const std::string& path)
  {
    WorkArea::create(path, {{"X", 'N', 10, 3}, {"Y", 'N', 10, 3}, {"CHANGE", 'N', 2, 0}});
    TableStatus status;
    auto table = WorkArea::open(path, "fill", {false, false}, status);
    for (int i = 0; i < 2000; ++i) {
      table->appendBlank();
      // Point 300 gets X = 10 + 300 % 260 = 50 and Y = 310. CHANGE is 0 on each fiftieth point,
      // starting with the first, so 40 of the 2,000 points have it.
      table->putDouble(0, 10 + i % 260);
      table->putDouble(1, 310 + i % 300);
      table->putDouble(2, i % 50 == 0 ? 0 : 1);
      table->commit();
    }
    table->close();
  }

  std::string mapDir() const { return root + "MAPS/"; }

  std::string root;
  ACCESS access;
  GLOBAL global;
};

void BM_DrawMapOf100000SelectedReleves(benchmark::State& state)
{
  // Static, because the framework may call this function several times to settle the number of
  // passes; the tables are still written just once.
  static Installation installation;
  MapDrawing drawing;
  for (auto _ : state) {
    drawMap({"Nederlnd", false}, installation.mapDir(), 1, drawing);
    benchmark::DoNotOptimize(drawing.dots.data());
  }
  state.counters["dots"] = static_cast<double>(drawing.dots.size());
}
BENCHMARK(BM_DrawMapOf100000SelectedReleves)->Unit(benchmark::kMillisecond);

void BM_GridCodeBothWays(benchmark::State& state)
{
  double x = 10, y = 310;
  for (auto _ : state) {
    // Each value runs one step past its limit before it returns to the start: x goes 269.74,
    // 270.11, 10. The x cycle takes 704 passes and the y cycle 568, so the pairs keep changing.
    x = x > 270 ? 10 : x + 0.37;
    y = y > 610 ? 310 : y + 0.53;
    benchmark::DoNotOptimize(UH2AMERSFRT(HOKNUMMER(x, y)));
  }
}
BENCHMARK(BM_GridCodeBothWays);

} // namespace

BENCHMARK_MAIN();
