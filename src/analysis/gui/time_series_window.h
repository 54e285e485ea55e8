#pragma once
// The window "Time series analysis": the species-by-relevé table with marks, its toolbar, the choice of method and the charts.

#include <memory>

#include <QPointer>
#include <QWidget>

#include "analysis/tanalyse.h"
#include "releves/browse.h"

class GraWnd;
class QMdiArea;
class QTableView;
class QToolBar;
class TimeSeriesModel;

class TimeSeriesWindow : public QWidget, public TimeSeriesView
{
  Q_OBJECT
public:
  TimeSeriesWindow(std::unique_ptr<TANALYSE> analysis, BROWSE& browse, QWidget* parent = nullptr);
  ~TimeSeriesWindow() override;

  void focus() override;
  void close() override;

  TANALYSE& analysis() { return *m_analysis; }
  QTableView* grid() const { return m_grid; }
  QToolBar* toolBar() const { return m_bar; }
  // The method dialog for a row, as Enter, a double click and the toolbar open it.
  void AnalyseDlg(int row);
  // Runs a method under "Calculating...": the chart, or the export to a file the user picks.
  void Analyse(bool chart, int method, int row);
  // The chart of a method's result; for 13 and 14 with the choice of indicator.
  GraWnd* GRAPH(const TimeSeriesResult& result, int method);
  // Asks the file and writes the table.
  void Write2File();
  // The chart window of the last "&Graphics", while it is open.
  GraWnd* chartWindow() const;

  // Builds the analysis over the browse's relevés and opens its window in
  // the MDI area; nullptr when the analysis refused them.
  static TimeSeriesView* open(BROWSE& browse, QMdiArea* mdi);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void markAndMoveDown(int row);

  std::unique_ptr<TANALYSE> m_analysis;
  BROWSE& m_browse;
  TimeSeriesModel* m_model;
  QTableView* m_grid;
  QToolBar* m_bar;
  QPointer<QWidget> m_chart;
  GraWnd* m_graWnd = nullptr;
};

// Installs the window as the browse's time-series window, in `mdi`.
void installTimeSeriesWindow(QMdiArea* mdi);
