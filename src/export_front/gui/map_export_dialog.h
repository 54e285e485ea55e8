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
  // The QuickMap table is refused when it would replace a relevé table, and
  // an earlier one is replaced only by the finished export, after a question
  // that Enter answers No.
  bool checkFile() override;
  std::string targetFile() const override;
  void collectOptions() override;

private:
  QButtonGroup* m_format = nullptr;
};
