#pragma once
// The ChangePassword dialog: the old password, checked, and the new one. Both entries are masked.

#include <string>

#include <QDialog>

class ACCESS;
class QLineEdit;

class ChangePasswordDialog : public QDialog
{
  Q_OBJECT
public:
  ChangePasswordDialog(ACCESS& access, const std::string& user, QWidget* parent = nullptr);
  std::string newPassword() const;

private:
  void ok();

  ACCESS& m_access;
  std::string m_user;
  QLineEdit* m_old;
  QLineEdit* m_new;
};
