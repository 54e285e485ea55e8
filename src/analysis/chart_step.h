#pragma once
// The tick step and label picture that the analyses give their charts, from the largest value shown.

#include <string>
#include <vector>

#include "charts/gra_server.h"

// The left axis of an analysis chart: its tick step and the picture of its labels.
struct ChartStep
{
  double step = 1;
  std::string picture = "999,999.99";
  bool operator==(const ChartStep&) const = default;
};

// Steps by the largest value m: m <= 10: 1; <= 20: 2; <= 50: 5; <= 100: 10;
// above that the limit 125 and the step 12.5 are doubled together until m
// fits (250: 25, 500: 50, 1000: 100, ...). Labels have two decimals for the
// step 1 and from 1000 on, one for the step 12.5 (so no label reads other
// than its tick), none otherwise; the picture holds as many digits as m needs.
ChartStep chartStep(double largest);
// The largest magnitude among the values of rows {label, value, ...}: a
// negative value counts by its size, so that the ticks cover it too.
double largestValue(const std::vector<GraRow>& rows);
// The chart's rows and what a chart window of the analyses shows besides them.
struct AnalysisChart
{
  std::vector<GraRow> rows;
  std::string caption;
  std::string title;
  std::string subTitle;
  ChartStep scale;
  // Names of the series in order; empty keeps the data source's field names.
  std::vector<std::string> seriesNames;
  int seriesInView = 1;
};
