#pragma once
// The dialogs of the identification: ASSOCIA with its options, and SynDiaT.

#include <QDialog>

#include "foundation/ui/ui.h"
#include "identification/identify.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QVBoxLayout;

// The shape both program dialogs share: status 1010, progress 101, Execute
// (1), Cancel (2, the stop button while the program runs) and Help (998).
// While the program runs the dialog is its meter.
class IdentifyDialog : public QDialog, public Meter
{
  Q_OBJECT
public:
  IdentifyDialog(IDENTIFY& identify, const QString& title, int helpTopic, QWidget* parent);

  // Presses Execute as the user would.
  void execute();
  bool cancelledByUser() const { return m_closedByCancel; }

  void setTotal(long total) override;
  void set(long position) override;
  void setText(const std::string& text) override;
  bool cancelled() const override { return m_stop; }
  void cancel() override { m_stop = true; }

protected:
  // The program's own run: false when the options were refused (the dialog stays).
  virtual bool run() = 0;
  QVBoxLayout* controls() const { return m_controls; }
  QWidget* folderRow(const QString& tooltip, QLineEdit*& folder, QPushButton*& button);
  IDENTIFY& m_identify;

private:
  QVBoxLayout* m_controls = nullptr;
  QLabel* m_status = nullptr;
  QProgressBar* m_progress = nullptr;
  QPushButton* m_execute = nullptr;
  QPushButton* m_cancel = nullptr;
  bool m_running = false;
  bool m_stop = false;
  bool m_closedByCancel = false;
};

class AssociaDialog : public IdentifyDialog
{
  Q_OBJECT
public:
  AssociaDialog(IDENTIFY& identify, const std::vector<std::string>& systems, QWidget* parent = nullptr);
  AssociaOptions options() const;

protected:
  bool run() override;

private:
  AssociaOptions m_options;
  QComboBox* m_system = nullptr;
  QSpinBox* m_store = nullptr;
  QCheckBox* m_save = nullptr;
  QCheckBox* m_diagnostic = nullptr;
  QLineEdit* m_folder = nullptr;
  QPushButton* m_folderButton = nullptr;
};

class AssociaOptionsDialog : public QDialog
{
  Q_OBJECT
public:
  AssociaOptionsDialog(const AssociaOptions& options, QWidget* parent = nullptr);
  // The dialog's values over `options`.
  void apply(AssociaOptions& options) const;
  void defaults();

private:
  QComboBox* m_method = nullptr;
  QCheckBox* m_ignore = nullptr;
  QDoubleSpinBox* m_presence = nullptr;
  QDoubleSpinBox* m_extra = nullptr;
  QDoubleSpinBox* m_power = nullptr;
  QSpinBox* m_difference = nullptr;
  QSpinBox* m_alternatives = nullptr;
};

class SyndiatDialog : public IdentifyDialog
{
  Q_OBJECT
public:
  explicit SyndiatDialog(IDENTIFY& identify, QWidget* parent = nullptr);
  SyndiatOptions options() const;

protected:
  bool run() override;

private:
  QComboBox* m_system = nullptr;
  QComboBox* m_optionFiles = nullptr;
  QSpinBox* m_store = nullptr;
  QCheckBox* m_save = nullptr;
  QRadioButton* m_batch = nullptr;
  QLineEdit* m_folder = nullptr;
  QPushButton* m_folderButton = nullptr;
  SyndiatOptions m_options;
};

// Installs the dialogs as IDENTIFY's.
void installIdentifyDialogs();
