#pragma once
// A time series in code: a relevé database with cover totals, plot numbers and the similarity columns, and the cover scales it uses.

#include <string>
#include <vector>

#include "analysis/tanalyse.h"
#include "analysis_fixture.h"

namespace time_series_fixture {

using Rec = analysis_fixture::Record;

struct Rel
{
  long number;
  std::vector<Rec> records;
  std::string scale = "01";
  double total = 0;
  double herbs = 0;
  double plot = 0;
  std::string date = "20000101";
};

// Scale "01" of the analysis fixture (a 75, b 25, c 50, f 30, g 10, ...),
// "02" where "g" is 30 %, and the count scale "99".
CoverScaleList seriesScales();
// Writes qdhabita, qdabund and remarks into `folder` and opens them as hab, abu and rem.
bool openSeries(const std::string& folder, const std::vector<Rel>& releves);

} // namespace time_series_fixture

// The species list "Eco" (1 Alpha alpha, 2 Beta beta, 3 Gamma gamma) made current, and the scales installed.
class TimeSeriesTest : public AnalysisTest
{
protected:
  void SetUp() override;
  void open(const std::vector<time_series_fixture::Rel>& releves);
  TANALYSE built(const std::vector<time_series_fixture::Rel>& releves);
  WorkArea& hab();
};
