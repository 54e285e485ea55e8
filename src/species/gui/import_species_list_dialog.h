#pragma once
// "Import_Specieslist": the choices of a species-list import over the source table open as "sou", with its preview, progress bar and status text.

#include <QDialog>

#include "species/flora_dialogs.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTableView;

class ImportSpeciesListDialog : public QDialog
{
  Q_OBJECT

public:
  ImportSpeciesListDialog(const std::string& title, const std::vector<std::string>& fields,
                          FloraDialogs::ImportAction run, QWidget* parent = nullptr);

  // The choice as the controls hold it.
  SpeciesListImport choice() const;
  // True once Import ran with a choice that was taken.
  bool ran() const { return m_ran; }

private:
  // A check box with the combo box it enables: switching it on fills the
  // combo with the fields and selects the first.
  QCheckBox* addFieldChoice(int check, const char* text, int combo, class QGridLayout* grid, int row);
  void onImport();

  std::vector<std::string> m_fields;
  FloraDialogs::ImportAction m_run;
  QLineEdit* m_name;
  QComboBox* m_nameField;
  QProgressBar* m_progress;
  QLabel* m_status;
  QTableView* m_preview;
  bool m_ran = false;
};
