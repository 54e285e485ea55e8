#pragma once
// The header-data chart: for each value of one header item of the selected relevés the mean of another item, or how many relevés have it.

#include <optional>
#include <string>
#include <vector>

#include "analysis/chart_step.h"
#include "foundation/dictionary/dictionary_types.h"
#include "platform/xbase/xb_value.h"

class Meter;

// What the dialog of the chart hands over. Positions are 1-based in the item list.
struct HeaderChartOptions
{
  std::string title;
  int xPos = 1;
  bool sort = true;  // rows always come in the order of their X text
  bool exclude = true;
  double interval = 0;
  int yPos = 1;
  bool draw = true;  // the chart; otherwise the delimited file

  // From the export's option array: 2 title, 3 X position, 4 sort, 5 exclude
  // empty entries, 6 interval, 7 Y position, 8 draw (slot 1 is the folder).
  static HeaderChartOptions fromInfo(const std::vector<XbValue>& info);
};

// One row of the working table: an X value, how many relevés have it and
// the sum (later the mean, or the count in frequency mode) of the Y item.
struct HeaderChartRow
{
  std::string x;  // ANSI, the item's width (right-aligned number text for a numeric item)
  long nr = 0;
  double y = 0;
  long valued = 0;  // relevés with a Y value: a blank number adds nothing to the mean
};

// The value of an item for the current header record: a real field's value
// (text in ANSI; nil for a blank number, which holds no value), the parts of
// DATE for _YEAR_, _MONTH_ and _DAY_, the given species count for
// NR_OF_SPEC, and 0 or blanks of the item's width for an item this table lacks.
XbValue ITEM(int position, const DictGroup& items, int speciesCount);

// Classes of width `interval` over the rows' X values; the rows become the
// classes (a numeric X labelled by its midpoint), each row's figures in the
// class that holds its value, an empty X its own row. False after the stop
// box "Interval NOT correct" when the interval does not fit the values.
bool INTERVAL(std::vector<HeaderChartRow>& rows, double interval, bool numericX, int xWidth, bool frequency);

// The rows as a delimited file: "X", tab, "Y_01", tab; then per row the X
// trimmed on the right and the Y with two decimals, each followed by a tab;
// CR LF line ends. False (after a message) when it cannot be written.
bool EXPORTDATA(const std::vector<HeaderChartRow>& rows, const std::string& file);

// The chart's rows {X trimmed, Y} and the axis step for them.
std::vector<GraRow> GETVALUES(const std::vector<HeaderChartRow>& rows, ChartStep& scale);

// Collects the selected relevés (the meter carries the progress, the status
// text and the cancel flag) and classes them. Drawing: the chart to show
// (nothing after a cancel, a refusal or No to the question on more than 50
// X values). Otherwise the rows are saved to the file the user picks.
std::optional<AnalysisChart> GRAPHICS(Meter& progress, const HeaderChartOptions& options, const DictGroup& items);
