#pragma once
// The dialog "pq_analyse": which of the fourteen measures of a time series to chart or export.

#include <QDialog>

class QButtonGroup;

// The dialog "pq_analyse": the fourteen methods as radio buttons 101, 114,
// 102, 103, 104, 105, 107, 108, 111, 113, 115, 116, 109, 110; "&Graphics"
// (1), "&Export" (117), "&Cancel" (2), "&Help" (998).
class PqAnalyseDialog : public QDialog
{
  Q_OBJECT
public:
  explicit PqAnalyseDialog(QWidget* parent = nullptr);
  // The chosen method, 1 to 14.
  int method() const;
  void setMethod(int method);
  // Whether the dialog ended with "&Graphics" (else with "&Export").
  bool chart() const { return m_chart; }

private:
  QButtonGroup* m_methods;
  bool m_chart = true;
};
