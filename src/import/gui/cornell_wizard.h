#pragma once
// CornellWizard: the dialog Import_Cornell32 that matches a condensed file's species codes, translates its values and runs the import.

#include <QDialog>

#include "foundation/ui/ui.h"
#include "import/imp_cornell.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

// It closes only through Import (after an import) and Cancel (after the
// question whether to finish the import another time). While the import
// runs it is the import's meter.
class CornellWizard : public QDialog, public Meter
{
  Q_OBJECT
public:
  explicit CornellWizard(CORNELL& cornell, QWidget* parent = nullptr);

  // Installs the wizard as the Cornell import's.
  static void install();

  // CHANGE_SPECIES: the species picker for a row of the species browse.
  void CHANGE_SPECIES(int row);
  // Runs the Import button's work; true when the relevés were imported.
  bool importNow();
  // The Cancel button's question and close.
  void cancelImport();

  void setTotal(long total) override;
  void set(long position) override;
  void setText(const std::string& text) override;
  bool cancelled() const override { return false; }
  void cancel() override {}

protected:
  void reject() override;
  void showEvent(QShowEvent* event) override;

private:
  QWidget* buildSpecies();
  QWidget* buildTranslation();
  void showSpecies();
  void showValues();
  void scaleChosen(int index);
  void fieldChosen(int index);
  void codeEdited(int row, int column);
  void setControlsEnabled(bool on);

  CORNELL& m_cornell;
  std::vector<std::pair<std::string, std::string>> m_scales;
  QTableWidget* m_species = nullptr;
  QTableWidget* m_values = nullptr;
  QComboBox* m_layer = nullptr;
  QComboBox* m_scale = nullptr;
  QComboBox* m_field = nullptr;
  QComboBox* m_label = nullptr;
  QLabel* m_status = nullptr;
  QProgressBar* m_progress = nullptr;
  QPushButton* m_import = nullptr;
  QPushButton* m_cancel = nullptr;
  bool m_painted = false;
  bool m_filling = false;
  bool m_closing = false;
};
