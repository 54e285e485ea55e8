#include "time_series_fixture.h"

#include <filesystem>

#include "db_builder.h"
#include "foundation/workspace.h"
#include "platform/table/work_area.h"

namespace time_series_fixture {

CoverScaleList seriesScales()
{
  CoverScaleList list = analysis_fixture::scales();
  list.push_back({std::string("02"), std::string("Other"), std::string(""), std::string("g"), 30.0, std::string("a"),
                  75.0});
  list.push_back({std::string("99"), std::string("Counts"), std::string("")});
  return list;
}

bool openSeries(const std::string& folder, const std::vector<Rel>& releves)
{
  std::filesystem::create_directories(folder);
  auto hab = createAndOpen(folder + "qdhabita.dbf",
                           {{"RELEVE_NR", 'N', 6, 0}, {"DATE", 'C', 8, 0}, {"COVERSCALE", 'C', 2, 0},
                            {"COV_TOTAL", 'N', 3, 0}, {"COV_HERBS", 'N', 3, 0}, {"PQ_NUMMER", 'N', 4, 0},
                            {"SIM_KWAN", 'N', 8, 4}, {"SIM_KWAL", 'N', 8, 4}, {"SIM_KWAN_", 'N', 8, 4},
                            {"SIM_KWAL_", 'N', 8, 4}});
  auto abu = createAndOpen(folder + "qdabund.dbf", {{"RELEVE_NR", 'N', 6, 0}, {"SPECIES_NR", 'N', 5, 0},
                                                    {"COVER_CODE", 'C', 2, 0}, {"LAYER", 'N', 1, 0}});
  for (const Rel& r : releves) {
    hab->appendBlank();
    hab->putDouble("RELEVE_NR", static_cast<double>(r.number));
    hab->putString("DATE", r.date);
    hab->putString("COVERSCALE", r.scale);
    hab->putDouble("COV_TOTAL", r.total);
    hab->putDouble("COV_HERBS", r.herbs);
    hab->putDouble("PQ_NUMMER", r.plot);
    for (const Rec& s : r.records) {
      abu->appendBlank();
      abu->putDouble("RELEVE_NR", static_cast<double>(r.number));
      abu->putDouble("SPECIES_NR", s.species);
      abu->putString("COVER_CODE", s.code);
      abu->putDouble("LAYER", s.layer);
    }
  }
  hab->close();
  abu->close();
  createAndOpen(folder + "remarks.dbf", {{"RELEVE_NR", 'N', 6, 0}, {"REMARKS", 'C', 25, 0}})->close();
  return analysis_fixture::openDatabase(folder);
}

} // namespace time_series_fixture

void TimeSeriesTest::SetUp()
{
  global.aCoverScales = time_series_fixture::seriesScales();
  makeList("Eco", {{1, "A", "Alpha", "Alpha alpha", false, 1},
                   {2, "B", "Beta", "Beta beta", false, 2},
                   {3, "C", "Gamma", "Gamma gamma", false, 3}});
  ASSERT_TRUE(flora.Set("Eco"));
}

void TimeSeriesTest::open(const std::vector<time_series_fixture::Rel>& releves)
{
  ASSERT_TRUE(time_series_fixture::openSeries(database, releves));
}

TANALYSE TimeSeriesTest::built(const std::vector<time_series_fixture::Rel>& releves)
{
  open(releves);
  TANALYSE t;
  EXPECT_TRUE(t.ShowTable());
  return t;
}

WorkArea& TimeSeriesTest::hab() { return *Workspace::instance().area("hab"); }
