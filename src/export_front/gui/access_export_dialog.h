#pragma once
// Dialog_Export_Access: the database file, the lookup tables, the structures of the two tables and the species list.

#include "export_front/gui/export_dialog.h"

class QButtonGroup;
class QCheckBox;

class AccessExportDialog : public ExportDialog
{
  Q_OBJECT
public:
  explicit AccessExportDialog(EXPORT& exporter, QWidget* parent = nullptr);

protected:
  void collectOptions() override;

private:
  QCheckBox* m_popupLists = nullptr;
  QCheckBox* m_speciesList = nullptr;
  QButtonGroup* m_header = nullptr;
  QButtonGroup* m_species = nullptr;
};
