#include "charts/tgraph.h"

#include <algorithm>
#include <cmath>

#include "charts/gra_math.h"

namespace {

constexpr double kExtreme = 999999999999.0;

struct Extremes
{
  double lo = kExtreme, hi = -kExtreme;
  void take(double v)
  {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
};

// Every series of a view holds one value per row of the window.
size_t rowCount(const std::vector<std::vector<double>>& values)
{
  size_t n = values.front().size();
  for (const auto& s : values)
    n = std::min(n, s.size());
  return n;
}

} // namespace

namespace {

using Values = std::vector<std::vector<double>>;

// Pie values become degrees: per series (one pie each) or per row.
void toDegrees(Values& values, bool perSeries)
{
  if (perSeries) {
    for (auto& s : values) {
      double sum = 0;
      for (double v : s)
        sum += std::fabs(v);
      if (sum != 0)
        for (double& v : s)
          v = v * 360 / sum;
    }
    return;
  }
  for (size_t r = 0; r < rowCount(values); ++r) {
    double sum = 0;
    for (auto& s : values)
      sum += std::fabs(s[r]);
    if (sum != 0)
      for (auto& s : values)
        s[r] = s[r] * 360 / sum;
  }
}

// Running totals per row: negative and positive apart (stacks), of |value| in
// percent of the row (percentage stacks), or each series on the one before (areas).
void accumulate(Values& values, int type)
{
  for (size_t r = 0; r < rowCount(values); ++r) {
    if (type == TypeStack) {
      double neg = 0, pos = 0;
      for (auto& s : values)
        s[r] = s[r] < 0 ? (neg += s[r]) : (pos += s[r]);
    } else if (type == TypeStackPer) {
      double total = 0, run = 0;
      for (auto& s : values)
        total += std::fabs(s[r]);
      if (total != 0)
        for (auto& s : values)
          s[r] = run += std::fabs(s[r]) * 100 / total;
    } else {
      for (size_t s = 1; s < values.size(); ++s)
        values[s][r] += values[s - 1][r];
    }
  }
}

void addBase(Values& values, double base)
{
  if (base != 0)
    for (auto& s : values)
      for (double& v : s)
        v += base;
}

} // namespace

void TGraph::SetType(std::vector<std::vector<double>>& values, const std::vector<SeriesProp>& props,
                     GraElemen& axis)
{
  if (values.empty())
    return;
  Extremes e;
  double base = axis.nAxisBase;
  if (nType == TypePie) {
    toDegrees(values, nValues == 1);
  } else if (nType == TypeStack || nType == TypeStackPer || nType == TypeArea) {
    accumulate(values, nType);
    addBase(values, base);
    e.take(base);
  } else {
    addBase(values, base);
    for (const auto& p : props)
      if (p.type == TypeBar || p.type == TypeAll)
        e.take(base);
  }
  for (const auto& s : values)
    for (double v : s)
      e.take(v);
  if (axis.lAutoSize || (axis.nAxisMax == 0 && axis.nAxisMin == 0)) {
    axis.nVAxisMax = e.hi;
    axis.nVAxisMin = e.lo;
  }
}

void TGraph::SetAxis()
{
  setAxisX();
  setAxisY(oAxisYL, aData);
  if (!aSeriesYR.empty())
    setAxisY(oAxisYR, aDataYR);
}

std::string TGraph::tickLabel(const GraElemen& axis, double value) const
{
  // A value written at its bar or point keeps two decimals: the axis's own
  // labels carry only the decimals of its step. A label block of the caller,
  // and the percentages of a stacked chart, are used as they are.
  if (axis.bVToLabel && (axis.bToLabel || nType == TypeStackPer))
    return axis.bVToLabel(value);
  return pictureNumber(value, std::fabs(value) < 100000 ? "99,999.99" : "99,999,999,999.99");
}

namespace {

// The range and steps of a numeric, non-date axis.
struct Scale
{
  double lo, hi, step1, step2;
  int skip;
  bool log;
};

// Readable axes have about 4 to 10 ticks: at most this many steps.
constexpr int kMostSteps = 9;

// Opens up a range of one value so that the value lies inside it: one either
// side of the base or of 0, else from half to twice the value, or one
// hundredth of it either side for a value of a thousand or more.
void openUp(Scale& sc, double base)
{
  if (sc.lo != sc.hi)
    return;
  if (sc.lo == base || sc.lo == 0) {
    sc.lo -= 1;
    sc.hi += 1;
    return;
  }
  // From half to twice a large value (a year, a count of thousands) would
  // bury it in a range of thousands; it gets one hundredth either side.
  double v = sc.lo;
  if (std::fabs(v) >= 1000) {
    sc.lo = v - std::fabs(v) / 100;
    sc.hi = v + std::fabs(v) / 100;
    return;
  }
  sc.lo /= 2;
  sc.hi *= 2;
  // Halving and doubling a negative value turns the range round.
  if (sc.lo > sc.hi)
    std::swap(sc.lo, sc.hi);
}

// Whole steps from lo down and from hi up: how many steps the rounded range holds.
double stepsOver(double lo, double hi, double step)
{
  return std::ceil(hi / step - 1e-9) - std::floor(lo / step + 1e-9);
}

// The smallest step of 1, 2 or 5 times a power of ten that covers the range,
// rounded outward to whole steps, in at most kMostSteps steps.
double niceStep(double lo, double hi)
{
  double p = std::pow(10.0, std::floor(std::log10((hi - lo) / kMostSteps)));
  for (;; p *= 10)
    for (double m : {1.0, 2.0, 5.0})
      if (stepsOver(lo, hi, m * p) <= kMostSteps)
        return m * p;
}

// A logarithmic axis keeps the outward rounding of its ends by DETMAXVAL.
void roundLog(Scale& sc)
{
  sc.hi = std::max(sc.hi, DETMAXVAL(sc.hi));
  sc.lo = std::min(sc.lo, DETMAXVAL(sc.lo));
  if (sc.lo == sc.hi) {
    sc.lo /= 2;
    sc.hi *= 2;
  }
}

// The range of a numeric, non-date axis: a logarithmic one rounded by its
// decades; a linear one widened to whole steps of 1, 2 or 5 times a power of
// ten (or of the axis's own step), so that the ticks fall on round numbers and
// the data fills the plot. An axis given both its ends and its step keeps
// them as they are (`fixed`).
void scaleRange(Scale& sc, double base, bool fixed)
{
  // A range that values outside the numbers (NaN, infinities) spoiled opens up around the base.
  if (!(sc.lo <= sc.hi) || !std::isfinite(sc.lo) || !std::isfinite(sc.hi))
    sc.lo = sc.hi = base;
  if (sc.log && sc.lo > 0) {
    roundLog(sc);
    return;
  }
  sc.log = false;
  openUp(sc, base);
  // A step too small for the range would give more ticks than a paint can draw.
  if (!(sc.step1 > 0) || (sc.hi - sc.lo) / sc.step1 > 100000)
    sc.step1 = niceStep(sc.lo, sc.hi);
  else if (fixed)
    return;
  sc.lo = std::floor(sc.lo / sc.step1 + 1e-9) * sc.step1;
  sc.hi = std::ceil(sc.hi / sc.step1 - 1e-9) * sc.step1;
  // Rounding noise must not leave -0 or 0.30000000000000004 at the ends.
  auto snap = [&](double v) { return std::fabs(v) < sc.step1 * 1e-9 ? 0.0 : v; };
  sc.lo = snap(sc.lo);
  sc.hi = snap(sc.hi);
}

void limitSteps(Scale& sc)
{
  double range = sc.hi - sc.lo;
  sc.step1 = std::min(sc.step1, range);
  sc.step2 = std::min(sc.step2, sc.step1 / 2);
  sc.skip = sc.step1 > 0 ? int(std::min(double(sc.skip), range / sc.step1 / 2)) : 0;
}

std::vector<GraTick> logTicks(double lo, double hi, int log, const std::function<std::string(double)>& label)
{
  std::vector<GraTick> ticks;
  double b = log == 2 ? std::exp(1.0) : 10.0;
  double lg = std::log(lo) / std::log(b);
  int k = int(lg);
  if (lg < 0)
    --k;
  for (double decade = std::pow(b, k); decade <= hi; decade *= b) {
    double step = decade * b / 10;
    std::vector<double> values{decade};
    for (double v = decade + step; v <= decade * b - step + step * 1e-9; v += step)
      values.push_back(v);
    for (double v : values) {
      if (v > hi * (1 + 1e-12))
        return ticks;
      if (v >= lo * (1 - 1e-12))
        ticks.push_back({label(v), v});
    }
  }
  return ticks;
}

// Ticks from lo by step; each is a whole number of steps from lo, so that
// long runs gather no rounding error.
std::vector<GraTick> linearTicks(double lo, double hi, double step, const std::function<std::string(double)>& label,
                                 bool labelLast)
{
  std::vector<GraTick> ticks;
  if (!(step > 0) || !(hi >= lo))
    return {{label(lo), lo}};
  long n = long(std::min(100000.0, std::floor((hi - lo) / step + 1e-9)));
  for (long i = 0; i <= n; ++i) {
    double v = lo + double(i) * step;
    if (std::fabs(v) < step * 1e-9)
      v = 0;
    ticks.push_back({label(v), v});
  }
  if (ticks.back().value < hi - step * 1e-9)
    ticks.push_back({labelLast ? label(hi) : std::string(), hi});
  return ticks;
}

void skipLabels(std::vector<GraTick>& ticks, int skip)
{
  if (skip <= 0)
    return;
  for (size_t i = 1; i < ticks.size(); ++i)
    if (i % size_t(skip + 1) != 0)
      ticks[i].label.clear();
}

using LabelBlock = std::function<std::string(double)>;

// The number picture of a linear axis without its own label block: as many
// decimals as the step needs to tell its ticks apart (none for whole steps),
// room for the values from lo to hi so no label overflows into asterisks, and
// a thousands separator only from five digits on, so years read 2015.
LabelBlock defaultLabel(double step, double lo, double hi)
{
  const double top = std::max(std::fabs(lo), std::fabs(hi));
  int decimals = 0;
  while (decimals < 9 && step > 0) {
    double scaled = step * std::pow(10.0, decimals);
    if (std::fabs(scaled - std::round(scaled)) <= 1e-6 * std::max(1.0, scaled))
      break;
    ++decimals;
  }
  int digits = lo < 0 ? 2 : 1;  // a place for the minus sign
  for (double whole = std::floor(top); whole >= 10 && digits < 16; whole /= 10)
    ++digits;
  const bool separated = std::fabs(top) >= 10000;
  std::string picture;
  for (int i = digits; i >= 1; --i) {
    picture += '9';
    if (separated && i > 1 && (i - 1) % 3 == 0)
      picture += ',';
  }
  if (decimals > 0)
    picture += "." + std::string(size_t(decimals), '9');
  return [picture](double v) { return pictureNumber(v, picture); };
}

// The widest label of the ticks over lo..hi by step, when every two differ;
// 0 when two ticks read the same.
size_t distinctWidth(double lo, double hi, double step, const LabelBlock& label)
{
  size_t widest = 0;
  std::string previous;
  bool first = true;
  for (const auto& t : linearTicks(lo, hi, step, label, true)) {
    std::string text = t.label;
    size_t a = text.find_first_not_of(' ');
    text = a == std::string::npos ? std::string() : text.substr(a, text.find_last_not_of(' ') - a + 1);
    if (!first && text == previous)
      return 0;
    first = false;
    previous = text;
    widest = std::max(widest, text.size());
  }
  return widest;
}

// The thousands divider of a linear axis without its own mapping: thousands
// or millions where the divided labels are shorter and still all differ, so
// that the caption "x 1.000" never makes two ticks read alike; else 1.
// `labelFor` gives the label block of a divided axis (its step and top).
double thousands(const Scale& sc, const std::function<LabelBlock(double step, double lo, double hi)>& labelFor,
                 std::string& caption)
{
  double top = std::max(std::fabs(sc.lo), std::fabs(sc.hi));
  size_t plain = distinctWidth(sc.lo, sc.hi, sc.step1, labelFor(sc.step1, sc.lo, sc.hi));
  for (double div : {1000000.0, 1000.0}) {
    if (top < div)
      continue;
    size_t divided =
        distinctWidth(sc.lo / div, sc.hi / div, sc.step1 / div, labelFor(sc.step1 / div, sc.lo / div, sc.hi / div));
    if (divided > 0 && (plain == 0 || divided < plain)) {
      caption = div == 1000000 ? "x 1.000.000" : "x 1.000";
      return div;
    }
  }
  return 1;
}

// Whether the axis has its own ends and its own step.
bool fixedScale(const GraElemen& ax)
{
  return !ax.lAutoSize && ax.nStepOne > 0;
}

// The range and steps a numeric axis starts from: its own fixed ones, or the data's.
Scale startScale(const GraElemen& ax, bool log)
{
  Scale sc{0, 0, std::max(0.0, ax.nStepOne), std::max(0.0, ax.nStepTwo), std::max(0, ax.nSkipLab), log};
  if (ax.lAutoSize) {
    sc.hi = ax.nVAxisMax;
    sc.lo = ax.nVAxisMin;
  } else {
    sc.lo = ax.nAxisMin;
    sc.hi = std::max(ax.nAxisMax, sc.lo);
  }
  return sc;
}

// Ticks of a numeric, non-date axis. A linear axis without its own mapping
// may show thousands or millions: `divide` divides the axis's values by it.
std::vector<GraTick> numericTicks(Scale& sc, const GraElemen& ax, LabelBlock& label, std::string& caption,
                                  bool labelLast, const std::function<void(double)>& divide)
{
  if (sc.log) {
    if (!label)
      label = [](double v) { return pictureNumber(v, "99,999,999.99"); };
    return logTicks(sc.lo, sc.hi, ax.nAxisLog, label);
  }
  const bool ownLabel = bool(label);
  const LabelBlock own = label;
  const auto labelFor = [&](double step, double lo, double hi) { return ownLabel ? own : defaultLabel(step, lo, hi); };
  double div = ax.bToScale ? 1 : thousands(sc, labelFor, caption);
  if (div != 1) {
    divide(div);
    sc.lo /= div, sc.hi /= div, sc.step1 /= div, sc.step2 /= div;
  }
  label = labelFor(sc.step1, sc.lo, sc.hi);
  return linearTicks(sc.lo, sc.hi, sc.step1, label, labelLast);
}

// Label skip, base tick and the scale in use.
void storeScale(GraElemen& ax, const Scale& sc, std::vector<GraTick> ticks, const std::string& caption,
                const LabelBlock& label, bool baseLine)
{
  skipLabels(ticks, sc.skip);
  bool baseTicked = std::any_of(ticks.begin(), ticks.end(), [&](const GraTick& t) {
    return std::fabs(t.value - ax.nAxisBase) <= 1e-9 * std::max(1.0, std::fabs(ax.nAxisBase));
  });
  if (baseLine && !baseTicked && sc.lo < ax.nAxisBase && ax.nAxisBase < sc.hi)
    ticks.push_back({label ? label(ax.nAxisBase) : std::string(), ax.nAxisBase});
  ax.aSeries = std::move(ticks);
  ax.nVAxisMax = sc.hi;
  ax.nVAxisMin = sc.lo;
  ax.cVToScale = caption;
  ax.bVToLabel = label;
  ax.nVAxisLog = sc.log ? ax.nAxisLog : 0;
  ax.nVStepOne = sc.step1;
  ax.nVStepTwo = sc.step2;
  ax.lVAxisBase = baseLine;
}

// The step of a date axis without its own: a day, two, a week, a fortnight,
// a month, two, a quarter, half a year or 1, 2 or 5 times a power of ten
// years, the least that keeps the axis to about 10 ticks.
double dateStep(double days)
{
  for (double step : {1.0, 2.0, 7.0, 14.0, 30.0, 61.0, 91.0, 182.0})
    if (days / step <= kMostSteps)
      return step;
  for (double p = 1;; p *= 10)
    for (double m : {1.0, 2.0, 5.0})
      if (days / (365 * m * p) <= kMostSteps)
        return 365 * m * p;
}

// Day ticks of a date axis; its labels become day numbers from the first date (1 up).
std::vector<GraTick> dateTicks(GraElemen& ax, Scale& sc, LabelBlock& label)
{
  std::vector<GraTick> ticks;
  XDate first = ax.aData.empty() ? XDate() : std::get<XDate>(ax.aData.front());
  XDate last = ax.aData.empty() ? XDate() : std::get<XDate>(ax.aData.back());
  for (auto& l : ax.aData)
    l = double(std::get<XDate>(l) - first + 1);
  sc.lo = 1;
  sc.hi = double(last - first + 1);
  sc.step1 = sc.step1 > 0 ? std::floor(std::max(1.0, sc.step1)) : dateStep(sc.hi - sc.lo);
  label = [first](double day) { return first.addDays(int32_t(day) - 1).text(); };
  for (double t = 1; t <= sc.hi; t += sc.step1)
    ticks.push_back({label(t), t});
  if (ticks.empty() || ticks.back().value < sc.hi)
    ticks.push_back({last.text(), sc.hi});
  return ticks;
}

} // namespace

void TGraph::setAxisX()
{
  GraElemen& ax = oAxisX;
  size_t labels = ax.aData.size();
  bool numeric = !lRotate && (ax.lAxisScale || nType == TypeXY) && nType != TypePie;
  bool date = numeric && ax.lAxisDate;
  Scale sc = startScale(ax, numeric && !date && (ax.nAxisLog == 1 || ax.nAxisLog == 2));
  std::string caption = ax.cToScale;
  LabelBlock label = ax.bToLabel;
  std::vector<GraTick> ticks;
  if (date) {
    ticks = dateTicks(ax, sc, label);
  } else if (numeric) {
    scaleRange(sc, ax.nAxisBase, fixedScale(ax));
    if (sc.log) {
      sc.step1 = sc.step2 = 0;
      sc.skip = 0;
      ax.nDelta = 0;
    } else {
      if (ax.nDelta == 0)
        ax.nDelta = sc.step1;
      limitSteps(sc);
    }
    ticks = numericTicks(sc, ax, label, caption, true, [&ax](double div) {
      for (auto& l : ax.aData)
        l = std::get<double>(l) / div;
      ax.nDelta /= div;
    });
  } else {
    sc = {1, double(labels), 1, 0, std::max(0, int(std::min(double(ax.nSkipLab), (double(labels) - 1) / 2))), false};
    for (size_t i = 0; i < labels; ++i) {
      ticks.push_back({ASSTRING(ax.aData[i]), double(i + 1)});
      ax.aData[i] = double(i + 1);
    }
  }
  storeScale(ax, sc, std::move(ticks), caption, label, numeric && !date);
  double k = nType == TypeBar || nType == TypeAll || nType == TypeStack || nType == TypeStackPer ? 0.98
             : nType == TypeXY                                                                ? 0
             : nType == TypeMaxMin                                                            ? 0.5
                                                                                             : 0.125;
  ax.nDelta *= k;
}

void TGraph::setAxisY(GraElemen& ax, std::vector<std::vector<double>>& values)
{
  bool numeric = (ax.lAxisScale || nType == TypeXY) && nType != TypePie;
  std::string caption = ax.cToScale;
  LabelBlock label = ax.bToLabel;
  if (!numeric) {
    Scale sc{1, double(values.size()), 1, 0, std::max(0, ax.nSkipLab), false};
    label = [](double v) { return pictureNumber(v, "99,999.99"); };
    storeScale(ax, sc, linearTicks(sc.lo, sc.hi, 1, label, false), {}, label, false);
    return;
  }
  Scale sc = startScale(ax, ax.nAxisLog == 1 || ax.nAxisLog == 2);
  scaleRange(sc, ax.nAxisBase, fixedScale(ax));
  if (sc.log) {
    sc.step1 = sc.step2 = 0;
    sc.skip = 0;
  } else {
    limitSteps(sc);
  }
  if (nType == TypeStackPer)
    label = [](double v) { return pictureNumber(v, "999.99%"); };
  auto ticks = numericTicks(sc, ax, label, caption, false, [&values](double div) {
    for (auto& s : values)
      for (double& v : s)
        v /= div;
  });
  storeScale(ax, sc, std::move(ticks), caption, label, true);
}
