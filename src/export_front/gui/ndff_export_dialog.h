#pragma once
// _Dialog_Export_ndff: the options of the flora and fauna databank loader files (export 36): folder, data owner, geometries from a shapefile.

#include <string>
#include <utility>
#include <vector>

#include "export_front/gui/export_dialog.h"

class QCheckBox;
class QComboBox;

class NdffExportDialog : public ExportDialog
{
  Q_OBJECT
public:
  explicit NdffExportDialog(EXPORT& exporter, QWidget* parent = nullptr);

protected:
  // With shapefile geometries: the converter's file is written from the chosen shapefile.
  bool checkOptions() override;
  void collectOptions() override;

private:
  void geometriesToggled(bool on);
  bool chooseShapefile();

  std::vector<std::pair<std::string, std::string>> m_owners;
  std::vector<std::string> m_linkFields;
  QComboBox* m_owner = nullptr;
  QCheckBox* m_shapefiles = nullptr;
  QComboBox* m_link = nullptr;
  std::string m_shapefile;
  std::string m_codeField;
};
