#pragma once
// AsciiImportDialog: Import_1, the file of header data keyed on the relevé number, whether unknown fields are added, and the progress of the import.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class ProgressBarMeter;

class AsciiImportDialog : public QDialog
{
public:
  explicit AsciiImportDialog(QWidget* parent = nullptr);
  // Makes this dialog (and DelimiterDialog) the ones IMP_ASCII shows.
  static void install();

protected:
  void reject() override;

private:
  void fileChanged();
  void startImport();

  QLineEdit* m_file = nullptr;
  QCheckBox* m_addFields = nullptr;
  QProgressBar* m_progress = nullptr;
  QLabel* m_text = nullptr;
  QPushButton* m_import = nullptr;
  ProgressBarMeter* m_running = nullptr;
};
