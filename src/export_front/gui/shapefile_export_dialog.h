#pragma once
// Dialog_Export_Shapefile_int: the fields of the X and Y coordinates, the attribute fields and the species option of the shapefile.

#include <string>
#include <vector>

#include "export_front/gui/export_dialog.h"

class FieldPicker;
class QCheckBox;
class QComboBox;

class ShapefileExportDialog : public ExportDialog
{
  Q_OBJECT
public:
  // `coordinateLabels`: the labels of the user-defined header fields.
  ShapefileExportDialog(EXPORT& exporter, const std::vector<std::string>& coordinateLabels, QWidget* parent = nullptr);

protected:
  bool checkFile() override;
  bool checkOptions() override;
  void collectOptions() override;

private:
  QComboBox* m_x = nullptr;
  QComboBox* m_y = nullptr;
  QCheckBox* m_species = nullptr;
  FieldPicker* m_fields = nullptr;
};
