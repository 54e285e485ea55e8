#pragma once
// Dialog_Export_Etikettes: hemispheres, labels per relevé and title of the herbarium labels.

#include "export_front/gui/export_dialog.h"

class QButtonGroup;
class QLineEdit;
class QSpinBox;

class EtikettesDialog : public ExportDialog
{
  Q_OBJECT
public:
  explicit EtikettesDialog(EXPORT& exporter, QWidget* parent = nullptr);

protected:
  void collectOptions() override;

private:
  QButtonGroup* m_latitude = nullptr;
  QButtonGroup* m_longitude = nullptr;
  QSpinBox* m_copies = nullptr;
  QLineEdit* m_title = nullptr;
};
