#pragma once
// The Management_users dialog: the list of users with New, Edit and Delete.

#include <string>
#include <vector>

#include <QDialog>

class ACCESS;
class QListWidget;
class QPushButton;

class ManagementUsersDialog : public QDialog
{
  Q_OBJECT
public:
  ManagementUsersDialog(ACCESS& access, const std::vector<std::string>& names, QWidget* parent = nullptr);
  // The names the list holds now.
  std::vector<std::string> names() const;

private:
  void newUser();
  void editUser();
  void deleteUser();
  std::string currentName() const;
  void updateEnabling();

  ACCESS& m_access;
  QListWidget* m_list;
  QPushButton* m_new;
};
