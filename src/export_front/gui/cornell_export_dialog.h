/*
 * Declares the dialog that gathers the options of a Cornell export. It plugs into ExportDialog
 * through two overridden hooks, one that can refuse the options and one that stores them.
 */
#pragma once
// Dialog_Export_Cornell: the options of the Cornell condensed species file.

#include "export_front/gui/export_dialog.h"
#include "releves/layer_combination.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class CornellExportDialog : public ExportDialog
{
  Q_OBJECT
public:
  explicit CornellExportDialog(EXPORT& exporter, QWidget* parent = nullptr);

protected:
  bool checkOptions() override;
  void collectOptions() override;

private:
  void buildChoices();
  void buildFields();
  void skipEmptyToggled(bool on);
  void parameterChanged(int index);
  void transformationChosen(int id);

  QButtonGroup* m_variant = nullptr;
  QButtonGroup* m_transformation = nullptr;
  QButtonGroup* m_codeLength = nullptr;
  QComboBox* m_label = nullptr;
  QComboBox* m_parameter = nullptr;
  QLineEdit* m_title = nullptr;
  QCheckBox* m_skipEmpty = nullptr;
  QCheckBox* m_dummy = nullptr;
  QPushButton* m_layers = nullptr;
  QPushButton* m_exclude = nullptr;
  // The only member held by value, so its full type must be visible here; forward declarations
  // suffice for the widget pointers.
  SpeciesExclusion m_exclusion;
};
