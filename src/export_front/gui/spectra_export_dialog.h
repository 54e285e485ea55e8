#pragma once
// Dialog_Export_Spectra: the ecological parameters and the kind of spectrum; it stays open for further analyses.

#include <string>
#include <vector>

#include "export_front/gui/export_dialog.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QRadioButton;

// Controls by number besides the common ones: 122 "Analysis per releve",
// 123 "Overall analysis ", 110 the ecological fields, 131 "Nominal",
// 132 "Numerical", 133 "Remove non-numerical characters", 103 title.
class SpectraExportDialog : public ExportDialog
{
  Q_OBJECT
public:
  // `ecoLabels`: the fields of the species list's side table.
  SpectraExportDialog(EXPORT& exporter, const std::vector<std::string>& ecoLabels, QWidget* parent = nullptr);

protected:
  void collectOptions() override;
  void afterRun() override;

private:
  QRadioButton* m_perReleve;
  QRadioButton* m_overall;
  QListWidget* m_fields;
  QRadioButton* m_nominal;
  QRadioButton* m_numerical;
  QCheckBox* m_strip;
  QLineEdit* m_title;
};
