/*
 * Lets the user add one extra species field to an ESPRESSO/TAB/TABWIN export. The constructor
 * lists the fields after the fixed ones, and collectOptions() turns the chosen item back into a
 * field position and length, stored as an array in slot 3 of aInfo.
 */
#include "export_front/gui/espresso_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "export/exp_espresso.h"
#include "export_front/export.h"
#include "export_front/gui/export_controls.h"
#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/ui/gui/qt_convert.h"
#include "foundation/files/option_slots.h"
#include "foundation/text/text_functions.h"

namespace {
constexpr int kHelpTopic = 29;
// Species-table fields from this position on are the extra ones.
constexpr size_t kFirstExtraField = 5;
} // namespace

EspressoDialog::EspressoDialog(EXPORT& exporter, QWidget* parent)
    : ExportDialog(exporter, "Export to ESPRESSO/TAB/TABWIN input file", kHelpTopic, EspressoOptions().file, parent)
{
  setMinimumWidth(export_controls::kDialogWidth);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("Additional species parameter", this));
  m_parameter = new QComboBox(this);
  m_parameter->setObjectName(dialog_controls::controlName(104));
  m_parameter->addItem("<no additional parameter>");
  for (size_t i = kFirstExtraField - 1; i < exporter.aCumAbuFlds.size(); ++i)
    m_parameter->addItem(toQt(STRCAPFIRST(exporter.aCumAbuFlds[i].name)));
  m_parameter->setEnabled(m_parameter->count() > 1);
  row->addWidget(m_parameter, 1);
  optionsLayout()->addLayout(row);
}

void EspressoDialog::collectOptions()
{
  // Stays empty when the first item is chosen, yet is still stored, so slot 3 loses an earlier
  // choice.
  auto pair = std::make_shared<XbArray>();
  const int chosen = m_parameter->currentIndex();
  if (chosen > 0) {
    // Positions count from 1: item 1 gives 5 - 1 + 1 = 5, which is aCumAbuFlds[4], the first field
    // the constructor listed.
    const size_t position = kFirstExtraField - 1 + static_cast<size_t>(chosen);
    pair->push_back(XbValue::number(static_cast<double>(position)));
    pair->push_back(XbValue::number(exporter().aCumAbuFlds[position - 1].length));
  }
  option_slots::put(exporter().aInfo, 3, XbValue::array(pair));
}
