/*
 * Presents the options of the standard XML export and moves them to the exporter's aInfo by way of
 * XmlExportOptions. The constructor only builds the controls. collectOptions does the rest: it
 * combines their states with an e-mail address from the program's ini file, fills the slots,
 * stores the chosen encoding and writes the address back. Without an ini path both the reading and
 * the writing of the address are left out.
 */
#include "export_front/gui/xml_export_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "exchange/exp_xml.h"
#include "export_front/export.h"
#include "foundation/settings/access.h"
#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/ui/gui/qt_convert.h"
#include "foundation/text/xbase_text.h"
#include "platform/ini/ini_file.h"

namespace {

constexpr int kHelpTopic = 125;
constexpr int kDescriptionWidth = 80;
const char* const kSection = "Preferences";
const char* const kEmailKey = "Email_address";

// An empty result means there is no ACCESS object or it names no ini file; collectOptions tests
// for that before it uses the path.
std::string iniPath()
{
  const ACCESS* access = OACCESS();
  return access ? access->cIniFile : std::string();
}

QCheckBox* checkBox(const char* text, int number, QWidget* parent)
{
  return dialog_controls::numberedCheckBox(text, number, false, parent);
}

} // namespace

XmlExportDialog::XmlExportDialog(EXPORT& exporter, QWidget* parent)
    : ExportDialog(exporter, "Export to XML file", kHelpTopic, "qdexport.xml", parent)
{
  QVBoxLayout* layout = optionsLayout();
  m_skipEmpty = checkBox("Exclude releves that have no species", 103, this);
  layout->addWidget(m_skipEmpty);
  m_encoding = addEncodingRow("Character set", 106);
  auto* descriptionRow = new QHBoxLayout;
  descriptionRow->addWidget(new QLabel("Description", this));
  m_description = new QLineEdit(this);
  m_description->setObjectName(dialog_controls::controlName(109));
  m_description->setMaxLength(kDescriptionWidth);
  descriptionRow->addWidget(m_description, 1);
  layout->addLayout(descriptionRow);
  m_mail = checkBox("Send file as e-mail attachment", 104, this);
  m_submit = checkBox("Submit data to VELDARC ", 105, this);
  // Created unchecked and then disabled, so the user cannot set it and collectOptions reads false.
  m_submit->setEnabled(false);
  m_noRemarks = checkBox("Exclude remarks from export (recommended for JUICE)", 120, this);
  layout->addWidget(m_mail);
  layout->addWidget(m_submit);
  layout->addWidget(m_noRemarks);
}

void XmlExportDialog::collectOptions()
{
  // Fetched once, so that the address is read from and written to the same file.
  const std::string ini = iniPath();
  XmlExportOptions options = XmlExportOptions::fromInfo(exporter().aInfo);
  options.skipWithoutSpecies = m_skipEmpty->isChecked();
  options.characterSet = fromQt(m_encoding->currentText());
  // The entry accepts at most 80 characters, the same width that is passed to padded.
  options.description = export_front::padded(fromQt(m_description->text()), kDescriptionWidth);
  // The address has no entry in this dialog, so the ini file is its only source here.
  options.emailAddress = ini.empty() ? std::string() : IniFile::read(ini, kSection, kEmailKey);
  options.sendMail = m_mail->isChecked();
  options.submit = m_submit->isChecked();
  options.excludeRemarks = m_noRemarks->isChecked();
  // Has to come before the two assignments below, which set slots 3 and 5 by position and would
  // otherwise be open to overwriting.
  options.toInfo(exporter().aInfo);
  // The two unused slots keep the values the writer has always been given.
  exporter().aInfo[3] = XbValue::logical(false);
  exporter().aInfo[5] = XbValue::logical(true);
  export_front::storeEncoding(options.characterSet);
  if (!ini.empty()) {
    // Writes back the address read above without its trailing blanks; the options keep it as it
    // was read.
    IniFile::write(ini, kSection, kEmailKey, xbase_text::trimRight(options.emailAddress));
  }
}
