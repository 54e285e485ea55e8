#pragma once
// The Edit_user_nonet dialog: a user's level, embargo right, name and editable databases.

#include <QDialog>

#include "foundation/settings/access.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;

class EditUserNonetDialog : public QDialog
{
  Q_OBJECT
public:
  // A new user's name is entered here and must not be in use; an existing
  // user's name is shown only.
  EditUserNonetDialog(ACCESS& access, const ACCESS::UserRecord& user, bool isNew, QWidget* parent = nullptr);

  ACCESS::UserRecord user() const;

private:
  void chooseLevel(int level);
  void updateEnabling();
  void save();

  ACCESS& m_access;
  ACCESS::UserRecord m_user;
  bool m_isNew;
  QButtonGroup* m_levels;
  QCheckBox* m_embargo;
  QLineEdit* m_name;
  QLineEdit* m_database;
};
