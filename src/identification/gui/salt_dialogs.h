#pragma once
// The dialogs of the salt-marsh key: the run over every relevé, and the species of one keyed relevé.

#include <QDialog>

#include "foundation/ui/ui.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class TSalt;

// _classify_salt: status text 1010, progress bar 101 (in percent),
// "&Execute" (1), "&Cancel" (2) and "&Help" (998). While the key runs the
// dialog is its meter and "&Cancel" sets the stop flag.
class SaltDialog : public QDialog, public Meter
{
  Q_OBJECT
public:
  explicit SaltDialog(TSalt& salt, QWidget* parent = nullptr);

  // Presses "&Execute" as the user would.
  void execute();

  void setTotal(long total) override;
  void set(long position) override;
  void setText(const std::string& text) override;
  bool cancelled() const override { return m_stop; }
  void cancel() override { m_stop = true; }

private:
  TSalt& m_salt;
  QLabel* m_text = nullptr;
  QProgressBar* m_progress = nullptr;
  QPushButton* m_cancel = nullptr;
  long m_total = 1;
  bool m_running = false;
  bool m_stop = false;
};

// SALT_RESULT: grid 101 over the species of the keyed relevé and "&OK" (1).
class SaltResultDialog : public QDialog
{
  Q_OBJECT
public:
  explicit SaltResultDialog(const TSalt& salt, QWidget* parent = nullptr);
  QTableWidget* grid() const { return m_grid; }

private:
  QTableWidget* m_grid = nullptr;
};

// Installs both dialogs as the key's windows.
void installSaltDialogs();
