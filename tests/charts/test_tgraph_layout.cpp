#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "chart_fixture.h"
#include "recording_canvas.h"
#include "temp_dir.h"
#include "charts/graphs_ini.h"
#include "platform/ini/ini_file.h"

namespace {

const GraRect kRect{0, 20, 400, 600};

} // namespace

TEST(TGraphLayout, LegendAtTheRightWithItsHeader)
{
  auto chart = seriesChart({{1, 2}, {3, 4}}, TypeBar);
  chart->oTitle.cText.clear();
  chart->SetView();
  RecordingCanvas c;
  GraLayout l = chart->Layout(c, kRect);
  ASSERT_EQ(l.legendItems.size(), 3u);
  EXPECT_EQ(l.legendItems[0].text, "LEGENDA");
  EXPECT_EQ(l.legendItems[1].text, "  Columna   2");
  EXPECT_EQ(l.legendItems[2].color, chart->GetColGraph(2).nClrFill);
  // Widest item 13 characters of 6 pixels, three "B"s and the gap.
  double w = 13 * 6 + 3 * 6 + 8;
  EXPECT_DOUBLE_EQ(l.legendItemWidth, w);
  EXPECT_DOUBLE_EQ(l.legendX, 600 - w);
  EXPECT_DOUBLE_EQ(l.legendY, 4);
  EXPECT_FALSE(l.title);
  EXPECT_FALSE(l.subTitle);
  // No title: the plot starts at the top; the X labels take 10 + 8 below; the Y labels' width + 8 at the left.
  EXPECT_DOUBLE_EQ(l.plot.top, 0);
  EXPECT_DOUBLE_EQ(l.plot.bottom, 400 - 18);
  EXPECT_DOUBLE_EQ(l.plot.right, 600 - w - 8);
  // The labels stand the depth further left than the face: 15 less half the gap.
  // The widest Y label is 3 characters (whole numbers, the step's decimals).
  EXPECT_DOUBLE_EQ(l.plot.left, 20 + 3 * 6 + 8 + 15 - 4);
  EXPECT_DOUBLE_EQ(l.d, 15);
}

TEST(TGraphLayout, LegendRowsAtTopOrBottom)
{
  struct Case { int pos; int align; double width; int rows; int perRow; double x; } cases[] = {
      {PosTop, AliLeft, 600, 1, 5, 4},          {PosBottom, AliRight, 600, 1, 5, 600 - 2 * 104 - 4},
      {PosTop, AliCenter, 600, 1, 5, 300 - 104}, {PosTop, AliLeft, 150, 2, 1, 4},
      {PosBottom, AliLeft, 50, 2, 1, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.pos) + " " + std::to_string(c.width));
    auto chart = seriesChart({{1}, {2}}, TypeLine);
    chart->GetColGraph(1).cTitle = "Serie one";
    chart->oLegend.nPos = c.pos;
    chart->oLegend.nAlign = c.align;
    chart->oTitle.cText.clear();
    chart->SetView();
    RecordingCanvas canvas;
    GraLayout l = chart->Layout(canvas, {0, 0, 400, c.width});
    // "  Columna   3", 13 characters, is the widest item: 13 * 6 + 3 * 6 + 8.
    EXPECT_DOUBLE_EQ(l.legendItemWidth, 104);
    EXPECT_EQ(l.legendItems.size(), 2u);
    EXPECT_EQ(l.legendRows, c.rows);
    EXPECT_EQ(l.legendPerRow, c.perRow);
    double line = 10 + 2;
    if (c.pos == PosTop) {
      EXPECT_DOUBLE_EQ(l.legendY, 4);
      EXPECT_DOUBLE_EQ(l.plot.top, line * c.rows + 8);
    } else {
      EXPECT_DOUBLE_EQ(l.legendY, 400 - line * c.rows - 4);
    }
    EXPECT_DOUBLE_EQ(l.legendX, c.x);
    // Every item is drawn, the first included.
    chart->Paint3(canvas, {0, 0, 400, c.width});
    auto texts = canvas.textsOnly();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "  Serie one"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "  Columna   3"), 1);
  }
}

TEST(TGraphLayout, ExchangedAxesListTheLegendBackwards)
{
  auto chart = seriesChart({{1}, {2}, {3}}, TypeBar);
  chart->lAxisInv = true;
  chart->Display(*std::make_unique<RecordingCanvas>(), kRect);
  RecordingCanvas c;
  chart->Paint3(c, kRect);
  auto texts = c.textsOnly();
  auto pos = [&](const std::string& s) { return std::find(texts.begin(), texts.end(), s) - texts.begin(); };
  EXPECT_LT(pos("LEGENDA"), pos("  Columna   4"));
  EXPECT_LT(pos("  Columna   4"), pos("  Columna   3"));
  EXPECT_LT(pos("  Columna   3"), pos("  Columna   2"));
}

TEST(TGraphLayout, PieGridTable)
{
  struct Case { int pies; int rows; int cols; } cases[] = {{1, 1, 1}, {2, 1, 2}, {3, 2, 2}, {4, 2, 2}, {5, 2, 3},
                                                           {6, 2, 3}, {7, 3, 3}, {10, 3, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pies);
    std::vector<std::vector<double>> series(size_t(c.pies), std::vector<double>{1, 2});
    auto chart = seriesChart(series, TypePie);
    chart->oLegend.lShow = false;
    chart->oTitle.cText.clear();
    chart->SetView();
    RecordingCanvas canvas;
    GraLayout l = chart->Layout(canvas, {0, 0, 401, 599});
    EXPECT_EQ(l.pieRows, c.rows);
    EXPECT_EQ(l.pieCols, c.cols);
    ASSERT_EQ(l.pies.size(), size_t(c.pies));
    double cw = 600.0 / c.cols, ch = (401.0 - 15) / c.rows;
    const GraRect& last = l.pies.back();
    int k = c.pies - 1;
    EXPECT_DOUBLE_EQ(last.left, (k % c.cols) * cw + 8);
    EXPECT_DOUBLE_EQ(last.right, (k % c.cols) * cw + cw - 8);
    EXPECT_DOUBLE_EQ(last.top, (k / c.cols) * ch);
    // Room below the 3D pie for a slice label: half its height + 1, 25 down, less the pie's 5 + 10 inset.
    EXPECT_DOUBLE_EQ(last.bottom, (k / c.cols) * ch + ch - 10 - 4 - (5 + 1 + 25 - 15));
    // Neither frame nor axes: no tick labels are written.
    chart->Paint3(canvas, {0, 0, 401, 599});
    EXPECT_EQ(canvas.pies.size(), size_t(c.pies) * 2);
    auto texts = canvas.textsOnly();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "     1.00"), 0);
  }
}

TEST(TGraphLayout, WideLabelsNeverInvertThePlotArea)
{
  auto chart = seriesChart({{1, 2}}, TypeBar);
  chart->oAxisYL.bToLabel = [](double) { return std::string(200, 'W'); };
  chart->SetView();
  RecordingCanvas c;
  GraLayout l = chart->Layout(c, {0, 0, 100, 300});
  EXPECT_GE(l.plot.right - l.plot.left, 10);
  EXPECT_GE(l.plot.bottom - l.d - l.plot.top, 10);
}

TEST(TGraphLayout, TitlesTakeTheirLines)
{
  auto chart = seriesChart({{1, 2}}, TypeBar);
  chart->oLegend.lShow = false;
  chart->oTitle.oFontT.height = 16;
  chart->oSubTitle.cText = "Sub";
  chart->oSubTitle.nPos = PosBottom;
  chart->SetView();
  RecordingCanvas c;
  GraLayout l = chart->Layout(c, kRect);
  EXPECT_DOUBLE_EQ(l.titleY, 4);
  EXPECT_DOUBLE_EQ(l.subTitleY, 400 - 10 - 4);
  EXPECT_DOUBLE_EQ(l.plot.top, 16 + 8);
  EXPECT_DOUBLE_EQ(l.plot.bottom, 400 - 18 - 18);
}

TEST(TGraphDrawing, VerticalTitleIsAColumnOfLetters)
{
  TGraph chart;
  RecordingCanvas c;
  chart.DrawSay(c, OriVerPro, 0, 0, 100, 50, "Aantal", kBlack, GraFont{});
  ASSERT_EQ(c.texts.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(c.texts[i].text, std::string(1, "Aantal"[i]));
    EXPECT_DOUBLE_EQ(c.texts[i].x, 50);
    EXPECT_DOUBLE_EQ(c.texts[i].y, 100 + 10.0 * double(i));
  }
  c.texts.clear();
  chart.DrawSay(c, OriHorPro, 0, 0, 100, 50, "Aantal", kBlack, GraFont{});
  ASSERT_EQ(c.texts.size(), 1u);
}

TEST(TGraphDrawing, DottedLinesLookTheSameBothWays)
{
  TGraph chart;
  RecordingCanvas forward, backward;
  chart.DrawLine(forward, 10, 0, 10, 23, kBlack, 1, true);
  chart.DrawLine(backward, 10, 23, 10, 0, kBlack, 1, true);
  ASSERT_EQ(forward.lines.size(), 5u);
  ASSERT_EQ(backward.lines.size(), forward.lines.size());
  for (const auto& l : forward.lines)
    EXPECT_LE(std::fabs(l.x2 - l.x1), 2);
  EXPECT_DOUBLE_EQ(backward.lines[0].x1, 23);
  EXPECT_DOUBLE_EQ(backward.lines[0].x2, 21);
}

TEST(TGraphDrawing, PieSlicesAndLabels)
{
  auto chart = seriesChart({{1, 1, 2}}, TypePie);
  chart->l3D = false;
  chart->SetView();
  RecordingCanvas c;
  chart->DrawPie(c, {0, 0, 220, 220}, 1, 1);
  ASSERT_EQ(c.pies.size(), 3u);
  EXPECT_DOUBLE_EQ(c.pies[1].start, 90);
  EXPECT_DOUBLE_EQ(c.pies[2].sweep, 180);
  EXPECT_EQ(c.pies[0].rect, (GraRect{10, 10, 210, 210}));
  EXPECT_EQ(c.textsOnly(), (std::vector<std::string>{" 25.00%", " 25.00%", " 50.00%"}));

  auto zero = seriesChart({{0, 0}}, TypePie);
  zero->SetView();
  RecordingCanvas z;
  zero->DrawPie(z, {0, 0, 220, 220}, 1, 1);
  EXPECT_TRUE(z.pies.empty());
  ASSERT_FALSE(z.ellipseFills.empty());
  EXPECT_NE(std::find(z.ellipseFills.begin(), z.ellipseFills.end(), int(kWhite)), z.ellipseFills.end());
}

TEST(GraphsIni, OptionsRoundTrip)
{
  TempDir dir;
  IniFile ini(dir.file("qdmain.ini"));
  TGraph fresh;
  loadGraphsIni(fresh, ini);
  EXPECT_FALSE(fresh.l3D);
  EXPECT_EQ(fresh.nType, TypeLine);
  EXPECT_FALSE(fresh.lAxisInv);
  EXPECT_FALSE(fresh.oAxisX.lGrid);
  EXPECT_TRUE(fresh.oAxisYL.lGrid);

  TGraph chart;
  chart.GPiePeriod();
  chart.l3D = true;
  chart.lAxisInv = true;
  chart.oAxisX.lGrid = true;
  chart.oAxisYL.lGrid = false;
  ASSERT_TRUE(SAVE2INI(chart, ini));
  EXPECT_EQ(ini.get("Graphs", "Type"), "4");
  EXPECT_EQ(ini.get("Graphs", "3D"), "1");
  TGraph next;
  loadGraphsIni(next, IniFile(dir.file("qdmain.ini")));
  EXPECT_TRUE(next.l3D);
  EXPECT_TRUE(next.IsGPieSerie());
  EXPECT_TRUE(next.lAxisInv);
  EXPECT_TRUE(next.oAxisX.lGrid);
  EXPECT_FALSE(next.oAxisYL.lGrid);
}

namespace {

// A chart over labelled rows, one series.
std::unique_ptr<TGraph> labelledChart(const std::vector<std::string>& labels, int type)
{
  std::vector<GraRow> rows;
  for (size_t r = 0; r < labels.size(); ++r)
    rows.push_back({labels[r], double(r % 7) * 13 + 2});
  TGraphOptions o;
  o.type = type;
  o.colsView = 1;
  o.rowsView = int(labels.size());
  auto chart = std::make_unique<TGraph>(std::make_unique<GraServer>(std::move(rows)), o);
  chart->AutoData();
  return chart;
}

struct DrawnLabel
{
  size_t tick;
  double from, to; // extent along the axis
};

// The tick labels of `axis` that a paint wrote, in drawing order; text is 6
// pixels a character wide and 10 high on the recording canvas.
std::vector<DrawnLabel> drawnLabels(const RecordingCanvas& c, const GraElemen& axis, bool across)
{
  std::vector<DrawnLabel> out;
  for (const auto& t : c.texts)
    for (size_t i = 0; i < axis.aSeries.size(); ++i)
      if (!t.text.empty() && t.text == axis.aSeries[i].label) {
        double from = across ? t.x : t.y;
        out.push_back({i, from, from + (across ? 6.0 * double(t.text.size()) : 10.0)});
        break;
      }
  return out;
}

} // namespace

TEST(TGraphLayout, AxisLabelsNeverOverlap)
{
  std::vector<std::string> longNames, shortNames, years;
  for (int r = 1; r <= 40; ++r)
    longNames.push_back("Quercetum roboris " + std::to_string(100 + r));
  for (int r = 1; r <= 8; ++r)
    shortNames.push_back("P" + std::to_string(r));
  for (int r = 1990; r <= 2039; ++r)
    years.push_back(std::to_string(r));
  struct Case
  {
    const char* name;
    std::vector<std::string> labels;
    bool inverted;
    GraRect rect;
    bool all; // every label fits
  } cases[] = {
      {"40 long names", longNames, false, {0, 0, 400, 600}, false},
      {"50 years", years, false, {0, 0, 400, 600}, false},
      {"8 short names", shortNames, false, {0, 0, 400, 600}, true},
      {"40 long names turned", longNames, true, {0, 0, 300, 600}, false},
      {"short chart, numbers up the side", shortNames, false, {0, 0, 70, 600}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto chart = labelledChart(c.labels, TypeBar);
    chart->lAxisInv = c.inverted;
    chart->SetView();
    RecordingCanvas canvas;
    chart->Paint3(canvas, c.rect);
    for (bool across : {true, false}) {
      const GraElemen& axis = across == c.inverted ? chart->oAxisYL : chart->oAxisX;
      auto drawn = drawnLabels(canvas, axis, across);
      ASSERT_GE(drawn.size(), 2u) << across;
      EXPECT_EQ(drawn.front().tick, 0u);
      std::sort(drawn.begin(), drawn.end(), [](const auto& a, const auto& b) { return a.from < b.from; });
      for (size_t i = 1; i < drawn.size(); ++i)
        EXPECT_LT(drawn[i - 1].to, drawn[i].from) << "labels " << drawn[i - 1].tick << " and " << drawn[i].tick;
      // Left out at a regular interval.
      std::vector<size_t> ticks;
      for (const auto& d : drawn)
        ticks.push_back(d.tick);
      std::sort(ticks.begin(), ticks.end());
      for (size_t i = 2; i < ticks.size(); ++i)
        EXPECT_EQ(ticks[i] - ticks[i - 1], ticks[1] - ticks[0]);
      if (c.all && axis.aSeries.size() == c.labels.size()) {
        EXPECT_EQ(drawn.size(), c.labels.size());
      }
    }
  }
}

TEST(TGraphDrawing, OneSliceFillsThePieWithoutARadius)
{
  struct Case { std::vector<double> values; size_t radii; } cases[] = {
      {{0, 5, 0}, 0}, {{5}, 0}, {{3, 0, 1}, 2}, {{1, 1, 2}, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.values.size());
    auto chart = seriesChart({c.values}, TypePie);
    chart->l3D = false;
    chart->SetView();
    RecordingCanvas canvas;
    chart->DrawPie(canvas, {0, 0, 220, 220}, 1, 1);
    size_t radii = size_t(std::count_if(canvas.lines.begin(), canvas.lines.end(), [](const auto& l) {
      return l.color == kBlack && l.x2 == 110 && l.y2 == 110;
    }));
    EXPECT_EQ(radii, c.radii);
  }
}

TEST(TGraphLayout, SliceLabelsStayClearOfThePieName)
{
  for (bool is3D : {false, true}) {
    SCOPED_TRACE(is3D);
    // The second slice's middle is at six o'clock: its label hangs below the pie.
    auto chart = seriesChart({{1, 2, 1}, {1, 2, 1}}, TypePie);
    chart->l3D = is3D;
    chart->oLegend.lShow = false;
    chart->SetView();
    RecordingCanvas canvas;
    GraRect rect{0, 0, 300, 600};
    chart->Paint3(canvas, rect);
    GraLayout l = chart->Layout(canvas, rect);
    size_t labels = 0;
    for (const auto& t : canvas.texts) {
      if (t.text.find('%') == std::string::npos)
        continue;
      ++labels;
      // The name box's frame starts a quarter gap above the name (10 high).
      double nameTop = l.pieCells[0].bottom - 10 - l.g / 4 - l.g / 4;
      EXPECT_LT(t.y + 10, nameTop) << t.text;
    }
    EXPECT_EQ(labels, 6u);
  }
}

// A chart without a title (the spectra chart) begins at the top of its
// rectangle: the label of the top tick, centred on it, must still be whole.
TEST(TGraphLayout, TopTickLabelsStayInsideTheChart)
{
  struct Case
  {
    const char* name;
    bool is3D;
    bool legend;
    bool rightAxis;
  } cases[] = {
      {"flat, legend at the right", false, true, false},
      {"flat, no legend", false, false, false},
      {"flat, a series on the right axis", false, true, true},
      {"3D", true, true, false},
  };
  const GraRect rect{1, 20, 400, 600};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto chart = seriesChart({{12, 47, 30}, {5, 9, 21}}, TypeLine);
    chart->oTitle.cText.clear();
    chart->oSubTitle.cText.clear();
    chart->l3D = c.is3D;
    chart->oLegend.lShow = c.legend;
    if (c.rightAxis)
      chart->GetColGraph(2).lAxisYL = false;
    chart->SetView();
    RecordingCanvas canvas;
    chart->Paint3(canvas, rect);
    ASSERT_FALSE(canvas.texts.empty());
    for (const auto& t : canvas.texts)
      EXPECT_GE(t.y, rect.top) << "'" << t.text << "' begins above the chart";
    // The plot keeps its top where nothing stands above it.
    if (c.is3D) {
      EXPECT_DOUBLE_EQ(chart->Layout(canvas, rect).plot.top, rect.top);
    }
  }
}
