#pragma once
// ReplaceSpeciesDialog: maps the species of an XML exchange file to species of the current list (Import_Xml_Replacespecies).

#include <string>
#include <vector>

#include <QDialog>

#include "import/imp_xml.h"

class QComboBox;
class QTableWidget;

class ReplaceSpeciesDialog : public QDialog
{
public:
  // "new" is offered when `allowNew` (the species list is updated).
  ReplaceSpeciesDialog(std::vector<SpeciesMappingRow>& rows, const std::string& listAlias, bool allowNew = false,
                       QWidget* parent = nullptr);

  // Installs the dialog as the XML import's taxon mapping.
  static void install();

private:
  void fill();
  void showRow(int row);
  void numberEdited(int row, int column);
  void actionChosen(int row, const QString& action);
  void pick(int row);
  void setAll(const QString& action);
  void save();

  std::vector<SpeciesMappingRow>& m_rows;
  QStringList m_actions;
  QTableWidget* m_table = nullptr;
  QComboBox* m_all = nullptr;
  bool m_filling = false;
};
