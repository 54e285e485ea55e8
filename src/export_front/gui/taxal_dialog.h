#pragma once
// Dialog_Export_Taxal: cover values, species labels and title of the TAXAL file.

#include "export_front/gui/export_dialog.h"

class QButtonGroup;
class QLineEdit;

class TaxalDialog : public ExportDialog
{
  Q_OBJECT
public:
  explicit TaxalDialog(EXPORT& exporter, QWidget* parent = nullptr);

protected:
  void collectOptions() override;

private:
  QButtonGroup* m_values = nullptr;
  QButtonGroup* m_labels = nullptr;
  QLineEdit* m_title = nullptr;
};
