/*
 * Collects the options for an upload to the Landelijke Vegetatie Databank. The mode decides which
 * control is built, a choice of server or a check box for starting from scratch; the other pointer
 * stays null. collectOptions() relies on this and writes a neutral value for the control that is
 * absent.
 */
#include "export_front/gui/lvd_export_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "databank/lvd_options.h"
#include "databank/tlvdmysql.h"
#include "export_front/export.h"
#include "export_front/gui/export_controls.h"
#include "foundation/settings/access.h"
#include "foundation/ui/gui/qt_convert.h"

namespace {

constexpr int kMySqlMode = 29;

} // namespace

LvdExportDialog::LvdExportDialog(EXPORT& exporter, int mode, QWidget* parent)
    : ExportDialog(exporter, "Export to Landelijke Vegetatie Databank", 0, {}, parent, false)
{
  setObjectName("_Dialog_Export_lvd");
  setMinimumWidth(export_controls::kDialogWidth);
  QVBoxLayout* layout = optionsLayout();
  if (mode == kMySqlMode) {
    // The writer knows the local databank and the configured server.
    const std::string server = LvdMySqlSettings::fromSettings().server;
    m_server = export_controls::radioGroup(
        layout, "Server",
        {{101, "Local databank (localhost)"},
         {102, "Databank server (" + toQt(server.empty() ? std::string("not set") : server) + ")"}},
        1, this);
    const ACCESS* access = OACCESS();
    // Only access level 0 may change the server. For others, and when there is no ACCESS object,
    // the buttons are disabled and the preset choice stands.
    for (QAbstractButton* button : m_server->buttons())
      button->setEnabled(access && access->nLevel == 0);
  } else {
    m_fromScratch = export_controls::checkBox("Create from scratch", 101, false, this);
    layout->addWidget(m_fromScratch);
  }
  m_update = export_controls::checkBox("Update popup lists", 104, false, this);
  layout->addWidget(m_update);
}

void LvdExportDialog::collectOptions()
{
  LvdExportOptions o;
  // Without the server group the choice is written as 1, and without the check box fromScratch is
  // false, so aInfo is filled in either mode.
  o.serverChoice = m_server ? m_server->checkedId() : 1;
  o.fromScratch = m_fromScratch && m_fromScratch->isChecked();
  o.updatePopupLists = m_update->isChecked();
  o.toInfo(exporter().aInfo);
}
