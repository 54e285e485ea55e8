#pragma once
// Dialog_Export_DarwinCore: the data provider, the institution and the dataset's metadata, the fields of the positions, the language and character set, and the mail of the archive.

#include <vector>

#include "export_front/gui/export_dialog.h"

struct DarwinCoreOptions;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;

class DarwinCoreDialog : public ExportDialog
{
  Q_OBJECT
public:
  explicit DarwinCoreDialog(EXPORT& exporter, QWidget* parent = nullptr);

protected:
  bool checkOptions() override;
  void collectOptions() override;

private:
  QLineEdit* textEntry(QGridLayout* grid, int row, const char* label, int number, const char* key, int width);
  QComboBox* fieldChoice(QGridLayout* grid, int row, const char* label, int number);
  DarwinCoreOptions options() const;

  struct Entry
  {
    QLineEdit* edit;
    const char* key;
  };
  std::vector<Entry> m_entries;
  QComboBox* m_language = nullptr;
  QComboBox* m_characterSet = nullptr;
  QComboBox* m_longitude = nullptr;
  QComboBox* m_latitude = nullptr;
  QComboBox* m_precision = nullptr;
  QComboBox* m_locality = nullptr;
  QCheckBox* m_mail = nullptr;
  QCheckBox* m_submit = nullptr;
  QCheckBox* m_lessAccuracy = nullptr;
};
