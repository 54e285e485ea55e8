/*
 * Offers the choices of the database export and writes them into the exporter's option array. The
 * structure choices depend on the scanned field lists, so the scan must precede the constructor;
 * collectOptions later merges the controls' state into the existing options.
 */
#include "export_front/gui/access_export_dialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QVBoxLayout>

#include "databank/exp_access.h"
#include "export_front/export.h"
#include "export_front/gui/export_controls.h"

namespace {

constexpr int kHelpTopic = 115;
// The standard structures; a choice is offered only for more fields.
constexpr size_t kStandardHeader = 36;
constexpr size_t kStandardSpecies = 4;

// A group that cannot be extended is disabled with "Standard" checked, so its checked id can still
// be read like that of an enabled one.
QButtonGroup* structureGroup(QVBoxLayout* layout, const QString& title, int first, bool extendable, QWidget* parent)
{
  QButtonGroup* group = export_controls::radioGroup(layout, title, {{first, "Standard"}, {first + 1, "Extended"}},
                                                    extendable ? 2 : 1, parent);
  for (QAbstractButton* button : group->buttons())
    button->setEnabled(extendable);
  return group;
}

} // namespace

AccessExportDialog::AccessExportDialog(EXPORT& exporter, QWidget* parent)
    : ExportDialog(exporter, "Export to MS ACCESS database", kHelpTopic, "qdexport.mdb", parent)
{
  setObjectName("Dialog_Export_Access");
  setMinimumWidth(export_controls::kDialogWidth);
  QVBoxLayout* layout = optionsLayout();
  m_popupLists = export_controls::checkBox("Include popup lists", 103, true, this);
  m_speciesList = export_controls::checkBox("Include species list", 104, true, this);
  layout->addWidget(m_popupLists);
  layout->addWidget(m_speciesList);
  // With 36 header fields or fewer the group is locked on "Standard"; from 37 on "Extended" can be
  // chosen and is preselected.
  m_header = structureGroup(layout, "Header table structure", 106, exporter.aCumHabFlds.size() > kStandardHeader, this);
  m_species =
      structureGroup(layout, "Species table structure", 109, exporter.aCumAbuFlds.size() > kStandardSpecies, this);
}

void AccessExportDialog::collectOptions()
{
  // Starting from the present array keeps option values that have no control in this dialog.
  AccessExportOptions options = AccessExportOptions::fromInfo(exporter().aInfo);
  options.popupLists = m_popupLists->isChecked();
  options.headerStructure = m_header->checkedId();
  options.speciesStructure = m_species->checkedId();
  options.speciesList = m_speciesList->isChecked();
  // The database is no file of the newer application.
  options.version = 1;
  fillInfo([&](std::vector<XbValue>& info) { options.toInfo(info); });
}
