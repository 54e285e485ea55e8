#pragma once
// IMPORT_XML_CE: the choices of the import of a handheld relevé file.

#include <QDialog>

#include "import/imp_xml_ce.h"

class QCheckBox;

class XmlCeImportDialog : public QDialog
{
  Q_OBJECT
public:
  explicit XmlCeImportDialog(const XmlCeImportChoice& choice, QWidget* parent = nullptr);

  XmlCeImportChoice choice() const;
  // Makes this dialog the one IMP_XML_CE shows.
  static void install();

private:
  XmlCeImportChoice m_choice;
  QCheckBox* m_overwrite = nullptr;
  QCheckBox* m_scan = nullptr;
  QCheckBox* m_dutch = nullptr;
};
