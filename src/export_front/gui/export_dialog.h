#pragma once
// The shape every export option dialog shares: target folder, output file, status text, progress bar and the Export, Cancel and Help buttons.

#include <functional>
#include <string>

#include <QDialog>

#include "foundation/ui/ui.h"
#include "platform/xbase/xb_value.h"

class EXPORT;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

// Controls keep their numbers as object names: 101 target folder, 112 its
// folder button, 102 output file, 1010 status text, 114 progress bar, 1001
// "&Export", 1002 "&Cancel", 998 "&Help". While the writer runs the dialog
// is its meter: the bar shows percent, the status text the writer's
// messages, and Cancel sets the flag the writer polls.
class ExportDialog : public QDialog, public Meter
{
  Q_OBJECT
public:
  // `defaultFile` empty: the dialog has no output-file field; without
  // `withFolder` it has no target-folder field either; `helpTopic` 0: no Help button.
  ExportDialog(EXPORT& exporter, const QString& title, int helpTopic, const std::string& defaultFile,
               QWidget* parent = nullptr, bool withFolder = true);

  // Places the target-folder field and its folder button.
  void GetPath();
  // The layout the export's own controls go into, between the file and the status.
  QVBoxLayout* optionsLayout() const { return m_options; }
  // Runs on "&Export" after the checks and the collection of the options.
  void setWriter(std::function<void(Meter&)> run) { m_run = std::move(run); }
  // Presses "&Export" as the user would; true when the export ran.
  bool exportNow();
  bool exported() const { return m_exported; }

  void setTotal(long total) override;
  void set(long position) override;
  void setText(const std::string& text) override;
  bool cancelled() const override { return m_cancelled; }
  void cancel() override { m_cancelled = true; }

protected:
  // The export's own checks on "&Export"; the file check has run before.
  virtual bool checkOptions() { return true; }
  // The check of the output file: asks before it is replaced.
  virtual bool checkFile();
  // Fills the slots of aInfo taken from the controls and saves the ini preferences.
  virtual void collectOptions() {}
  EXPORT& exporter() const { return m_exporter; }
  // Adds a row with `label` and a combo box (control `number`) over the
  // export's character sets, set to the stored one; returns the combo box.
  QComboBox* addEncodingRow(const QString& label, int number);
  std::string fileName() const;
  void setFileName(const std::string& name);
  QPushButton* exportButton() const { return m_export; }
  // Runs `fill` on the option array; the folder and file slots keep the padded texts the dialog put there.
  void fillInfo(const std::function<void(std::vector<XbValue>&)>& fill);
  // The folder as the dialog shows it, with a trailing separator.
  std::string folderName() const;

private:
  bool checkFolder();
  void lockForRun();

  EXPORT& m_exporter;
  QLineEdit* m_folder = nullptr;
  QLineEdit* m_file = nullptr;
  QVBoxLayout* m_layout = nullptr;
  QVBoxLayout* m_options = nullptr;
  QLabel* m_status = nullptr;
  QProgressBar* m_progress = nullptr;
  QPushButton* m_export = nullptr;
  QPushButton* m_cancel = nullptr;
  std::function<void(Meter&)> m_run;
  long m_total = 0;
  long m_steps = 0;
  bool m_running = false;
  bool m_cancelled = false;
  bool m_exported = false;
};
