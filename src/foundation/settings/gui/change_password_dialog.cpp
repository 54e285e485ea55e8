/*
 * Asks for a user's old and new password and closes with Accepted only when the access object has
 * approved both. Nothing is stored here: the caller reads newPassword() once exec() has returned
 * and passes it on. A failed check leaves the dialog open with the cursor in the entry to correct.
 */
#include "foundation/settings/gui/change_password_dialog.h"

#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "foundation/settings/access.h"
#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/ui/gui/dialog_geometry.h"
#include "foundation/ui/gui/qt_convert.h"

using namespace dialog_controls;

namespace {

constexpr int kPasswordLength = 20;

QLineEdit* passwordEntry(int number, QWidget* parent)
{
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(controlName(number));
  edit->setEchoMode(QLineEdit::Password);
  edit->setMaxLength(kPasswordLength);
  // Two characters wider than the limit: 22 average widths for at most 20 characters.
  edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * (kPasswordLength + 2));
  return edit;
}

} // namespace

ChangePasswordDialog::ChangePasswordDialog(ACCESS& access, const std::string& user, QWidget* parent)
    : QDialog(parent), m_access(access), m_user(user)
{
  setWindowTitle("Change password");
  setFont(dialog_geometry::dialogFont("Ms Sans Serif", -8));
  auto* form = new QFormLayout(this);
  m_old = passwordEntry(101, this);
  m_new = passwordEntry(102, this);
  form->addRow("Old password", m_old);
  form->addRow("New password", m_new);
  const ButtonRow buttons = buttonRow(this, "&OK", true);
  form->addRow(buttons.layout);
  connect(buttons.ok, &QPushButton::clicked, this, &ChangePasswordDialog::ok);
}

std::string ChangePasswordDialog::newPassword() const { return fromQt(m_new->text()); }

void ChangePasswordDialog::ok()
{
  const std::string old = fromQt(m_old->text());
  // The old password is checked first; the new one is judged only after that, by a check that is
  // given both.
  if (!m_access.ValidPassword(m_user, old, false, true)) {
    m_old->setFocus();
    return;
  }
  if (!m_access.NewPasswordOk(m_user, old, newPassword())) {
    m_new->setFocus();
    return;
  }
  accept();
}
