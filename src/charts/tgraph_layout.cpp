#include "charts/tgraph.h"

#include <algorithm>
#include <cmath>

#include "charts/gra_canvas.h"

namespace {

std::string trim(const std::string& s)
{
  size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos)
    return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Which ticks keep their label so that no two overlap. `pos` is the centre of
// each tick's label along the axis and `size` its extent (0: no label). Every
// k-th label is kept, for the least k at which neighbours in tick order keep
// `gap` apart; a label that still touches one kept before it (a tick added
// out of order at the end) is left out as well.
std::vector<bool> readableLabels(const std::vector<double>& pos, const std::vector<double>& size, double gap)
{
  std::vector<size_t> labelled;
  for (size_t i = 0; i < pos.size(); ++i)
    if (size[i] > 0)
      labelled.push_back(i);
  auto apart = [&](size_t i, size_t j) { return std::fabs(pos[j] - pos[i]) >= (size[i] + size[j]) / 2 + gap; };
  // The axis's direction from its two ends: labels pushed inside the chart at
  // an edge may stand on one place, so the first two cannot tell it.
  double direction = labelled.size() > 1 ? pos[labelled.back()] - pos[labelled.front()] : 0;
  size_t k = 1;
  for (; k < labelled.size(); ++k) {
    bool fits = true;
    for (size_t n = k; n < labelled.size() && fits; n += k) {
      size_t i = labelled[n - k], j = labelled[n];
      bool inOrder = (pos[j] - pos[i]) * direction > 0;
      fits = !inOrder || apart(i, j);
    }
    if (fits)
      break;
  }
  std::vector<bool> keep(pos.size(), false);
  std::vector<size_t> kept;
  for (size_t n = 0; n < labelled.size(); n += k) {
    size_t j = labelled[n];
    if (std::all_of(kept.begin(), kept.end(), [&](size_t i) { return apart(i, j); })) {
      keep[j] = true;
      kept.push_back(j);
    }
  }
  return keep;
}

bool horizontalLegend(int pos) { return pos == PosTop || pos == PosBottom; }

} // namespace

double TGraph::widestLabel(GraCanvas& canvas, const GraElemen& axis) const
{
  double w = 0;
  for (const auto& tick : axis.aSeries)
    w = std::max(w, canvas.textWidth(tick.label, axis.oFontL));
  return w;
}

std::vector<GraLegendItem> TGraph::legendItems() const
{
  std::vector<GraLegendItem> items;
  if (!horizontalLegend(oLegend.nPos))
    items.push_back({oLegend.cText.empty() ? "LEGENDA" : oLegend.cText, oLegend.nClrT});
  if (IsGPieSerie()) {
    for (size_t i = 0; i < oAxisX.aSeries.size(); ++i)
      items.push_back({"  " + trim(oAxisX.aSeries[i].label), aClrWheel.empty() ? kBlack : aClrWheel[i % aClrWheel.size()]});
    return items;
  }
  for (const auto& p : aSeries)
    items.push_back({"  " + trim(p.title), p.fill});
  for (const auto& p : aSeriesYR)
    items.push_back({"R " + trim(p.title), p.fill});
  return items;
}

GraLayout TGraph::Layout(GraCanvas& canvas, const GraRect& rect, bool printing, double sx, double sy) const
{
  GraLayout l;
  l.sx = sx;
  l.sy = sy;
  l.g = std::max(nGap, 8) * std::max(sx, sy);
  l.d = l3D ? (printing ? nDeep3D * sy : nDeep3D) : (printing ? sy : 1);
  l.full = rect;
  GraRect a = rect;
  if (oLegend.lShow)
    layoutLegend(canvas, l, a);
  layoutTitles(l, a);
  if (!IsGTypePie())
    layoutAxes(canvas, l, a);
  if (lViewTexts && !aFreeTexts.empty()) {
    const GraElemen& t = *aFreeTexts.front();
    double w = canvas.textWidth(t.cText, t.oFontT);
    l.firstFreeText = true;
    l.freeTextY = a.top + l.g / 2;
    l.freeTextX = t.nAlign == AliRight ? a.right - w : t.nAlign == AliCenter ? a.left + (a.right - a.left) / 2 - w / 2 : a.left;
    a.top += GetTextHeight(t.oFontT) + l.g;
  }
  // Wide labels or a small control must not turn the plot area inside out.
  constexpr double kMinPlot = 10;
  if (a.right - a.left < kMinPlot)
    a.right = a.left + kMinPlot;
  if (a.bottom - l.d - a.top < kMinPlot)
    a.bottom = a.top + l.d + kMinPlot;
  l.plot = a;
  if (IsGTypePie())
    layoutPies(l);
  else
    layoutLabels(canvas, l);
  return l;
}

void TGraph::layoutLegend(GraCanvas& canvas, GraLayout& l, GraRect& a) const
{
  l.legend = true;
  l.legendPos = oLegend.nPos;
  l.legendItems = legendItems();
  l.legendHeader = !horizontalLegend(oLegend.nPos);
  double widest = 0;
  for (const auto& item : l.legendItems)
    widest = std::max(widest, canvas.textWidth(item.text, oLegend.oFontT));
  double w = widest + 3 * canvas.textWidth("B", oLegend.oFontT) + l.g;
  double h = GetTextHeight(oLegend.oFontT);
  double line = h + l.g / 4;
  int n = int(l.legendItems.size());
  l.legendItemWidth = w;
  if (horizontalLegend(oLegend.nPos)) {
    int c = std::max(1, int((a.right - a.left + 1) / w));
    l.legendPerRow = c;
    l.legendRows = n <= c ? 1 : (n + c - 1) / c;
    if (n <= c)
      l.legendX = oLegend.nAlign == AliRight    ? a.right - n * w - l.g / 2
                  : oLegend.nAlign == AliCenter ? a.left + (a.right - a.left) / 2 - n * w / 2
                                                : a.left + l.g / 2;
    else
      l.legendX = a.left + l.g / 2;
    double room = line * l.legendRows + l.g;
    if (oLegend.nPos == PosBottom) {
      l.legendY = a.bottom - line * l.legendRows - l.g / 2;
      a.bottom -= room;
    } else {
      l.legendY = a.top + l.g / 2;
      a.top += room;
    }
    return;
  }
  l.legendPerRow = 1;
  l.legendRows = n;
  l.legendY = oLegend.nAlign == AliRight    ? a.bottom - line * n - l.g / 2
              : oLegend.nAlign == AliCenter ? a.top + (a.bottom - a.top) / 2 - line * n / 2
                                            : a.top + l.g / 2;
  if (oLegend.nPos == PosLeft) {
    l.legendX = a.left + l.g / 2;
    a.left += w + l.g;
  } else {
    l.legendX = a.right - w;
    a.right -= w + l.g;
  }
}

void TGraph::layoutTitles(GraLayout& l, GraRect& a) const
{
  auto place = [&](const GraElemen& e, bool& shown, double& y) {
    shown = e.lShow && !e.cText.empty();
    if (!shown)
      return;
    double h = GetTextHeight(e.oFontT);
    if (e.nPos == PosBottom) {
      y = a.bottom - h - l.g / 2;
      a.bottom -= h + l.g;
    } else {
      y = a.top + l.g / 2;
      a.top += h + l.g;
    }
  };
  place(oTitle, l.title, l.titleY);
  place(oSubTitle, l.subTitle, l.subTitleY);
}

void TGraph::layoutAxes(GraCanvas& canvas, GraLayout& l, GraRect& a) const
{
  const GraElemen& h = lAxisInv ? oAxisYL : oAxisX;
  const GraElemen& v = lAxisInv ? oAxisX : oAxisYL;
  auto horizontalRoom = [&](const GraElemen& e) {
    double room = GetTextHeight(e.oFontL) + l.g;
    if (!e.cVToScale.empty() || !e.cHeader.empty())
      room += std::max(GetTextHeight(e.oFontS), GetTextHeight(e.oFontH)) + l.g;
    if (!e.cText.empty())
      room += GetTextHeight(e.oFontT) + l.g;
    return room;
  };
  auto verticalRoom = [&](const GraElemen& e) {
    double room = widestLabel(canvas, e) + l.g;
    if (!e.cVToScale.empty())
      room += canvas.textWidth("B", e.oFontS) + l.g;
    if (!e.cText.empty())
      room += canvas.textWidth("B", e.oFontT) + l.g;
    return room;
  };
  // The top tick's label is centred on its tick (the left axis's the 3D depth
  // lower): the plot leaves room for its upper half, which no title may take.
  double above = 0;
  if (v.lShow)
    above = GetTextHeight(v.oFontL) / 2 - l.d;
  if (oAxisYR.lShow && !aSeriesYR.empty() && !lAxisInv)
    above = std::max(above, GetTextHeight(oAxisYR.oFontL) / 2);
  const double top = a.top;
  if (h.lShow)
    a.bottom -= horizontalRoom(h);
  // The vertical labels stand the 3D depth further left than the plot's face.
  if (v.lShow)
    a.left += verticalRoom(v) + std::max(0.0, l.d - l.g / 2);
  if (oAxisYR.lShow && !aSeriesYR.empty()) {
    if (lAxisInv)
      a.top += horizontalRoom(oAxisYR);
    else
      a.right -= verticalRoom(oAxisYR);
  }
  a.top = std::max(a.top, top + above);
}

void TGraph::layoutLabels(GraCanvas& canvas, GraLayout& l) const
{
  const GraElemen& h = lAxisInv ? oAxisYL : oAxisX;
  const GraElemen& v = lAxisInv ? oAxisX : oAxisYL;
  // Labels across sit where the drawing puts them: centred under their tick
  // (moved `shift` left), kept inside the chart's rectangle.
  auto decide = [&](const GraElemen& e, const CoordWindow::Window& window, bool across, double shift) {
    CoordWindow cw;
    cw.setWindow(window);
    std::vector<double> pos, size;
    for (const auto& t : e.aSeries) {
      double w = t.label.empty() ? 0 : across ? canvas.textWidth(t.label, e.oFontL) : GetTextHeight(e.oFontL);
      pos.push_back(across ? labelLeft(cw.COORD(t.value, 0)[0] - shift, w, l.full) + w / 2 : cw.COORD(0, t.value)[1]);
      size.push_back(w);
    }
    return readableLabels(pos, size, across ? l.g / 2 : 1);
  };
  l.labelsH = decide(h, plotWindow(l, h, v), true, l.d);
  l.labelsV = decide(v, plotWindow(l, h, v), false, 0);
  if (!aSeriesYR.empty())
    l.labelsR = lAxisInv ? decide(oAxisYR, plotWindow(l, oAxisYR, oAxisX), true, 0)
                         : decide(oAxisYR, plotWindow(l, oAxisX, oAxisYR), false, 0);
}

void TGraph::layoutPies(GraLayout& l) const
{
  int n = nValues == 1 ? int(aSeries.size()) : int(oAxisX.aData.size());
  if (n <= 0)
    return;
  int r = int(std::lround(std::sqrt(double(n))));
  int c = int(std::lround(double(n) / r));
  if (r * c < n)
    ++c;
  l.pieRows = r;
  l.pieCols = c;
  const GraRect& a = l.plot;
  double cw = (a.right - a.left + 1) / c;
  double ch = (a.bottom - l.d - a.top) / r;
  // A percentage label below the pie reaches half its height plus its drop
  // under the rim; the pie rises so that the label stays clear of the name box.
  double label = GetTextHeight(oAxisX.oFontL) / 2 + 1;
  for (int k = 0; k < n; ++k) {
    double x = a.left + (k % c) * cw;
    double y = a.top + (k / c) * ch;
    bool is3D = nValues == 1 && size_t(k) < aSeries.size() ? aSeries[size_t(k)].is3D : l3D;
    double below = is3D ? label + 25 * l.sy - 5 - 10 * l.sy : label + 5 * l.sy - 10;
    double nameTop = y + ch - GetTextHeight(oLegend.oFontT) - l.g / 2;
    l.pieCells.push_back({y, x, y + ch, x + cw});
    l.pies.push_back({y, x + l.g, nameTop - std::max(0.0, below), x + cw - l.g});
  }
}
