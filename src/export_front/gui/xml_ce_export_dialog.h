/*
 * Declares an export dialog that keeps pointers to its controls so that collectOptions can read
 * them later.
 */
#pragma once
// Dialog_Export_Xml32CE: the options of the handheld project file.

#include "export_front/gui/export_dialog.h"

class QCheckBox;
class QComboBox;
class QRadioButton;

class XmlCeExportDialog : public ExportDialog
{
  Q_OBJECT
public:
  explicit XmlCeExportDialog(EXPORT& exporter, QWidget* parent = nullptr);

protected:
  void collectOptions() override;

private:
  // Determined once during construction; while it is false, the ecological box stays disabled even
  // when the species list is included.
  bool m_hasEcologicalTable = false;
  QCheckBox* m_skipEmpty = nullptr;
  QComboBox* m_encoding = nullptr;
  QCheckBox* m_speciesList = nullptr;
  QCheckBox* m_headerOnly = nullptr;
  QCheckBox* m_device = nullptr;
  QRadioButton* m_scientific = nullptr;
  QRadioButton* m_native = nullptr;
  QCheckBox* m_ecological = nullptr;
  QCheckBox* m_synonyms = nullptr;
};
