#pragma once
// Dialog_Export_Juice: the JUICE input files, a header data file and the Cornell condensed species file of one base name.

#include "export_front/gui/export_dialog.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class JuiceExportDialog : public ExportDialog
{
  Q_OBJECT
public:
  explicit JuiceExportDialog(EXPORT& exporter, QWidget* parent = nullptr);

protected:
  bool checkOptions() override;
  void collectOptions() override;

private:
  std::vector<int> picked() const;
  void updateButtons();
  void loadPreferences();
  void savePreferences();

  QCheckBox* m_header = nullptr;
  QListWidget* m_fields = nullptr;
  QPushButton* m_load = nullptr;
  QPushButton* m_save = nullptr;
  QLineEdit* m_base = nullptr;
  QPushButton* m_layers = nullptr;
};
