#pragma once
// The chart windows of the analyses, and the mark their grids show on marked rows.

#include <functional>
#include <string>
#include <vector>

#include <QIcon>

#include "analysis/chart_step.h"

class GraWnd;
class QWidget;

// Opens the standard chart window over the chart's rows, with its caption,
// titles, axis step and series; `parent` owns the window. The chart options
// are read from and saved to the program's ini file.
GraWnd* showAnalysisChart(const AnalysisChart& chart, QWidget* parent);
// The same with a choice list on the chart's toolbar, whose change runs `onChoice`.
GraWnd* showAnalysisChart(const AnalysisChart& chart, QWidget* parent, const std::vector<std::string>& choices,
                          std::function<void(GraWnd&, int)> onChoice);
// The mark of a marked row ("on_3"): a green dot.
QIcon markedIcon();
