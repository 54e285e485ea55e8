#pragma once
// The dialog "ProgressBar": one progress bar (101) shown while a transfer runs, closed when it ends.

#include <functional>

#include <QDialog>

#include "foundation/ui/ui.h"

class QProgressBar;

class ProgressBarDialog : public QDialog, public Meter
{
  Q_OBJECT
public:
  explicit ProgressBarDialog(QWidget* parent = nullptr);

  // Shows the dialog, runs `work` with the dialog as its meter, then closes it.
  static void run(const std::function<void(Meter&)>& work, QWidget* parent = nullptr);

  void setTotal(long total) override;
  void set(long position) override;
  void setText(const std::string& text) override;
  bool cancelled() const override { return m_cancelled; }
  void cancel() override { m_cancelled = true; }

  QProgressBar* bar() const { return m_bar; }

protected:
  // The dialog closes only when its work is done.
  void reject() override {}

private:
  QProgressBar* m_bar;
  long m_total = 0;
  long m_divisor = 1;
  bool m_cancelled = false;
};
