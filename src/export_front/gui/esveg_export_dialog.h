#pragma once
// Dialog_Export_Xml_ESVeg: the survey file, its project code, validation, and the two browses that map survey elements to header and species fields.

#include "export_front/gui/export_dialog.h"

class EsvegMappingModel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QTableView;

class EsvegExportDialog : public ExportDialog
{
  Q_OBJECT
public:
  // Edits the mapping the exporter holds (aEsvegMapping), loaded before.
  explicit EsvegExportDialog(EXPORT& exporter, QWidget* parent = nullptr);

  // The text above the plot browse: the user-defined header fields it can map.
  static std::string fieldsText(const std::vector<std::string>& fields);

protected:
  bool checkOptions() override;
  void collectOptions() override;

private:
  QTableView* browse(EsvegMappingModel* model, int number);

  QLineEdit* m_project = nullptr;
  QCheckBox* m_validate = nullptr;
  QLabel* m_fields = nullptr;
  QTableView* m_plotBrowse = nullptr;
  QTableView* m_coverBrowse = nullptr;
};
