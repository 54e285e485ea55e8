#pragma once
// Dialog_Export_Tabelkop: the dialog of the one-file exports without further options (TABHEAD input file, EVVEGETA format).

#include "export_front/gui/export_dialog.h"

class QCheckBox;

class TabelkopDialog : public ExportDialog
{
  Q_OBJECT
public:
  // With `excludeBox` the dialog shows "Exclude releves that have no species" (slot 3).
  TabelkopDialog(EXPORT& exporter, const QString& title, int helpTopic, const std::string& defaultFile,
                 bool excludeBox, QWidget* parent = nullptr);

protected:
  void collectOptions() override;

private:
  QCheckBox* m_exclude = nullptr;
};
