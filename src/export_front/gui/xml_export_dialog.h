/*
 * Declares an export dialog whose controls are made by the constructor and read again in
 * collectOptions.
 */
#pragma once
// Dialog_Export_Xml32: the options of the standard XML exchange file.

#include "export_front/gui/export_dialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class XmlExportDialog : public ExportDialog
{
  Q_OBJECT
public:
  explicit XmlExportDialog(EXPORT& exporter, QWidget* parent = nullptr);

protected:
  void collectOptions() override;

private:
  QCheckBox* m_skipEmpty = nullptr;
  QComboBox* m_encoding = nullptr;
  QLineEdit* m_description = nullptr;
  QCheckBox* m_mail = nullptr;
  // Shown but disabled by the constructor, so it has no handler and its state does not change
  // through the user.
  QCheckBox* m_submit = nullptr;
  QCheckBox* m_noRemarks = nullptr;
};
