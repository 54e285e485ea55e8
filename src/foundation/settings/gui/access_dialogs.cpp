/*
 * Runs the settings dialogs modally over the active window and hands accepted input to the access
 * object, which does the storing. Most entry points fetch that object with OACCESS() and give up
 * when there is none; runEditUser gets it from its caller. Input is read from a dialog only after
 * exec() has returned Accepted. installAccessDialogs gives the access object a way back in, so
 * that it can open the folder dialog itself.
 */
#include "foundation/settings/gui/access_dialogs.h"

#include <QApplication>

#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/settings/gui/change_password_dialog.h"
#include "foundation/settings/gui/change_temp_dir_dialog.h"
#include "foundation/settings/gui/define_directories_dialog.h"
#include "foundation/settings/gui/edit_user_nonet_dialog.h"
#include "foundation/settings/gui/management_users_dialog.h"
#include "foundation/ui/terminate.h"
#include "platform/ini/ini_file.h"
#include "platform/paths/paths.h"

namespace {

QWidget* dialogParent() { return QApplication::activeWindow(); }

// The folder the private temporary folder lies in: the one the user chose.
std::string tempRoot(const ACCESS& access)
{
  // cTempDir names the private folder, so its parent is what the user chose; without a settings
  // object or with an empty cTempDir, the ini entry serves instead.
  const GLOBAL* g = OGLOBAL();
  if (g && !g->cTempDir.empty())
    return paths::folderOf(paths::withoutSlash(g->cTempDir));
  return IniFile(access.cIniFile).get("Directories", "Tempdir");
}

} // namespace

bool runDirDialog(bool reload)
{
  ACCESS* access = OACCESS();
  if (!access)
    return false;
  DefineDirectoriesDialog dialog(*access, reload, dialogParent());
  if (dialog.exec() != QDialog::Accepted) {
    if (!reload)
      TERMINATE();
    return false;
  }
  access->ApplyDirDialog(dialog.folders());
  if (reload && OGLOBAL())
    OGLOBAL()->ReadDatabases();
  return true;
}

bool runChangeTempDir()
{
  ACCESS* access = OACCESS();
  if (!access)
    return false;
  ChangeTempDirDialog dialog(tempRoot(*access), dialogParent());
  // ChangeTempDir runs only after Save, and its own result counts too: an accepted folder can
  // still give false.
  return dialog.exec() == QDialog::Accepted && access->ChangeTempDir(dialog.folder());
}

void runManageUsers()
{
  ACCESS* access = OACCESS();
  std::vector<std::string> names;
  if (!access || access->nLevel != 0 || !access->UserNames(names))
    return;
  ManagementUsersDialog dialog(*access, names, dialogParent());
  dialog.exec();
}

bool runEditUser(ACCESS& access, std::string& name, bool isNew, QWidget* parent)
{
  ACCESS::UserRecord user;
  if (isNew) {
    // A new user has no record to load, so only the flag that decides whether the dialog enables
    // its embargo box is filled in.
    user.hasEmbargoField = access.HasEmbargoField();
  } else if (!access.LoadUser(name, user)) {
    return false;
  }
  EditUserNonetDialog dialog(access, user, isNew, parent ? parent : dialogParent());
  if (dialog.exec() != QDialog::Accepted)
    return false;
  const ACCESS::UserRecord edited = dialog.user();
  if (!access.SaveUser(edited, isNew))
    return false;
  // Written last, so that after Cancel or a failed save the caller's text is unchanged.
  name = edited.name;
  return true;
}

bool runChangePassword(const std::string& user)
{
  ACCESS* access = OACCESS();
  if (!access)
    return false;
  ChangePasswordDialog dialog(*access, user, dialogParent());
  return dialog.exec() == QDialog::Accepted && access->ChangePassword(user, dialog.newPassword());
}

void installAccessDialogs(ACCESS& access)
{
  access.dirDialog = [](bool reload) { runDirDialog(reload); };
}
