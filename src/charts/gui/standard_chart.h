#pragma once
// The chart window as the analyses open it: fonts, colours and options from the ini section "Graphs".

#include <functional>
#include <string>
#include <vector>

#include "charts/gra_server.h"

class GraWnd;
class QWidget;

struct StandardChartOptions
{
  std::string caption;
  std::string title;
  std::string subTitle;
  // The left Y axis labels: a number picture such as "999.99", and the tick step (0 automatic).
  std::string picture = "99,999.99";
  double step = 0;
  // Names for the series in order; empty keeps "Columna n".
  std::vector<std::string> seriesNames;
  // The number of series in view; 0 shows every series.
  int columnsInView = 0;
  // A choice list on the toolbar showing the first name; a change runs
  // `onChoice` with the window and the chosen name's 1-based position.
  std::vector<std::string> choices;
  std::function<void(GraWnd&, int)> onChoice;
  // The program's ini file, read on opening and written on closing.
  std::string iniPath;
};

// Opens and activates the chart window over rows {label, value 1, value 2, ...}.
GraWnd* openStandardChart(std::vector<GraRow> rows, const StandardChartOptions& options, QWidget* parent = nullptr);
