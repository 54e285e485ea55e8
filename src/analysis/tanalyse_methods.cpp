/*
 * Turns the relevé table into the series of fourteen measures and then into chart rows. Analyse
 * chooses the labels, then adds series computed per relevé or per consecutive pair; methods 13 and
 * 14 go through CalcInd, which leaves its means in aData and aTabs. GETVALUES takes the finished
 * result and needs no table. The table must be filled first: the index j used throughout is a
 * position in aLegend, and aScales and the vectors of each row must run parallel to it.
 */
#include "analysis/tanalyse.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "foundation/settings/global.h"
#include "foundation/text/xbase_text.h"
#include "releves/tindicator.h"
#include "species/flora.h"

namespace {

struct MethodText
{
  const char* title;
  const char* subTitle;
};

// Titles and subtitles of methods 1 to 8 and 13, 14; those of 9 to 12 are built.
const MethodText kTexts[] = {
    {"Bedekking van geselecteerde soorten (%)", "Bedekking (%)"},
    {"Bedekking van geselecteerde soorten + sommatie (%)", "Bedekking (%)"},
    {"Soortenrijkdom", "Aantal soorten"},
    {"Soortenrijkdom per opname + cumulatieve soortenrijkdom", "Soortenrijkdom per opname"},
    {"Bedekking vegetatielaag", "Bedekking (%)"},
    {"Cumulatieve bedekking soorten per opname", "bedekking (%)"},
    {"Qualitatieve veranderings/differentiewaarde", "Qualitatieve veranderings/differentiewaardewaarde"},
    {"Quantitatieve veranderings/differentiewaarde", "Quantitatieve veranderings/differentiewaarde (%)"},
};

void setTexts(TimeSeriesResult& r, int method)
{
  // Odd methods are the qualitative ones and even methods the quantitative ones: 9 gives
  // "Qualitatieve similariteit", 12 gives "Quantitatieve dissimilariteit".
  if (method >= 9 && method <= 12) {
    const std::string kind = method % 2 == 1 ? "Qualitatieve " : "Quantitatieve ";
    const std::string dis = method >= 11 ? "dis" : "";
    r.title = kind + dis + "similariteit";
    r.subTitle = kind + dis + "similariteit (x100)";
  } else if (method >= 13) {
    r.title = method == 13 ? "Gemiddelde qualitatieve indicatiewaarden" : "Gemiddelde quantitatieve indicatiewaarden";
    r.subTitle = r.title;
  } else {
    // The method number less one is the index, so method 1 reads entry 0 and method 8 the last
    // entry. The method must be at least 1.
    r.title = kTexts[method - 1].title;
    r.subTitle = kTexts[method - 1].subTitle;
  }
}

// The presence (weights 1) or cover set of relevé `j`.
WeightedSet setOf(const std::vector<TimeSeriesRow>& table, size_t j, bool covers)
{
  // Absent species are left out, not added with weight 0. With weights of 1 a zero would make no
  // sense, and with covers it would add nothing to the sums.
  WeightedSet set;
  for (const TimeSeriesRow& row : table)
    if (row.present[j])
      set.emplace_back(row.key, covers ? row.covers[j] : 1.0);
  return set;
}

// Calls `value` once per relevé in ascending order. The cumulative count of method 4 depends on
// that order, because its function adds to a set as it goes.
std::vector<double> perReleve(size_t n, const std::function<double(size_t)>& value)
{
  std::vector<double> out(n);
  for (size_t j = 0; j < n; ++j)
    out[j] = value(j);
  return out;
}

// The value of each consecutive pair (j - 1, j).
std::vector<double> perPair(size_t n, const std::function<double(size_t, size_t)>& value)
{
  // Gives n - 1 values, or none for fewer than two relevés, which matches the pair labels built in
  // Analyse.
  std::vector<double> out;
  for (size_t j = 1; j < n; ++j)
    out.push_back(value(j - 1, j));
  return out;
}

} // namespace

double TANALYSE::Index(const WeightedSet& a, const WeightedSet& b)
{
  // Worked example: {x: 3, y: 1} against {x: 2, z: 4} gives sums 4 and 6 and a common part of
  // min(3, 2) = 2, so 2 / (4 + 6 - 2) = 0.25. Keys must be unique within a set, since the search
  // stops at the first match and a repeated key would be counted again.
  double sumA = 0, sumB = 0, common = 0;
  for (const auto& [key, weight] : a)
    sumA += weight;
  for (const auto& [key, weight] : b)
    sumB += weight;
  for (const auto& [key, weight] : a) {
    const auto match = std::find_if(b.begin(), b.end(), [&](const auto& item) { return item.first == key; });
    if (match != b.end())
      common += std::min(weight, match->second);
  }
  const double denominator = sumA + sumB - common;
  // The test also catches sets whose weights are all 0, which would otherwise give 0 / 0.
  return denominator == 0 ? 0 : common / denominator;
}

void TANALYSE::CalcInd(int method)
{
  // Cleared before the flora is tried, so that a failed connection leaves no means of an earlier
  // run and Analyse then adds no series.
  aData.clear();
  aTabs.clear();
  FLORA* flora = OFLORA();
  if (!flora || !flora->EcoConnect())
    return;
  static const CoverScaleList kNone;
  const GLOBAL* g = OGLOBAL();
  TINDICATOR indicator(*flora, g ? g->aCoverScales : kNone);
  for (const std::string& d : indicator.aDescriptions)
    aTabs.push_back(xbase_text::trim(d));
  for (size_t j = 0; j < aLegend.size(); ++j) {
    indicator.nMethod = method;
    indicator.lCombine = true;
    std::vector<TINDICATOR::SpeciesCover> species;
    for (const TimeSeriesRow& row : aTable)
      if (row.present[j])
        species.emplace_back(row.species(), row.codes[j]);
    // A relevé without species still gets one placeholder entry and a row in aData, so the rows
    // stay aligned with the labels.
    if (species.empty())
      species.emplace_back(-1, "--");
    // The stored codes are passed, not the percentages, so the scale must be that of the same
    // relevé.
    indicator.Collect(species, aScales[j]);
    std::vector<double> means;
    // A mean that could not be given becomes 0 and can no longer be told from a real 0.
    for (const auto& mean : indicator.aResult[0])
      means.push_back(mean.value_or(0));
    aData.push_back(std::move(means));
  }
  flora->EcoDisConnect();
}

TimeSeriesResult TANALYSE::Analyse(int method, size_t row)
{
  TimeSeriesResult r;
  setTexts(r, method);
  const size_t n = aLegend.size();
  r.labels = aLegend;
  // These methods compare neighbours: relevés A, B and C give the labels "A - B" and "B - C".
  if (method >= 7 && method <= 12) {
    r.labels.clear();
    for (size_t j = 1; j < n; ++j)
      r.labels.push_back(aLegend[j - 1] + " - " + aLegend[j]);
  }
  auto add = [&](const std::string& name, std::vector<double> values) {
    r.seriesNames.push_back(name);
    r.series.push_back(std::move(values));
  };
  auto presentCount = [&](size_t j) {
    return static_cast<double>(std::count_if(aTable.begin(), aTable.end(), [j](const TimeSeriesRow& t) { return t.present[j]; }));
  };
  switch (method) {
  case 1:
  case 2: {
    std::vector<size_t> chosen;
    for (size_t i = 0; i < aTable.size(); ++i)
      if (aTable[i].marked)
        chosen.push_back(i);
    // Without marks the given row stands in, for this run only.
    if (chosen.empty() && row < aTable.size())
      chosen.push_back(row);
    for (size_t i : chosen)
      add(aTable[i].name, aTable[i].covers);
    // With a single species the sum would only repeat its own series.
    if (method == 2 && chosen.size() > 1)
      add("Sommatie", perReleve(n, [&](size_t j) {
            double sum = 0;
            for (size_t i : chosen)
              sum += aTable[i].covers[j];
            return sum;
          }));
    break;
  }
  case 3: add("", perReleve(n, presentCount)); break;
  case 4: {
    add("Soortenrijkdom", perReleve(n, presentCount));
    // Keys include the layer, so one species in two layers counts twice. Relevés {a, b} and {b, c}
    // give a richness of 2 and 2, cumulative 2 and 3.
    std::set<std::string> seen;
    add("Cumulatieve soortenrijkdom", perReleve(n, [&](size_t j) {
          for (const TimeSeriesRow& t : aTable)
            if (t.present[j])
              seen.insert(t.key);
          return static_cast<double>(seen.size());
        }));
    break;
  }
  case 5: add("", aTot_cover); break;
  case 6:
    add("", perReleve(n, [&](size_t j) {
          double sum = 0;
          for (const TimeSeriesRow& t : aTable)
            sum += t.present[j] ? t.covers[j] : 0;
          return sum;
        }));
    break;
  case 7:
    // Counts species that appeared or vanished between the two relevés; a change in cover alone
    // does not count.
    add("", perPair(n, [&](size_t a, size_t b) {
          return static_cast<double>(
              std::count_if(aTable.begin(), aTable.end(), [&](const TimeSeriesRow& t) { return t.present[a] != t.present[b]; }));
        }));
    break;
  case 8:
    // Each cover is read with its own relevé's scale.
    add("", perPair(n, [&](size_t a, size_t b) {
          // Absent species have cover 0, so an arrival counts with its full cover: 20 to 5 and 0
          // to 3 give 15 + 3 = 18.
          double sum = 0;
          for (const TimeSeriesRow& t : aTable)
            sum += std::fabs(t.covers[a] - t.covers[b]);
          return sum;
        }));
    break;
  case 9:
  case 10:
  case 11:
  case 12: {
    const bool covers = method % 2 == 0;
    add("", perPair(n, [&](size_t a, size_t b) {
          // Two relevés without species have similarity 0, and so dissimilarity 100.
          const double similarity = Index(setOf(aTable, a, covers), setOf(aTable, b, covers)) * 100;
          return method >= 11 ? 100 - similarity : similarity;
        }));
    break;
  }
  default: {
    CalcInd(method == kIndicatorMeans ? 1 : 2);
    // The result holds one series per indicator, while aData holds one row per relevé, so rows and
    // columns are swapped here.
    for (size_t i = 0; i < aTabs.size(); ++i)
      add(aTabs[i], perReleve(aData.size(), [&](size_t j) { return i < aData[j].size() ? aData[j][i] : 0; }));
    break;
  }
  }
  aSeries = r.seriesNames;
  return r;
}

std::vector<GraRow> GETVALUES(const TimeSeriesResult& result, int method, int indicator, ChartStep& scale)
{
  // An indicator number outside the range of the series leaves rows with only a label.
  const bool indicators = method >= TANALYSE::kIndicatorMeans;
  std::vector<GraRow> rows;
  for (size_t j = 0; j < result.labels.size(); ++j) {
    GraRow row;
    row.emplace_back(xbase_text::trimRight(result.labels[j]));
    for (size_t s = 0; s < result.series.size(); ++s) {
      if (indicators && static_cast<int>(s) != indicator - 1)
        continue;
      row.emplace_back(j < result.series[s].size() ? result.series[s][j] : 0.0);
    }
    rows.push_back(std::move(row));
  }
  // The step follows the values kept in these rows, so each indicator of methods 13 and 14 gets
  // its own axis.
  scale = chartStep(largestValue(rows));
  return rows;
}
