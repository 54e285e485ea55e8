/*
 * Asks for the cover value scale, species labels and title of a TAXAL file. The constructor builds
 * two radio groups and a title entry on the base dialog's options page, and collectOptions copies
 * the checked ids and the title to slots 3 to 5 of the exporter's aInfo.
 */
#include "export_front/gui/taxal_dialog.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QVBoxLayout>

#include "export/exp_taxal.h"
#include "export_front/export.h"
#include "export_front/gui/export_controls.h"
#include "foundation/settings/global.h"
#include "foundation/ui/gui/qt_convert.h"
#include "foundation/files/option_slots.h"
#include "foundation/text/xbase_text.h"

namespace {
constexpr int kHelpTopic = 39;
constexpr int kTitleWidth = 60;
constexpr int kOrdinal = 2;
}

// The suggested file name is taken from a default TaxalOptions, so it is not repeated here.
TaxalDialog::TaxalDialog(EXPORT& exporter, QWidget* parent)
    : ExportDialog(exporter, "Export to TAXAL input file", kHelpTopic, TaxalOptions().file, parent)
{
  setMinimumWidth(export_controls::kDialogWidth);
  m_values = export_controls::radioGroup(
      optionsLayout(), "Cover values",
      {{104, "Percentages (0-100)"}, {105, "Ordinal (0-9)"}, {106, "Absence/Presence"}}, 1, this);
  m_labels = export_controls::radioGroup(optionsLayout(), "Species labels",
                                         {{108, "Species codes"}, {109, "Full species names"}}, 1, this);
  m_title = export_controls::entryRow(optionsLayout(), "Title", 110, "", kTitleWidth, this);
  // Limits typing to 60 characters, so the stored title cannot be longer.
  m_title->setMaxLength(kTitleWidth);
  // Reacts to clicks alone, so the initial choice does not call EditPerc2Ord. Without a GLOBAL
  // object nothing further happens.
  connect(m_values, &QButtonGroup::idClicked, this, [](int id) {
    if (id == kOrdinal)
      if (GLOBAL* g = OGLOBAL())
        g->EditPerc2Ord();
  });
}

void TaxalDialog::collectOptions()
{
  option_slots::put(exporter().aInfo, 3, XbValue::number(m_values->checkedId()));
  option_slots::put(exporter().aInfo, 4, XbValue::number(m_labels->checkedId()));
  // Blanks at the end are cut, while leading blanks stay part of the title.
  option_slots::put(exporter().aInfo, 5, XbValue::text(xbase_text::trimRight(fromQt(m_title->text()))));
}
