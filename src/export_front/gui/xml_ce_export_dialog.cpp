/*
 * Presents the options of the XML export for QuadrellCE, with starting values taken from a default
 * XmlCeOptions. The ecological box depends on two things, a table found on disk when the dialog is
 * made and the species list box, and a toggled handler keeps it in step. collectOptions reads the
 * present options from aInfo, replaces those the dialog shows, writes them back and stores the
 * chosen encoding.
 */
#include "export_front/gui/xml_ce_export_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "exchange/exp_xml_ce.h"
#include "export_front/export.h"
#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/ui/gui/qt_convert.h"
#include "platform/paths/paths.h"
#include "species/eco_config.h"
#include "species/flora.h"

namespace {

constexpr int kHelpTopic = 146;

// Needs a species list with a non-empty alias and the ecological table as a .dbf file. The null
// test comes first because the later parts use flora. cPath is joined to the name without a
// separator, so it must already end in one.
bool listHasEcologicalTable()
{
  const FLORA* flora = OFLORA();
  return flora && !flora->cAlias.empty() &&
         paths::isFile(flora->flags().cPath + kEcoTable + ".dbf");
}

} // namespace

XmlCeExportDialog::XmlCeExportDialog(EXPORT& exporter, QWidget* parent)
    : ExportDialog(exporter, "Export to XML files for QuadrellCE", kHelpTopic, std::string(), parent),
      m_hasEcologicalTable(listHasEcologicalTable())
{
  // Taking the starting values from the options struct keeps the dialog in line with its defaults.
  const XmlCeOptions defaults;
  QVBoxLayout* layout = optionsLayout();
  m_skipEmpty = dialog_controls::numberedCheckBox("Exclude releves with an empty species list", 103,
                                                  defaults.skipWithoutSpecies, this);
  layout->addWidget(m_skipEmpty);
  m_encoding = addEncodingRow("Encoding", 102);
  m_headerOnly = dialog_controls::numberedCheckBox("Export header data only", 105, defaults.headerOnly, this);
  m_device = dialog_controls::numberedCheckBox("Copy XML export file directly to PDA", 104, defaults.copyToDevice, this);
  m_speciesList = dialog_controls::numberedCheckBox("Include species list", 106, defaults.includeSpeciesList, this);
  layout->addWidget(m_headerOnly);
  layout->addWidget(m_device);
  layout->addWidget(m_speciesList);
  auto* names = new QGroupBox(this);
  auto* namesLayout = new QVBoxLayout(names);
  m_scientific = dialog_controls::numberedRadioButton("Scientific names", 108, defaults.names == 1, names);
  m_native = dialog_controls::numberedRadioButton("Native names", 110, defaults.names == 2, names);
  namesLayout->addWidget(m_scientific);
  namesLayout->addWidget(m_native);
  // Disabling the box disables both name buttons inside it. Their marks stay as the defaults set
  // them, and collectOptions still reads them.
  names->setEnabled(false);
  layout->addWidget(names);
  m_synonyms = dialog_controls::numberedCheckBox("Include synonyms", 109, defaults.synonyms, this);
  m_ecological = dialog_controls::numberedCheckBox("Include ecological information", 111, defaults.ecological, this);
  // The handler below runs only on a change, so the same rule is applied once here to the default
  // of the species list box.
  m_ecological->setEnabled(m_hasEcologicalTable && defaults.includeSpeciesList);
  layout->addWidget(m_synonyms);
  layout->addWidget(m_ecological);
  connect(m_speciesList, &QCheckBox::toggled, this,
          [this](bool on) { m_ecological->setEnabled(on && m_hasEcologicalTable); });
}

void XmlCeExportDialog::collectOptions()
{
  // Options without a control here keep the values already in the slots.
  XmlCeOptions options = XmlCeOptions::fromInfo(exporter().aInfo);
  options.skipWithoutSpecies = m_skipEmpty->isChecked();
  options.characterSet = fromQt(m_encoding->currentText());
  options.includeSpeciesList = m_speciesList->isChecked();
  options.headerOnly = m_headerOnly->isChecked();
  options.copyToDevice = m_device->isChecked();
  options.names = m_native->isChecked() ? 2 : 1;
  // A disabled check box keeps its mark. Testing isEnabled() as well stops an earlier mark from
  // counting after the species list has been switched off.
  options.ecological = m_ecological->isEnabled() && m_ecological->isChecked();
  options.synonyms = m_synonyms->isChecked();
  // Must be copied before toInfo runs, as it is put back afterwards. Slot 0 has to exist by then.
  const XbValue folder = exporter().aInfo[0];
  options.toInfo(exporter().aInfo);
  // The folder slot stays padded as the dialog put it.
  exporter().aInfo[0] = folder;
  export_front::storeEncoding(options.characterSet);
}
