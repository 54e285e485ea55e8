#pragma once
// Dialog_Export_Sdf: the four files of the SDF export (header, species, remarks and information).

#include <array>

#include "export_front/gui/export_dialog.h"

class QLineEdit;

class SdfDialog : public ExportDialog
{
  Q_OBJECT
public:
  explicit SdfDialog(EXPORT& exporter, QWidget* parent = nullptr);

protected:
  bool checkOptions() override;
  void collectOptions() override;

private:
  std::array<QLineEdit*, 3> m_files{};  // 103 species, 104 remarks, 105 information
};
