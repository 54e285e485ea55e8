/*
 * Exercises the user table behind ACCESS: logging on, changing passwords, and adding, editing and
 * deleting users. The fixture makes a fresh table in a temporary folder for each test, and users
 * are then added through SaveUser as the dialog would. Results are checked through the ACCESS
 * methods, through the alerts that TestUi records and, where storage matters, by opening the table
 * directly. Open work areas, the GLOBAL pointer and the retry timings are shared by the process,
 * so TearDown resets them.
 */
#include "foundation/settings/access.h"

#include <gtest/gtest.h>

#include "foundation/settings/global.h"
#include "foundation/tables/opendbase.h"
#include "foundation/settings/password_hash.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini_file.h"
#include "platform/table/work_area.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

class Users : public ::testing::Test
{
protected:
  // The order matters: writing .keep makes the USERS folder, which must be there before the table
  // can be created in it. The new table already holds the manager as its first record.
  void SetUp() override
  {
    retryTiming() = {1, 1, 1, 1};
    access.cUserDir = dir.path() + "USERS/";
    access.cUserFile = access.cUserDir + "users";
    dir.write("USERS/.keep", "");
    ASSERT_TRUE(access.CreateUsersTable(access.cUserFile + ".dbf"));
    setOGLOBAL(&global);
  }
  void TearDown() override
  {
    // Closes areas a test left open, such as "look", before the members are destroyed and so while
    // the temporary folder still exists.
    Workspace::instance().closeAll();
    setOGLOBAL(nullptr);
    retryTiming() = {};
  }

  // Adds a user through the dialog's save path.
  void addUser(const std::string& name, int level, const std::string& database = "")
  {
    ACCESS::UserRecord u;
    u.name = name;
    u.level = level;
    u.database = database;
    ASSERT_TRUE(access.SaveUser(u, true));
  }

  // Must stay above access, whose initializer uses dir.path(); members are built in the order they
  // are declared.
  TempDir dir;
  TestUi ui;
  GLOBAL global;
  ACCESS access{dir.path()};
};

} // namespace

TEST_F(Users, LogOnChecksAndMessages)
{
  addUser("Anna", 2, "Heide");
  struct Case
  {
    const char* user;
    const char* password;
    bool ok;
    const char* alert;
  };
  // Each failing row must give exactly one alert, so the checks stop at the first that fails. The
  // password equal to the name is refused before it is compared with the stored one. The last row
  // shows that blanks around the name and the case of both texts do not count.
  const Case cases[] = {
      {"", "x", false, "Empty user name"},
      {"anna", "  ", false, "Empty password"},
      {"anna", "anna", false, "User name and password are the same. Please change password"},
      {"bert", "secret", false, "User name unknown"},
      {"anna", "wrong", false, "Wrong password"},
      {" ANNA ", "Plumbline Garden Rye", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.user) + "/" + c.password);
    // Drops the alerts of the previous row, as texts() would otherwise return them too.
    ui.clear();
    EXPECT_EQ(access.ValidPassword(c.user, c.password), c.ok);
    if (*c.alert)
      EXPECT_EQ(ui.texts("alert"), (std::vector<std::string>{c.alert}));
    else
      EXPECT_TRUE(ui.texts("alert").empty());
  }
  EXPECT_EQ(access.nLevel, -1);  // checking alone takes nothing over
  // With the third argument true a successful check also takes over the level, the database and
  // the last user, and stores the last user in the ini file.
  ASSERT_TRUE(access.ValidPassword("anna", "plumbline garden rye", true));
  EXPECT_EQ(access.nLevel, 2);
  EXPECT_EQ(access.cUserDbf, "Heide");
  EXPECT_EQ(access.cLastUser, "anna");
  EXPECT_EQ(IniFile::read(access.cIniFile, "User", "Last_user"), "anna");
  // Names and databases are stored scrambled, the password as a salted hash.
  ASSERT_TRUE(OPENDBASE(access.cUserFile, "look"));
  WorkArea* look = Workspace::instance().area("look");
  // Record 1 is the manager, so the user added above is record 2.
  look->goTo(2);
  EXPECT_EQ(look->getString("USERNAME").find("Anna"), std::string::npos);
  // The first seven characters are the prefix "pbkdf2$", which is enough for isPasswordHash to
  // recognise the form.
  EXPECT_TRUE(isPasswordHash(look->getString("PASSWORD").substr(0, 7)));
}

// Writes a record in the older form by hand, because SaveUser stores a salted hash. ValidPassword
// must accept both forms, still without regard to case.
TEST_F(Users, AnOlderScrambledPasswordStillLogsOn)
{
  ASSERT_TRUE(OPENDBASE(access.cUserFile, "users"));
  WorkArea* users = Workspace::instance().area("users");
  ASSERT_TRUE(NETLOCK(3));
  // Older installations padded to the field, then scrambled the whole field.
  users->putString("USERNAME", access.EnCode(xbase_text::padRight("oldtimer", 40)));
  users->putString("PASSWORD", access.EnCode(xbase_text::padRight("heather", 120)));
  users->putDouble("LEVEL", 3);
  // The record is committed and the area closed first, so that ValidPassword finds it in the table
  // and no lock is left in its way.
  users->commit();
  users->unlock();
  Workspace::instance().close("users");
  EXPECT_TRUE(access.ValidPassword("OldTimer", "HEATHER"));
  // The beginning of the right password is not enough, which a comparison stopping at the shorter
  // text would let through.
  EXPECT_FALSE(access.ValidPassword("oldtimer", "heath"));
}

// NewPasswordOk takes name, old and new password and refuses a new one that is blank or equals the
// old one or the name, ignoring case. It only judges; ChangePassword does the storing.
TEST_F(Users, ChangePasswordAndItsChecks)
{
  addUser("anna", 1);
  EXPECT_FALSE(access.NewPasswordOk("anna", "old", " "));
  EXPECT_FALSE(access.NewPasswordOk("anna", "old", "OLD"));
  EXPECT_FALSE(access.NewPasswordOk("anna", "old", "Anna"));
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>(3, "New password not correct"));
  EXPECT_TRUE(access.NewPasswordOk("anna", "old", "juniper"));
  ASSERT_TRUE(access.ChangePassword("anna", "juniper"));
  EXPECT_TRUE(access.ValidPassword("anna", "Juniper"));
  EXPECT_FALSE(access.ValidPassword("anna", "plumbline garden rye"));
  // A change for a user that is not there reports failure.
  ui.clear();
  EXPECT_FALSE(access.ChangePassword("nobody", "juniper"));
  EXPECT_EQ(ui.texts("alert"), (std::vector<std::string>{"User name unknown"}));
  // A table that cannot be opened gives the open error.
  access.cUserFile = dir.path() + "missing/users";
  ui.clear();
  EXPECT_FALSE(access.ChangePassword("anna", "juniper"));
  // Looks at the last alert only, so messages given earlier while trying to open the table do not
  // matter.
  EXPECT_EQ(ui.texts("alert").back(), "Unable to change the password\r\nOpen error " +
                                          dir.path() + "missing/users.dbf");
}

TEST_F(Users, ManageEditAndDeleteUsers)
{
  addUser("Cees", 3);
  addUser("anna", 2, "Duin");
  std::vector<std::string> names;
  ASSERT_TRUE(access.UserNames(names));
  EXPECT_EQ(names, (std::vector<std::string>{"Cees", "anna"}));  // the manager is left out

  EXPECT_FALSE(access.ValidUser(" "));
  EXPECT_FALSE(access.ValidUser("ANNA"));
  EXPECT_TRUE(access.ValidUser("dirk"));
  EXPECT_FALSE(access.ValidUser("Dvo?\xe1k"));
  // Four calls but three alerts: the free name "dirk" passes silently. "ANNA" counts as taken
  // although the table holds "anna".
  EXPECT_EQ(ui.texts("alert"), (std::vector<std::string>{"Empty user name", "Name already in use",
                                                         "The user name holds a character that cannot be stored "
                                                         "(or a ?).\r\nUse the letters of Western European "
                                                         "languages only"}));

  ACCESS::UserRecord u;
  EXPECT_FALSE(access.LoadUser("", u));
  EXPECT_EQ(ui.texts("alert").back(), "Select user first");
  ASSERT_TRUE(access.LoadUser("Anna", u));
  EXPECT_EQ(u.level, 2);
  EXPECT_EQ(u.database, "Duin");
  EXPECT_TRUE(u.hasEmbargoField);
  u.level = 4;
  u.embargo = false;
  u.database.clear();
  // False means an existing record is updated. The record passed in carries no new password, and
  // the old one must survive.
  ASSERT_TRUE(access.SaveUser(u, false));
  ACCESS::UserRecord back;
  ASSERT_TRUE(access.LoadUser("anna", back));
  EXPECT_EQ(back.level, 4);
  EXPECT_FALSE(back.embargo);
  EXPECT_TRUE(access.ValidPassword("anna", "plumbline garden rye"));  // the password stays

  ui.answerNo();
  EXPECT_FALSE(access.DeleteUser("cees"));
  ui.answerYes();
  EXPECT_TRUE(access.DeleteUser("cees"));
  // The question shows the name in capitals, whatever the case typed or stored.
  EXPECT_EQ(ui.texts("yesno").back(), "Delete user CEES?");
  ASSERT_TRUE(access.UserNames(names));
  EXPECT_EQ(names, (std::vector<std::string>{"anna"}));
  ui.answerYes();
  EXPECT_FALSE(access.DeleteUser("nobody"));
}

// A second work area on the same table is enough to make DeleteUser fail, even after the user said
// yes. The names are read again afterwards to prove that nothing was removed.
TEST_F(Users, DeleteFailsWhileTheTableIsInUse)
{
  addUser("cees", 3);
  ASSERT_TRUE(OPENDBASE(access.cUserFile, "holder"));
  ui.answerYes();
  EXPECT_FALSE(access.DeleteUser("cees"));
  EXPECT_EQ(ui.texts("alert").back(), "Unable to open " + access.cUserFile + ".dbf");
  Workspace::instance().close("holder");
  std::vector<std::string> names;
  ASSERT_TRUE(access.UserNames(names));
  EXPECT_EQ(names, (std::vector<std::string>{"cees"}));
}

// An installation's own user table with a PASSWORD field too narrow for a
// salted hash: no user is reported saved whose password it cannot hold.
TEST_F(Users, ANarrowPasswordFieldRefusesANewUserAsItRefusesAChange)
{
  // Replaces the table SetUp made with one whose PASSWORD field has 20 characters. A hash with
  // full work spends 14 of them on "pbkdf2$100000$" alone.
  const std::string path = access.cUserFile + ".dbf";
  std::remove(path.c_str());
  ASSERT_TRUE(WorkArea::create(path, {{"USERNAME", 'C', 40, 0},
                                      {"PASSWORD", 'C', 20, 0},
                                      {"DATABASE", 'C', 40, 0},
                                      {"LEVEL", 'N', 1, 0}})
                  .isOk());
  {
    TableStatus status;
    auto area = WorkArea::open(path, "u", {false, false}, status);
    ASSERT_TRUE(area);
    area->appendBlank();
    // The manager comes first, as in a table made by the program, which also gives ChangePassword
    // below an existing user to fail on.
    area->putString("USERNAME", access.EnCode(xbase_text::padRight("Manager", 40)));
    area->close();
  }
  ACCESS::UserRecord u;
  u.name = "anna";
  u.level = 1;
  EXPECT_FALSE(access.SaveUser(u, true));
  EXPECT_EQ(ui.texts("alert"), (std::vector<std::string>{"Unable to save the user\r\nThe PASSWORD field of " +
                                                         path + " is too short"}));
  std::vector<std::string> names;
  ASSERT_TRUE(access.UserNames(names));
  // The refusal must leave no record for "anna" behind; the manager is not listed.
  EXPECT_TRUE(names.empty());
  EXPECT_FALSE(access.ChangePassword("manager", "juniper"));
}
