#include <filesystem>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QTest>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/settings/gui/access_dialogs.h"
#include "foundation/settings/gui/change_password_dialog.h"
#include "foundation/settings/gui/change_temp_dir_dialog.h"
#include "foundation/settings/gui/define_directories_dialog.h"
#include "foundation/settings/gui/edit_user_nonet_dialog.h"
#include "foundation/settings/gui/management_users_dialog.h"
#include "foundation/tables/opendbase.h"
#include "foundation/ui/terminate.h"
#include "foundation/tables/workspace.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini_file.h"
#include "platform/paths/paths.h"
#include "modal.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace fs = std::filesystem;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

class Settings : public ::testing::Test
{
protected:
  void SetUp() override
  {
    setOGLOBAL(&global);
    setOACCESS(&access);
  }
  void TearDown() override
  {
    Workspace::instance().closeAll();
    setOACCESS(nullptr);
    setOGLOBAL(nullptr);
    setTerminateHandler({});
  }

  TempDir dir;
  TestUi ui;
  GLOBAL global;
  ACCESS access{dir.path()};
};

TEST_F(Settings, DirDialogControlsAndTheirEnabling)
{
  struct Case
  {
    bool network;
    bool reload;
  };
  for (const Case c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
    SCOPED_TRACE(testing::Message() << "network " << c.network << " reload " << c.reload);
    access.lIsNetwork = c.network;
    DefineDirectoriesDialog dialog(access, c.reload);
    for (const char* edit : {"c104", "c105", "c106", "c108", "c116"}) {
      auto* e = child<QLineEdit>(&dialog, edit);
      ASSERT_NE(e, nullptr) << edit;
      EXPECT_EQ(e->text(), e->text().trimmed()) << "shown without the padding of the stored value";
      EXPECT_EQ(e->maxLength(), 160) << "takes up to the stored width";
    }
    for (const char* button : {"c110", "c111", "c112", "c113", "c117"}) {
      auto* b = child<QToolButton>(&dialog, button);
      ASSERT_NE(b, nullptr) << button;
      EXPECT_EQ(b->toolTip(), "Select a directory");
      EXPECT_FALSE(b->icon().isNull());
    }
    EXPECT_TRUE(child<QToolButton>(&dialog, "c110")->isEnabled());
    EXPECT_EQ(child<QToolButton>(&dialog, "c111")->isEnabled(), c.network);
    for (const char* button : {"c112", "c113", "c117"})
      EXPECT_EQ(child<QToolButton>(&dialog, button)->isEnabled(), !c.reload) << button;
    ASSERT_TRUE(child<QPushButton>(&dialog, "c1") && child<QPushButton>(&dialog, "c2"));
    child<QPushButton>(&dialog, "c998")->click();
  }
  EXPECT_EQ(ui.texts("help"), std::vector<std::string>(4, "73"));
}

TEST_F(Settings, DirDialogFolderButtonFillsItsField)
{
  DefineDirectoriesDialog dialog(access, false);
  ui.answerText(dir.path() + "Chosen");
  child<QToolButton>(&dialog, "c112")->click();
  EXPECT_EQ(dialog.folders().species, dir.path() + "Chosen");
  ui.answerCancel();
  child<QToolButton>(&dialog, "c112")->click();
  EXPECT_EQ(dialog.folders().species, dir.path() + "Chosen") << "Cancel keeps the field";
}

TEST_F(Settings, DirDialogStaysOpenOnTheFailingFolder)
{
  struct Case
  {
    const char* field;  // the folder refused; nullptr: the map folder, which has no field
    const char* focused;
  };
  const Case cases[] = {{"c104", "c104"}, {"c106", "c106"}, {"c116", "c116"}, {nullptr, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field ? c.field : "map");
    for (const char* name : {"local", "species", "popup", "users", "maps", "ident"})
      fs::create_directories(dir.path() + name);
    access.cLocQdDir = access.cRemQdDir = dir.path() + "local/";
    access.cFloraDir = dir.path() + "species/";
    access.cPopUpDir = dir.path() + "popup/";
    access.cUserDir = dir.path() + "users/";
    access.cMapDir = dir.path() + (c.field ? "maps/" : "missing/");
    access.cIdentDir = dir.path() + "ident/";
    DefineDirectoriesDialog dialog(access, true);
    dialog.show();
    if (c.field)
      child<QLineEdit>(&dialog, c.field)->setText(q(dir.path() + "missing"));
    ui.answerNo();  // do not create it
    child<QPushButton>(&dialog, "c1")->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    if (c.focused) {
      EXPECT_EQ(dialog.focusWidget(), child<QLineEdit>(&dialog, c.focused));
    }
    EXPECT_EQ(ui.texts("yesno").back(), "Directory " + dir.path() + "missing" + " does not exist. Create?");
    EXPECT_FALSE(fs::exists(dir.path() + "missing"));
  }
}

TEST_F(Settings, RunDirDialogSavesAndRereadsTheDatabases)
{
  for (const char* name : {"Veg/Data", "species", "popup", "users"})
    fs::create_directories(dir.path() + name);
  access.cMapDir = access.cIdentDir = dir.path();
  global.aDbfNames.push_back(DbEntry{});
  onModal<DefineDirectoriesDialog>([&](DefineDirectoriesDialog* d) {
    child<QLineEdit>(d, "c104")->setText(q(dir.path() + "Veg/Data"));
    child<QLineEdit>(d, "c105")->setText(q(dir.path() + "Veg/Data"));
    child<QLineEdit>(d, "c106")->setText(q(dir.path() + "species"));
    child<QLineEdit>(d, "c108")->setText(q(dir.path() + "popup"));
    child<QLineEdit>(d, "c116")->setText(q(dir.path() + "users  "));
    child<QPushButton>(d, "c1")->click();
  });
  ASSERT_TRUE(runDirDialog(true));
  EXPECT_EQ(access.cLocQdDir, dir.path() + "Veg/Data/");
  EXPECT_EQ(access.cUserDir, dir.path() + "users/");
  EXPECT_EQ(access.cOldSelDir, dir.path() + "Veg/OLD_SELS/");
  EXPECT_EQ(IniFile::read(access.cIniFile, "Directories", "PopupDir"), dir.path() + "popup/");
  EXPECT_TRUE(global.aDbfNames.empty()) << "the known databases were read again from the new folder";
}

TEST_F(Settings, CancellingTheDirDialogEndsTheProgramOnlyAtStartUp)
{
  int terminated = 0;
  setTerminateHandler([&] { ++terminated; });
  for (const bool reload : {true, false}) {
    onModal<DefineDirectoriesDialog>([](DefineDirectoriesDialog* d) { child<QPushButton>(d, "c2")->click(); });
    EXPECT_FALSE(runDirDialog(reload));
    EXPECT_EQ(terminated, reload ? 0 : 1);
  }
  EXPECT_FALSE(paths::isFile(access.cIniFile)) << "nothing written";
}

TEST_F(Settings, CheckDirsOpensTheInstalledDialogAtStartUp)
{
  const std::string base = paths::baseDir(paths::exeDir());
  // The build folder of the tests holds a folder "maps" of its own (the maps
  // tests): only the folders before it in the dialog's check must be missing.
  ASSERT_FALSE(paths::isDir(base + "USERS") || paths::isDir(base + "DATA"));
  const bool mapsBefore = paths::isDir(base + "MAPS");
  int terminated = 0;
  setTerminateHandler([&] { ++terminated; });
  access.ProcessIniFile();
  installAccessDialogs(access);
  fs::create_directories(dir.path() + "mine");
  onModal<DefineDirectoriesDialog>([&](DefineDirectoriesDialog* d) {
    EXPECT_EQ(d->folders().local, base + "DATA/") << "the defaults are offered";
    EXPECT_TRUE(child<QToolButton>(d, "c117")->isEnabled()) << "not opened for reloading";
    for (const char* field : {"c104", "c105", "c106", "c108", "c116"})
      child<QLineEdit>(d, field)->setText(q(dir.path() + "mine"));
    ui.answerNo();  // the default map folder is not created
    child<QPushButton>(d, "c1")->click();
    EXPECT_TRUE(d->isVisible());
    child<QPushButton>(d, "c2")->click();
  });
  access.CheckDirs();
  EXPECT_EQ(terminated, 1);
  EXPECT_TRUE(ui.allAnswersUsed());
  EXPECT_EQ(paths::isDir(base + "MAPS"), mapsBefore) << "not created";
}

TEST_F(Settings, ChangeTempDirTakesTheChosenRoot)
{
  fs::create_directories(dir.path() + "scratch");
  ChangeTempDirDialog check("x");
  ASSERT_TRUE(child<QLineEdit>(&check, "c104") && child<QToolButton>(&check, "c110"));
  EXPECT_EQ(child<QToolButton>(&check, "c110")->toolTip(), "Select a directory");
  for (const bool save : {false, true}) {
    onModal<ChangeTempDirDialog>([&](ChangeTempDirDialog* d) {
      ui.answerText(dir.path() + "scratch");
      child<QToolButton>(d, "c110")->click();
      child<QPushButton>(d, save ? "c1" : "c2")->click();
    });
    EXPECT_EQ(runChangeTempDir(), save);
  }
  EXPECT_EQ(global.cTempDir, dir.path() + "scratch/quadrell-" + paths::userName() + "/");
  EXPECT_EQ(IniFile::read(access.cIniFile, "Directories", "Tempdir"), dir.path() + "scratch/");
}

class UserDialogs : public Settings
{
protected:
  void SetUp() override
  {
    Settings::SetUp();
    retryTiming() = {1, 1, 1, 1};
    access.nLevel = 0;
    access.cUserDir = dir.path() + "USERS/";
    access.cUserFile = access.cUserDir + "users";
    fs::create_directories(access.cUserDir);
    ASSERT_TRUE(access.CreateUsersTable(access.cUserFile + ".dbf"));
    for (const auto& [name, level] : {std::pair{"Jan", 3}, std::pair{"Anna", 2}}) {
      ACCESS::UserRecord u;
      u.name = name;
      u.level = level;
      u.database = level == 2 ? "Heide" : "";
      ASSERT_TRUE(access.SaveUser(u, true));
    }
  }
  void TearDown() override
  {
    retryTiming() = {};
    Settings::TearDown();
  }
};

TEST_F(UserDialogs, EditUserControlsFollowTheLevel)
{
  ACCESS::UserRecord anna;
  ASSERT_TRUE(access.LoadUser("anna", anna));
  EditUserNonetDialog dialog(access, anna, false);
  auto* name = child<QLineEdit>(&dialog, "c101");
  auto* database = child<QLineEdit>(&dialog, "c103");
  auto* embargo = child<QCheckBox>(&dialog, "c104");
  ASSERT_TRUE(name && database && embargo && child<QPushButton>(&dialog, "c998"));
  EXPECT_FALSE(name->isEnabled());
  EXPECT_EQ(embargo->text(), "Allow selection of embargo data");
  EXPECT_TRUE(child<QRadioButton>(&dialog, "c108")->isChecked());
  EXPECT_EQ(child<QRadioButton>(&dialog, "c107")->text(), "Edit and export permission for all databases");
  EXPECT_EQ(child<QRadioButton>(&dialog, "c111")->text(), "No edit permission, no export permission");
  EXPECT_TRUE(database->isEnabled());
  EXPECT_EQ(database->text().trimmed(), "Heide");

  struct Step
  {
    const char* radio;
    bool databaseEnabled;
    bool embargoEnabled;
  };
  for (const Step& s : {Step{"c109", false, true}, Step{"c108", true, true}, Step{"c111", false, false},
                        Step{"c107", false, true}}) {
    SCOPED_TRACE(s.radio);
    embargo->setChecked(true);
    child<QRadioButton>(&dialog, s.radio)->click();
    EXPECT_EQ(database->isEnabled(), s.databaseEnabled);
    EXPECT_EQ(embargo->isEnabled(), s.embargoEnabled);
    EXPECT_EQ(embargo->isChecked(), std::string(s.radio) != "c111") << "level 4 clears the embargo right";
  }
  EXPECT_TRUE(database->text().trimmed().isEmpty()) << "level 1 empties the database";
  EXPECT_EQ(dialog.user().level, 1);
  child<QPushButton>(&dialog, "c998")->click();
  EXPECT_EQ(ui.texts("help"), std::vector<std::string>{"72"});

  ACCESS::UserRecord manager;
  manager.name = "Manager";
  manager.level = 0;
  EditUserNonetDialog managerDialog(access, manager, false);
  for (const char* radio : {"c107", "c108", "c109", "c111"})
    EXPECT_FALSE(child<QRadioButton>(&managerDialog, radio)->isEnabled()) << radio;
  EXPECT_FALSE(child<QCheckBox>(&managerDialog, "c104")->isEnabled()) << "no EMBARGO field known";
}

TEST_F(UserDialogs, ManagementAddsEditsAndDeletesUsers)
{
  onModal<ManagementUsersDialog>([&](ManagementUsersDialog* d) {
    auto* list = child<QListWidget>(d, "c101");
    EXPECT_EQ(d->names(), (std::vector<std::string>{"Anna", "Jan"})) << "sorted, without the manager";
    EXPECT_TRUE(child<QPushButton>(d, "c102")->isEnabled());
    list->setCurrentItem(nullptr);
    child<QPushButton>(d, "c103")->click();
    EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Select user first"});
    // New: a name in use is refused and the dialog stays; then a fresh name is saved.
    onModal<EditUserNonetDialog>([&](EditUserNonetDialog* e) {
      auto* name = child<QLineEdit>(e, "c101");
      EXPECT_TRUE(name->isEnabled());
      EXPECT_EQ(name->text(), "");
      EXPECT_EQ(name->maxLength(), 20);
      name->setText("jan");
      child<QPushButton>(e, "c1")->click();
      EXPECT_TRUE(e->isVisible());
      EXPECT_EQ(ui.texts("alert").back(), "Name already in use");
      name->setText("Bert");
      child<QRadioButton>(e, "c108")->click();
      child<QLineEdit>(e, "c103")->setText("Duin");
      child<QPushButton>(e, "c1")->click();
    });
    child<QPushButton>(d, "c102")->click();
    EXPECT_EQ(d->names(), (std::vector<std::string>{"Anna", "Bert", "Jan"}));
    // Double click edits: Jan gets level 4.
    onModal<EditUserNonetDialog>([&](EditUserNonetDialog* e) {
      EXPECT_EQ(child<QLineEdit>(e, "c101")->text().trimmed(), "Jan");
      child<QRadioButton>(e, "c111")->click();
      child<QPushButton>(e, "c1")->click();
    });
    emit list->itemDoubleClicked(list->findItems("Jan", Qt::MatchExactly).front());
    // Delete Anna after the question.
    list->setCurrentItem(list->findItems("Anna", Qt::MatchExactly).front());
    ui.answerYes();
    child<QPushButton>(d, "c104")->click();
    EXPECT_EQ(d->names(), (std::vector<std::string>{"Bert", "Jan"}));
    child<QPushButton>(d, "c111")->click();
  });
  runManageUsers();

  std::vector<std::string> names;
  ASSERT_TRUE(access.UserNames(names));
  EXPECT_EQ(names, (std::vector<std::string>{"Bert", "Jan"}));
  ACCESS::UserRecord bert, jan;
  ASSERT_TRUE(access.LoadUser("bert", bert) && access.LoadUser("jan", jan));
  EXPECT_EQ(bert.level, 2);
  EXPECT_EQ(bert.database, "Duin");
  EXPECT_EQ(jan.level, 4);
  EXPECT_FALSE(jan.embargo);
  EXPECT_EQ(ui.texts("yesno"), std::vector<std::string>{"Delete user ANNA?"});
  EXPECT_TRUE(ui.allAnswersUsed());
}

TEST_F(UserDialogs, NewIsDisabledAtTheUserLimitAndOthersThanTheManagerGetNoDialog)
{
  access.nMaxUsers = 2;
  onModal<ManagementUsersDialog>([](ManagementUsersDialog* d) {
    EXPECT_FALSE(child<QPushButton>(d, "c102")->isEnabled());
    child<QPushButton>(d, "c998")->click();
    child<QPushButton>(d, "c111")->click();
  });
  runManageUsers();
  EXPECT_EQ(ui.texts("help"), std::vector<std::string>{"56"});
  access.nLevel = 1;
  runManageUsers();  // returns at once: no dialog to close
}

TEST_F(UserDialogs, ChangePasswordChecksBothEntries)
{
  ACCESS::UserRecord u;
  u.name = "Kees";
  ASSERT_TRUE(access.SaveUser(u, true));
  ASSERT_TRUE(access.ChangePassword("Kees", "first secret"));
  struct Case
  {
    const char* oldPassword;
    const char* newPassword;
    const char* alert;  // nullptr: accepted
  };
  const Case cases[] = {
      {"wrong", "other secret", "Wrong password"},
      {"first secret", "first secret", "New password not correct"},
      {"first secret", "kees", "New password not correct"},
      {"first secret", "   ", "New password not correct"},
      {"first secret", "second secret", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.newPassword);
    ui.clear();
    onModal<ChangePasswordDialog>([&](ChangePasswordDialog* d) {
      auto* oldEntry = child<QLineEdit>(d, "c101");
      auto* newEntry = child<QLineEdit>(d, "c102");
      EXPECT_EQ(oldEntry->echoMode(), QLineEdit::Password);
      EXPECT_EQ(newEntry->echoMode(), QLineEdit::Password);
      EXPECT_EQ(newEntry->maxLength(), 20);
      oldEntry->setText(c.oldPassword);
      newEntry->setText(c.newPassword);
      child<QPushButton>(d, "c1")->click();
      if (c.alert) {
        EXPECT_TRUE(d->isVisible());
        child<QPushButton>(d, "c2")->click();
      }
    });
    EXPECT_EQ(runChangePassword("Kees"), c.alert == nullptr);
    EXPECT_EQ(ui.texts("alert"), c.alert ? std::vector<std::string>{c.alert} : std::vector<std::string>{});
  }
  EXPECT_TRUE(access.ValidPassword("Kees", "second secret"));
  for (const TestUi::Shown& s : ui.shown())
    EXPECT_EQ(s.text.find("secret"), std::string::npos) << "no password is ever shown";
}

} // namespace

// Every entry field of the settings dialogs takes typed keys where the
// cursor stands, without its text being selected first, and the dialog hands
// the typed value back.
TEST_F(UserDialogs, TypedKeysReachEveryEntryField)
{
  access.lIsNetwork = true;
  ACCESS::UserRecord fresh;
  fresh.level = 2;
  using Make = std::function<std::unique_ptr<QDialog>()>;
  const Make directories = [&] { return std::make_unique<DefineDirectoriesDialog>(access, false); };
  const Make temp = [] { return std::make_unique<ChangeTempDirDialog>("/var/tmp/"); };
  const Make user = [&] { return std::make_unique<EditUserNonetDialog>(access, fresh, true); };
  const auto folders = [](QDialog& d) { return static_cast<DefineDirectoriesDialog&>(d).folders(); };
  const auto account = [](QDialog& d) { return static_cast<EditUserNonetDialog&>(d).user(); };
  struct Case
  {
    const char* name;
    Make make;
    const char* control;
    std::function<std::string(QDialog&)> value;
  };
  const Case cases[] = {
      {"local folder", directories, "c104", [&](QDialog& d) { return folders(d).local; }},
      {"common folder", directories, "c105", [&](QDialog& d) { return folders(d).remote; }},
      {"species folder", directories, "c106", [&](QDialog& d) { return folders(d).species; }},
      {"popup folder", directories, "c108", [&](QDialog& d) { return folders(d).popup; }},
      {"user folder", directories, "c116", [&](QDialog& d) { return folders(d).user; }},
      {"temporary folder", temp, "c104", [](QDialog& d) { return static_cast<ChangeTempDirDialog&>(d).folder(); }},
      {"user name", user, "c101", [&](QDialog& d) { return account(d).name; }},
      {"user database", user, "c103", [&](QDialog& d) { return account(d).database; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<QDialog> dialog = c.make();
    auto* entry = child<QLineEdit>(dialog.get(), c.control);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->isEnabled() && !entry->isReadOnly());
    const std::string before = c.value(*dialog);
    QTest::keyClick(entry, Qt::Key_End);
    QTest::keyClicks(entry, "Auswahl");
    EXPECT_EQ(c.value(*dialog), before + "Auswahl");
    QTest::keyClick(entry, Qt::Key_Home);
    QTest::keyClicks(entry, "X");
    EXPECT_EQ(c.value(*dialog), "X" + before + "Auswahl") << "typing at the start works as well";
  }
}

// A folder chosen with the folder button is shown from its first character,
// not scrolled to blanks after it.
TEST_F(Settings, ChosenFolderShowsFromItsStart)
{
  DefineDirectoriesDialog dialog(access, false);
  dialog.show();
  ui.answerText(dir.path() + "Chosen");
  child<QToolButton>(&dialog, "c112")->click();
  auto* entry = child<QLineEdit>(&dialog, "c106");
  EXPECT_EQ(entry->text().toStdString(), dir.path() + "Chosen");
  EXPECT_EQ(entry->cursorPosition(), 0);
}
