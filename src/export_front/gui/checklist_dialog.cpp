/*
 * Offers sort order, format and relevé references of the checklist, and stores the three answers
 * in slots 3 to 5 of the option array, from which runChecklist builds the writer's options.
 */
#include "export_front/gui/checklist_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QVBoxLayout>

#include "export/exp_checklst.h"
#include "export_front/export.h"
#include "export_front/gui/export_controls.h"
#include "foundation/files/option_slots.h"

namespace {
constexpr int kHelpTopic = 104;
}

// The proposed file name is taken from a default ChecklistOptions, so dialog and options share one
// default.
ChecklistDialog::ChecklistDialog(EXPORT& exporter, QWidget* parent)
    : ExportDialog(exporter, "Export species checklist", kHelpTopic, ChecklistOptions().file, parent)
{
  setObjectName("Dialog_Export_CheckList");
  setMinimumWidth(export_controls::kDialogWidth);
  m_order = export_controls::radioGroup(
      optionsLayout(), "Sort order",
      {{105, "Species name"}, {106, "According to species no."}, {110, "Family, species name"}}, 1, this);
  m_format = export_controls::radioGroup(optionsLayout(), "Format",
                                         {{107, "TAB delimited"}, {108, "SDF (fixed length)"}}, 1, this);
  m_releves = export_controls::checkBox("Include reference to the releve numbers", 109, false, this);
  optionsLayout()->addWidget(m_releves);
}

void ChecklistDialog::collectOptions()
{
  // Button ids are stored unchanged, so renumbering the buttons would change what the stored
  // number means.
  option_slots::put(exporter().aInfo, 3, XbValue::number(m_order->checkedId()));
  option_slots::put(exporter().aInfo, 4, XbValue::number(m_format->checkedId()));
  option_slots::put(exporter().aInfo, 5, XbValue::logical(m_releves->isChecked()));
}
