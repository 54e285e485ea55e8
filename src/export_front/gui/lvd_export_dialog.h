#pragma once
// _Dialog_Export_lvd: the options of the databank uploads, export 29 (MySQL: the server) and export 35 (PostGIS: from scratch).

#include "export_front/gui/export_dialog.h"

class QButtonGroup;
class QCheckBox;

class LvdExportDialog : public ExportDialog
{
  Q_OBJECT
public:
  // `mode` is the export number, 29 or 35.
  LvdExportDialog(EXPORT& exporter, int mode, QWidget* parent = nullptr);

protected:
  void collectOptions() override;

private:
  QButtonGroup* m_server = nullptr;
  QCheckBox* m_fromScratch = nullptr;
  QCheckBox* m_update = nullptr;
};
