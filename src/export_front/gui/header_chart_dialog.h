#pragma once
// _Dialog_Export_Graphics: the items of the header-data chart; it stays open, drawing or saving again with other choices.

#include <functional>

#include <QDialog>
#include <QPointer>

#include "foundation/ui/ui.h"

class EXPORT;
class GraWnd;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

// Controls by number: 101 X item, 102 Y item, 103 title, 104 "Sort labels",
// 105 "Exclude empty entries", 108 interval, 1010 status text, 114 progress
// bar, 1 "&Draw", 109 "&Export", 2 "&Cancel", 998 "&Help". While a run goes
// on the dialog is its meter and Cancel stops it.
class HeaderChartDialog : public QDialog, public Meter
{
  Q_OBJECT
public:
  HeaderChartDialog(EXPORT& exporter, QWidget* parent = nullptr);
  ~HeaderChartDialog() override;

  // Runs the analysis: `run` takes the options from the exporter's option array.
  void setWriter(std::function<void(Meter&)> run) { m_run = std::move(run); }
  // Presses "&Draw" (true) or "&Export" (false); true when the analysis ran.
  bool runNow(bool draw);
  bool ranOnce() const { return m_ranOnce; }
  // The chart window of the last run, while it is open.
  GraWnd* chartWindow() const;

  void setTotal(long total) override;
  void set(long position) override;
  void setText(const std::string& text) override;
  bool cancelled() const override { return m_cancelled; }
  void cancel() override { m_cancelled = true; }

protected:
  void reject() override;

private:
  void closeChart();
  void setRunning(bool running);

  EXPORT& m_exporter;
  QListWidget* m_x;
  QListWidget* m_y;
  QLineEdit* m_title;
  QCheckBox* m_sort;
  QCheckBox* m_exclude;
  QDoubleSpinBox* m_interval;
  QLabel* m_status;
  QProgressBar* m_progress;
  QPushButton* m_cancel;
  QPointer<QWidget> m_chart;
  GraWnd* m_graWnd = nullptr;
  std::function<void(Meter&)> m_run;
  long m_total = 0;
  bool m_running = false;
  bool m_cancelled = false;
  bool m_ranOnce = false;
};
