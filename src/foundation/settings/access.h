#pragma once
// The access object: where the ini file and the data folders are, who the user is and what the user may do.

#include <functional>
#include <string>
#include <vector>

class ACCESS
{
public:
  // `folder`: the folder named by the first command-line argument, or empty.
  explicit ACCESS(const std::string& folder = {});

  // Reads [User] Last_user, or creates the ini file with its folder keys.
  void ProcessIniFile();
  // The log-on step: grants the manager level 0.
  bool EnterPassword();
  // Reads and completes the eight data folders; opens the folder dialog when
  // folders are missing and cannot all be given their defaults.
  void CheckDirs();
  // Installed by the GUI: the folder dialog (reload false at start-up); without it the defaults stay.
  std::function<void(bool reload)> dirDialog;
  // Writes the eight [Directories] keys; false (after the alert) when the ini file is missing afterwards.
  bool Save2Ini();
  // The program folder cut before its last "bin" (without regard to case).
  std::string BaseDir(const std::string& programDir) const;
  // The installation's folder, where its data folders lie: the ini file's
  // folder, or the base folder when the ini file is the user's own in the
  // configuration folder. In the program's code page, with trailing "/".
  std::string InstallationDir() const;
  bool AllowExport() const { return nLevel < 4; }

  // The folders that the directory dialog edits.
  struct Folders
  {
    std::string local, remote, species, popup, user, map, ident;
  };
  // The dialog's starting values: the current folders, empty ones given defaults.
  Folders DirDialogValues() const;
  // The position (from 1) of the first folder that is empty or neither exists
  // nor may be created (the user is asked); 0 when all are valid.
  int ValidAllDir(const std::vector<std::string>& folders) const;
  // Takes the folders saved in the directory dialog: trims them, gives them a
  // trailing separator, makes the old-selections folder beside the local one
  // and writes the ini keys. Folders keep the spelling typed.
  void ApplyDirDialog(const Folders& folders);
  // Takes a new root for the temporary folder and writes [Directories] "Tempdir".
  bool ChangeTempDir(const std::string& folder);
  // True when the user may edit `database` (the first open database).
  bool AllowEdit(const std::string& databaseName, const std::string& area) const;

  // The users table.
  struct UserRecord
  {
    std::string name;
    int level = 1;
    std::string database;      // the databases a level-2 user may edit
    bool embargo = true;
    bool hasEmbargoField = false;
  };
  // Checks a log-on; with `store` the user's level and rights are taken over.
  bool ValidPassword(const std::string& user, const std::string& password, bool store = false,
                     bool changing = false);
  // True when the new password of the change dialog may be taken; otherwise the alert.
  bool NewPasswordOk(const std::string& user, const std::string& oldPassword, const std::string& newPassword) const;
  // Stores a new password (hashed) for `user`; false with a message when that did not happen.
  bool ChangePassword(const std::string& user, const std::string& newPassword);
  // The names of the users table but the manager's, sorted; false after the open error.
  bool UserNames(std::vector<std::string>& names);
  // Reads a user's record for the user dialog; false ("Select user first") for an empty name.
  bool LoadUser(const std::string& name, UserRecord& user);
  // True when the table has the EMBARGO field.
  bool HasEmbargoField();
  bool ValidUser(const std::string& name);
  // Saves the user dialog's record (a new user gets the initial password).
  bool SaveUser(const UserRecord& user, bool isNew);
  // Asks, then removes the user's record; false when nothing was removed.
  bool DeleteUser(const std::string& name);
  // Creates a users table holding only the manager's record, whose password
  // is the initial password setting.
  bool CreateUsersTable(const std::string& path) const;
  std::string EnCode(const std::string& text) const;
  std::string DeCode(const std::string& text) const;

  void OpenLogin();
  void CloseLogin();
  void LogIn() {}
  void LogOut() {}

  // The folder of the running program, whose base folder gives the default
  // data folders; tests point it elsewhere.
  std::string programDir;

  std::string cIniFile;
  std::string cUserFile;
  std::string cLastUser = "manager";
  bool lEmbargo = true;
  int nLevel = -1;
  int nMaxUsers = 100;
  bool lIsNetwork = false;
  std::string cUserDbf;
  std::string cUserDir;
  std::string cLocQdDir;
  std::string cRemQdDir;
  std::string cOldSelDir;
  std::string cFloraDir;
  std::string cPopUpDir;
  std::string cMapDir;
  std::string cIdentDir;
  bool lRebuild = false;
  std::string cOwner = "Anonymus";

private:
  bool openUsers(bool shared, bool readOnly);
  // Finds the record of `name` (trimmed, lower case) in the open users table.
  bool seekUser(const std::string& name);
  // True when the PASSWORD field of the open user table can hold `hash` whole.
  bool passwordFits(const std::string& hash);
  std::string usersDbf() const;

  struct FolderKey
  {
    const char* key;
    std::string ACCESS::*member;
    const char* defaultName;
  };
  static const std::vector<FolderKey>& folderKeys();
  void setDefaultFolders();
  bool allFoldersExist() const;
};

// The access object of the run; nullptr before start-up creates it.
ACCESS* OACCESS();
void setOACCESS(ACCESS* access);
