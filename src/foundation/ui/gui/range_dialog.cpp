/*
 * Builds a form of two line edits with OK and Cancel and gives back the text they hold. The
 * constructor does all the wiring, and both buttons simply close the dialog, so a caller must look
 * at the dialog's result before using lower() and upper(). The two limits are not compared with
 * each other here.
 */
#include "foundation/ui/gui/range_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "foundation/ui/gui/dialog_geometry.h"
#include "foundation/ui/gui/picture_entry.h"

RangeDialog::RangeDialog(const QString& lower, const QString& upper, const std::string& picture, bool numeric,
                         QWidget* parent)
    : QDialog(parent)
{
  setWindowTitle("Define range for items to be selected");
  setFont(dialog_geometry::dialogFont("Ms Sans Serif", -8));
  auto* form = new QFormLayout(this);
  m_lower = new QLineEdit(lower, this);
  m_lower->setObjectName("c101");
  m_upper = new QLineEdit(upper, this);
  m_upper->setObjectName("c102");
  for (QLineEdit* edit : {m_lower, m_upper})
    applyPicture(edit, picture, numeric);
  form->addRow("From", m_lower);
  form->addRow("To", m_upper);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // The box creates its standard buttons itself, so they can be named once it exists.
  buttons->button(QDialogButtonBox::Ok)->setObjectName("c1");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("c2");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
}

// Still readable after the dialog has closed, because the edits live as long as the dialog object.
QString RangeDialog::lower() const { return m_lower->text(); }
QString RangeDialog::upper() const { return m_upper->text(); }
