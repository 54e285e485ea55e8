#pragma once
// Dialog_Export_GoogleEarth: the KML file, its compression and whether it is shown at once.

#include "export_front/gui/export_dialog.h"

class QCheckBox;

class GoogleEarthDialog : public ExportDialog
{
  Q_OBJECT
public:
  explicit GoogleEarthDialog(EXPORT& exporter, QWidget* parent = nullptr);

protected:
  void collectOptions() override;

private:
  QCheckBox* m_compress = nullptr;
  QCheckBox* m_show = nullptr;
};
