#pragma once
// Dialog_Export_Syntaxon: the options of the SYNTAXON input file (cover values and layers).

#include "export_front/gui/export_dialog.h"

class QPushButton;
class QRadioButton;

class SyntaxonExportDialog : public ExportDialog
{
  Q_OBJECT
public:
  explicit SyntaxonExportDialog(EXPORT& exporter, QWidget* parent = nullptr);

protected:
  void collectOptions() override;

private:
  QRadioButton* m_codes = nullptr;
  QRadioButton* m_percentages = nullptr;
  QRadioButton* m_ordinals = nullptr;
  QPushButton* m_layers = nullptr;
};
