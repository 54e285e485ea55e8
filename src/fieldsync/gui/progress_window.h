#pragma once
// The progress window of device copies: a caption, a bar and the file being copied; closing it cancels the copy.

#include <QWidget>

#include "foundation/ui/ui.h"

class QLabel;
class QProgressBar;

class ProgressWindow : public QWidget, public Meter
{
  Q_OBJECT

public:
  // `cancelAt` > 0 makes the window cancel by itself once the bar reaches
  // that position short of its end, as a user watching it would (used when
  // the program runs unattended); 0 never does.
  ProgressWindow(const std::string& caption, const std::string& label, long cancelAt);

  void setTotal(long total) override;
  void set(long position) override;
  void setText(const std::string& text) override;
  bool cancelled() const override { return m_cancelled; }
  void cancel() override { m_cancelled = true; }

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  void fitTo(const QString& text);

  QProgressBar* m_bar;
  QLabel* m_label;
  long m_cancelAt;
  bool m_cancelled = false;
  int m_width = 0;
};
