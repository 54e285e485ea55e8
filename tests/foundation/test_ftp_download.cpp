/*
 * Runs the template list, the size query and the downloads against FTP servers started for the
 * tests, one plain and one with TLS. SetUp() empties the shared server and the run log. A test
 * then places files with serve(), builds a login with account() and calls the function. Outcomes
 * are read from the local files, the scripted Ui, the run log or the fault of the session. The TLS
 * fixture replaces server() alone, and the other helpers follow it. Most functions connect by
 * themselves from an account, while GETFILES needs a session that is already open.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "foundation/files/run_log.h"
#include "foundation/office/ftp_download.h"
#include "foundation/office/ftp_session.h"
#include "ftp_server.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace fs = std::filesystem;

namespace {

// A meter that keeps every position it was moved to.
class RecordingMeter : public SilentMeter
{
public:
  void setTotal(long total) override { totals.push_back(total); }
  void set(long position) override { positions.push_back(position); }
  // One total per file, in the order of the downloads.
  std::vector<long> totals;
  std::vector<long> positions;
};

// The scripted Ui that also keeps the items of the last list offered.
class ListUi : public TestUi
{
public:
  int chooseFromList(const std::vector<std::string>& items, const std::string& title,
                     const std::string& actionCaption) override
  {
    // Copied before the base class answers, so the items can also be inspected after a cancelled
    // choice.
    offered = items;
    return TestUi::chooseFromList(items, title, actionCaption);
  }
  std::vector<std::string> offered;
};

class FtpDownload : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A failed ASSERT in SetUp() keeps the test body from running, so a server that did not start
    // gives one clear failure.
    ASSERT_TRUE(server().running());
    // The server is shared between tests, and files left by an earlier one would turn up in
    // listings and pattern matches.
    server().clear();
    clearRunLog();
  }
  // Virtual so that a derived fixture can choose another server. SetUp() may call it because the
  // object is complete by then; a constructor would get the base version.
  virtual FtpServer& server() const { return sharedFtpServer(FtpServer::Security::Plain); }
  // The default password is the one the server accepts; another one produces a refused login.
  FtpAccount account(const std::string& password = "Vorlamp") const
  {
    FtpAccount a;
    a.server = "127.0.0.1";
    a.port = server().port();
    a.password = password;
    // Naming the server's own certificate as the authority lets a TLS connection verify it.
    a.caFile = server().certificate();
    return a;
  }
  // Puts a file below the server's home. The path has no leading slash here, whereas the client
  // writes the same path from the root with one.
  std::string serve(const std::string& path, const std::string& bytes) const
  {
    const fs::path file = server().home() + path;
    fs::create_directories(file.parent_path());
    // The temporary stream is closed at the end of the statement, so the bytes are on disk before
    // the server is asked for them. Binary mode keeps the size equal to the length of the string.
    std::ofstream(file, std::ios::binary) << bytes;
    return file.string();
  }

  TempDir dir;
  ListUi ui;
};

TEST_F(FtpDownload, TemplatesAreOfferedInUpperCaseWithoutTheirExtension)
{
  serve("Download/Templates/International/West.zip", "w");
  serve("Download/Templates/International/DEFAULT.ZIP", "d");
  serve("Download/Templates/International/readme", "no extension: not matched by *.*");
  // Choices count from 0, so 1 picks the second item offered.
  ui.answerChoice(1);
  const std::string chosen = GETTEMPLATES(account(), "/Download/Templates/International/*.*");
  ASSERT_EQ(ui.texts("list").size(), 1u);
  EXPECT_EQ(ui.shown().back().title, "Select a template");
  std::vector<std::string> offered = ui.offered;
  ASSERT_EQ(offered.size(), 2u);
  // Must come before the sort: the server lists in an order of its own, and the choice refers to
  // that order.
  EXPECT_EQ(chosen, offered[1]);
  std::sort(offered.begin(), offered.end());
  EXPECT_EQ(offered, (std::vector<std::string>{"DEFAULT", "WEST"}));
  EXPECT_TRUE(ui.sawText("Connecting to FTP-server..."));
  // Cancelling the list gives an empty name.
  ui.answerCancel();
  EXPECT_EQ(GETTEMPLATES(account(), "/Download/Templates/International/*.*"), "");
}

TEST_F(FtpDownload, AnEmptyTemplateFolderOffersNothing)
{
  // The folder exists, so the alert is about the missing files and not about a missing path.
  fs::create_directories(server().home() + "Download/Templates/International");
  EXPECT_EQ(GETTEMPLATES(account(), "/Download/Templates/International/*.*"), "");
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Unable to find template files on the FTP server"});
  EXPECT_TRUE(ui.texts("list").empty());
}

TEST_F(FtpDownload, TheSizeIsThatOfTheFirstFileMatchedWithoutRegardToCase)
{
  serve("Download/Core/Version2/updints.zip", std::string(4321, 'u'));
  serve("Download/Core/Version2/UPDINTM.ZIP", "m");
  std::string found;
  // The sizes of 4321 and 1 show which file was matched. `found` receives the name as the server
  // spells it, which a later download can use.
  EXPECT_EQ(GETFILESIZE(account(), "/Download/Core/Version2/UPDINTS.*", FtpSecurity::WhenOffered, &found), 4321);
  EXPECT_EQ(found, "/Download/Core/Version2/updints.zip");
  EXPECT_TRUE(ui.shown().empty());
  // No match gives 0 together with an alert, so a caller can treat 0 as nothing to fetch.
  EXPECT_EQ(GETFILESIZE(account(), "/Download/Core/Version2/UPDINTX.*"), 0);
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Unable to find update file on FTP server"});
}

TEST_F(FtpDownload, ConnectionFailuresAreSaidWithoutThePassword)
{
  struct Case
  {
    const char* name;
    FtpAccount account;
    const char* alert;
  };
  // A distinctive wrong password, easy to search for in the log.
  FtpAccount refused = account("Secret-Of-The-Test-17");
  FtpAccount noServer = account();
  noServer.server.clear();
  FtpAccount closedPort = account();
  closedPort.port = 1;
  const Case cases[] = {
      {"refused login", refused, "Cannot connect to the specified FTP site!"},
      {"no server set", noServer, "No FTP server is set (the server is set in section [Upload] of the ini file)"},
      {"nothing listens", closedPort, "Cannot connect to the specified FTP site!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.clear();
    // The lines examined below must stem from this case alone.
    clearRunLog();
    EXPECT_EQ(GETFILESIZE(c.account, "/Download/Core/Version2/UPDINTS.*"), 0);
    EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{c.alert});
    // Without at least one line the search for the password would succeed without testing
    // anything.
    ASSERT_FALSE(runLogLines().empty());
    for (const std::string& line : runLogLines())
      EXPECT_EQ(line.find("Secret-Of-The-Test-17"), std::string::npos) << line;
  }
}

TEST_F(FtpDownload, FilesArriveWholeInBlocksOfAtMost2000Bytes)
{
  std::string bytes;
  // 9000 bytes take four blocks of 2000 and one of 1000, so a last block that is not full is
  // covered as well.
  for (int i = 0; i < 9000; ++i)
    bytes += static_cast<char>('a' + i % 26);
  serve("Download/big.zip", bytes);
  serve("Download/small.zip", "s");
  RecordingMeter bar;
  // GETFILES does not connect, so the session is opened here first.
  FtpSession session(account());
  ASSERT_TRUE(session.open()) << session.error();
  const std::vector<std::string> locals = {dir.file("big.zip"), dir.file("small.zip")};
  EXPECT_TRUE(GETFILES({{"/Download/big.zip", 9000}, {"/Download/small.zip", 1}}, locals, kFtpBlockSize, bar, session));
  EXPECT_EQ(TempDir::read(locals[0]), bytes);
  EXPECT_EQ(TempDir::read(locals[1]), "s");
  EXPECT_EQ(bar.totals, (std::vector<long>{9000, 1}));
  // Each file starts at 0 and moves by at most one block at a time.
  long previous = 0;
  for (const long position : bar.positions) {
    // Position 0 marks the start of a file. There the meter falls back, and a comparison with the
    // previous file would mean nothing.
    if (position != 0) {
      EXPECT_LE(position - previous, 2000);
    }
    previous = position;
  }
  // At least five steps for the large file and one for the small file make six.
  EXPECT_GE(std::count_if(bar.positions.begin(), bar.positions.end(), [](long p) { return p > 0 && p <= 9000; }), 6);
  // The end of the large file is reported once, not repeated after the last block.
  EXPECT_EQ(std::count(bar.positions.begin(), bar.positions.end(), 9000), 1);
}

TEST_F(FtpDownload, AShortOrFailedDownloadLeavesNoFile)
{
  // 11 bytes, while the first case announces 500. The listed size is what exposes a transfer that
  // was cut off.
  serve("Download/cut.zip", "only eleven");
  serve("Download/whole.zip", "whole");
  struct Case
  {
    const char* name;
    FtpFile file;
  };
  const Case cases[] = {
      {"fewer bytes than listed", {"/Download/cut.zip", 500}},
      {"missing on the server", {"/Download/gone.zip", 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string local = dir.file("out.zip");
    // One failed file makes the whole call false, but the loop over the list goes on.
    EXPECT_FALSE(FTPGETFILES(account(), {c.file, {"/Download/whole.zip", 5}}, {local, dir.file("whole.zip")}));
    EXPECT_FALSE(fs::exists(local));
    // The other file of the list still arrives.
    EXPECT_EQ(TempDir::read(dir.file("whole.zip")), "whole");
    // Removed so that the next case has to download it anew.
    fs::remove(dir.file("whole.zip"));
  }
  EXPECT_FALSE(runLogLines().empty());
}

TEST_F(FtpDownload, WithoutConnectionNothingIsDownloadedOrShown)
{
  serve("Download/a.zip", "a");
  EXPECT_FALSE(FTPGETFILES(account("wrong"), {{"/Download/a.zip", 1}}, {dir.file("a.zip")}));
  EXPECT_FALSE(fs::exists(dir.file("a.zip")));
  // FTPGETFILES reports a failed connection through its return value, unlike GETFILESIZE, which
  // shows an alert.
  EXPECT_TRUE(ui.shown().empty());
}

TEST_F(FtpDownload, ThePlainServerIsRefusedWhenTlsIsRequired)
{
  serve("Download/a.zip", "a");
  FtpAccount required = account();
  required.requireTls = true;
  // TLS can be demanded by the argument or by the account, and either one is enough; the second
  // pair leaves the argument at WhenOffered.
  for (const auto& [security, a] : {std::pair{FtpSecurity::Required, account()}, std::pair{FtpSecurity::WhenOffered, required}}) {
    FtpSession session(a, security);
    EXPECT_FALSE(session.open());
    EXPECT_EQ(session.fault(), FtpFault::NoTls);
  }
  // Without such a demand the session continues unencrypted on a server that has no TLS.
  FtpSession offered(account());
  EXPECT_TRUE(offered.open()) << offered.error();
}

// Uses the same helpers against the TLS server; account() takes the port and certificate from
// whatever server() returns.
class FtpsDownload : public FtpDownload
{
protected:
  FtpServer& server() const override { return sharedFtpServer(FtpServer::Security::Tls); }
};

TEST_F(FtpsDownload, TlsCarriesListingsAndFilesWhenTheCertificateIsTrusted)
{
  serve("Download/Core/Version2/UPDINTS.ZIP", "secure bytes");
  for (const FtpSecurity security : {FtpSecurity::WhenOffered, FtpSecurity::Required}) {
    std::string found;
    // An ASSERT, because the download below needs the name and the size of 12 bytes found here.
    ASSERT_EQ(GETFILESIZE(account(), "/Download/Core/Version2/UPDINTS.*", security, &found), 12) << ui.texts("alert").size();
    ASSERT_TRUE(FTPGETFILES(account(), {{found, 12}}, {dir.file("u.zip")}, security));
    EXPECT_EQ(TempDir::read(dir.file("u.zip")), "secure bytes");
    fs::remove(dir.file("u.zip"));
  }
}

TEST_F(FtpsDownload, AnUntrustedCertificateStopsTheConnection)
{
  FtpAccount untrusted = account();
  // Without the certificate file the client has nothing to verify the server against.
  untrusted.caFile.clear();
  FtpSession session(untrusted, FtpSecurity::Required);
  EXPECT_FALSE(session.open());
  EXPECT_EQ(session.fault(), FtpFault::Certificate);
  EXPECT_EQ(GETFILESIZE(untrusted, "/Download/x.*", FtpSecurity::Required), 0);
  // A single alert, although two connections failed: the session just records the fault, and
  // GETFILESIZE turns it into a message.
  EXPECT_EQ(ui.texts("alert"),
            std::vector<std::string>{"The certificate of the FTP server cannot be verified: nothing is downloaded"});
}

} // namespace
