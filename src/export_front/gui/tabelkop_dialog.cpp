/*
 * Adds at most one option to the common export dialog, a check box for leaving out releves without
 * species, and stores its state when the options are collected.
 */
#include "export_front/gui/tabelkop_dialog.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "export_front/export.h"
#include "export_front/gui/export_controls.h"
#include "foundation/files/option_slots.h"

TabelkopDialog::TabelkopDialog(EXPORT& exporter, const QString& title, int helpTopic, const std::string& defaultFile,
                               bool excludeBox, QWidget* parent)
    : ExportDialog(exporter, title, helpTopic, defaultFile, parent)
{
  setMinimumWidth(export_controls::kDialogWidth);
  // m_exclude stays null on this path, and collectOptions takes that as the sign to leave slot 3
  // untouched.
  if (!excludeBox)
    return;
  m_exclude = export_controls::checkBox("Exclude releves that have no species", 103, true, this);
  optionsLayout()->addWidget(m_exclude);
}

void TabelkopDialog::collectOptions()
{
  if (m_exclude)
    option_slots::put(exporter().aInfo, 3, XbValue::logical(m_exclude->isChecked()));
}
