#pragma once
// SpeciesDbDialog: Import_SpeciesDB, the translation of an occurrence list's species names, layer codes and cover codes before its import.

#include <QDialog>

#include "import/speciesdb.h"

class QComboBox;
class QTableWidget;

class SpeciesDbDialog : public QDialog
{
public:
  explicit SpeciesDbDialog(SpeciesDB& db, QWidget* parent = nullptr);
  // Makes this dialog the one IMP_SPECIESDB shows.
  static void install();

  // ENTER or a double click on a cell of one of the three browses (101, 102, 103).
  void activateSpecies(int row);
  void activateLayer(int row, int column);
  void activateCover(int row, int column);

private:
  void fillSpecies();
  void fillMappings(QTableWidget* browse, const std::vector<CodeMapping>& rows);
  void scaleChosen(int index);
  void complete();

  SpeciesDB& m_db;
  QTableWidget* m_species = nullptr;
  QTableWidget* m_layers = nullptr;
  QTableWidget* m_covers = nullptr;
  QComboBox* m_scale = nullptr;
};
