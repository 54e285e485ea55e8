/*
 * Tests backing up to ZIP, restoring from it and installing packages, on a real folder tree with
 * one small database, Heide. The fixture builds the tree and the ini file; a test then calls the
 * backup functions with scripted answers in ui and with dialog hooks, and checks the return value,
 * the messages and the files on disk. The archive comment carries the kind and name, such as
 * "D:Heide", and restoring depends on it. Many tests change files after the backup, so that
 * restored and untouched content can be told apart.
 */
#include "databases/backup.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <zip.h>

#include "databases/database_windows.h"
#include "db_builder.h"
#include "foundation/files/zip_archive.h"
#include "foundation/tables/opendbase.h"
#include "foundation/tables/workspace.h"
#include "platform/ini/ini_file.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace fs = std::filesystem;

namespace {

// Writes a ZIP of {member name, bytes} with `comment` (none when empty) through libzip directly,
// so names our writer would never make can be tried.
void rawZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members,
            const std::string& comment)
{
  int code = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  // A failing ASSERT leaves only this helper; the calling test goes on with its next line.
  ASSERT_NE(z, nullptr);
  for (const auto& [name, bytes] : members) {
    // libzip reads the bytes only at zip_close, long after this pass of the loop, so each member
    // needs a heap copy of its own. The extra byte keeps the request above zero for an empty
    // member.
    char* copy = static_cast<char*>(malloc(bytes.size() + 1));
    memcpy(copy, bytes.data(), bytes.size());
    // The last argument, 1, hands the copy to libzip, which frees it; freeing it here as well
    // would release it twice.
    zip_source_t* s = zip_source_buffer(z, copy, bytes.size(), 1);
    ASSERT_GE(zip_file_add(z, name.c_str(), s, ZIP_FL_OVERWRITE), 0);
  }
  if (!comment.empty())
    zip_set_archive_comment(z, comment.data(), static_cast<zip_uint16_t>(comment.size()));
  // The archive is written to disk at this point, so a failure to write shows up here and not in
  // the calls above.
  ASSERT_EQ(zip_close(z), 0);
}

std::string read(const std::string& path)
{
  // Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty
  // string.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Zero means that the shell command succeeded.
int run(const std::string& command) { return std::system(command.c_str()); }

// Each test gets its own folder tree and a database Heide, with entry describing it the way the
// program's list of databases does.
class Backup : public ::testing::Test
{
protected:
  void SetUp() override
  {
    env.access.cFloraDir = dir.path() + "species/";
    env.access.cIniFile = dir.path() + "qdmain.ini";
    env.global.cTempDir = dir.path() + "tmp/";
    env.global.cProgDir = dir.path() + "program/";
    // The folders must exist before the ini file and the tables are written into them.
    for (const std::string& f : {env.access.cFloraDir, env.global.cTempDir, env.global.cProgDir, backups})
      fs::create_directories(f);
    IniFile(env.access.cIniFile).set("Directories", "BackupDir", backups);
    heide = env.access.cLocQdDir + "Heide/";
    fs::create_directories(heide);
    buildDatabase(heide, testDictionary(1), 3, 2);
    // Of these three extra files only qdmain.set belongs in a backup; the index and the text file
    // are there to be left out.
    std::ofstream(heide + "qdmain.set") << "Floraned";
    std::ofstream(heide + "qdhabita.cdx") << "index";
    std::ofstream(heide + "notes.txt") << "not a table";
    entry.name = "Heide";
    entry.folder = heide;
  }
  void TearDown() override
  {
    // The hooks are reached through functions and outlive the fixture, so lambdas set by a test
    // are dropped before its locals can be used again.
    backup::dialogs() = {};
    databaseWindows() = {};
  }

  // Members are initialised in the order of declaration, and env and backups both use dir.path(),
  // so dir has to come before them.
  TempDir dir;
  TestUi ui;
  DbEnvironment env{dir.path()};
  std::string backups = dir.path() + "backups/";
  std::string heide;
  DbEntry entry;
};

} // namespace

TEST_F(Backup, DatabaseArchiveHoldsTheTablesAndItsCommentAndUnzipAcceptsIt)
{
  // The underscore form gets the kind, name and entry directly, where BACKUP, used in the next
  // test, is given the kind alone.
  ASSERT_TRUE(BACKUP_(backup::kDatabase, "Heide", &entry));
  const std::string zip = backups + "QuadrellDbBackup_Heide.zip";
  ASSERT_TRUE(fs::exists(zip));
  EXPECT_EQ(ui.texts("info"), std::vector<std::string>{"Backup completed"});
  std::string comment;
  ASSERT_TRUE(zip_archive::comment(zip, comment));
  EXPECT_EQ(comment, "D:Heide");
  std::vector<std::string> members;
  ASSERT_TRUE(zip_archive::members(zip, members));
  // Comparing vectors also fixes the order: the three tables first, then the settings file. The
  // index and notes.txt must be absent.
  EXPECT_EQ(members, (std::vector<std::string>{"qdhabita.dbf", "qdabund.dbf", "remarks.dbf", "qdmain.set"}));
  // The system's own unzip checks the archive, so the result does not rest on the project's reader
  // alone.
  EXPECT_EQ(run("unzip -tq '" + zip + "' > /dev/null"), 0);
  EXPECT_EQ(run("unzip -z '" + zip + "' | grep -q '^D:Heide$'"), 0);
  EXPECT_EQ(IniFile(env.access.cIniFile).get("Directories", "BackupDir"), backups);
}

TEST_F(Backup, BackingUpTheOnlyOpenDatabaseIsRefused)
{
  // With Heide as the single selected database, the backup must stop with a message instead of
  // copying tables in use.
  env.global.aDbfSels = {entry};
  BACKUP(backup::kDatabase);
  EXPECT_EQ(ui.texts("stop"), std::vector<std::string>{"Close database first"});
  env.global.aDbfSels.clear();
}

TEST_F(Backup, ADatabaseRestoresUnderAnotherNameAndOverAnExistingOne)
{
  ASSERT_TRUE(BACKUP_(backup::kDatabase, "Heide", &entry));
  const std::string zip = backups + "QuadrellDbBackup_Heide.zip";
  // The hook receives the name taken from the archive comment and changes both fields, which gives
  // the target noord/Kopie/ under the database folder. It stays set for the two later restores, so
  // these meet the copy made by the first.
  backup::dialogs().restore = [](backup::Target& t) {
    EXPECT_EQ(t.name, "Heide");
    t.name = "Kopie";
    t.folder = "noord";
    return true;
  };
  ASSERT_TRUE(RESTORE_(zip, false));
  const std::string copy = env.access.cLocQdDir + "noord/Kopie/";
  // The message bar says what was restored, from where and into which folder.
  ASSERT_FALSE(ui.texts("status").empty());
  const std::string said = ui.texts("status").back();
  // Searching backwards from position 0 can only match at the start, so this tests the beginning
  // of the text; the number of files that follows is left open.
  EXPECT_EQ(said.rfind("Database Kopie restored from " + zip + ": ", 0), 0u) << said;
  EXPECT_NE(said.find(" files in " + copy), std::string::npos) << said;
  EXPECT_EQ(read(copy + "qdhabita.dbf"), read(heide + "qdhabita.dbf"));
  EXPECT_TRUE(fs::exists(copy + "qdmain.set"));
  // The index never went into the archive, so the restored copy has none.
  EXPECT_FALSE(fs::exists(copy + "qdhabita.cdx"));
  // The known databases are read again and hold the restored one.
  EXPECT_TRUE(std::any_of(env.global.aDbfNames.begin(), env.global.aDbfNames.end(),
                          [](const DbEntry& e) { return e.name == "Kopie"; }));

  // Over the existing copy: asked, and its stale index erased.
  std::ofstream(copy + "qdabund.cdx") << "stale";
  std::ofstream(copy + "qdmain.set") << "Other";
  ui.answerYes();
  ASSERT_TRUE(RESTORE_(zip, false));
  EXPECT_EQ(ui.texts("yesno"), std::vector<std::string>{"Database Kopie already exists. Overwrite ?"});
  EXPECT_EQ(ui.presetOf("Database Kopie already exists. Overwrite ?"), Preset::No) << "Enter must not run it";
  EXPECT_FALSE(fs::exists(copy + "qdabund.cdx"));
  EXPECT_NE(read(copy + "qdmain.set"), "Other");

  // No keeps it as it is.
  std::ofstream(copy + "qdmain.set") << "Kept";
  ui.answerNo();
  EXPECT_FALSE(RESTORE_(zip, false));
  EXPECT_EQ(read(copy + "qdmain.set"), "Kept");
}

TEST_F(Backup, ArchivesThatCouldWriteElsewhereAreRefusedWithNothingWritten)
{
  // Every case must be refused for its member names or for the name in its comment; the bytes
  // themselves do not matter.
  const struct
  {
    const char* name;
    std::vector<std::pair<std::string, std::string>> members;
    std::string comment;
  } cases[] = {
      {"a member with a folder", {{"../x.dbf", "x"}}, "D:Heide2"},
      {"an absolute member", {{"/tmp/qd_restore_x.dbf", "x"}}, "D:Heide2"},
      {"a member a database backup never holds", {{"qdhabita.dbf", "x"}, {"run.sh", "x"}}, "D:Heide2"},
      {"a species list named with a folder", {{"species.dbf", "x"}}, "S:../x"},
      {"a dictionary member in a folder", {{"sub/aspect.dbf", "x"}}, "P:Default dictionary"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Messages of the previous case are dropped, since the check below expects exactly one alert.
    ui.clear();
    const std::string zip = dir.file("bad.zip");
    rawZip(zip, c.members, c.comment);
    // Counted after the archive is written, so bad.zip is part of both counts. A
    // default-constructed iterator marks the end.
    const auto before = std::distance(fs::recursive_directory_iterator(dir.path()), {});
    EXPECT_FALSE(RESTORE_(zip, false));
    EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"This is not a Quadrell backup file"});
    // An equal count shows that nothing was left behind, even where a valid member precedes the
    // bad one, as with qdhabita.dbf before run.sh.
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(dir.path()), {}), before);
    // The count covers the temporary folder only, so the absolute target has to be looked up
    // separately.
    EXPECT_FALSE(fs::exists("/tmp/qd_restore_x.dbf"));
    EXPECT_FALSE(fs::exists(dir.path() + "x.dbf"));
  }
}

TEST_F(Backup, AZipWithoutCommentIsNotAProperBackup)
{
  const std::string zip = dir.file("plain.zip");
  rawZip(zip, {{"qdhabita.dbf", "x"}}, "");
  // RESTORE asks for the file itself, so the path is queued as the answer.
  ui.answerText(zip);
  RESTORE();
  EXPECT_EQ(ui.texts("stop"), std::vector<std::string>{"Not a proper Quadrell backup"});
  // A refused archive must not have its folder remembered in the ini file.
  EXPECT_FALSE(IniFile(env.access.cIniFile).has("Directories", "RestoreDir"));
}

TEST_F(Backup, SpeciesListsAndDictionariesAskBeforeOverwriting)
{
  const std::string list = env.access.cFloraDir + "Flora/";
  fs::create_directories(list);
  std::ofstream(list + "species.dbf") << "list v1";
  std::ofstream(list + "species.fpt") << "memo v1";
  ASSERT_TRUE(BACKUP_(backup::kSpeciesList, "Flora"));
  const std::string listZip = backups + "QuadrellSlBackup_Flora.zip";
  // The list is changed and given an index after the backup: v2 must survive a No, while a Yes
  // brings back v1 and removes the index.
  std::ofstream(list + "species.dbf") << "list v2";
  std::ofstream(list + "species.cdx") << "index";
  ui.answerNo();
  EXPECT_FALSE(RESTORE_(listZip, false));
  EXPECT_EQ(ui.texts("yesno"), std::vector<std::string>{"Species list 'Flora'already exists!\r\nOverwrite?"});
  EXPECT_EQ(read(list + "species.dbf"), "list v2");
  ui.answerYes();
  EXPECT_TRUE(RESTORE_(listZip, false));
  EXPECT_EQ(read(list + "species.dbf"), "list v1");
  EXPECT_FALSE(fs::exists(list + "species.cdx"));

  const std::string popup = env.access.cPopUpDir;
  std::ofstream(popup + "aspect.dbf") << "aspect v1";
  std::ofstream(popup + "country.dbf") << "country v1";
  ASSERT_TRUE(BACKUP_(backup::kDictionary, "Default dictionary"));
  const std::string dictZip = backups + "QuadrellDdBackup_Default dictionary.zip";
  std::ofstream(popup + "aspect.dbf") << "aspect v2";
  std::ofstream(popup + "country.dbf") << "country v2";
  // A cached table made after the backup; a dictionary restore must delete it even when some lists
  // are kept.
  std::ofstream(popup + "hlplists.dbf") << "cache";
  // Clearing first makes the question about aspect.dbf the front entry in the check below.
  ui.clear();
  ui.answerNo();   // aspect
  ui.answerYes();  // country
  ui.answerYes();  // dbasedic
  // Each list is asked about separately, and one No does not make the whole restore fail: aspect
  // stays v2 while country goes back to v1.
  EXPECT_TRUE(RESTORE_(dictZip, false));
  EXPECT_EQ(read(popup + "aspect.dbf"), "aspect v2");
  EXPECT_EQ(read(popup + "country.dbf"), "country v1");
  EXPECT_FALSE(fs::exists(popup + "hlplists.dbf"));
  EXPECT_EQ(ui.texts("yesno").front(), "Popup list 'aspect.dbf' exists!\r\nOverwrite?");

  // Only the manager restores lists.
  env.access.nLevel = 1;
  ui.clear();
  EXPECT_FALSE(RESTORE_(listZip, false));
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Sorry, you are not authorised to restore species lists"});
}

TEST_F(Backup, AFailedArchiveLeavesTheEarlierOne)
{
  const std::string zip = dir.file("earlier.zip");
  // A first, valid archive is written so that the second call has something to damage.
  ASSERT_TRUE(zip_archive::write(zip, {heide + "qdmain.set"}, "D:Heide"));
  const std::string before = read(zip);
  std::string error;
  // The second member does not exist, so the write must fail, fill the error text and leave the
  // bytes of the first archive unchanged.
  EXPECT_FALSE(zip_archive::write(zip, {heide + "qdmain.set", heide + "missing.dbf"}, "D:Heide", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(read(zip), before);
  // No temporary file may stay beside the archive after the failure.
  EXPECT_FALSE(fs::exists(zip + ".tmp~"));
}

TEST_F(Backup, PackagesLandInTheirFoldersOnce)
{
  const std::string flora = env.access.cFloraDir;
  // The folder floraned already exists, and the package Nederlnd has to land in it rather than in
  // a new folder nederlnd.
  fs::create_directories(flora + "floraned");
  rawZip(env.global.cProgDir + "Nederlnd.pks", {{"species.dbf", "packaged list"}}, "");
  fs::create_directories(env.access.cPopUpDir + "Kust");
  std::ofstream(env.access.cPopUpDir + "Kust/hlplists.dbf") << "cache";
  rawZip(env.global.cProgDir + "Kust.pkp", {{"aspect.dbf", "packaged aspect"}}, "");
  INSTALLPACKAGE();
  EXPECT_EQ(read(flora + "floraned/species.dbf"), "packaged list");
  EXPECT_FALSE(fs::exists(flora + "nederlnd"));
  // The package is deleted once installed, so a later start does not install it again.
  EXPECT_FALSE(fs::exists(env.global.cProgDir + "Nederlnd.pks"));
  EXPECT_EQ(read(env.access.cPopUpDir + "Kust/aspect.dbf"), "packaged aspect");
  // The cached lists in the target folder are removed along with the install, as they were made
  // from the earlier tables.
  EXPECT_FALSE(fs::exists(env.access.cPopUpDir + "Kust/hlplists.dbf"));
  EXPECT_FALSE(fs::exists(env.global.cProgDir + "Kust.pkp"));

  // Two packages of one kind are left alone; a package with a bad member is kept and reported.
  rawZip(env.global.cProgDir + "a.pkp", {{"x.dbf", "a"}}, "");
  rawZip(env.global.cProgDir + "b.pkp", {{"x.dbf", "b"}}, "");
  rawZip(env.global.cProgDir + "Flora.pks", {{"../escape.dbf", "x"}}, "");
  INSTALLPACKAGE();
  EXPECT_TRUE(fs::exists(env.global.cProgDir + "a.pkp"));
  EXPECT_TRUE(fs::exists(env.global.cProgDir + "b.pkp"));
  EXPECT_TRUE(fs::exists(env.global.cProgDir + "Flora.pks"));
  EXPECT_FALSE(fs::exists(flora + "escape.dbf"));
  // Exactly one alert is expected, the one for Flora.pks; the two .pkp packages are passed over
  // without a message.
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Package not succesfully installed (Error: -1)"});
}

TEST_F(Backup, OldStyleBackupsGoThroughTheDecompressorSetting)
{
  const std::string old = dir.file("Oud.001");
  std::ofstream(old) << "old";
  // The hook accepts the proposed target as it stands, so Oud.001 is restored as database Oud.
  backup::dialogs().restore = [](backup::Target&) { return true; };
  // Without the setting the restore fails with its message.
  EXPECT_FALSE(RESTORE_(old, true));
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Database not successfully restored"});

  // A stand-in decompressor: copies the three tables of Heide into the folder it is given.
  const std::string script = dir.file("decompr.sh");
  // The script ignores its first argument and uses the second as the target folder. The path of
  // Heide is written into it in single quotes, while $t and $2 are left for the shell.
  std::ofstream(script) << "#!/bin/sh\nfor t in qdhabita qdabund remarks; do cp '" + heide + "'$t.dbf \"$2\"; done\n";
  ::chmod(script.c_str(), 0755);
  IniFile(env.access.cIniFile).set("Directories", "Decompressor", script);
  ui.clear();
  ASSERT_TRUE(RESTORE_(old, true));
  EXPECT_EQ(read(env.access.cLocQdDir + "Oud/qdabund.dbf"), read(heide + "qdabund.dbf"));
}

// Restoring over a database whose tables are in use leaves its files alone:
// the open database of this program (its browse works on the files), or one
// that another program holds open.
TEST_F(Backup, RestoreOverADatabaseInUseIsRefused)
{
  ASSERT_TRUE(BACKUP_(backup::kDatabase, "Heide", &entry));
  const std::string zip = backups + "QuadrellDbBackup_Heide.zip";
  backup::dialogs().restore = [](backup::Target&) { return true; };
  // Changed after the backup, so a restore that went through would show in this file.
  std::ofstream(heide + "qdmain.set") << "Changed since";
  struct Case
  {
    const char* name;
    std::function<void()> use;
    // The open database is refused before any question is asked; the other case gets as far as the
    // overwrite question and stops after the Yes.
    std::vector<std::string> yesNo;
    std::string stop;
  };
  // The order matters: the second case first clears the selection made by the first, which would
  // otherwise stop the restore earlier.
  const Case cases[] = {
      {"the open database", [&] { env.global.aDbfSels = {entry}; }, {}, "Close database first"},
      {"held by another program",
       [&] {
         env.global.aDbfSels.clear();
         ui.answerYes();
         // Opening the table in this process under another alias plays the part of the other
         // program.
         ASSERT_TRUE(OPENDBASE_(heide + "qdhabita.dbf", "other", true, true, true));
       },
       {"Database Heide already exists. Overwrite ?"},
       "Database currently in use by someone else"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.clear();
    c.use();
    EXPECT_FALSE(RESTORE_(zip, false));
    EXPECT_EQ(ui.texts("yesno"), c.yesNo);
    EXPECT_EQ(ui.texts("stop"), std::vector<std::string>{c.stop});
    EXPECT_EQ(read(heide + "qdmain.set"), "Changed since") << "nothing was restored over it";
    // The index has to survive as well, because an overwrite would have erased it.
    EXPECT_TRUE(fs::exists(heide + "qdhabita.cdx"));
  }
  // The alias is closed here because TearDown only resets the hooks.
  Workspace::instance().close("other");
  env.global.aDbfSels.clear();
}
