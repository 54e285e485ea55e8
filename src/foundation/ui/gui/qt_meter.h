#pragma once
// The progress meter of MYMSGMETER: a bar in a status bar (Esc cancels), else a small progress dialog with Cancel.

#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>

#include "foundation/ui/ui.h"

class QStatusBar;

class QtMeter : public QObject, public Meter
{
  Q_OBJECT
public:
  // Shows the bar in `statusBar`, or a progress dialog when it is null.
  QtMeter(QStatusBar* statusBar, const QString& text);
  ~QtMeter() override;

  void setTotal(long total) override;
  void set(long position) override;
  void setText(const std::string& text) override;
  bool cancelled() const override { return m_cancelled || (m_dialog && m_dialog->wasCanceled()); }
  void cancel() override { m_cancelled = true; }

  QProgressBar* bar() const { return m_bar; }
  QProgressDialog* dialog() const { return m_dialog; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QPointer<QProgressBar> m_bar;
  QPointer<QProgressDialog> m_dialog;
  long m_total = 0;
  // Totals beyond an int are shown in steps of this many units.
  long m_divisor = 1;
  bool m_cancelled = false;
};
