#pragma once
// ScannedSpeciesWizard: the four steps of the species table import (Import_Scanned_Species), and its cover question (Import_Scanned_Cover).

#include <QDialog>

#include "import/spectable.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class ScannedGridModel;

class ScannedSpeciesWizard : public QDialog
{
public:
  explicit ScannedSpeciesWizard(SPECTABLE& table, QWidget* parent = nullptr);

  // Installs the wizard and the cover question as the import's.
  static void install();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void createControls();
  void TableBrowse();
  void takeControls();
  void next();
  void previous();
  void complete();
  void headerClicked(int section);
  void toggleAt(int column);
  void doubleClicked(const QModelIndex& index);
  void contextMenu(const QPoint& at);

  SPECTABLE& m_table;
  ScannedGridModel* m_model = nullptr;
  QTableView* m_browse = nullptr;
  QComboBox* m_format = nullptr;
  QComboBox* m_scale = nullptr;
  QSpinBox* m_species = nullptr;
  QSpinBox* m_layer = nullptr;
  QComboBox* m_addField = nullptr;
  QLineEdit* m_separator = nullptr;
  QCheckBox* m_doubleSpaces = nullptr;
  QCheckBox* m_addValues = nullptr;
  QPushButton* m_previous = nullptr;
  QPushButton* m_next = nullptr;
  QPushButton* m_complete = nullptr;
};

// The cover question: the scale's codes with the code itself preselected.
class ScannedCoverDialog : public QDialog
{
public:
  ScannedCoverDialog(const std::string& code, const TCOVER& scale, QWidget* parent = nullptr);
  CoverAnswer answer() const { return m_answer; }

private:
  CoverAnswer m_answer;
};
