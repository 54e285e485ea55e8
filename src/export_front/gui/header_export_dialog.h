#pragma once
// Dialog_Export_Header: the options of the header-data file (format, structure file, fields).

#include "export_front/gui/export_dialog.h"

class FieldPicker;
class QCheckBox;
class QComboBox;
class QLineEdit;

class HeaderExportDialog : public ExportDialog
{
  Q_OBJECT
public:
  explicit HeaderExportDialog(EXPORT& exporter, QWidget* parent = nullptr);

  // The file names each format starts with: data file and structure file (empty: none).
  static std::string defaultFile(int format);
  static std::string defaultStructure(int format);

protected:
  bool checkOptions() override;
  void collectOptions() override;
  std::string targetFile() const override;

private:
  void formatChosen(int format);

  QLineEdit* m_structure = nullptr;
  QCheckBox* m_exclude = nullptr;
  QComboBox* m_format = nullptr;
  FieldPicker* m_fields = nullptr;
};
