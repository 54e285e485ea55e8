#pragma once
// The dialogs of the access object, run against the access object of the run (OACCESS).

#include <string>

class ACCESS;
class QWidget;

// The folder dialog. At start-up (`reload` false) Cancel ends the program;
// from the menu the known databases are read again after Save. True after Save.
bool runDirDialog(bool reload);
// The dialog of the temporary folder; true when a new folder was taken.
bool runChangeTempDir();
// The user management dialog; for the manager (level 0) only.
void runManageUsers();
// Edits a user (a new one when `isNew`); a new user's name is returned in
// `name`. True when the user was saved.
bool runEditUser(ACCESS& access, std::string& name, bool isNew, QWidget* parent = nullptr);
// Changes the password of `user`; true when the new password was stored.
bool runChangePassword(const std::string& user);
// Lets the access object open the folder dialog from CheckDirs.
void installAccessDialogs(ACCESS& access);
