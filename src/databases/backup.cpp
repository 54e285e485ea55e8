/*
 * Packs a database, a species list or a dictionary into a zip archive, restores such archives and
 * installs packages found in the program folder. The archive's comment links both directions:
 * plan() writes a prefix for the kind followed by the name, and parseComment() reads them back so
 * that RESTORE_() knows where the members belong. BACKUP() and RESTORE() ask the user, while
 * BACKUP_() and RESTORE_() do the work. A database is unpacked into a temporary folder and then
 * moved; species lists, dictionaries and packages are unpacked in place. Index files are not
 * packed, and those beside restored tables are erased.
 */
#include "databases/backup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "databases/database_windows.h"
#include "databases/newdatabase.h"
#include "foundation/settings/access.h"
#include "foundation/ui/command_registry.h"
#include "foundation/files/fcopy.h"
#include "foundation/files/file_functions.h"
#include "foundation/ui/get_file.h"
#include "foundation/settings/global.h"
#include "foundation/office/myrun.h"
#include "foundation/ui/name_checks.h"
#include "foundation/settings/sendemail.h"
#include "foundation/ui/ui.h"
#include "foundation/files/zip_archive.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini_file.h"
#include "platform/paths/paths.h"

namespace fs = std::filesystem;

namespace backup {

namespace {

// A label and not a folder name: dictionaryFolder() turns it into the popup folder itself.
const char* const kDefaultDictionary = "Default dictionary";
const char* const kDirectories = "Directories";
// Serves in both directions: plan() packs those that exist, membersFit() refuses a restore holding
// others. Entries must be lower case, since inList() lowers just the name it looks for.
const std::vector<std::string> kDatabaseFiles = {"qdhabita.dbf", "qdabund.dbf", "remarks.dbf", "qdadmin.dbf",
                                                 "associa.dbf",  "syndiat.dbf", "qdmain.set"};
const std::vector<std::string> kSpeciesFiles = {"species.dbf", "species.fpt", "zudidedo.dbf", "zudidedo.set"};

// parseComment() must recognise the same three prefixes, or archives can no longer be restored. A
// kind that is neither database nor species list counts as a dictionary.
const char* prefixOf(int kind) { return kind == kDatabase ? "D:" : kind == kSpeciesList ? "S:" : "P:"; }

const char* fileStemOf(int kind)
{
  return kind == kDatabase ? "QuadrellDbBackup_" : kind == kSpeciesList ? "QuadrellSlBackup_" : "QuadrellDdBackup_";
}

bool inList(const std::vector<std::string>& list, const std::string& name)
{
  return std::find(list.begin(), list.end(), codepage::lower(name)) != list.end();
}

} // namespace

// Works out what a backup would hold without writing anything. For the species list "meadow" the
// comment is "S:meadow" and the proposed file QuadrellSlBackup_meadow.zip in the backup folder. An
// empty file list means there is nothing to pack, which BACKUP_() reports as a failure.
Plan plan(int kind, const std::string& name, const std::string& sourceFolder, const std::string& backupFolder)
{
  Plan p;
  p.comment = prefixOf(kind) + name;
  p.defaultFile = paths::withSlash(backupFolder) + fileStemOf(kind) + name + ".zip";
  const std::string folder = paths::withSlash(sourceFolder);
  if (kind == kDictionary) {
    // With an error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(paths::resolve(folder), ec))
      if (entry.is_regular_file() && codepage::lower(entry.path().extension().string()) == ".dbf")
        p.files.push_back(folder + entry.path().filename().string());
    std::sort(p.files.begin(), p.files.end());
    return p;
  }
  for (const std::string& file : kind == kDatabase ? kDatabaseFiles : kSpeciesFiles)
    if (paths::isFile(folder + file))
      p.files.push_back(folder + file);
  return p;
}

// One shared set of dialog hooks; where a hook is not set, the backup or restore goes on with its
// defaults.
Dialogs& dialogs()
{
  static Dialogs d;
  return d;
}

// "D:meadow" gives kDatabase and "meadow"; a lower-case prefix works too. An unknown prefix sets
// the kind to 0 and returns false, though `name` has been overwritten by then. The name itself is
// not judged here but by nameFits().
bool parseComment(const std::string& comment, int& kind, std::string& name)
{
  if (comment.size() < 2)
    return false;
  const std::string prefix = codepage::upper(comment.substr(0, 2));
  kind = prefix == "D:" ? kDatabase : prefix == "S:" ? kSpeciesList : prefix == "P:" ? kDictionary : 0;
  name = comment.substr(2);
  return kind != 0;
}

// One member outside what the kind allows refuses the whole archive. An empty list passes.
bool membersFit(int kind, const std::vector<std::string>& members)
{
  for (const std::string& m : members) {
    if (!zip_archive::plainName(m))
      return false;
    if (kind == kDatabase && !inList(kDatabaseFiles, m))
      return false;
    if (kind == kSpeciesList && !inList(kSpeciesFiles, m))
      return false;
    if (kind == kDictionary && codepage::lower(paths::extension(m)) != ".dbf")
      return false;
  }
  return true;
}

} // namespace backup

namespace {

using namespace backup;

std::string homeFolder()
{
  const char* home = std::getenv("HOME");
  return paths::withSlash(home && *home ? home : "/");
}

// An absent or empty entry falls back on the home folder. Stored values may be in DOS form, hence
// the conversion.
std::string setting(const char* key)
{
  const ACCESS* access = OACCESS();
  const std::string value = access ? IniFile(access->cIniFile).get(kDirectories, key) : std::string();
  return value.empty() ? homeFolder() : paths::withSlash(paths::fromDos(value));
}

void remember(const char* key, const std::string& file)
{
  if (const ACCESS* access = OACCESS())
    IniFile(access->cIniFile).set(kDirectories, key, paths::withSlash(paths::folderOf(file)));
}

std::string dictionaryFolder(const std::string& name)
{
  const ACCESS* access = OACCESS();
  const std::string popup = access ? paths::withSlash(access->cPopUpDir) : std::string();
  return name == kDefaultDictionary ? popup : popup + name + "/";
}

std::string speciesListFolder(const std::string& name)
{
  const ACCESS* access = OACCESS();
  return (access ? paths::withSlash(access->cFloraDir) : std::string()) + name + "/";
}

// The result is not looked at, so erasing a file that does not exist is no error.
void erase(const std::string& path) { std::remove(paths::resolve(path).c_str()); }

// A name from an archive comment or a typed folder: one plain name.
bool plainFolderName(const std::string& name)
{
  // An empty name passes, which restoreDatabase() needs: its folder is empty unless the dialog
  // fills it in.
  return name.find('/') == std::string::npos && name.find('\\') == std::string::npos && name != "." &&
         name != ".." && name.find(':') == std::string::npos;
}

bool nameFits(int kind, const std::string& name)
{
  if (!plainFolderName(name))
    return false;
  if (kind == kDictionary)
    return name == kDefaultDictionary || VALIDDBFNAME(name);
  return VALIDDBFNAME(name, kind == kSpeciesList);
}

void mailBackup(const std::string& file)
{
  MailMessage message;
  message.subject = "Quadrell for Windows backup";
  message.attachments = {file};
  const GLOBAL* g = OGLOBAL();
  const std::string record = (g ? paths::withSlash(g->cTempDir) : std::string()) + "backup_mail.eml";
  if (!handToMailClient(message, record))
    ui().alert("Unable to send e-mail");
}

// Extracts every member into `folder`; false at the first that fails (its error in `error`).
bool extractAll(const std::string& file, const std::vector<std::string>& members, const std::string& folder,
                const char* waitText, std::string& error)
{
  bool ok = true;
  ui().waitMessage(waitText, "", [&](WaitMessage&) {
    for (const std::string& m : members)
      if (!(ok = zip_archive::extract(file, m, folder, &error)))
        return;
  });
  return ok;
}

} // namespace

void BACKUP(int kind)
{
  GLOBAL* g = OGLOBAL();
  if (!g)
    return;
  if (kind == kDatabase) {
    if (g->aDbfSels.size() == 1) {
      ui().stop("Close database first");
      return;
    }
    if (!databaseWindows().select)
      return;
    for (const DbEntry& entry : databaseWindows().select(true, "Backup a database", 132))
      BACKUP_(kDatabase, entry.name, &entry);
    return;
  }
  std::vector<std::string> names;
  if (kind == kSpeciesList) {
    names = g->floraNames ? g->floraNames() : std::vector<std::string>();
  } else {
    // The first entry of the dictionary list is the default dictionary.
    names = g->aDictDirs.empty() ? std::vector<std::string>{kDefaultDictionary} : g->aDictDirs;
  }
  if (names.empty())
    return;
  // A lone dictionary is taken without asking; for species lists the user is asked even when there
  // is just one.
  int chosen = 0;
  if (kind == kSpeciesList || names.size() > 1)
    chosen = ui().chooseFromList(names,
                                 kind == kSpeciesList ? "Select a species list to backup..."
                                                      : "Select a dictionary to backup...",
                                 "&Select");
  if (chosen >= 0 && chosen < static_cast<int>(names.size()))
    BACKUP_(kind, names[static_cast<size_t>(chosen)]);
}

// `entry` gives the folder of a database and is not needed for the other kinds, whose folder
// follows from the name. Returns false when the dialog is cancelled or nothing could be written.
bool BACKUP_(int kind, const std::string& name, const DbEntry* entry)
{
  const std::string source = kind == kDatabase ? (entry ? entry->folder : std::string())
                             : kind == kSpeciesList ? speciesListFolder(name)
                                                    : dictionaryFolder(name);
  const std::string backupFolder = setting("BackupDir");
  const Plan p = plan(kind, name, source, backupFolder);
  const char* what = kind == kDatabase ? "database" : kind == kSpeciesList ? "species list" : "dictionary";
  Choice choice{p.defaultFile, false};
  if (dialogs().backup &&
      !dialogs().backup(std::string("Backup ") + what + " '" + name + "'", what, backupFolder, choice))
    return false;
  bool ok = !p.files.empty() && !choice.file.empty();
  std::string error;
  if (ok)
    ui().waitMessage("Creating backup file...", "", [&](WaitMessage&) {
      ok = zip_archive::write(paths::fromDos(choice.file), p.files, p.comment, &error);
    });
  if (!ok) {
    ui().alert("Backup failed");
    return false;
  }
  // From here on the archive exists: a mail that cannot be sent is reported, but the backup still
  // counts as done.
  remember("BackupDir", choice.file);
  ui().info("Backup completed");
  if (choice.email)
    mailBackup(choice.file);
  return true;
}

void RESTORE()
{
  const std::string file =
      paths::fromDos(GETFILE("Quadrell 2 backup (*.zip) |*.zip|Quadrell 1.x backup (*.001)|*.001|",
                             "Select a Quadrell backup file", setting("RestoreDir")));
  if (file.empty())
    return;
  // For old-style .001 files no comment is looked for. The early test turns a foreign zip file
  // away before RESTORE_() starts.
  if (codepage::lower(paths::extension(file)) != ".001") {
    std::string comment;
    int kind = 0;
    std::string name;
    if (!zip_archive::comment(file, comment) || !parseComment(comment, kind, name)) {
      ui().stop("Not a proper Quadrell backup");
      return;
    }
  }
  RESTORE_(file, codepage::lower(paths::extension(file)) == ".001");
  remember("RestoreDir", file);
}

namespace {

// The message bar's account of a restore: what, from which archive, how many files where.
void restored(const std::string& what, const std::string& file, size_t files, const std::string& folder)
{
  ui().statusText(what + " restored from " + file + ": " + std::to_string(files) +
                  (files == 1 ? " file in " : " files in ") + folder);
}

// A fresh private folder below the temporary folder for one restore.
std::string freshFolder()
{
  const GLOBAL* g = OGLOBAL();
  std::string pattern = (g && !g->cTempDir.empty() ? paths::withSlash(g->cTempDir) : std::string("/tmp/")) +
                        "restore-XXXXXX";
  // mkdtemp fills in the six X's in place and creates the folder for the current user alone; a
  // failure gives an empty string, which restoreDatabase() tests.
  return mkdtemp(pattern.data()) ? paths::withSlash(pattern) : std::string();
}

// The outside decompressor of old-style backups, a setting; false when it is
// not set or the folder holds no header table afterwards.
bool decompressOld(const std::string& file, const std::string& folder)
{
  const ACCESS* access = OACCESS();
  const std::string program = access ? IniFile(access->cIniFile).get(kDirectories, "Decompressor") : std::string();
  if (program.empty())
    return false;
  return MYRUN({paths::fromDos(program), file, folder}) && paths::isFile(folder + "qdhabita.dbf");
}

// Moves `member` from `from` into `to`: renamed, or copied and erased across file systems.
bool moveInto(const std::string& from, const std::string& to, const std::string& member)
{
  // The target name is lower case, so QDHABITA.DBF from an archive is found as qdhabita.dbf by the
  // closing test in restoreDatabase().
  const std::string source = from + member, target = to + codepage::lower(member);
  if (std::rename(source.c_str(), target.c_str()) == 0)
    return true;
  // A rename fails across file systems; the source is then erased after the copy has succeeded,
  // never before.
  if (!FCOPY(source, target))
    return false;
  erase(source);
  return true;
}

bool isOpen(const std::string& folder)
{
  const GLOBAL* g = OGLOBAL();
  if (!g)
    return false;
  for (const DbEntry& open : g->aDbfSels)
    if (codepage::lower(paths::withSlash(open.folder)) == codepage::lower(paths::withSlash(folder)))
      return true;
  return false;
}

// Checks the target, unpacks into a temporary folder and replaces the target's files once that has
// worked, so an archive that cannot be unpacked leaves an existing database as it was. Each exit
// after the temporary folder is made has to remove it.
bool restoreDatabase(const std::string& file, bool oldStyle, const std::string& name,
                     const std::vector<std::string>& members)
{
  Target t{name, "", false};
  if (dialogs().restore && !dialogs().restore(t))
    return false;
  // The dialog may have changed name and folder, so both are checked here, whatever RESTORE_()
  // checked before. The name of an old-style file is checked here for the first time.
  if (!nameFits(kDatabase, t.name) || !plainFolderName(t.folder))
    return false;
  const std::string target = newDatabaseFolder(t.common ? 2 : 1, t.name, t.folder);
  // The files of an open database stay where they are: the browse and every
  // later edit work on them.
  if (isOpen(target)) {
    ui().stop("Close database first");
    return false;
  }
  if (DBASEEXIST(t.common ? 2 : 1, t.name, t.folder) || databaseInUse(target))
    return false;
  const std::string temp = freshFolder();
  std::vector<std::string> moved = members;
  bool ok = !temp.empty();
  if (ok && oldStyle) {
    ui().waitMessage("Decompressing backup file...", "", [&](WaitMessage&) { ok = decompressOld(file, temp); });
    // Old-style backups come without a member list, so the three basic tables are expected.
    moved = {"qdhabita.dbf", "qdabund.dbf", "remarks.dbf"};
  } else if (ok) {
    std::string error;
    ok = extractAll(file, members, temp, "Decompressing backup file...", error);
  }
  if (!ok) {
    ui().alert("Database not successfully restored");
    fs::remove_all(temp);
    return false;
  }
  if (!VALIDDIR(target, false)) {
    ui().stop("Unable to create " + target);
    fs::remove_all(temp);
    return false;
  }
  // Old indexes must go with the tables, since they would not match the restored records. Swapping
  // the extension turns qdmain.set into qdmain.dbf, hence the separate line for that file.
  for (const std::string& m : moved) {
    erase(target + paths::replaceExtension(m, ".dbf"));
    erase(target + paths::replaceExtension(m, ".cdx"));
  }
  erase(target + "qdmain.set");
  for (const std::string& m : moved)
    if (paths::isFile(temp + m))
      moveInto(temp, target, m);
  fs::remove_all(temp);
  if (!paths::isFile(target + "qdhabita.dbf")) {
    ui().alert("Database not successfully restored (unable to copy files)");
    return false;
  }
  if (GLOBAL* g = OGLOBAL())
    g->ReadDatabases();
  restored("Database " + t.name, file, moved.size(), target);
  return true;
}

bool restoreSpeciesList(const std::string& file, const std::string& name, const std::vector<std::string>& members)
{
  const std::string folder = speciesListFolder(name);
  if (!VALIDDIR(folder, true)) {
    ui().alert("Unable to create directory '" + folder + "'");
    return false;
  }
  if (paths::isFile(folder + "species.dbf") &&
      !ui().yesNo("Species list '" + name + "'already exists!\r\nOverwrite?"))
    return false;
  std::string error;
  const bool ok = extractAll(file, members, folder, "Decompressing backup file...", error);
  // Runs after a failed extraction too, because some tables may already have been replaced and
  // their indexes be out of step.
  for (const std::string& m : members)
    erase(folder + paths::replaceExtension(m, ".cdx"));
  if (!ok)
    ui().alert(error);
  else
    restored("Species list " + name, file, members.size(), folder);
  return ok;
}

// The user is asked about each popup list that already exists. Declining one is no failure and
// does not alter the result; a list that cannot be extracted makes it false, but the others are
// still tried.
bool restoreDictionary(const std::string& file, const std::string& name, const std::vector<std::string>& members)
{
  const std::string folder = dictionaryFolder(name);
  if (!VALIDDIR(folder, true)) {
    ui().stop("Unable to create directory '" + folder + "'");
    return false;
  }
  bool all = true;
  size_t extracted = 0;
  for (const std::string& m : members) {
    if (paths::isFile(folder + m) && !ui().yesNo("Popup list '" + m + "' exists!\r\nOverwrite?"))
      continue;
    if (!zip_archive::extract(file, m, folder)) {
      ui().alert("Unable to extract '" + m + "' in '" + folder + "'");
      all = false;
      continue;
    }
    ++extracted;
    erase(folder + codepage::lower(paths::replaceExtension(m, ".cdx")));
  }
  // The popup-list cache is built anew from the restored lists.
  erase(folder + "hlplists.dbf");
  erase(folder + "hlplists.fpt");
  restored("Popup lists " + name, file, extracted, folder);
  return all;
}

} // namespace

bool RESTORE_(const std::string& file, bool oldStyle)
{
  // Defaults for an old-style file: a database named after the file, so meadow.001 is offered as
  // "meadow". For a zip file parseComment() replaces both.
  int kind = kDatabase;
  std::string name = paths::replaceExtension(paths::fileName(file), "");
  std::vector<std::string> members;
  if (!oldStyle) {
    std::string comment;
    if (!zip_archive::comment(file, comment) || comment.empty() || !parseComment(comment, kind, name)) {
      ui().alert("This is not a Quadrell backup file");
      return false;
    }
  }
  const ACCESS* access = OACCESS();
  // Species and popup lists need access level 0, while this test does not apply to databases.
  // Without access settings the lists are refused.
  if (kind != kDatabase && (!access || access->nLevel != 0)) {
    ui().alert(std::string("Sorry, you are not authorised to restore ") +
               (kind == kSpeciesList ? "species" : "popup") + " lists");
    return false;
  }
  // Nothing is written from an archive whose names could reach outside its target.
  if (!oldStyle && (!zip_archive::members(file, members) || !membersFit(kind, members) || !nameFits(kind, name))) {
    ui().alert("This is not a Quadrell backup file");
    return false;
  }
  if (kind == kDatabase)
    return restoreDatabase(file, oldStyle, name, members);
  return kind == kSpeciesList ? restoreSpeciesList(file, name, members) : restoreDictionary(file, name, members);
}

namespace {

// The package files of one extension in the program folder.
std::vector<std::string> packages(const std::string& programFolder, const std::string& extension)
{
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(paths::resolve(programFolder), ec))
    if (entry.is_regular_file() && codepage::lower(entry.path().extension().string()) == extension)
      found.push_back(entry.path().string());
  return found;
}

// Extracts a package into `folder`: true when every member came out.
bool unpack(const std::string& package, const std::string& folder)
{
  // Names are checked for the whole package before the first member is extracted. The error text
  // is dropped, as the callers show a message of their own.
  std::vector<std::string> members;
  std::string error;
  return zip_archive::members(package, members) &&
         std::all_of(members.begin(), members.end(), zip_archive::plainName) &&
         extractAll(package, members, folder, "Installing package...", error);
}

void packageFailed() { ui().alert("Package not succesfully installed (Error: -1)"); }

void installPopupPackage(const std::string& package)
{
  const ACCESS* access = OACCESS();
  const std::string popup = paths::withSlash(access->cPopUpDir);
  // Package meadow.pkp goes to the folder "meadow" below the popup folder, or to the popup folder
  // itself when that one cannot be made.
  std::string target = popup + paths::replaceExtension(paths::fileName(package), "") + "/";
  if (!VALIDDIR(target, false))
    target = popup;
  if (!unpack(package, target)) {
    packageFailed();
    return;
  }
  // Reached after success alone, so a package that failed is still there for the next
  // INSTALLPACKAGE().
  erase(package);
  erase(target + "hlplists.dbf");
  erase(target + "hlplists.fpt");
}

void installSpeciesPackage(const std::string& package)
{
  const ACCESS* access = OACCESS();
  const std::string flora = paths::withSlash(access->cFloraDir);
  std::string name = codepage::lower(paths::replaceExtension(paths::fileName(package), ""));
  // Two names stand for each other: nederlnd.pks goes to "floraned" when there is no folder
  // "nederlnd", and the other way round. Other names stay as they are.
  if (!paths::isDir(flora + name))
    name = name == "nederlnd" ? "floraned" : name == "floraned" ? "nederlnd" : name;
  const std::string target = flora + name + "/";
  // A folder that cannot be made keeps the package for the next start.
  if (!VALIDDIR(target, false) || !unpack(package, target)) {
    packageFailed();
    return;
  }
  erase(package);
}

} // namespace

void INSTALLPACKAGE()
{
  // Both installers use OACCESS() without a test of their own, so this check has to come first.
  const GLOBAL* g = OGLOBAL();
  const ACCESS* access = OACCESS();
  if (!g || !access)
    return;
  // Two or more packages of one kind are left alone.
  const std::vector<std::string> popup = packages(g->cProgDir, ".pkp");
  if (popup.size() == 1)
    installPopupPackage(popup.front());
  const std::vector<std::string> species = packages(g->cProgDir, ".pks");
  if (species.size() == 1)
    installSpeciesPackage(species.front());
}

void registerBackupCommands()
{
  CommandRegistry& r = CommandRegistry::instance();
  // Gives each kind a command of its own, "BACKUP:" and the number of the kind, which is captured
  // by value.
  for (int kind : {kDatabase, kSpeciesList, kDictionary})
    r.add("BACKUP:" + std::to_string(kind), [kind] { BACKUP(kind); });
  r.add("RESTORE", [] { RESTORE(); });
}
