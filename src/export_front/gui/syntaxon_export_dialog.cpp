/*
 * Offers a narrow form of the table export in which the user chooses just the cover values and the
 * layers. collectOptions fixes the remaining table settings, passes them through
 * TableExportOptions into the info slots and empties the field picks. Layer choices take another
 * path: the button hands the exporter's aCombine directly to runCombineLayers, so they do not wait
 * for collectOptions.
 */
#include "export_front/gui/syntaxon_export_dialog.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "export/exp_table.h"
#include "export_front/export.h"
#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/settings/gui/global_dialogs.h"
#include "foundation/files/option_slots.h"
#include "releves/gui/layer_dialogs.h"
#include "species/flora.h"

namespace {

constexpr int kHelpTopic = 37;
constexpr size_t kNumbersSlot = 3;
constexpr size_t kFieldCountSlot = 7;

QRadioButton* radio(const char* text, int number, bool checked, QWidget* parent)
{
  auto* button = new QRadioButton(text, parent);
  button->setObjectName(dialog_controls::controlName(number));
  button->setChecked(checked);
  return button;
}

} // namespace

SyntaxonExportDialog::SyntaxonExportDialog(EXPORT& exporter, QWidget* parent)
    : ExportDialog(exporter, "Export to SYNTAXON input file", kHelpTopic, "qdexport.csv", parent)
{
  setObjectName("Dialog_Export_Syntaxon");
  m_codes = radio("Original codes", 104, true, this);
  m_percentages = radio("Percentages (0-100)", 105, false, this);
  m_ordinals = radio("Ordinal (0-9)", 106, false, this);
  auto* box = new QGroupBox("Cover values", this);
  auto* layout = new QVBoxLayout(box);
  auto* group = new QButtonGroup(box);
  for (QRadioButton* b : {m_codes, m_percentages, m_ordinals}) {
    layout->addWidget(b);
    group->addButton(b);
  }
  optionsLayout()->addWidget(box);
  // clicked is emitted for user clicks and not for setChecked, so runPerc2Ord does not start while
  // the dialog is being built.
  connect(m_ordinals, &QRadioButton::clicked, this, [] { runPerc2Ord(); });
  m_layers = dialog_controls::numberedButton("Combine/Exclude layers >>", 109, this);
  // Layers can be combined only if a species list is present and has its layer flag set. This is
  // decided once, when the dialog is made.
  const FLORA* flora = OFLORA();
  m_layers->setEnabled(flora && flora->lIsLayer);
  optionsLayout()->addWidget(m_layers);
  // The constructor's parameter hides the exporter() method, hence the explicit this->. Capturing
  // this alone also avoids a reference to the parameter.
  connect(m_layers, &QPushButton::clicked, this, [this] { runCombineLayers(this->exporter().aCombine, this); });
}

void SyntaxonExportDialog::collectOptions()
{
  // Starting from the current slots lets option fields that are not assigned below keep their
  // values.
  TableExportOptions options = TableExportOptions::fromInfo(exporter().aInfo);
  // Header data horizontal, the cover code, names of the valid taxa, tab-delimited text.
  options.orientation = 2;
  // Gives 3 for ordinals, 2 for percentages and otherwise 1 for the original codes.
  options.speciesData = m_ordinals->isChecked() ? 3 : m_percentages->isChecked() ? 2 : 1;
  options.coverField = 1;
  options.recordedNames = false;
  options.format = TableExportOptions::Tab;
  options.sociabilityField = 1;
  // The two slots are put after toInfo, so their values stand whatever toInfo writes there.
  fillInfo([&](std::vector<XbValue>& info) {
    options.toInfo(info);
    option_slots::put(info, kNumbersSlot, XbValue::logical(false));
    option_slots::put(info, kFieldCountSlot, XbValue::number(0));
  });
  // The picks belong to the exporter, not to this dialog, so any left from an earlier export are
  // dropped here.
  exporter().aHabPicks.clear();
  exporter().aEcoPicks.clear();
}
