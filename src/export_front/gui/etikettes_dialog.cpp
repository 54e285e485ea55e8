/*
 * Asks for the options of the herbarium labels: two hemispheres, the number of copies and a title.
 * The constructor fills the widgets from a default LabelOptions, and collectOptions() writes them
 * into slots 3 to 6 of aInfo.
 */
#include "export_front/gui/etikettes_dialog.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "export/exp_etikettes.h"
#include "export_front/export.h"
#include "export_front/gui/export_controls.h"
#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/ui/gui/qt_convert.h"
#include "foundation/files/option_slots.h"

namespace {
constexpr int kHelpTopic = 104;
constexpr int kTitleWidth = 80;
// The picture "@ 999": up to three figures.
constexpr int kMostCopies = 999;
}

EtikettesDialog::EtikettesDialog(EXPORT& exporter, QWidget* parent)
    : ExportDialog(exporter, "Export herbarium labels", kHelpTopic, LabelOptions().file, parent)
{
  setObjectName("Dialog_Export_Etikettes");
  setMinimumWidth(export_controls::kDialogWidth);
  const LabelOptions defaults;
  auto* hemispheres = new QHBoxLayout;
  auto* latitude = new QVBoxLayout;
  auto* longitude = new QVBoxLayout;
  m_latitude =
      export_controls::radioGroup(latitude, "Latitude", {{105, "North"}, {106, "South"}}, defaults.latitude, this);
  m_longitude =
      export_controls::radioGroup(longitude, "Longitude", {{107, "East"}, {108, "West"}}, defaults.longitude, this);
  hemispheres->addLayout(latitude);
  hemispheres->addLayout(longitude);
  optionsLayout()->addLayout(hemispheres);
  auto* copies = new QHBoxLayout;
  copies->addWidget(new QLabel("# of labels per releve", this));
  m_copies = new QSpinBox(this);
  m_copies->setObjectName(dialog_controls::controlName(109));
  // Set before the value, because a spin box starts with a range of 0 to 99 and would cut a larger
  // default.
  m_copies->setRange(1, kMostCopies);
  m_copies->setValue(defaults.copies);
  copies->addWidget(m_copies);
  copies->addStretch(1);
  optionsLayout()->addLayout(copies);
  m_title = export_controls::entryRow(optionsLayout(), "Title", 110, defaults.title, kTitleWidth, this);
  // Typing stops at the width to which collectOptions() pads the title.
  m_title->setMaxLength(kTitleWidth);
}

void EtikettesDialog::collectOptions()
{
  // The slot numbers are the contract with the reader of aInfo: latitude 3, longitude 4, copies 5,
  // title 6. Changing the order here would give one option the value of another.
  option_slots::put(exporter().aInfo, 3, XbValue::number(m_latitude->checkedId()));
  option_slots::put(exporter().aInfo, 4, XbValue::number(m_longitude->checkedId()));
  option_slots::put(exporter().aInfo, 5, XbValue::number(m_copies->value()));
  option_slots::put(exporter().aInfo, 6, XbValue::text(export_front::padded(fromQt(m_title->text()), kTitleWidth)));
}
