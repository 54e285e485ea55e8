#pragma once
// _Dialog_Export_Table32: the options of the spreadsheet table (orientation, species data, cover and sociability fields, format, header and ecological fields).

#include "export_front/gui/export_dialog.h"

class FieldPicker;
class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

class TableExportDialog : public ExportDialog
{
  Q_OBJECT
public:
  // `ecoLabels`: the descriptions of the species list's ecological fields.
  TableExportDialog(EXPORT& exporter, const std::vector<std::string>& ecoLabels, QWidget* parent = nullptr);

  // The file name with its extension after the last point replaced for format position `format`.
  static std::string fileForFormat(const std::string& file, int format);

protected:
  void collectOptions() override;
  std::string targetFile() const override;

private:
  QRadioButton* radio(const char* text, int number, bool checked);
  void updateEnabled();

  QCheckBox* m_numbers = nullptr;
  QRadioButton* m_vertical = nullptr;
  QRadioButton* m_horizontal = nullptr;
  QRadioButton* m_codes = nullptr;
  QRadioButton* m_percentages = nullptr;
  QRadioButton* m_ordinals = nullptr;
  QComboBox* m_cover = nullptr;
  QCheckBox* m_recorded = nullptr;
  QComboBox* m_format = nullptr;
  QComboBox* m_sociability = nullptr;
  QPushButton* m_layers = nullptr;
  FieldPicker* m_header = nullptr;
  FieldPicker* m_eco = nullptr;
  bool m_listLayers = false;
};
