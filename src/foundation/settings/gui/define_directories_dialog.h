#pragma once
// The Define_Directories dialog: the local, remote, species, popup and user folders of the installation.

#include <QDialog>

#include "foundation/settings/access.h"

class QLineEdit;

class DefineDirectoriesDialog : public QDialog
{
  Q_OBJECT
public:
  // `reload`: opened from the menu (the databases are read again afterwards)
  // rather than at start-up; then the species, popup and user folders keep
  // their values unless typed.
  DefineDirectoriesDialog(ACCESS& access, bool reload, QWidget* parent = nullptr);

  // The folders as entered (trimmed); the map and identification folders as passed in.
  ACCESS::Folders folders() const;

private:
  void save();
  QLineEdit* addFolderRow(int row, const QString& label, int edit, int button, const std::string& value,
                          bool buttonEnabled);

  ACCESS& m_access;
  ACCESS::Folders m_start;
  QLineEdit* m_local;
  QLineEdit* m_remote;
  QLineEdit* m_species;
  QLineEdit* m_popup;
  QLineEdit* m_user;
};
