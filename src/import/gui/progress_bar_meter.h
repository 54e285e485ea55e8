#pragma once
// ProgressBarMeter: a dialog's own progress bar as the meter of the work it runs; the dialog's Cancel sets its flag.

#include <QPointer>
#include <QProgressBar>

#include "foundation/ui/ui.h"

class QLabel;

class ProgressBarMeter : public Meter
{
public:
  // `text` (may be null) shows the meter's text.
  explicit ProgressBarMeter(QProgressBar* bar, QLabel* text = nullptr);

  void setTotal(long total) override;
  void set(long position) override;
  void setText(const std::string& text) override;
  bool cancelled() const override { return m_cancelled; }
  void cancel() override { m_cancelled = true; }

private:
  QPointer<QProgressBar> m_bar;
  QPointer<QLabel> m_text;
  long m_total = 0;
  bool m_cancelled = false;
};
