#include "species/gui/synchronise_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QPushButton>
#include <QLineEdit>
#include <QVBoxLayout>

#include "foundation/ui/gui/qt_convert.h"
#include "foundation/ui/ui.h"
#include "species/gui/list_dialog_parts.h"

SynchroniseDialog::SynchroniseDialog(const std::vector<std::string>& lists, int lowest, QWidget* parent)
    : QDialog(parent)
{
  setObjectName("Synchronise");
  setWindowTitle("Synchronise species lists");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  m_source = new QComboBox(this);
  m_source->setObjectName("c101");
  m_target = new QComboBox(this);
  m_target->setObjectName("c102");
  for (const std::string& list : lists) {
    m_source->addItem(toQt(list));
    m_target->addItem(toQt(list));
  }
  // Picture "@ 99999": five digits.
  m_lowest = new QLineEdit(QString::number(lowest), this);
  m_lowest->setObjectName("c103");
  m_lowest->setMaxLength(5);
  m_lowest->setValidator(new QIntValidator(0, 99999, m_lowest));
  form->addRow("Source species list", m_source);
  form->addRow("Target species list", m_target);
  form->addRow("Only copy species numbers >=", m_lowest);
  layout->addLayout(form);
  connect(addListDialogButtons(*this, *layout, "&Synchronise", 0), &QPushButton::clicked, this,
          &SynchroniseDialog::onSynchronise);
}

FloraDialogs::SyncChoice SynchroniseDialog::choice() const
{
  return {fromQt(m_source->currentText()), fromQt(m_target->currentText()), m_lowest->text().toInt()};
}

void SynchroniseDialog::onSynchronise()
{
  if (m_source->currentText() == m_target->currentText()) {
    ui().alert("Source and target species list are the same");
    return;
  }
  accept();
}
