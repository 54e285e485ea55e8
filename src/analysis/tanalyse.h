#pragma once
// TANALYSE: the permanent-quadrat time series: the relevés the header browse shows side by side, and fourteen measures of change over them.

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "analysis/chart_step.h"
#include "foundation/dictionary/tcover.h"
#include "platform/xbase/xb_value.h"

class BROWSE;

// One species and layer of the table.
struct TimeSeriesRow
{
  bool marked = false;
  std::string key;   // the species number in 5 characters, then the layer
  std::string name;  // the species name with its layer (ANSI); blank for a number the list lacks
  std::vector<std::string> cells;   // per relevé the cover code as shown, blank when absent
  std::vector<std::string> codes;   // per relevé the cover code as stored
  std::vector<bool> present;        // per relevé: the relevé has a record of it
  std::vector<double> covers;       // per relevé the percentage by that relevé's own scale, 0 when absent
  // Sociological groups 1 to 3, of wet dune slacks and of dry grasslands, and the red-list status.
  std::array<std::string, 6> groups;

  int species() const;
};

// One set of Index: {key, weight}.
using WeightedSet = std::vector<std::pair<std::string, double>>;

// What a method gives: series over the labels, with the texts of its chart.
struct TimeSeriesResult
{
  std::string title;
  std::string subTitle;
  std::vector<std::string> labels;
  std::vector<std::string> seriesNames;       // empty names: the series is unnamed
  std::vector<std::vector<double>> series;    // series[s][label]; methods 13 and 14: one per indicator
};

class TANALYSE
{
public:
  static constexpr int kMostReleves = 100;
  static constexpr int kIndicatorMeans = 13;

  // New: keeps the browse (nullptr: the header table as it stands).
  explicit TANALYSE(BROWSE* browse = nullptr);

  // Builds the table from the relevés of "hab" in its current order and
  // filter; false after the alert when there are more than 100 or fewer than 2.
  bool ShowTable();
  // The red-list code spelled out; any other value unchanged.
  static std::string RodeLijst(const std::string& code);
  // Writes the table from the names column on: a workbook for a name ending
  // in ".xlsx" or ".xls", else ";"-separated text. False after the alert.
  bool Write2File(const std::string& file) const;
  // Method 1 to 14 over the table; `row` stands in for the marks of methods 1 and 2.
  TimeSeriesResult Analyse(int method, size_t row);
  // The export of a method's result (the same file choice as Write2File).
  bool Export2SprSh(const TimeSeriesResult& result, int method, const std::string& file) const;
  // C / (A + B - C): Jaccard with weights 1, Ruzicka with covers; 0 for two empty sets.
  static double Index(const WeightedSet& a, const WeightedSet& b);
  // The mean indicator values of each relevé into aData (method 1 unweighted,
  // 2 weighted by cover); the indicator names into aTabs.
  void CalcInd(int method);

  // The name of the browse's sort order, and the column headers of the table from the names on.
  std::string sortName() const;
  std::vector<std::string> headers() const;

  std::vector<TimeSeriesRow> aTable;
  std::vector<std::string> aScales;
  std::vector<double> aTot_cover;
  std::vector<std::string> aLegend;
  std::vector<std::string> aTabs;
  std::vector<std::vector<double>> aData;   // methods 13, 14: per relevé the mean of each indicator
  std::vector<std::string> aSeries;
  BROWSE* oBrowse = nullptr;

private:
  void addReleve(size_t column, size_t releves, const CoverScaleList& scales);
  void fillNames();
  int sortField() const;
};

// Sorts the table by one of its items: 3 the names ascending, later items
// (relevé cells, groups) by their text descending; the last (red list) not.
void SORT(std::vector<TimeSeriesRow>& table, int item);
// The chart's rows {label trimmed on the right, value of series 1, ...}; for
// methods 13 and 14, whose series are the indicators, the one series of
// indicator `indicator` (1-based). Sets the axis step and picture.
std::vector<GraRow> GETVALUES(const TimeSeriesResult& result, int method, int indicator, ChartStep& scale);
// {names[2 when flags[1] is true, else 1]} followed by flags[3] onward.
std::vector<XbValue> AFIELDS(const std::vector<XbValue>& names, const std::vector<XbValue>& flags);

// Batch similarity columns of a monitoring header table (PQ_NUMMER): NWO1
// compares each relevé with the one before of its plot (SIM_KWAN, SIM_KWAL),
// NWO with the one five before (SIM_KWAN_, SIM_KWAL_). Both end with "Klaar".
void NWO1();
void NWO();
