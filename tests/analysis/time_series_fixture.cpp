/*
 * Builds the small relevé database and cover scales that the time series tests run on. Rel entries
 * are turned into header rows with their species records, written as tables and opened;
 * TimeSeriesTest sets up scales and species list first, then opens a series and can build a
 * TANALYSE from it.
 */
#include "time_series_fixture.h"

#include <filesystem>

#include "db_builder.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/table/work_area.h"

namespace time_series_fixture {

CoverScaleList seriesScales()
{
  // Starting from the shared scales keeps "01" valid, so one series can mix scales.
  CoverScaleList list = analysis_fixture::scales();
  list.push_back({std::string("02"), std::string("Other"), std::string(""), std::string("g"), 30.0, std::string("a"),
                  75.0});
  list.push_back({std::string("99"), std::string("Counts"), std::string("")});
  return list;
}

bool openSeries(const std::string& folder, const std::vector<Rel>& releves)
{
  std::vector<analysis_fixture::HeaderRow> rows;
  for (const Rel& r : releves)
    rows.push_back({r.number,
                    {{"DATE", r.date},
                     {"COVERSCALE", r.scale},
                     {"COV_TOTAL", xbase_text::numberText(r.total, 2)},
                     {"COV_HERBS", xbase_text::numberText(r.herbs, 2)},
                     {"PQ_NUMMER", xbase_text::numberText(r.plot, 0)}},
                    r.records});
  // The four SIM_ columns are created here but get no value from the rows.
  analysis_fixture::writeTables(folder,
                                {{"RELEVE_NR", 'N', 6, 0}, {"DATE", 'C', 8, 0}, {"COVERSCALE", 'C', 2, 0},
                                 {"COV_TOTAL", 'N', 3, 0}, {"COV_HERBS", 'N', 3, 0}, {"PQ_NUMMER", 'N', 4, 0},
                                 {"SIM_KWAN", 'N', 8, 4}, {"SIM_KWAL", 'N', 8, 4}, {"SIM_KWAN_", 'N', 8, 4},
                                 {"SIM_KWAL_", 'N', 8, 4}},
                                rows);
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

// A failed assertion here ends only this helper; the calling test goes on.
void TimeSeriesTest::open(const std::vector<time_series_fixture::Rel>& releves)
{
  ASSERT_TRUE(time_series_fixture::openSeries(database, releves));
}

TANALYSE TimeSeriesTest::built(const std::vector<time_series_fixture::Rel>& releves)
{
  open(releves);
  TANALYSE t;
  // EXPECT is needed because a fatal assertion cannot be used in a function that returns a value.
  EXPECT_TRUE(t.ShowTable());
  return t;
}

// Call it only after a series has been opened, since the area is dereferenced unchecked.
WorkArea& TimeSeriesTest::hab() { return *Workspace::instance().area("hab"); }
