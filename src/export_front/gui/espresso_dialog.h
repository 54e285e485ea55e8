#pragma once
// Dialog_Export_Espresso: the ESPRESSO/TAB/TABWIN file and its additional species parameter.

#include "export_front/gui/export_dialog.h"

class QComboBox;

class EspressoDialog : public ExportDialog
{
  Q_OBJECT
public:
  explicit EspressoDialog(EXPORT& exporter, QWidget* parent = nullptr);

protected:
  void collectOptions() override;

private:
  QComboBox* m_parameter = nullptr;
};
