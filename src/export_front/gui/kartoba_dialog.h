#pragma once
// Dialog_Export_Kartoba: the fields of the local and national vegetation type, the project database and catalogue, and the sub-project (Dutch captions).

#include "export_front/gui/export_dialog.h"

class QComboBox;
class QLineEdit;

class KartobaDialog : public ExportDialog
{
  Q_OBJECT
public:
  explicit KartobaDialog(EXPORT& exporter, QWidget* parent = nullptr);

private:
  QComboBox* addFieldRow(const QString& label, int number, const QStringList& fields);
  QLineEdit* addFileRow(const QString& label, int number, int button);

  QComboBox* m_local = nullptr;
  QComboBox* m_national = nullptr;
  QLineEdit* m_project = nullptr;
  QLineEdit* m_catalogue = nullptr;
  QComboBox* m_subProject = nullptr;
};
