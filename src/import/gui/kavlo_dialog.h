#pragma once
// KavloDialog: Import_Kavlo, the folder of a lite edition database and the progress of its import.

#include <QDialog>

class QLineEdit;
class QProgressBar;
class ProgressBarMeter;

class KavloDialog : public QDialog
{
public:
  explicit KavloDialog(QWidget* parent = nullptr);
  // Makes this dialog the one IMP_KAVLO shows.
  static void install();
  QString folder() const;

protected:
  void reject() override;

private:
  void startImport();

  QLineEdit* m_folder = nullptr;
  QProgressBar* m_progress = nullptr;
  ProgressBarMeter* m_running = nullptr;
};
