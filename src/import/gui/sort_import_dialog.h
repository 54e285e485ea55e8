#pragma once
// SortImportDialog: the mapping of a SORT table's header items, species, layers and covers (IMPORT_SORT), and the choice of its first species row (IMPORT_SORT_SCAN).

#include <QDialog>

#include "import/tsort.h"

class QComboBox;
class QProgressBar;
class QTableWidget;

class SortImportDialog : public QDialog
{
public:
  explicit SortImportDialog(TSORT& sort, QWidget* parent = nullptr);
  // Installs both dialogs as the SORT import's.
  static void install();
  // Whether the user asked for the import (and confirmed it).
  bool importChosen() const { return m_import; }

protected:
  void reject() override;

private:
  QWidget* createHeaderPage();
  QWidget* createSpeciesPage();
  QWidget* createLayerCoverPage();
  void fillSpecies();
  void fillCovers();
  void fieldEdited(int row, int column);
  void speciesEdited(int row, int column);
  void pickSpecies(int row);
  void startImport();

  TSORT& m_sort;
  bool m_import = false;
  bool m_filling = false;
  QTableWidget* m_fields = nullptr;
  QTableWidget* m_species = nullptr;
  QTableWidget* m_layers = nullptr;
  QTableWidget* m_covers = nullptr;
  QComboBox* m_scale = nullptr;
  QProgressBar* m_progress = nullptr;
};

class SortScanDialog : public QDialog
{
public:
  explicit SortScanDialog(const TSORT& sort, QWidget* parent = nullptr);
  // The line number of the chosen row; 0 when none.
  long chosenLine() const;

private:
  std::vector<std::pair<long, std::string>> m_rows;
  QTableWidget* m_table = nullptr;
};
