/*
 * Checks log-ons and maintains the users table: passwords, user records and the creation of the
 * table itself. A method that needs the table opens it through openUsers under one fixed alias,
 * lets seekUser move the record pointer to the user, works on that current record and closes the
 * alias again. User names and database lists are stored scrambled with EnCode, while new passwords
 * are stored as hashes. CreateUsersTable stands apart: it builds a new table under another alias.
 */
#include "foundation/settings/access.h"

#include <algorithm>

#include "foundation/text/cdencode.h"
#include "foundation/settings/global.h"
#include "foundation/ui/name_checks.h"
#include "foundation/tables/opendbase.h"
#include "foundation/settings/password_hash.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini_file.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"

namespace {

const char* const kUsersAlias = "users";
// Settings with the values the installation ships; never shown or logged.
const char* const kGenericLoginKey = "Generic_login";
const char* const kGenericLoginDefault = "VMH-KOLPORTAGE";
const char* const kInitialPasswordKey = "Initial_password";
const char* const kInitialPasswordDefault = "plumbline garden rye";

// The form in which names are compared, so the stored "Manager" with its padding matches a typed
// "manager".
std::string normal(const std::string& text) { return codepage::lower(xbase_text::trim(text)); }

WorkArea* users() { return Workspace::instance().area(kUsersAlias); }

void closeUsers() { Workspace::instance().close(kUsersAlias); }

// The field may hold either of two forms. A hash is verified against the password exactly as
// typed, while a scrambled password is decoded and compared without regard to case or outer
// blanks.
bool passwordMatches(const std::string& stored, const std::string& password, const ACCESS& access)
{
  const std::string raw = xbase_text::trim(stored);
  if (isPasswordHash(raw))
    return verifyPassword(password, raw);
  // A password stored scrambled, by an older installation.
  return normal(access.DeCode(stored)) == normal(password);
}

} // namespace

std::string ACCESS::EnCode(const std::string& text) const { return CDENCODE(text, kScramblerKey); }
std::string ACCESS::DeCode(const std::string& text) const { return CDDECODE(text, kScramblerKey); }

// Messages name the file as it is on disk: an upper-cased path names another file.
std::string ACCESS::usersDbf() const { return paths::asOnDisk(cUserFile + ".dbf"); }

// Readers pass shared and readOnly, the two methods that change a record pass shared but writable
// and then lock, and DeleteUser asks for exclusive use.
bool ACCESS::openUsers(bool shared, bool readOnly)
{
  return OPENDBASE(cUserFile, kUsersAlias, true, shared, false, readOnly);
}

// Names are stored scrambled, so the scan decodes record after record instead of looking the name
// up. On success the record pointer stays on the match, and callers read and write their fields
// there; on failure it is at the end of the table. The table must already be open.
bool ACCESS::seekUser(const std::string& name)
{
  WorkArea* area = users();
  const std::string wanted = normal(name);
  for (area->goTop(); !area->eof(); area->skip()) {
    if (normal(DeCode(area->getString("USERNAME"))) == wanted)
      return true;
  }
  return false;
}

bool ACCESS::ValidPassword(const std::string& user, const std::string& password, bool store, bool changing)
{
  const GLOBAL* g = OGLOBAL();
  const IniFile ini(cIniFile);
  if (g && g->lVmhVersion &&
      codepage::upper(xbase_text::trim(user)) == ini.get("User", kGenericLoginKey, kGenericLoginDefault)) {
    if (normal(user) != normal(cLastUser)) {
      cLastUser = xbase_text::trim(user);
      IniFile(cIniFile).set("User", "Last_user", cLastUser);
    }
    nLevel = lIsNetwork ? 3 : 0;
    return true;
  }
  if (xbase_text::trim(user).empty()) {
    ui().alert("Empty user name");
    return false;
  }
  if (xbase_text::trim(password).empty()) {
    ui().alert("Empty password");
    return false;
  }
  // With `changing` this test is passed over, so that a user whose password equals the name can
  // still get through to replace it.
  if (!changing && xbase_text::trim(password) == xbase_text::trim(user)) {
    ui().alert("User name and password are the same. Please change password");
    return false;
  }
  if (!openUsers(true, true)) {
    ui().alert("Unable to open " + usersDbf());
    return false;
  }
  WorkArea* area = users();
  bool ok = false;
  // seekUser has to run first, because PASSWORD here and the rights below are read from the record
  // it leaves current.
  if (!seekUser(user))
    ui().alert("User name unknown");
  else if (!passwordMatches(area->getString("PASSWORD"), password, *this))
    ui().alert("Wrong password");
  else
    ok = true;
  if (ok && store) {
    // The ini file is written only for a different user: after "anna", a log-on as "ANNA" keeps
    // the earlier spelling.
    if (normal(user) != normal(cLastUser)) {
      cLastUser = xbase_text::trim(user);
      IniFile(cIniFile).set("User", "Last_user", cLastUser);
    }
    nLevel = static_cast<int>(area->getDouble("LEVEL"));
    // A table without this field leaves lEmbargo at its present value, which starts as true.
    if (area->fieldIndex("EMBARGO") >= 0)
      lEmbargo = area->getBool("EMBARGO");
    cUserDbf = xbase_text::trim(DeCode(area->getString("DATABASE")));
  }
  closeUsers();
  return ok;
}

// All three comparisons ignore case and outer blanks, so "Secret" is refused as the successor of
// "secret".
bool ACCESS::NewPasswordOk(const std::string& user, const std::string& oldPassword,
                           const std::string& newPassword) const
{
  const std::string fresh = normal(newPassword);
  if (fresh.empty() || fresh == normal(oldPassword) || fresh == normal(user)) {
    ui().alert("New password not correct");
    return false;
  }
  return true;
}

// Tested before a hash is written, because a hash cut to the field's width could no longer be
// verified and the user could not log on. A closed table or a missing field also gives false.
bool ACCESS::passwordFits(const std::string& hash)
{
  const WorkArea* area = users();
  const int field = area ? area->fieldIndex("PASSWORD") : -1;
  return field >= 0 && static_cast<int>(hash.size()) <= area->fields()[static_cast<size_t>(field)].length;
}

bool ACCESS::ChangePassword(const std::string& user, const std::string& newPassword)
{
  if (!openUsers(true, false)) {
    ui().alert("Unable to change the password\r\nOpen error " + usersDbf());
    return false;
  }
  WorkArea* area = users();
  const std::string hash = hashPassword(newPassword);
  bool ok = false;
  if (!seekUser(user)) {
    ui().alert("User name unknown");
  } else if (!passwordFits(hash)) {
    ui().alert("Unable to change the password\r\nThe PASSWORD field of " + usersDbf() + " is too short");
  } else if (NETLOCK(2)) {
    // The commit comes before the unlock, so the change is written out before another station can
    // lock the record.
    ok = area->putString("PASSWORD", hash).isOk() && area->commit().isOk();
    area->unlock();
  }
  closeUsers();
  return ok;
}

bool ACCESS::UserNames(std::vector<std::string>& names)
{
  names.clear();
  if (!openUsers(true, true)) {
    ui().alert("Unable to open " + usersDbf());
    return false;
  }
  WorkArea* area = users();
  bool first = true;
  for (area->goTop(); !area->eof(); area->skip()) {
    // The first record is skipped by its position, not by its name: CreateUsersTable puts the
    // manager there. Any change to the record order must keep that.
    if (!first)
      names.push_back(xbase_text::trim(DeCode(area->getString("USERNAME"))));
    first = false;
  }
  closeUsers();
  std::sort(names.begin(), names.end());
  return true;
}

bool ACCESS::HasEmbargoField()
{
  // A table that cannot be opened gives the same false as a table without the field, and no alert
  // is raised here.
  if (!openUsers(true, true))
    return false;
  const bool has = users()->fieldIndex("EMBARGO") >= 0;
  closeUsers();
  return has;
}

// `user` is filled only when the record is found; otherwise it keeps what the caller put in.
bool ACCESS::LoadUser(const std::string& name, UserRecord& user)
{
  if (xbase_text::trim(name).empty()) {
    ui().alert("Select user first");
    return false;
  }
  if (!openUsers(true, true))
    return false;
  WorkArea* area = users();
  const bool found = seekUser(name);
  if (found) {
    user.level = static_cast<int>(area->getDouble("LEVEL"));
    user.name = xbase_text::trim(DeCode(area->getString("USERNAME")));
    const std::string database = xbase_text::trim(DeCode(area->getString("DATABASE")));
    // The database list counts for level 2 alone, so other levels get an empty one even if the
    // field holds text.
    user.database = user.level == 2 ? database : std::string();
    user.hasEmbargoField = area->fieldIndex("EMBARGO") >= 0;
    user.embargo = user.hasEmbargoField ? area->getBool("EMBARGO") : true;
  }
  closeUsers();
  return found;
}

bool ACCESS::ValidUser(const std::string& name)
{
  if (xbase_text::trim(name).empty()) {
    ui().alert("Empty user name");
    return false;
  }
  if (!STORABLENAME(name, "user"))
    return false;
  if (!openUsers(true, true))
    return false;
  // The search ignores case, so "ANNA" is taken once "anna" exists. The table is closed before the
  // alert, so it does not stay open while the user reads the message.
  const bool taken = seekUser(name);
  closeUsers();
  if (taken) {
    ui().alert("Name already in use");
    return false;
  }
  return true;
}

// A new user gets an appended record and the hash of the initial password; an existing one is
// found by name and keeps the password. Duplicates are not looked for here when isNew is set, so
// ValidUser has to be called first.
bool ACCESS::SaveUser(const UserRecord& user, bool isNew)
{
  if (xbase_text::trim(user.name).empty() || !openUsers(true, false))
    return false;
  WorkArea* area = users();
  const std::string initial = IniFile(cIniFile).get("User", kInitialPasswordKey, kInitialPasswordDefault);
  const std::string hash = isNew ? hashPassword(initial) : std::string();
  bool ok = false;
  if (isNew && !passwordFits(hash)) {
    ui().alert("Unable to save the user\r\nThe PASSWORD field of " + usersDbf() + " is too short");
  } else if ((isNew || seekUser(user.name)) && NETLOCK(2)) {
    // From here each step runs only if the former ones succeeded, so a failed write also skips the
    // commit.
    ok = !isNew || area->appendBlank().isOk();
    const int nameWidth = area->fields()[area->fieldIndex("USERNAME")].length;
    const int dbWidth = area->fields()[area->fieldIndex("DATABASE")].length;
    ok = ok && area->putDouble("LEVEL", user.level).isOk();
    // The padding comes before the scrambling, so that the scrambled text covers the full width of
    // the field.
    ok = ok && area->putString("USERNAME", EnCode(xbase_text::padRight(xbase_text::trim(user.name), nameWidth))).isOk();
    const std::string database = xbase_text::trim(user.database);
    ok = ok && area->putString("DATABASE", database.empty() ? std::string()
                                                          : EnCode(xbase_text::padRight(database, dbWidth)))
                   .isOk();
    if (area->fieldIndex("EMBARGO") >= 0)
      ok = ok && area->putBool("EMBARGO", user.embargo).isOk();
    if (isNew)
      ok = ok && area->putString("PASSWORD", hash).isOk();
    ok = ok && area->commit().isOk();
    area->unlock();
  }
  closeUsers();
  return ok;
}

bool ACCESS::DeleteUser(const std::string& name)
{
  if (!ui().yesNo("Delete user " + codepage::upper(xbase_text::trim(name)) + "?"))
    return false;
  // Opened exclusively, because pack rewrites the table to drop the deleted record.
  if (!openUsers(false, false)) {
    ui().alert("Unable to open " + usersDbf());
    return false;
  }
  WorkArea* area = users();
  bool ok = false;
  if (!seekUser(name))
    ui().alert("User name unknown");
  else
    ok = area->deleteRecord().isOk() && area->pack().isOk();
  closeUsers();
  return ok;
}

bool ACCESS::CreateUsersTable(const std::string& path) const
{
  // PASSWORD holds a salted hash, so it is wider than a typed password.
  const std::vector<DbfField> fields = {{"USERNAME", 'C', 40, 0},
                                        {"PASSWORD", 'C', 120, 0},
                                        {"DATABASE", 'C', 80, 0},
                                        {"LEVEL", 'N', 1, 0},
                                        {"EMBARGO", 'L', 1, 0}};
  if (!WorkArea::create(path, fields).isOk())
    return false;
  TableStatus status;
  std::unique_ptr<WorkArea> area = WorkArea::open(path, "newusers", {false, false}, status);
  if (!area)
    return false;
  const std::string initial = IniFile(cIniFile).get("User", kInitialPasswordKey, kInitialPasswordDefault);
  const bool ok = area->appendBlank().isOk() &&
                  area->putString("USERNAME", EnCode(xbase_text::padRight("Manager", 40))).isOk() &&
                  area->putString("PASSWORD", hashPassword(initial)).isOk() && area->putDouble("LEVEL", 0).isOk() &&
                  area->putBool("EMBARGO", true).isOk() && area->commit().isOk();
  // close stands first in the expression so that it also runs after a failed write.
  return area->close().isOk() && ok;
}
