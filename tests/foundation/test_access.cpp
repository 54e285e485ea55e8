/*
 * Checks how ACCESS finds its ini file, fills and applies its folder settings, and decides who may
 * edit a database. Tests build an ACCESS on a temporary folder, drive it through its public
 * methods, then read the outcome both from its fields and from the ini file on disk. TestUi queues
 * the answers to questions beforehand and records what was shown, so an answer must be set before
 * the call that asks. The environment variable and the GLOBAL pointer outlive a test and are put
 * back by the code that changes them.
 */
#include "foundation/settings/access.h"

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "foundation/settings/global.h"
#include "platform/ini/ini_file.h"
#include "platform/paths/paths.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace fs = std::filesystem;

namespace {

// Points XDG_CONFIG_HOME at a folder for the life of the object.
class ConfigHome
{
public:
  // The old value is copied into m_old, because the pointer from getenv may no longer be valid
  // once setenv has run.
  explicit ConfigHome(const std::string& folder)
  {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    m_had = old != nullptr;
    if (old)
      m_old = old;
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  }
  ~ConfigHome()
  {
    if (m_had)
      setenv("XDG_CONFIG_HOME", m_old.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }

private:
  // Tells a variable that was unset from one set to an empty text, so that the destructor can
  // restore either state exactly.
  bool m_had = false;
  std::string m_old;
};

} // namespace

TEST(Access, IniFileLocation)
{
  // Declared before ConfigHome, so it is destroyed after it: the environment stops pointing at the
  // folder before the folder object goes.
  TempDir dir;
  ConfigHome home(dir.path() + "config");
  // A folder given on the command line holds the ini file, found without regard to case.
  dir.write("Install/x", "");
  // The argument says "install" while the folder on disk is "Install"; the path comes back in the
  // spelling found on disk, with the default file name added although no ini file exists there
  // yet.
  EXPECT_EQ(ACCESS(dir.path() + "install").cIniFile, dir.path() + "Install/qdmain.ini");
  // Otherwise the configuration folder, when the file exists there ...
  EXPECT_EQ(ACCESS().cIniFile, paths::baseDir(paths::exeDir()) + "qdmain.ini");
  dir.write("config/quadrell/QDMAIN.INI", "[User]\r\n");
  EXPECT_EQ(ACCESS().cIniFile, dir.path() + "config/quadrell/QDMAIN.INI");
}

// ProcessIniFile writes a missing ini file from the current fields, so a cLocQdDir set beforehand
// ends up as LocalDir. The order of the keys is checked as well as their presence.
TEST(Access, MissingIniFileIsCreatedWithItsFolderKeys)
{
  TempDir dir;
  ACCESS access(dir.path());
  access.cLocQdDir = "/data/local/";
  access.ProcessIniFile();
  const IniFile ini(access.cIniFile);
  EXPECT_EQ(ini.get("User", "Last_user"), "manager");
  EXPECT_TRUE(ini.has("Forms", "Global_Form"));
  EXPECT_EQ(ini.keys("Directories"), (std::vector<std::string>{"UserDir", "RemoteDir", "LocalDir", "FloraDir",
                                                               "PopupDir", "MapDir", "IdentDir", "OldSelDir"}));
  EXPECT_EQ(ini.get("Directories", "LocalDir"), "/data/local/");
  // Changed through a separate IniFile, so "anna" can reach the second ACCESS only from the disk;
  // it also shows that an existing file is read and not overwritten with "manager".
  IniFile(access.cIniFile).set("User", "Last_user", "anna");
  ACCESS again(dir.path());
  again.ProcessIniFile();
  EXPECT_EQ(again.cLastUser, "anna");
}

// ApplyDirDialog trims blanks and ends each folder with a slash before storing it in the fields
// and the ini file: "  .../Veg/Data  " becomes ".../Veg/Data/". The old selections folder is
// derived from the parent of the local one, hence ".../Veg/OLD_SELS/", and is created on the spot.
TEST(Access, DirDialogKeepsTypedFoldersAndPutsOldSelectionsBesideTheLocalFolder)
{
  TempDir dir;
  GLOBAL global;
  setOGLOBAL(&global);
  ACCESS access(dir.path());
  ACCESS::Folders f = access.DirDialogValues();
  EXPECT_EQ(f.local, paths::baseDir(paths::exeDir()) + "DATA/");
  f.local = "  " + dir.path() + "Veg/Data  ";
  // Differs from the local folder on purpose: without a network the remote folder typed here is
  // dropped and the local one takes its place.
  f.remote = dir.path() + "elsewhere";
  f.species = dir.path() + "Species";
  f.popup = dir.path() + "Popup/";
  f.user = dir.path() + "Users";
  access.ApplyDirDialog(f);
  EXPECT_EQ(access.cLocQdDir, dir.path() + "Veg/Data/");
  EXPECT_EQ(access.cRemQdDir, access.cLocQdDir);  // single-user installation
  EXPECT_EQ(access.cOldSelDir, dir.path() + "Veg/OLD_SELS/");
  EXPECT_TRUE(fs::is_directory(access.cOldSelDir));
  EXPECT_EQ(access.cUserFile, dir.path() + "Users/users");
  EXPECT_EQ(IniFile::read(access.cIniFile, "Directories", "FloraDir"), dir.path() + "Species/");

  EXPECT_FALSE(access.ChangeTempDir(dir.path() + "scratch"));  // not there
  dir.write("scratch/keep.txt", "");
  EXPECT_TRUE(access.ChangeTempDir(dir.path() + "scratch"));
  // The working folder is a subfolder carrying the user's name, whereas the ini file keeps the
  // folder as chosen. Storing the subfolder would nest one level deeper at each start.
  EXPECT_EQ(global.cTempDir, dir.path() + "scratch/quadrell-" + paths::userName() + "/");
  EXPECT_EQ(IniFile::read(access.cIniFile, "Directories", "Tempdir"), dir.path() + "scratch/");
  EXPECT_FALSE(access.ChangeTempDir("   "));
  // The global object lives on this test's stack, so the shared pointer must be cleared before it
  // goes out of scope.
  setOGLOBAL(nullptr);
}

// Each row gives one combination of installation, level and database list. In the single-user rows
// levels 0 and 1 may edit whatever the list says, level 2 needs its own database (compared without
// regard to case) and level 3 is refused even when the name matches.
TEST(Access, AllowEditByLevelAndInstallation)
{
  struct Case
  {
    bool network;
    int level;
    const char* userDbf;
    const char* database;
    const char* area;
    bool allowed;
  };
  const Case cases[] = {
      {false, 0, "", "Heide", "", true},
      {false, 1, "", "Heide", "", true},
      {false, 2, "HEIDE", "heide", "", true},
      {false, 2, "HEI", "Heide", "", false},        // single user: the name must be equal
      {false, 2, "HEIDE,DUIN", "Heide", "", false},
      {false, 3, "HEIDE", "Heide", "", false},
      {true, 2, "HEIDE,DUIN", "Duin", "C", true},    // network: contained in the text
      {true, 2, "", "Duin", "C", false},
      {true, 4, "", "Duin", "P", true},              // the private area is always editable
      {true, 3, "DUIN", "Duin", "C", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.userDbf) + " / " + c.database);
    ACCESS a;
    a.lIsNetwork = c.network;
    a.nLevel = c.level;
    a.cUserDbf = c.userDbf;
    EXPECT_EQ(a.AllowEdit(c.database, c.area), c.allowed);
  }
}

TEST(Access, CheckDirsOpensTheFolderDialogOnlyWhenDefaultsAreMissing)
{
  TempDir dir;
  TestUi ui;
  const std::string base = paths::baseDir(paths::exeDir());
  // CheckDirs looks for default folders beside the program, outside the temporary folder. If USERS
  // existed there the dialog might not be asked, so the test stops here instead of failing later
  // for an unclear reason.
  ASSERT_FALSE(paths::isDir(base + "USERS")) << "the default folders must not exist for this test";

  // Missing folder keys and missing default folders: the dialog is asked, at start-up.
  ACCESS access(dir.path());
  access.ProcessIniFile();
  std::vector<bool> calls;
  // Stands in for the real dialog: it starts from DirDialogValues and hands its result to
  // ApplyDirDialog itself, since CheckDirs passes only the reload flag, false at start-up.
  access.dirDialog = [&](bool reload) {
    calls.push_back(reload);
    EXPECT_EQ(access.DirDialogValues().local, base + "DATA/") << "the dialog starts on the defaults";
    ACCESS::Folders f = access.DirDialogValues();
    f.local = dir.path() + "Data";
    access.ApplyDirDialog(f);
  };
  access.CheckDirs();
  EXPECT_EQ(calls, std::vector<bool>{false});
  EXPECT_EQ(access.cLocQdDir, dir.path() + "Data/");
  EXPECT_EQ(IniFile::read(access.cIniFile, "Directories", "LocalDir"), dir.path() + "Data/");

  // Every key set: no dialog; the local and old-selections folders are made without asking.
  calls.clear();
  // Written behind the back of the ACCESS object, which still holds the OLD_SELS folder derived
  // from Data. The Sels folder can therefore appear only if CheckDirs reads the ini file again.
  IniFile(access.cIniFile).set("Directories", "OldSelDir", dir.path() + "Sels/");
  access.CheckDirs();
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(fs::is_directory(dir.path() + "Data"));
  EXPECT_TRUE(fs::is_directory(dir.path() + "Sels"));
  EXPECT_TRUE(ui.shown().empty());
}

TEST(Access, CheckDirsTakesTheBaseFoldersUserTableWhenNoUserFolderIsSet)
{
  // Both outcomes are run: with USERS/USERS.DBF in the base folder its folder is adopted and
  // written to the ini file; without it UserDir stays empty and the user file is plain "users".
  for (const bool tablePresent : {true, false}) {
    SCOPED_TRACE(tablePresent);
    TempDir dir;
    TestUi ui;
    ACCESS access(dir.path());
    // The base folder is derived from the program folder by leaving off "bin/", which makes the
    // temporary folder the base. It must be set before CheckDirs runs.
    access.programDir = dir.path() + "bin/";
    if (tablePresent)
      dir.write("USERS/USERS.DBF", "");
    IniFile ini(access.cIniFile);
    // Gives the other seven folder keys a value, so that UserDir is the one setting left open.
    for (const char* key : {"RemoteDir", "LocalDir", "FloraDir", "PopupDir", "MapDir", "IdentDir", "OldSelDir"})
      ini.set("Directories", key, dir.path() + key + "/");
    ini.set("Directories", "UserDir", "");
    access.CheckDirs();
    EXPECT_EQ(access.cUserDir, tablePresent ? dir.path() + "USERS/" : std::string());
    EXPECT_EQ(IniFile::read(access.cIniFile, "Directories", "UserDir"), tablePresent ? dir.path() + "USERS/" : "");
    EXPECT_EQ(access.cUserFile, access.cUserDir + "users");
  }
}

// ValidAllDir returns the position counted from 1 of the first folder that fails, or 0 when none
// does. Blanks around a path are ignored, and a missing folder is offered for creation.
TEST(Access, ValidAllDirGivesTheFirstFailingPosition)
{
  TempDir dir;
  TestUi ui;
  ACCESS access(dir.path());
  dir.write("a/x", "");
  // A plain file, so that "file/sub" below can never be made into a folder.
  dir.write("file", "");
  EXPECT_EQ(access.ValidAllDir({dir.path() + "a", "  " + dir.path() + "a/  "}), 0);
  EXPECT_EQ(access.ValidAllDir({dir.path() + "a", "   "}), 2) << "an empty folder fails without a question";
  ui.answerNo();
  // The refused folder stands second, so 2 is returned. The single question counted next also
  // proves that the empty folder before it asked nothing.
  EXPECT_EQ(access.ValidAllDir({dir.path() + "a", dir.path() + "new", dir.path() + "a"}), 2);
  EXPECT_EQ(ui.texts("yesno").size(), 1u);
  ui.answerYes();
  EXPECT_EQ(access.ValidAllDir({dir.path() + "new"}), 0);
  EXPECT_TRUE(fs::is_directory(dir.path() + "new"));
  ui.answerYes();
  EXPECT_EQ(access.ValidAllDir({dir.path() + "a", dir.path() + "file/sub"}), 2) << "cannot be created";
  // The last yes was used up: the question is asked first, and the failure to create the folder
  // comes after it.
  EXPECT_TRUE(ui.allAnswersUsed());
}

TEST(Access, Save2IniReportsAnIniFileThatCannotBeWritten)
{
  TempDir dir;
  TestUi ui;
  // The folder does not exist, and Save2Ini reports that instead of creating it.
  ACCESS access(dir.path() + "gone");
  EXPECT_FALSE(access.Save2Ini());
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Unable to store the file 'QDMAIN.INI'.\nMake sure you have "
                                                        "create and write permission in the folder '" +
                                                        dir.path() + "gone/'"});
  ACCESS fine(dir.path());
  EXPECT_TRUE(fine.Save2Ini());
  // The count is still the one alert from the failed save, so the successful save showed nothing.
  EXPECT_EQ(ui.texts("alert").size(), 1u);
}
