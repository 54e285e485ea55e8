#include <gtest/gtest.h>

#include <cmath>

#include "chart_fixture.h"

namespace {

std::vector<double> tickValues(const GraElemen& axis)
{
  std::vector<double> out;
  for (const auto& t : axis.aSeries)
    out.push_back(t.value);
  return out;
}

std::vector<double> spread(double lo, double hi, int n)
{
  std::vector<double> v;
  for (int i = 0; i < n; ++i)
    v.push_back(lo + (hi - lo) * i / (n - 1));
  return v;
}

} // namespace

TEST(TGraphScale, RangesAndStepsOfTheLeftAxis)
{
  struct Case { const char* name; int type; std::vector<double> values; double lo, hi, step; } cases[] = {
      {"bar 3 to 87", TypeBar, spread(3, 87, 5), 0, 90, 10},
      {"line 3 to 87", TypeLine, spread(3, 87, 5), 0, 90, 10},
      {"line all 4", TypeLine, {4, 4, 4}, 2, 8, 1},
      {"bar all 0", TypeBar, {0, 0}, -1, 1, 0.5},
      {"line all 0", TypeLine, {0, 0}, -1, 1, 0.5},
      {"line all -3", TypeLine, {-3, -3}, -6, -1.5, 0.5},
      {"line to 12", TypeLine, {0, 12}, 0, 12, 2},
      {"line to 100", TypeLine, {0, 100}, 0, 100, 20},
      {"line -7.3 to 7.3", TypeLine, {-7.3, 7.3}, -8, 8, 2},
      {"bar negative", TypeBar, {-4, -2}, -4, 0, 0.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto chart = seriesChart({c.values}, c.type);
    chart->SetView();
    EXPECT_NEAR(chart->oAxisYL.nVAxisMin, c.lo, 1e-9);
    EXPECT_NEAR(chart->oAxisYL.nVAxisMax, c.hi, 1e-9);
    EXPECT_NEAR(chart->oAxisYL.nVStepOne, c.step, 1e-9);
    ASSERT_FALSE(chart->oAxisYL.aSeries.empty());
    EXPECT_NEAR(chart->oAxisYL.aSeries.front().value, c.lo, 1e-9);
  }
}

namespace {

// True for 1, 2 or 5 times a power of ten.
bool roundStep(double step)
{
  double p = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
  double m = step / p;
  return std::fabs(m - 1) < 1e-6 || std::fabs(m - 2) < 1e-6 || std::fabs(m - 5) < 1e-6;
}

std::string trimmed(std::string s)
{
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

} // namespace

// Survey-like data on a line chart's Y axis and on a numeric X axis: round
// steps, 4 to 10 ticks on whole steps, the data filling the plot, and labels
// that all differ.
TEST(TGraphScale, ReadableAxesOverSurveyData)
{
  struct Case
  {
    const char* name;
    double lo, hi;
    double wantLo, wantHi, wantStep;
    const char* caption;
    std::vector<std::string> firstLabels;
  } cases[] = {
      {"relevé counts 0..97", 0, 97, 0, 100, 20, "", {"0", "20", "40"}},
      {"cover 0..1", 0, 1, 0, 1, 0.2, "", {"0.0", "0.2", "0.4"}},
      {"cover percentages 3..64", 3, 64, 0, 70, 10, "", {"0", "10"}},
      {"years 2019..2039", 2019, 2039, 2015, 2040, 5, "", {"2015", "2020"}},
      {"one decade 2010..2019", 2010, 2019, 2010, 2019, 1, "", {"2010", "2011"}},
      {"altitudes -37..12", -37, 12, -40, 20, 10, "", {"-40", "-30"}},
      {"thousands 0..2500", 0, 2500, 0, 2.5, 0.5, "x 1.000", {"0.0", "0.5"}},
      {"near 1000", 1000, 1010, 1000, 1010, 2, "", {"1000", "1002"}},
      {"areas to 1e6", 0, 1e6, 0, 1, 0.2, "x 1.000.000", {"0.0", "0.2"}},
      {"small 0..0.02", 0, 0.02, 0, 0.02, 0.005, "", {"0.000", "0.005", "0.010"}},
      {"grid metres 463000..463009", 463000, 463009, 463000, 463009, 1, "", {"463,000", "463,001"}},
  };
  for (const auto& c : cases) {
    for (bool xAxis : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (xAxis ? " on X" : " on Y"));
      std::unique_ptr<TGraph> chart;
      const GraElemen* axis;
      if (xAxis) {
        chart = seriesChart({spread(1, 5, 6)}, TypeXY);
        auto& rows = static_cast<GraServer&>(chart->data()).aValues;
        for (size_t r = 0; r < rows.size(); ++r)
          rows[r][0] = c.lo + (c.hi - c.lo) * double(r) / double(rows.size() - 1);
        axis = &chart->oAxisX;
      } else {
        chart = seriesChart({spread(c.lo, c.hi, 6)}, TypeLine);
        axis = &chart->oAxisYL;
      }
      chart->SetView();
      EXPECT_NEAR(axis->nVAxisMin, c.wantLo, 1e-9 * std::max(1.0, c.wantHi));
      EXPECT_NEAR(axis->nVAxisMax, c.wantHi, 1e-9 * std::max(1.0, c.wantHi));
      EXPECT_NEAR(axis->nVStepOne, c.wantStep, 1e-9 * std::max(1.0, c.wantHi));
      EXPECT_EQ(axis->cVToScale, c.caption);
      EXPECT_TRUE(roundStep(axis->nVStepOne)) << axis->nVStepOne;
      const auto& ticks = axis->aSeries;
      EXPECT_GE(ticks.size(), 4u);
      EXPECT_LE(ticks.size(), 11u);
      for (size_t i = 0; i < c.firstLabels.size() && i < ticks.size(); ++i)
        EXPECT_EQ(trimmed(ticks[i].label), c.firstLabels[i]) << i;
      for (size_t i = 1; i < ticks.size(); ++i)
        EXPECT_NE(trimmed(ticks[i].label), trimmed(ticks[i - 1].label)) << i;
      // The data take more than half of the axis.
      double scale = c.caption[0] == 0 ? 1 : std::string(c.caption) == "x 1.000" ? 1000 : 1000000;
      EXPECT_GT((c.hi - c.lo) / scale, 0.5 * (axis->nVAxisMax - axis->nVAxisMin));
    }
  }
}

TEST(TGraphScale, OneValueLiesInsideItsAxis)
{
  struct Case { const char* name; int type; std::vector<double> values; } cases[] = {
      {"line 4.1", TypeLine, {4.1}},        {"line 2024 twice", TypeLine, {2024, 2024}},
      {"line -0.3", TypeLine, {-0.3, -0.3}}, {"point 0", TypePoint, {0}},
      {"line 1e6", TypeLine, {1e6}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto chart = seriesChart({c.values}, c.type);
    chart->SetView();
    const GraElemen& y = chart->oAxisYL;
    double v = chart->aData[0][0];
    EXPECT_LT(y.nVAxisMin, v);
    EXPECT_GT(y.nVAxisMax, v);
  }
  // An XY chart of one point: inside on both axes.
  auto xy = seriesChart({{7.5}}, TypeXY);
  static_cast<GraServer&>(xy->data()).aValues[0][0] = 2021.0;
  xy->SetView();
  // A year is not buried in a range of thousands.
  EXPECT_DOUBLE_EQ(xy->oAxisX.nVAxisMin, 2000);
  EXPECT_DOUBLE_EQ(xy->oAxisX.nVAxisMax, 2045);
  EXPECT_EQ(xy->oAxisX.cVToScale, "");
  EXPECT_LT(xy->oAxisYL.nVAxisMin, 7.5);
  EXPECT_GT(xy->oAxisYL.nVAxisMax, 7.5);
}

TEST(TGraphScale, ThousandsDivideTheScale)
{
  struct Case { double hi; const char* caption; double shownMax; } cases[] = {
      {2500, "x 1.000", 2.5}, {3e6, "x 1.000.000", 3}, {900, "", 900}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hi);
    auto chart = seriesChart({{0, c.hi}}, TypeLine);
    chart->SetView();
    EXPECT_EQ(chart->oAxisYL.cVToScale, c.caption);
    EXPECT_DOUBLE_EQ(chart->oAxisYL.nVAxisMax, c.shownMax);
    EXPECT_DOUBLE_EQ(chart->aData[0][1], c.shownMax);
  }
  auto mapped = seriesChart({{0, 2500}}, TypeLine);
  mapped->oAxisYL.bToScale = [](double v) { return v; };
  mapped->SetView();
  EXPECT_EQ(mapped->oAxisYL.cVToScale, "");
}

TEST(TGraphScale, LogarithmicAxisTicksEachDecade)
{
  auto chart = seriesChart({{3, 450}}, TypeLine);
  chart->oAxisYL.nAxisLog = 1;
  chart->SetView();
  std::vector<double> want{3, 4, 5, 6, 7, 8, 9, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 200, 300, 400};
  auto got = tickValues(chart->oAxisYL);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i)
    EXPECT_NEAR(got[i], want[i], 1e-9) << i;
  EXPECT_EQ(chart->oAxisYL.nVAxisLog, 1);
  EXPECT_EQ(chart->oAxisYL.aSeries[0].label, "         3.00");

  // A range reaching 0 cannot be logarithmic.
  auto zero = seriesChart({{0, 450}}, TypeLine);
  zero->oAxisYL.nAxisLog = 1;
  zero->SetView();
  EXPECT_EQ(zero->oAxisYL.nVAxisLog, 0);
}

TEST(TGraphScale, OwnEndsAndStepAreKept)
{
  struct Case
  {
    const char* name;
    bool autoSize;
    double lo, hi, step;
    double wantLo, wantHi, wantStep;
    size_t ticks;
  } cases[] = {
      {"own ends and step", false, 0, 100, 30, 0, 100, 30, 5},   // 0 30 60 90 and the end 100
      {"own ends only", false, 0, 87, 0, 0, 90, 10, 10},         // rounded to round steps
      {"own step only", true, 0, 0, 25, 0, 100, 25, 5},          // the data's 3..87, whole steps
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto chart = seriesChart({{3, 87}}, TypeLine);
    chart->oAxisYL.lAutoSize = c.autoSize;
    chart->oAxisYL.nAxisMin = c.lo;
    chart->oAxisYL.nAxisMax = c.hi;
    chart->oAxisYL.nStepOne = c.step;
    chart->SetView();
    EXPECT_DOUBLE_EQ(chart->oAxisYL.nVAxisMin, c.wantLo);
    EXPECT_DOUBLE_EQ(chart->oAxisYL.nVAxisMax, c.wantHi);
    EXPECT_DOUBLE_EQ(chart->oAxisYL.nVStepOne, c.wantStep);
    EXPECT_EQ(chart->oAxisYL.aSeries.size(), c.ticks);
  }
}

TEST(TGraphScale, LabelSkipBlanksRuns)
{
  auto chart = seriesChart({spread(0, 100, 3)}, TypeLine);
  chart->oAxisYL.nStepOne = 10;
  chart->oAxisYL.nSkipLab = 2;
  chart->SetView();
  const auto& t = chart->oAxisYL.aSeries;
  ASSERT_GE(t.size(), 7u);
  EXPECT_FALSE(t[0].label.empty());
  EXPECT_TRUE(t[1].label.empty());
  EXPECT_TRUE(t[2].label.empty());
  EXPECT_FALSE(t[3].label.empty());
  EXPECT_TRUE(t[4].label.empty());
  EXPECT_FALSE(t[6].label.empty());
}

TEST(TGraphScale, TypeTransformsOfTheValues)
{
  auto pie = seriesChart({{1, 1, 2}}, TypePie);
  pie->SetView();
  EXPECT_EQ(pie->aData[0], (std::vector<double>{90, 90, 180}));

  auto perRow = seriesChart({{1, 0}, {3, 0}}, TypePie);
  perRow->GPiePeriod();
  perRow->SetView();
  EXPECT_EQ(perRow->aData[0], (std::vector<double>{90, 0}));
  EXPECT_EQ(perRow->aData[1], (std::vector<double>{270, 0}));

  auto stack = seriesChart({{3}, {-2}, {4}}, TypeStack);
  stack->SetView();
  EXPECT_EQ(stack->aData[0][0], 3);
  EXPECT_EQ(stack->aData[1][0], -2);
  EXPECT_EQ(stack->aData[2][0], 7);

  auto per = seriesChart({{1}, {-1}, {2}}, TypeStackPer);
  per->oAxisYL.bToLabel = [](double) { return std::string("mine"); };
  per->SetView();
  EXPECT_EQ(per->aData[2][0], 100);
  EXPECT_DOUBLE_EQ(per->aData[1][0], 50);
  EXPECT_EQ(per->oAxisYL.bVToLabel(100), "100.00%");

  auto area = seriesChart({{1, 2}, {3, 4}}, TypeArea);
  area->oAxisYL.nAxisBase = 10;
  area->SetView();
  EXPECT_EQ(area->aData[1], (std::vector<double>{14, 16}));
}

TEST(TGraphScale, NumericAndDateXAxes)
{
  auto xy = seriesChart({{5, 6, 7}}, TypeXY);
  xy->data().GoTop();
  static_cast<GraServer&>(xy->data()).aValues = {{2.0, 5.0}, {4.0, 6.0}, {10.0, 7.0}};
  xy->SetView();
  EXPECT_DOUBLE_EQ(xy->oAxisX.nVAxisMin, 2);
  EXPECT_DOUBLE_EQ(xy->oAxisX.nVAxisMax, 10);
  EXPECT_DOUBLE_EQ(xy->oAxisX.nDelta, 0);

  XDate first = XDate::fromYmd(2024, 1, 30);
  auto dates = seriesChart({{1, 2, 3}}, TypeLine);
  static_cast<GraServer&>(dates->data()).aValues = {
      {first, 1.0}, {first.addDays(2), 2.0}, {first.addDays(4), 3.0}};
  dates->oAxisX.lAxisScale = true;
  dates->oAxisX.lAxisDate = true;
  dates->oAxisX.nStepOne = 2;
  dates->SetView();
  std::vector<std::string> labels;
  for (const auto& t : dates->oAxisX.aSeries)
    labels.push_back(t.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"30/01/2024", "01/02/2024", "03/02/2024"}));
  EXPECT_EQ(tickValues(dates->oAxisX), (std::vector<double>{1, 3, 5}));

  // Without a step of its own a date axis keeps to about 10 ticks: weeks,
  // months, quarters or years by the span of the dates.
  struct Span { int days; double step; } spans[] = {{6, 1}, {40, 7}, {200, 30}, {697, 91}, {4000, 730}};
  for (const auto& span : spans) {
    SCOPED_TRACE(span.days);
    auto chart = seriesChart({{1, 2}}, TypeLine);
    static_cast<GraServer&>(chart->data()).aValues = {{first, 1.0}, {first.addDays(span.days), 2.0}};
    chart->oAxisX.lAxisScale = true;
    chart->oAxisX.lAxisDate = true;
    chart->SetView();
    EXPECT_DOUBLE_EQ(chart->oAxisX.nVStepOne, span.step);
    EXPECT_LE(chart->oAxisX.aSeries.size(), 11u);
    EXPECT_EQ(chart->oAxisX.aSeries.front().label, "30/01/2024");
    EXPECT_EQ(chart->oAxisX.aSeries.back().label, first.addDays(span.days).text());
  }

  // A date axis with a label that is no date falls back to text.
  static_cast<GraServer&>(dates->data()).aValues[1][0] = std::string("x");
  dates->SetView();
  EXPECT_FALSE(dates->oAxisX.lAxisDate);
  EXPECT_EQ(dates->oAxisX.aSeries[1].label, "x");
}
