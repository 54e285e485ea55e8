#pragma once
// Dialog_Export_Mulva: the title and the numbering of the MULVA records.

#include "export_front/gui/export_dialog.h"

class QButtonGroup;
class QLineEdit;

class MulvaDialog : public ExportDialog
{
  Q_OBJECT
public:
  explicit MulvaDialog(EXPORT& exporter, QWidget* parent = nullptr);

protected:
  void collectOptions() override;

private:
  QLineEdit* m_title = nullptr;
  QButtonGroup* m_numbering = nullptr;
};
