#pragma once
// ImportXmlDialog: the options of the XML exchange import (Import_xml): species list, dictionary and what is updated.

#include <QDialog>

#include "import/imp_xml.h"

class QCheckBox;
class QComboBox;

class ImportXmlDialog : public QDialog
{
public:
  explicit ImportXmlDialog(const XmlImportChoice& offer, QWidget* parent = nullptr);

  // The choice as the controls hold it (unchecked).
  XmlImportChoice choice() const;
  // The choice after the checks of the Import button; valid once accepted.
  const XmlImportChoice& accepted() const { return m_accepted; }

  // Installs the dialog as the XML import's dialog.
  static void install();

private:
  void importClicked();

  XmlImportChoice m_offer;
  XmlImportChoice m_accepted;
  QComboBox* m_list = nullptr;
  QComboBox* m_dictionary = nullptr;
  QCheckBox* m_updateList = nullptr;
  QCheckBox* m_updatePopups = nullptr;
  QCheckBox* m_releveData = nullptr;
};
