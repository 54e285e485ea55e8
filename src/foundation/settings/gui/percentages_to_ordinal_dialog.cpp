#include "foundation/settings/gui/percentages_to_ordinal_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/ui/gui/dialog_geometry.h"
#include "foundation/ui/gui/picture_entry.h"

using namespace dialog_controls;

namespace {

constexpr int kOrdinals = 10;
constexpr int kFirstField = 101;

} // namespace

PercentagesToOrdinalDialog::PercentagesToOrdinalDialog(const std::vector<double>& bounds, QWidget* parent)
    : QDialog(parent)
{
  setWindowTitle("Percentages to ordinal values");
  setFont(dialog_geometry::dialogFont("Ms Sans Serif", -8));
  auto* form = new QFormLayout(this);
  for (int i = 0; i < kOrdinals; ++i) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(controlName(kFirstField + i));
    // Field 102 is one digit wider than the others.
    applyPicture(edit, i == 1 ? "@ 999999.99" : "@ 99999.99", true);
    edit->setAlignment(Qt::AlignRight);
    if (i < static_cast<int>(bounds.size()))
      edit->setText(QString::number(bounds[static_cast<size_t>(i)], 'f', 2));
    form->addRow(QString("Ordinal value %1: up to (%)").arg(i), edit);
    m_fields.push_back(edit);
  }
  const ButtonRow buttons = buttonRow(this, "&Save", true);
  form->addRow(buttons.layout);
  connect(buttons.ok, &QPushButton::clicked, this, &QDialog::accept);
}

std::vector<double> PercentagesToOrdinalDialog::bounds() const
{
  std::vector<double> out;
  for (const QLineEdit* edit : m_fields)
    out.push_back(edit->text().trimmed().replace(',', '.').toDouble());
  return out;
}
