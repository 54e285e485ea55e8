#pragma once
// The Select_Random dialog: how many relevés to select at random, with a progress bar and Cancel.

#include <QDialog>

#include "foundation/ui/ui.h"

class QProgressBar;
class QPushButton;
class QSpinBox;
class SELECTION;

class RandomDialog : public QDialog, public Meter
{
  Q_OBJECT

public:
  // `releves`: the number of relevés in the header grid, the most one may ask for.
  RandomDialog(SELECTION& selection, long releves, QWidget* parent = nullptr);

  void setTotal(long total) override;
  void set(long position) override;
  void setText(const std::string&) override {}
  bool cancelled() const override;
  void cancel() override { m_cancelled = true; }

private:
  void run();

  SELECTION& m_selection;
  QSpinBox* m_count;
  QProgressBar* m_progress;
  QPushButton* m_select;
  QPushButton* m_cancel;
  bool m_running = false;
  bool m_cancelled = false;
};

// Registers "SELECTION:Random": the dialog over the open database's header grid.
void registerRandomCommand();
