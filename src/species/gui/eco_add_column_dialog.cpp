#include "species/gui/eco_add_column_dialog.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/ui/gui/qt_convert.h"
#include "foundation/ui/name_checks.h"
#include "foundation/ui/ui.h"
#include "foundation/text/xbase_text.h"

EcoAddColumnDialog::EcoAddColumnDialog(std::function<std::string(const std::string&, int)> fault, QWidget* parent)
  : QDialog(parent), m_fault(std::move(fault))
{
  setObjectName("Modify_Zudidedo_Addcolumn");
  setWindowTitle("Add column");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  // Picture "@!": upper case, ten characters.
  m_name = new QLineEdit(this);
  m_name->setObjectName(dialog_controls::controlName(101));
  m_name->setMaxLength(10);
  connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
    const int at = m_name->cursorPosition();
    m_name->setText(text.toUpper());
    m_name->setCursorPosition(at);
  });
  m_width = new QSpinBox(this);
  m_width->setObjectName(dialog_controls::controlName(102));
  m_width->setRange(0, 20);
  m_width->setToolTip(" 0 < width > 21 ");
  form->addRow("Field name", m_name);
  form->addRow("Width", m_width);
  layout->addLayout(form);
  const dialog_controls::ButtonRow row = dialog_controls::buttonRow(this, "&Add", true);
  layout->addLayout(row.layout);
  connect(row.ok, &QPushButton::clicked, this, [this] {
    if (!CHKFIELD(name()))
      return;
    const std::string refusal = m_fault(name(), width());
    if (!refusal.empty()) {
      ui().alert(refusal);
      return;
    }
    accept();
  });
}

std::string EcoAddColumnDialog::name() const { return xbase_text::trim(fromQt(m_name->text())); }

int EcoAddColumnDialog::width() const { return m_width->value(); }
