/*
 * Runs the update commands against an FTP server on the local machine: CHECKNEWVERSION for
 * templates and for the program itself, and URLFILE for the installer shortcut. The fixtures point
 * the [Upload] section at the server and pack archives into its home folder; the command fetches
 * and unpacks them, and the tests compare the target folders, messages and run log. Template tests
 * use a plain server, program updates one with TLS and a loader whose starts are counted. The
 * servers are shared between tests, so they are cleared before use, and answers have to be queued
 * before the command that asks for them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>


#include "app/main_module.h"
#include "app/online_update.h"
#include "foundation/files/run_log.h"
#include "foundation/files/zip_archive.h"
#include "foundation/text/xbase_text.h"
#include "foundation/ui/terminate.h"
#include "file_times.h"
#include "ftp_server.h"
#include "installation_test.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini_file.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "sample_copy.h"

namespace fs = std::filesystem;

namespace {

// Without a leading slash, because both are appended to the server's home folder; the calls that
// change a listing put the slash in front.
const char* const kTemplates = "Download/Templates/International/";
const char* const kCore = "Download/Core/Version2/";

// Sorted, since a directory is iterated in no fixed order. The error code makes a missing folder
// give an empty list instead of an exception, and subfolders are left out.
std::vector<std::string> filesIn(const std::string& folder)
{
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (entry.is_regular_file())
      names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Expects a NUL after each part, the last included: "a\0\0b\0" gives a, an empty part and b, while
// text behind the last NUL is dropped.
std::vector<std::string> nulSeparated(const std::string& bytes)
{
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
    parts.push_back(bytes.substr(start, end - start));
  return parts;
}

// One member of an archive the server offers: name, content and date.
struct Member
{
  std::string name;
  std::string content;
  // Becomes the modification time of the source file before it is packed; the command compares it
  // with the date of the file in the target.
  time_t when;
};

// Moves the dictionary, temporary and program folders of the InstallationTest objects into the
// test's own directory and sets the server in the ini file. Derived fixtures choose another server
// by overriding server(), which SetUp and offer both call.
class OnlineUpdateTest : public InstallationTest
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(server().running());
    server().clear();
    clearRunLog();
    access.cPopUpDir = dir.path() + "popup/";
    fs::create_directories(access.cPopUpDir);
    global.cTempDir = dir.path() + "temp/";
    fs::create_directories(global.cTempDir);
    global.cProgDir = dir.path() + "bin/";
    // Counts the requests instead of loading, so a test can tell whether the command asked for the
    // dictionary to be read again.
    global.reloadPopups = [this] { ++reloads; };
    IniFile ini(access.cIniFile);
    ini.set("Upload", "Server", "127.0.0.1");
    ini.set("Upload", "Port", std::to_string(server().port()));
    // A server without a certificate leaves the CA file unset.
    if (!server().certificate().empty())
      ini.set("Upload", "CA file", server().certificate());
  }
  virtual FtpServer& server() const { return sharedFtpServer(FtpServer::Security::Plain); }

  // Puts an archive of `members` on the server as `path` (below its folder).
  void offer(const std::string& path, const std::vector<Member>& members)
  {
    std::vector<std::pair<std::string, std::string>> sources;
    for (size_t i = 0; i < members.size(); ++i) {
      // The sources get numbers for names, so a member name such as ../x exists merely inside the
      // archive and no file is written under it here.
      const std::string source = dir.write("sources/" + std::to_string(i), members[i].content);
      // Has to follow the writing of the content, which would set the current time, and precede
      // the packing, which reads the date.
      setMtime(source, members[i].when);
      sources.emplace_back(source, members[i].name);
    }
    fs::create_directories(fs::path(server().home() + path).parent_path());
    ASSERT_TRUE(zip_archive::write(server().home() + path, sources, ""));
    // The next offer numbers its sources from 0 again and starts with an empty folder.
    fs::remove_all(dir.path() + "sources");
  }
  // Lies inside the temporary folder. A template update has to remove it, whereas a program update
  // leaves it behind for the loader.
  std::string workFolder() const { return global.cTempDir + "QuadrellUpdate/"; }

  int reloads = 0;
};

// A whole minute, because the basic time field of a ZIP entry counts in steps of two seconds and
// an odd second would not come back unchanged.
const time_t kJanuary = localTime(2022, 1, 10, 9, 0);

TEST_F(OnlineUpdateTest, ATemplateIsCopiedOnceAndThenFoundUpToDate)
{
  offer(std::string(kTemplates) + "WEST.ZIP",
        {{"dbasedic.dbf", "dictionary", kJanuary}, {"popups.dbf", "lists", kJanuary}, {"scales.dbf", "covers", kJanuary}});
  // Picks the first template in the list the command offers.
  ui.answerChoice(0);
  CHECKNEWVERSION("templates");
  EXPECT_EQ(ui.texts("info"), std::vector<std::string>{"Ready, 3 files have been updated!"});
  // The target folder takes its name from the archive, without the extension.
  const std::string target = access.cPopUpDir + "WEST/";
  EXPECT_EQ(filesIn(target), (std::vector<std::string>{"dbasedic.dbf", "popups.dbf", "scales.dbf"}));
  EXPECT_EQ(TempDir::read(target + "popups.dbf"), "lists");
  // The unpacked files keep their date from the archive. The second run relies on this: the dates
  // are equal, so nothing is copied.
  EXPECT_EQ(mtimeOf(target + "scales.dbf"), kJanuary);
  EXPECT_FALSE(fs::exists(workFolder()));
  EXPECT_TRUE(ui.sawText("Looking for template WEST..."));

  ui.clear();
  ui.answerChoice(0);
  CHECKNEWVERSION("templates");
  EXPECT_EQ(ui.texts("info"), std::vector<std::string>{"Ready, all files where already updated!"});
  // Shows that the second run offered the list again, instead of ending before the question.
  EXPECT_TRUE(ui.allAnswersUsed());
}

TEST_F(OnlineUpdateTest, OnlyFilesMissingOrOlderInTheTargetAreReplaced)
{
  // The same day as the archive, six hours later.
  const time_t later = localTime(2022, 1, 10, 15, 0);
  const struct
  {
    const char* name;
    bool inTarget;
    // Ignored for a file that is not in the target.
    time_t targetTime;
    bool replaced;
  } cases[] = {
      {"older.dbf", true, localTime(2021, 6, 1, 9, 0), true},
      {"sameday.dbf", true, localTime(2022, 1, 10, 8, 0), true},  // same date, earlier hour
      {"same.dbf", true, kJanuary, false},
      {"newer.dbf", true, later, false},
      {"missing.dbf", false, 0, true},
  };
  std::vector<Member> members;
  for (const auto& c : cases) {
    // The missing file is older than every other, and still copied.
    members.push_back({c.name, std::string("new ") + c.name, c.inTarget ? kJanuary : localTime(2001, 1, 1, 0, 0)});
    if (c.inTarget)
      setMtime(dir.write(std::string("popup/East/") + c.name, "old"), c.targetTime);
  }
  offer(std::string(kTemplates) + "EAST.ZIP", members);
  ui.answerChoice(0);
  CHECKNEWVERSION("templates");
  // The three are older.dbf, sameday.dbf and missing.dbf. A comparison of dates without the hour
  // would miss sameday.dbf and give two.
  EXPECT_EQ(ui.texts("info"), std::vector<std::string>{"Ready, 3 files have been updated!"});
  // The existing folder is found whatever the case of its name.
  EXPECT_FALSE(fs::exists(access.cPopUpDir + "EAST"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The old content of same.dbf and newer.dbf shows that they were left alone, which the count
    // by itself would not tell.
    EXPECT_EQ(TempDir::read(access.cPopUpDir + "East/" + c.name), c.replaced ? std::string("new ") + c.name : "old");
  }
}

// The DEFAULT template goes into the dictionary folder itself, another one into a subfolder of its
// name. An empty cDefDict and "Default dictionary" both stand for the default, and names are
// compared without regard to case, as with west and WEST.
TEST_F(OnlineUpdateTest, TheDictionaryIsReloadedOnlyWhenItIsTheOneInUse)
{
  const struct
  {
    const char* templateName;
    const char* inUse;
    const char* folder;
    bool reload;
  } cases[] = {
      {"DEFAULT", "", "", true},
      {"DEFAULT", "Default dictionary", "", true},
      {"DEFAULT", "West", "", false},
      {"WEST", "west", "WEST/", true},
      {"WEST", "", "WEST/", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.templateName) + " with " + c.inUse + " in use");
    // Removes the archive of the row before, so that choice 0 is the template of this row.
    server().clear();
    fs::remove_all(access.cPopUpDir);
    fs::create_directories(access.cPopUpDir);
    offer(std::string(kTemplates) + c.templateName + ".ZIP", {{"dbasedic.dbf", "dictionary", kJanuary}});
    global.cDefDict = c.inUse;
    // Emptied so that the count at the end proves the command filled it: one entry for the default
    // dictionary alone, two when the WEST folder has been added.
    global.aDictDirs.clear();
    reloads = 0;
    ui.answerChoice(0);
    CHECKNEWVERSION("templates");
    EXPECT_TRUE(fs::exists(access.cPopUpDir + c.folder + "dbasedic.dbf"));
    EXPECT_EQ(reloads, c.reload ? 1 : 0);
    // The dictionary list is read again in every case: a new folder is in it.
    EXPECT_EQ(global.aDictDirs.size(), std::string(c.folder).empty() ? 1u : 2u);
  }
}

TEST_F(OnlineUpdateTest, WithADatabaseOpenNothingElseHappens)
{
  offer(std::string(kTemplates) + "WEST.ZIP", {{"dbasedic.dbf", "dictionary", kJanuary}});
  // A blank entry is enough, as a list that is not empty counts as an open database.
  global.aDbfSels.push_back(DbEntry{});
  for (const char* mode : {"templates", "core"}) {
    SCOPED_TRACE(mode);
    ui.clear();
    CHECKNEWVERSION(mode);
    // One message, no question and an empty log show that the check comes before the other steps,
    // in both modes.
    ASSERT_EQ(ui.shown().size(), 1u);
    EXPECT_EQ(ui.shown()[0].kind, "alert");
    EXPECT_EQ(ui.shown()[0].text, "Close databases first");
    EXPECT_TRUE(runLogLines().empty());
    EXPECT_FALSE(fs::exists(workFolder()));
  }
}

TEST_F(OnlineUpdateTest, NothingIsUnpackedFromAShortDownloadOrAnUnsafeName)
{
  const struct
  {
    const char* name;
    std::vector<Member> members;  // of the archive WEST.ZIP
    bool shortListing;
    const char* listedName;
    // Null where the command gives no alert; for the last row the text is expected under "stop"
    // instead.
    const char* alert;  // why nothing was copied, when the command says so
  } cases[] = {
      {"download shorter than listed", {{"dbasedic.dbf", "d", kJanuary}}, true, nullptr, nullptr},
      {"member outside the folder", {{"dbasedic.dbf", "d", kJanuary}, {"../x", "escape", kJanuary}}, false, nullptr,
       "Unable to unpack WEST.ZIP: Member name not allowed: ../x"},
      {"listed name leaving the folder", {{"dbasedic.dbf", "d", kJanuary}}, false, "../x.ZIP", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Server, messages and dictionary folder are reset for each row, so that neither an archive
    // nor a file of the row before can decide the result.
    server().clear();
    ui.clear();
    fs::remove_all(access.cPopUpDir);
    fs::create_directories(access.cPopUpDir);
    // A listed name that leaves the folder is the only one offered.
    if (c.listedName) {
      fs::create_directories(server().home() + kTemplates);
      server().addListedName("/Download/Templates/International", c.listedName);
    } else {
      offer(std::string(kTemplates) + "WEST.ZIP", c.members);
    }
    // The listing now promises 100000 bytes, far more than the small archive holds, so the
    // download looks cut off.
    if (c.shortListing)
      server().setListedSize(std::string("/") + kTemplates + "WEST.ZIP", 100000);
    ui.answerChoice(0);
    CHECKNEWVERSION("templates");
    EXPECT_TRUE(ui.texts("info").empty());
    // Nothing is left: not even the template's folder made for the files.
    EXPECT_FALSE(fs::exists(access.cPopUpDir + "WEST"));
    EXPECT_EQ(ui.texts("alert"), c.alert ? std::vector<std::string>{c.alert} : std::vector<std::string>{});
    // Where ../x would land: beside the work folder if unpacked there, or in the dictionary folder
    // if resolved from the template's own folder.
    EXPECT_FALSE(fs::exists(global.cTempDir + "x"));
    EXPECT_FALSE(fs::exists(access.cPopUpDir + "x"));
    EXPECT_FALSE(fs::exists(workFolder()));
    EXPECT_EQ(reloads, 0);
    // The name is shown without its extension and in upper case, so ../x.ZIP is reported as ../X.
    if (c.listedName) {
      EXPECT_EQ(ui.texts("stop"), std::vector<std::string>{"Template name not allowed: ../X"});
    }
  }
}

TEST_F(OnlineUpdateTest, ARefusedLoginLeavesThePasswordOutOfTheLogAndTheMessages)
{
  IniFile(access.cIniFile).set("Upload", "Password", "Hidden-Password-42");
  // With a template on offer, the refused login is what keeps the command from going on.
  offer(std::string(kTemplates) + "WEST.ZIP", {{"dbasedic.dbf", "d", kJanuary}});
  CHECKNEWVERSION("templates");
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Cannot connect to the specified FTP site!"});
  // An empty log would let the loop below pass without checking a single line.
  ASSERT_FALSE(runLogLines().empty());
  for (const std::string& line : runLogLines())
    EXPECT_EQ(line.find("Hidden-Password-42"), std::string::npos) << line;
  for (const TestUi::Shown& shown : ui.shown())
    EXPECT_EQ(shown.text.find("Hidden-Password-42"), std::string::npos) << shown.text;
}

TEST_F(OnlineUpdateTest, WithoutAServerSetTheCommandSaysWhereToSetIt)
{
  // SetUp has set the server, so the key is taken out again here.
  IniFile(access.cIniFile).remove("Upload", "Server");
  CHECKNEWVERSION("templates");
  EXPECT_EQ(ui.texts("alert"),
            std::vector<std::string>{"No FTP server is set (the server is set in section [Upload] of the ini file)"});
}

TEST_F(OnlineUpdateTest, TheNetworkEditionAsksForAdministrativeRightsFirst)
{
  access.lIsNetwork = true;
  ui.answerNo();
  CHECKNEWVERSION("templates");
  ASSERT_EQ(ui.texts("yesno").size(), 1u);
  EXPECT_EQ(ui.texts("yesno")[0],
            "Are you sure that you have enough administrative rights\r\nto update the Quadrell templates and associated "
            "lookup tables?\r\nAlso make sure that Quadrell is not running on any client machine!!");
  // No template list was shown, so the question comes before it and a No ends the command there.
  EXPECT_TRUE(ui.texts("list").empty());
}

// The program update: a loader stand-in, started for real and waited for.
class CoreUpdateTest : public OnlineUpdateTest
{
protected:
  void SetUp() override
  {
    // Has to come first, as it sets the program folder that the next lines fill.
    OnlineUpdateTest::SetUp();
    fs::create_directories(global.cProgDir);
    // The command looks for the loader under this name in the program folder.
    fs::copy_file(QD_LOADER_PROBE, global.cProgDir + "loader.exe");
    // The blanks check that the command line is trimmed before it is handed on; the loader has to
    // receive just vmh.
    global.cCommandLine = "  vmh  ";
    // Still starts a real process through runProgram, and counts a start when that succeeded. A
    // count of 1 therefore means that the program ran, not merely that the command tried.
    OnlineUpdate::startLoader = [this](const std::vector<std::string>& arguments) {
      const ProgramRun run = runProgram(arguments);
      if (run.started)
        ++starts;
      return run;
    };
  }
  // The SetUp of the base class thereby writes the port and certificate of this server into the
  // ini file.
  FtpServer& server() const override { return sharedFtpServer(FtpServer::Security::Tls); }

  int starts = 0;
};

TEST_F(CoreUpdateTest, TheUpdateGoesToTheLoaderOverTlsAndTheProgramEnds)
{
  // One member lies in a subfolder, to show that unpacking creates the folders it needs.
  offer(std::string(kCore) + "UPDINTS.ZIP", {{"plotdesk", "new program", kJanuary}, {"help/index.html", "h", kJanuary}});
  ui.answerYes();
  CHECKNEWVERSION("core");
  // On failure the last message shown explains why nothing was started.
  ASSERT_EQ(starts, 1) << (ui.shown().empty() ? "" : ui.shown().back().text);
  EXPECT_EQ(ui.texts("yesno"), std::vector<std::string>{"This option updates Quadrell automatically.\r\nWould you like to continue?"});
  const std::vector<std::string> arguments = nulSeparated(TempDir::read(global.cTempDir + "loader-arguments"));
  // In order: the temporary folder that holds the unpacked update, the base folder of the
  // installation with a closing slash, and the trimmed command line.
  EXPECT_EQ(arguments, (std::vector<std::string>{global.cTempDir, paths::withSlash(access.BaseDir(global.cProgDir)), "vmh"}));
  // The unpacked update stays for the loader; the archive is gone.
  EXPECT_EQ(TempDir::read(workFolder() + "plotdesk"), "new program");
  EXPECT_EQ(TempDir::read(workFolder() + "help/index.html"), "h");
  EXPECT_FALSE(fs::exists(workFolder() + "UPDINTS.ZIP"));
  EXPECT_TRUE(terminating());
  // The size of the fetched archive is kept in the ini file. The second run below meets the same
  // archive with this value in place and reports that no update is needed.
  const long long size = static_cast<long long>(fs::file_size(server().home() + kCore + "UPDINTS.ZIP"));
  EXPECT_EQ(IniFile(access.cIniFile).get("Update", "FileSize"), std::to_string(size));

  // The same archive again is not fetched.
  fs::remove_all(workFolder());
  ui.clear();
  ui.answerYes();
  CHECKNEWVERSION("core");
  // Still the one start of the first run.
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(ui.texts("info"), std::vector<std::string>{"No need to update since Quadrell is already up-to-date!"});
  EXPECT_FALSE(fs::exists(workFolder()));
}

TEST_F(CoreUpdateTest, NothingIsStartedFromAnUpdateThatCannotBeTrusted)
{
  // Goes to the TLS server; the row for the plain server copies the same archive, so both rows
  // could find an update.
  offer(std::string(kCore) + "UPDINTS.ZIP", {{"plotdesk", "new program", kJanuary}});
  const struct
  {
    const char* name;
    bool plainServer;
    bool trusted;
    const char* alert;
  } cases[] = {
      {"plain FTP server", true, true, "The FTP server offers no secure connection (TLS): nothing is downloaded"},
      {"certificate not trusted", false, false, "The certificate of the FTP server cannot be verified: nothing is downloaded"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui.clear();
    IniFile ini(access.cIniFile);
    FtpServer& plain = sharedFtpServer(FtpServer::Security::Plain);
    if (c.plainServer) {
      plain.clear();
      fs::create_directories(plain.home() + kCore);
      fs::copy_file(server().home() + kCore + "UPDINTS.ZIP", plain.home() + kCore + "UPDINTS.ZIP");
    }
    // Overrides the port from SetUp, which is how the command is sent to one server or the other.
    ini.set("Upload", "Port", std::to_string((c.plainServer ? plain : server()).port()));
    // The first row keeps a valid CA file, leaving the lack of TLS as the reason for the refusal.
    // The second row clears it, so the certificate of the TLS server cannot be verified.
    ini.set("Upload", "CA file", c.trusted ? server().certificate() : std::string());
    ui.answerYes();
    CHECKNEWVERSION("core");
    EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{c.alert});
    EXPECT_EQ(starts, 0);
    EXPECT_FALSE(terminating());
    EXPECT_FALSE(fs::exists(workFolder()));
    // A size stored here would make a later run take the update for one already fetched.
    EXPECT_FALSE(ini.has("Update", "FileSize"));
  }
}

TEST_F(CoreUpdateTest, WithoutTheLoaderNothingIsAsked)
{
  fs::remove(global.cProgDir + "loader.exe");
  CHECKNEWVERSION("core");
  EXPECT_EQ(ui.texts("stop"), std::vector<std::string>{"Loader.exe not found"});
  // The loader is looked for before the user is asked to confirm.
  EXPECT_TRUE(ui.texts("yesno").empty());
  // A loader set elsewhere is found there.
  IniFile(access.cIniFile).set("Update", "Loader", QD_LOADER_PROBE);
  ui.clear();
  // Stops the command after the question; that the question appears at all shows the loader was
  // found through the ini setting.
  ui.answerNo();
  CHECKNEWVERSION("core");
  EXPECT_TRUE(ui.texts("stop").empty());
  EXPECT_EQ(ui.texts("yesno").size(), 1u);
}

} // namespace

namespace {

TEST_F(OnlineUpdateTest, TheShortcutPointsAtTheInstallerOfTheEdition)
{
  IniFile ini(access.cIniFile);
  ini.set("Update", "Network installer", "https://example.org/updates/network.exe");
  ini.set("Update", "Single-user installer", "https://example.org/updates/single.exe");
  // Both rounds write the same file, so the second also shows that the earlier content is
  // replaced.
  for (const bool network : {false, true}) {
    access.lIsNetwork = network;
    const std::string file = URLFILE();
    EXPECT_EQ(file, global.cTempDir + "wwwqdmain.url");
    EXPECT_EQ(TempDir::read(file), std::string("[InternetShortcut]\r\nURL=https://example.org/updates/") +
                                       (network ? "network" : "single") + ".exe\r\n");
  }
}

} // namespace

namespace {

// The whole program on the sample installation, its default dictionary in
// use: the user runs "Check for database dictionaries" from the Help menu.
class TemplateOfTheDictionaryInUse : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string error;
    ASSERT_TRUE(copySampleInstallation(dir.path(), false, error)) << error;
    ASSERT_TRUE(server().running());
    server().clear();
    start();
  }
  void TearDown() override { shutDown(); }
  FtpServer& server() const { return sharedFtpServer(FtpServer::Security::Plain); }

  // Separate from SetUp because the test starts the program a second time. The [Upload] keys are
  // written after startUp, which creates the ACCESS object that names the ini file.
  void start()
  {
    std::string suffix;
    ASSERT_TRUE(startUp(dir.path(), "", suffix));
    loadingPhase();
    IniFile ini(OACCESS()->cIniFile);
    ini.set("Upload", "Server", "127.0.0.1");
    ini.set("Upload", "Port", std::to_string(server().port()));
  }
  // The names of the authors list as the program loaded it.
  std::vector<std::string> authors() const
  {
    // The lists are searched by content: the authors list is the one with a known name in its
    // second column. If none has it the result is empty, and the size check in the test fails.
    for (const PopupList& list : OGLOBAL()->aHelpLst) {
      std::vector<std::string> names;
      // A row without text in the second column gives an empty name, so the number of names equals
      // the number of rows.
      for (const PopupRow& row : list)
        names.push_back(row.size() > 1 && row[1].isText() ? xbase_text::trim(row[1].asText()) : std::string());
      if (std::find(names.begin(), names.end(), "Westhoff") != names.end())
        return names;
    }
    return {};
  }

  TempDir dir;
  TestUi ui;
};

} // namespace

// The template brings the authors table with a new row, dated after the
// table it replaces but before the index that the loading built for it.
// The program uses the table it brought, with every row, at once and after
// it starts again.
TEST_F(TemplateOfTheDictionaryInUse, AnUpdatedListShowsItsNewRowAlsoAfterARestart)
{
  const std::string popup = OACCESS()->cPopUpDir;
  // Taken before the update, as the expected list is this one plus the new name.
  const std::vector<std::string> before = authors();
  ASSERT_EQ(before.size(), 6u);
  ASSERT_TRUE(std::filesystem::exists(popup + "authors.cdx"));
  // The new table: the installed one with one more row.
  const std::string built = dir.path() + "authors.dbf";
  // The new row goes into a copy, so that the installed table stays as it was until the command
  // replaces it.
  std::filesystem::copy_file(popup + "authors.dbf", built);
  {
    TableStatus status;
    auto area = WorkArea::open(built, "new", {false, false}, status);
    ASSERT_TRUE(area) << status.message();
    // The fields are filled by position, and the chain stops at the first step that fails.
    ASSERT_TRUE(area->appendBlank() && area->putString(0, "0007") && area->putString(1, "Zonneveld") &&
                area->putString(2, "I.S."));
    ASSERT_TRUE(area->close());
  }
  // Dates the installed table before the archive, so that the command takes the archived one for
  // newer.
  setMtime(popup + "authors.dbf", localTime(2021, 6, 1, 9, 0));
  const time_t archived = localTime(2022, 1, 10, 9, 0);
  // This order is the point of the test: installed table 2021, archived table 2022, index just
  // built by the loading. The index is newer than the table that arrives yet lacks its new row, so
  // comparing dates would not show that it is out of date.
  ASSERT_LT(archived, mtimeOf(popup + "authors.cdx"));
  const std::string source = dir.write("sources/authors.dbf", TempDir::read(built));
  setMtime(source, archived);
  std::filesystem::create_directories(server().home() + kTemplates);
  const std::vector<std::pair<std::string, std::string>> members = {{source, "authors.dbf"}};
  ASSERT_TRUE(zip_archive::write(server().home() + kTemplates + "DEFAULT.ZIP", members, ""));

  // What the Help menu's "Check for database dictionaries" runs.
  ui.answerChoice(0);
  CHECKNEWVERSION("templates");
  EXPECT_EQ(ui.texts("info"), std::vector<std::string>{"Ready, 1 files have been updated!"});
  std::vector<std::string> wanted = before;
  wanted.push_back("Zonneveld");
  // Both sides are sorted, since the test is about which rows are there and not about their order.
  std::sort(wanted.begin(), wanted.end());
  // Read from the running program, without a restart in between.
  std::vector<std::string> shown = authors();
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, wanted);

  shutDown();
  // The new run loads table and index from disk, so the row has to be found there and not merely
  // in the memory of the first run.
  start();
  shown = authors();
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, wanted);
}
