#pragma once
// Dialog_Export_Syntax: the files, cover values and format of the SYNTAX export.

#include <array>

#include "export_front/gui/export_dialog.h"

class QButtonGroup;
class QLineEdit;

class SyntaxDialog : public ExportDialog
{
  Q_OBJECT
public:
  explicit SyntaxDialog(EXPORT& exporter, QWidget* parent = nullptr);

protected:
  bool checkOptions() override;
  void collectOptions() override;

private:
  void formatChosen(int format);

  std::array<QLineEdit*, 3> m_files{};  // 103 species, 104 relevés, 105 information
  QButtonGroup* m_values = nullptr;
  QButtonGroup* m_format = nullptr;
};
