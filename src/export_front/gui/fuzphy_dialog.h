#pragma once
// Dialog_Export_FuzPhy: the two FUZphy files and the layer combination.

#include "export_front/gui/export_dialog.h"

class QCheckBox;
class QLineEdit;

class FuzphyDialog : public ExportDialog
{
  Q_OBJECT
public:
  explicit FuzphyDialog(EXPORT& exporter, QWidget* parent = nullptr);

protected:
  bool checkOptions() override;
  void collectOptions() override;

private:
  QLineEdit* m_species = nullptr;
  QCheckBox* m_combine = nullptr;
};
