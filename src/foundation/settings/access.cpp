/*
 * Keeps the program's folder settings in step with the ini file, and decides on edit rights and on
 * the marker of a running session. The constructor settles cIniFile, on which the methods that
 * load and store settings rely. ProcessIniFile creates a missing file, and CheckDirs loads the
 * folders, fills gaps and derives cUserFile. Loading, defaults and saving go through the table of
 * folderKeys(). OpenLogin and CloseLogin need cLocQdDir and do nothing while it is empty.
 */
#include "foundation/settings/access.h"

#include <cstdio>
#include <filesystem>
#include <fcntl.h>
#include <unistd.h>

#include "foundation/files/file_functions.h"
#include "foundation/settings/global.h"
#include "foundation/ui/ui.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini_file.h"
#include "platform/paths/paths.h"

namespace {

// Not owned: setOACCESS just stores the pointer, and OACCESS() gives null until it has been
// called.
ACCESS* g_access = nullptr;

const char* kIniName = "qdmain.ini";
const char* kRunMarker = "qdmain.log";

} // namespace

ACCESS* OACCESS() { return g_access; }
void setOACCESS(ACCESS* access) { g_access = access; }

// Each entry ties an ini key to a member pointer and a default folder name. A folder added here is
// also loaded, given a default and saved, with no change to those loops.
const std::vector<ACCESS::FolderKey>& ACCESS::folderKeys()
{
  // The eight [Directories] keys in the order the ini file lists them.
  static const std::vector<FolderKey> keys = {
      {"UserDir", &ACCESS::cUserDir, "USERS"},     {"RemoteDir", &ACCESS::cRemQdDir, "DATA"},
      {"LocalDir", &ACCESS::cLocQdDir, "DATA"},    {"FloraDir", &ACCESS::cFloraDir, "SPECIES"},
      {"PopupDir", &ACCESS::cPopUpDir, "POPUP"},   {"MapDir", &ACCESS::cMapDir, "MAPS"},
      {"IdentDir", &ACCESS::cIdentDir, "IDENTIFY"}, {"OldSelDir", &ACCESS::cOldSelDir, "OLD_SELS"},
  };
  return keys;
}

ACCESS::ACCESS(const std::string& folder) : programDir(paths::exeDir())
{
  // A given folder is used even when it holds no ini file yet. Otherwise an ini file in the
  // configuration folder goes before the one in the base folder.
  if (!folder.empty()) {
    cIniFile = paths::join(paths::resolve(paths::fromDos(folder)), kIniName);
    return;
  }
  const std::string inConfig = paths::resolve(paths::configDir() + kIniName);
  if (paths::isFile(inConfig))
    cIniFile = inConfig;
  else
    cIniFile = paths::resolve(BaseDir(programDir) + kIniName);
}

std::string ACCESS::BaseDir(const std::string& programDir) const { return paths::baseDir(programDir); }

std::string ACCESS::InstallationDir() const
{
  const std::string iniFolder = paths::folderOf(cIniFile);
  // An ini file in the configuration folder says nothing about where the installation is, so the
  // base folder is used; anywhere else the ini file's own folder counts.
  const bool own = iniFolder.empty() || iniFolder == paths::withSlash(paths::resolve(paths::configDir()));
  return paths::fromDisk(paths::withSlash(own ? BaseDir(programDir) : iniFolder));
}

void ACCESS::ProcessIniFile()
{
  // A rewrite that a crash interrupted leaves its temporary file beside the ini file.
  IniFile::removeLeftovers(cIniFile);
  IniFile ini(cIniFile);
  if (paths::isFile(cIniFile)) {
    cLastUser = ini.get("User", "Last_user", cLastUser);
    return;
  }
  // A new file is filled from the current members; folders that are still empty are stored empty,
  // which CheckDirs treats as not set.
  ini.set("User", "Last_user", cLastUser);
  ini.set("Forms", "Global_Form", "");
  for (const FolderKey& k : folderKeys())
    ini.set("Directories", k.key, this->*k.member);
}

bool ACCESS::EnterPassword()
{
  nLevel = 0;
  return true;
}

// Overwrites all the folders of the table, including those already set.
void ACCESS::setDefaultFolders()
{
  const std::string base = BaseDir(programDir);
  for (const FolderKey& k : folderKeys())
    this->*k.member = paths::resolve(base + k.defaultName) + "/";
}

// The folders for old selections and identification may be missing without making the answer
// false.
bool ACCESS::allFoldersExist() const
{
  for (const FolderKey& k : folderKeys())
    if (k.member != &ACCESS::cOldSelDir && k.member != &ACCESS::cIdentDir && !paths::isDir(this->*k.member))
      return false;
  return true;
}

void ACCESS::CheckDirs()
{
  IniFile ini(cIniFile);
  for (const FolderKey& k : folderKeys())
    this->*k.member = paths::fromDos(ini.get("Directories", k.key));
  // An installation's own user table in the base folder serves when no user folder is set.
  const std::string baseUsers = BaseDir(programDir) + "USERS/";
  if (cUserDir.empty() && paths::isFile(baseUsers + "USERS.DBF")) {
    cUserDir = paths::withSlash(paths::resolve(baseUsers));
    // Stored just when a local folder is set; without one the branch below is taken, where the
    // defaults may replace this value.
    if (!cLocQdDir.empty())
      ini.set("Directories", "UserDir", cUserDir);
  }
  // One empty folder among these five is enough: off the network all the folders then get their
  // defaults, which are saved if they exist. On a network the values stay as read and the dialog
  // asks for them.
  if (cLocQdDir.empty() || cRemQdDir.empty() || cFloraDir.empty() || cMapDir.empty() || cIdentDir.empty()) {
    if (!lIsNetwork)
      setDefaultFolders();
    if (!lIsNetwork && allFoldersExist())
      Save2Ini();
    else if (dirDialog)
      dirDialog(false);
  } else {
    VALIDDIR(cLocQdDir, false);
    VALIDDIR(cOldSelDir, false);
  }
  // The folders are held as the program holds names: in its code page.
  for (const FolderKey& k : folderKeys())
    this->*k.member = paths::withSlash(paths::fromDisk(paths::resolve(this->*k.member)));
  // Built last, because the loop above gives cUserDir its final form and closing slash.
  cUserFile = cUserDir + "users";
}

bool ACCESS::Save2Ini()
{
  IniFile ini(cIniFile);
  bool written = true;
  // set() stands before `written` so that it still runs after a failure; the other way round, one
  // failed key would skip the rest.
  for (const FolderKey& k : folderKeys())
    written = ini.set("Directories", k.key, this->*k.member) && written;
  if (written && paths::isFile(cIniFile))
    return true;
  ui().alert("Unable to store the file 'QDMAIN.INI'.\nMake sure you have create and write permission in the folder '" +
             paths::folderOf(cIniFile) + "'");
  return false;
}

namespace {

std::string trimmedFolder(const std::string& folder) { return paths::withSlash(xbase_text::trim(folder)); }

} // namespace

ACCESS::Folders ACCESS::DirDialogValues() const
{
  // Every default lies below the installation's base folder.
  const std::string base = BaseDir(programDir);
  // With the base folder /opt/x/ an empty cMapDir is offered as /opt/x/MAPS/; a folder already set
  // is kept.
  auto orDefault = [&](const std::string& value, const char* name) {
    return value.empty() ? base + name + "/" : value;
  };
  return {orDefault(cLocQdDir, "DATA"),    orDefault(cRemQdDir, "DATA"), orDefault(cFloraDir, "SPECIES"),
          orDefault(cPopUpDir, "POPUP"),   orDefault(cUserDir, "USERS"), orDefault(cMapDir, "MAPS"),
          orDefault(cIdentDir, "IDENTIFY")};
}

// Returns the position of the first blank or invalid folder, counted from 1, or 0 when there is
// none: a blank third entry gives 3.
int ACCESS::ValidAllDir(const std::vector<std::string>& folders) const
{
  for (size_t i = 0; i < folders.size(); ++i) {
    const std::string folder = xbase_text::trim(folders[i]);
    if (folder.empty() || !VALIDDIR(paths::fromDos(folder)))
      return static_cast<int>(i) + 1;
  }
  return 0;
}

void ACCESS::ApplyDirDialog(const Folders& folders)
{
  // Set first, since the remote folder off the network and the old selections folder are both
  // derived from it.
  cLocQdDir = trimmedFolder(folders.local);
  cRemQdDir = lIsNetwork ? trimmedFolder(folders.remote) : cLocQdDir;
  cFloraDir = trimmedFolder(folders.species);
  cPopUpDir = trimmedFolder(folders.popup);
  cUserDir = trimmedFolder(folders.user);
  cMapDir = trimmedFolder(folders.map);
  cIdentDir = trimmedFolder(folders.ident);
  // The old selections live in OLD_SELS beside the local database folder.
  cOldSelDir = paths::folderOf(paths::withoutSlash(cLocQdDir)) + "OLD_SELS/";
  // With an error code create_directories does not throw, so the settings are saved even when the
  // folder cannot be made.
  std::error_code ec;
  std::filesystem::create_directories(paths::toDisk(cOldSelDir), ec);
  cUserFile = cUserDir + "users";
  Save2Ini();
}

bool ACCESS::ChangeTempDir(const std::string& folder)
{
  const std::string root = trimmedFolder(paths::fromDos(folder));
  if (root.empty())
    return false;
  // The run works in a private folder below the root, while the ini file keeps the root itself.
  // Both early returns leave the settings unchanged.
  const std::string dir = paths::privateTempDirIn(root);
  if (dir.empty())
    return false;
  if (GLOBAL* g = OGLOBAL())
    g->cTempDir = dir;
  // The result tells whether the ini file took the value; cTempDir has been changed by then.
  return IniFile(cIniFile).set("Directories", "Tempdir", root);
}

bool ACCESS::AllowEdit(const std::string& databaseName, const std::string& area) const
{
  // Both names are put in upper case, so case does not matter in the comparisons below.
  const std::string name = codepage::upper(databaseName);
  const std::string rights = codepage::upper(cUserDbf);
  if (lIsNetwork) {
    if (area == "P")
      return true;
    if (nLevel == 0 || nLevel == 1)
      return true;
    // On a network cUserDbf may hold several names: with "FLORA MOSS" level 2 may edit MOSS. Off
    // the network the whole text must equal the database name, so the same value refuses it.
    return nLevel == 2 && !rights.empty() && rights.find(name) != std::string::npos;
  }
  if (nLevel == 0 || nLevel == 1)
    return true;
  return nLevel == 2 && rights == name;
}

void ACCESS::OpenLogin()
{
  if (cLocQdDir.empty())
    return;
  const std::string marker = cLocQdDir + kRunMarker;
  // Must be tested before the open below, which creates the file. A marker already there means an
  // earlier session did not get to CloseLogin.
  lRebuild = paths::isFile(marker);
  const int fd = ::open(paths::resolve(marker).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // A marker that cannot be created does not stop the login.
  if (fd >= 0)
    ::close(fd);
}

void ACCESS::CloseLogin()
{
  // Removing the marker lets the next OpenLogin leave lRebuild false; cLocQdDir must still be the
  // folder OpenLogin used.
  if (!cLocQdDir.empty())
    std::remove(paths::resolve(cLocQdDir + kRunMarker).c_str());
}
