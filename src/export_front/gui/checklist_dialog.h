#pragma once
// Dialog_Export_CheckList: sort order, format and relevé references of the species checklist.

#include "export_front/gui/export_dialog.h"

class QButtonGroup;
class QCheckBox;

class ChecklistDialog : public ExportDialog
{
  Q_OBJECT
public:
  explicit ChecklistDialog(EXPORT& exporter, QWidget* parent = nullptr);

protected:
  void collectOptions() override;

private:
  QButtonGroup* m_order = nullptr;
  QButtonGroup* m_format = nullptr;
  QCheckBox* m_releves = nullptr;
};
