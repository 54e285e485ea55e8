#pragma once
// Dialog_Export_Map: the format of the mapping-program file.

#include "export_front/gui/export_dialog.h"

class QButtonGroup;

class MapExportDialog : public ExportDialog
{
  Q_OBJECT
public:
  explicit MapExportDialog(EXPORT& exporter, QWidget* parent = nullptr);

protected:
  void collectOptions() override;

private:
  QButtonGroup* m_format = nullptr;
};
