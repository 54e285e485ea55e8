#include <gtest/gtest.h>

#include <cmath>

#include "chart_fixture.h"
#include "recording_canvas.h"

namespace {

const GraRect kRect{0, 20, 400, 600};

struct Drawn
{
  RecordingCanvas canvas;
  GraLayout layout;
};

void draw(TGraph& g, Drawn& d)
{
  g.l3D = false;
  g.oLegend.lShow = false;
  g.Display(d.canvas, kRect);
  d.layout = g.Layout(d.canvas, kRect);
}

// Filled rectangles of one colour inside the plot area.
std::vector<GraRect> barsOf(const Drawn& d, GraColor color)
{
  std::vector<GraRect> out;
  for (size_t i = 0; i < d.canvas.rects.size(); ++i)
    if (d.canvas.rectColors[i] == color && d.canvas.rects[i].left >= d.layout.plot.left)
      out.push_back(d.canvas.rects[i]);
  return out;
}

double plotBottom(const Drawn& d) { return d.layout.plot.bottom - d.layout.d; }

// One series over a fixed left-axis range, drawn flat.
std::unique_ptr<TGraph> fixedRange(std::vector<double> values, int type, double lo, double hi, Drawn& d)
{
  auto g = seriesChart({std::move(values)}, type);
  g->oAxisYL.lAutoSize = false;
  g->oAxisYL.nAxisMin = lo;
  g->oAxisYL.nAxisMax = hi;
  draw(*g, d);
  return g;
}

} // namespace

TEST(TGraphSeries, BarsOfBothAxesShareTheSlot)
{
  auto g = seriesChart({{10, 20}, {15, 5}, {8, 12}}, TypeBar);
  g->GetColGraph(3).lAxisYL = false;
  Drawn d;
  draw(*g, d);
  auto a = barsOf(d, g->GetColGraph(1).nClrFill);
  auto b = barsOf(d, g->GetColGraph(2).nClrFill);
  auto c = barsOf(d, g->GetColGraph(3).nClrFill);
  ASSERT_EQ(a.size(), 2u);
  ASSERT_EQ(b.size(), 2u);
  ASSERT_EQ(c.size(), 2u);
  double w = a[0].right - a[0].left;
  EXPECT_NEAR(b[0].right - b[0].left, w, 1e-9);
  EXPECT_NEAR(c[0].right - c[0].left, w, 1e-9);
  EXPECT_NEAR(b[0].left, a[0].right, 1e-9);
  EXPECT_NEAR(c[0].left, b[0].right, 1e-9);
  // The three bars fill 70 % of a category's 0.98 margin.
  double category = (d.layout.plot.right - d.layout.plot.left) / (2 - 1 + 2 * 0.98);
  EXPECT_NEAR(3 * w, 0.7 * 0.98 * category, 1e-6);
  EXPECT_NEAR(a[0].bottom, plotBottom(d), 1e-9);
}

TEST(TGraphSeries, BarsAreClippedToTheRange)
{
  Drawn d;
  auto g = fixedRange({50, 20}, TypeBar, 30, 40, d);
  auto bars = barsOf(d, g->GetColGraph(1).nClrFill);
  ASSERT_EQ(bars.size(), 2u);
  // Above the range: up to the top edge; wholly below: collapsed onto the bottom edge.
  EXPECT_NEAR(bars[0].top, d.layout.plot.top, 1e-9);
  EXPECT_NEAR(bars[0].bottom, plotBottom(d), 1e-9);
  EXPECT_NEAR(bars[1].top, plotBottom(d), 1e-9);
  EXPECT_NEAR(bars[1].bottom, plotBottom(d), 1e-9);
}

TEST(TGraphSeries, LineFromBelowTheRangeStartsAtTheEdge)
{
  Drawn d;
  auto g = fixedRange({0, 40}, TypeLine, 20, 40, d);
  GraColor color = g->GetColGraph(1).nClrFill;
  std::vector<RecordingCanvas::Line> lines;
  for (const auto& l : d.canvas.lines)
    if (l.color == color)
      lines.push_back(l);
  ASSERT_EQ(lines.size(), 1u);
  const GraRect& a = d.layout.plot;
  double left = a.left, right = a.right, span = 2 - 1 + 2 * g->oAxisX.nDelta;
  auto xOf = [&](double x) { return left + (x - (1 - g->oAxisX.nDelta)) * (right - left) / span; };
  EXPECT_NEAR(lines[0].x1, xOf(1.5), 1e-6);
  EXPECT_NEAR(lines[0].y1, plotBottom(d), 1e-6);
  EXPECT_NEAR(lines[0].x2, xOf(2), 1e-6);
  EXPECT_NEAR(lines[0].y2, a.top, 1e-6);
}

TEST(TGraphSeries, ValueLabelsSkipZero)
{
  auto g = seriesChart({{0, 7}}, TypeBar);
  g->lViewVal = true;
  Drawn d;
  draw(*g, d);
  auto texts = d.canvas.textsOnly();
  // The bar of 7 carries its value with two decimals; the bar of 0 none (the
  // axis's own ticks carry whole numbers, the decimals of their step).
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "     7.00"), 1);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "     0.00"), 0);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "7"), texts.end());
}

TEST(TGraphSeries, StackedPiecesGrowFromTheBaseBothWays)
{
  auto g = seriesChart({{3}, {-2}}, TypeStack);
  Drawn d;
  draw(*g, d);
  auto up = barsOf(d, g->GetColGraph(1).nClrFill);
  auto down = barsOf(d, g->GetColGraph(2).nClrFill);
  ASSERT_EQ(up.size(), 1u);
  ASSERT_EQ(down.size(), 1u);
  EXPECT_NEAR(up[0].bottom, down[0].top, 1e-9);
  EXPECT_GT(up[0].bottom - up[0].top, down[0].bottom - down[0].top);
}

TEST(TGraphSeries, FreeTextsByPosition)
{
  auto g = seriesChart({{1, 2}}, TypeLine);
  g->AddText("Eerste", kBlack, {}, PosBottom);
  g->AddText("Onder", kBlack, {}, PosBottom);
  g->AddText("Vast", kBlack, {}, PosFixed, true, 30, 40);
  Drawn d;
  draw(*g, d);
  auto find = [&](const std::string& s) {
    for (const auto& t : d.canvas.texts)
      if (t.text == s)
        return t;
    return RecordingCanvas::Text{-1, -1, "", 0};
  };
  // The first free text is forced to a fixed line above the plot.
  EXPECT_DOUBLE_EQ(find("Eerste").y, d.layout.freeTextY);
  EXPECT_EQ(g->GetText(1).nPos, PosFixed);
  EXPECT_DOUBLE_EQ(find("Onder").y, 400 - 8 - 10 - 8);
  EXPECT_DOUBLE_EQ(find("Vast").x, 40);
  EXPECT_DOUBLE_EQ(find("Vast").y, 30);
}

TEST(TGraphSeries, OddValuesStillGiveAFiniteChart)
{
  const double nan = std::nan(""), inf = INFINITY;
  struct Case { const char* name; std::vector<double> values; int type; int log; } cases[] = {
      {"nan", {nan, nan}, TypeLine, 0},           {"nan bar", {nan, 3}, TypeBar, 0},
      {"infinite", {inf, 1}, TypeLine, 0},        {"huge", {1e300, -1e300}, TypeBar, 0},
      {"tiny", {1e-12, 2e-12}, TypeLine, 0},      {"negative log", {-5, -1}, TypeLine, 1},
      {"infinite log", {1, inf}, TypePoint, 1},   {"all negative equal", {-4, -4}, TypeLine, 0},
      {"pie of nothing", {0, 0}, TypePie, 0},     {"percent of zero", {0, 0}, TypeStackPer, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = seriesChart({c.values}, c.type);
    g->oAxisYL.nAxisLog = c.log;
    Drawn d;
    draw(*g, d);
    EXPECT_LE(g->oAxisYL.nVAxisMin, g->oAxisYL.nVAxisMax);
    EXPECT_TRUE(std::isfinite(g->oAxisYL.nVAxisMin) && std::isfinite(g->oAxisYL.nVAxisMax));
    EXPECT_FALSE(g->oAxisYL.aSeries.empty());
    EXPECT_LT(g->oAxisYL.aSeries.size(), 1000u);
  }
}
