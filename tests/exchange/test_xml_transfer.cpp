/*
 * Follows a finished XML file on its way out: packed into a zip, uploaded by FTP or attached to a
 * mail. ZIPXMLFILE returns the path of the archive, and that path is what the upload and mail
 * tests pass on. Uploads go to an FTP server on the local machine whose home lies in the temporary
 * folder, so arrival is checked by listing files there. Messages to the user are read back from
 * the test UI.
 */
#include "exchange/xml_transfer.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "foundation/settings/global.h"
#include "ftp_server.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace fs = std::filesystem;

namespace {

// A missing folder counts as empty, because the iterator would throw on it. The paths come in no
// fixed order.
std::vector<fs::path> filesUnder(const fs::path& folder)
{
  std::vector<fs::path> found;
  if (fs::exists(folder))
    for (const auto& e : fs::recursive_directory_iterator(folder))
      if (e.is_regular_file())
        found.push_back(e.path());
  return found;
}

class XmlTransfer : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The long run of spaces compresses well, so the archive ends up smaller than the file in
    // spite of the zip headers.
    xml = dir.write("out/Heide.xml", "<?xml version=\"1.0\"?>\r\n<Plot_package>" + std::string(5000, ' ') +
                                         "</Plot_package>\r\n");
  }
  TempDir dir;
  TestUi ui;
  std::string xml;
};

TEST_F(XmlTransfer, ArchiveBesideTheFilePassesUnzipTest)
{
  const std::string zip = ZIPXMLFILE(xml);
  // The file name is put in lower case, Heide.xml giving heide.zip, and the archive lands in the
  // same folder.
  ASSERT_EQ(zip, dir.path() + "out/heide.zip");
  EXPECT_EQ(std::system(("unzip -tq '" + zip + "' >/dev/null").c_str()), 0);
  const std::string listing = dir.path() + "listing.txt";
  std::system(("unzip -Z1 '" + zip + "' > '" + listing + "'").c_str());
  // The entry carries the bare name in lower case, without any folder.
  EXPECT_EQ(TempDir::read(listing), "heide.xml\n");
  EXPECT_LT(fs::file_size(zip), fs::file_size(xml));
  EXPECT_TRUE(ui.sawText("Compressing XML file..."));
  // A second archive replaces the first.
  EXPECT_EQ(ZIPXMLFILE(xml), zip);
  EXPECT_EQ(std::system(("unzip -tq '" + zip + "' >/dev/null").c_str()), 0);
}

TEST_F(XmlTransfer, MissingFileCannotBeCompressed)
{
  EXPECT_EQ(ZIPXMLFILE(dir.path() + "out/gone.xml"), "");
  // The alert shows the path in capitals. The cast to unsigned char is needed because toupper() is
  // undefined for negative values.
  std::string upper = dir.path() + "out/gone.xml";
  for (char& c : upper)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Unable to compress " + upper});
}

class FtpUpload : public XmlTransfer
{
protected:
  // The default password is the one the server below accepts; another one provokes a refused
  // login. The port is asked from the running server.
  FtpAccount account(const std::string& password = "Vorlamp") const
  {
    FtpAccount a;
    a.server = "127.0.0.1";
    a.port = server.port();
    a.password = password;
    return a;
  }
  // Has to stand before server, which is built with it; dir belongs to the base class and exists
  // already.
  std::string home = dir.path() + "ftp/";
  FtpServer server{home, "Quadrell", "Vorlamp"};
};

TEST_F(FtpUpload, ArchiveArrivesUnderTheUploadFolder)
{
  ASSERT_TRUE(server.running());
  const std::string zip = ZIPXMLFILE(xml);
  ASSERT_TRUE(UPLOADXMLFILE(zip, nullptr, account()));
  const std::vector<fs::path> stored = filesUnder(home);
  ASSERT_EQ(stored.size(), 1u);
  // The folder and the extension are checked but not the file name, as uploads receive names of
  // their own.
  EXPECT_EQ(stored[0].parent_path(), fs::path(home + "Quadrell/Upload/International"));
  EXPECT_EQ(stored[0].extension(), ".zip");
  EXPECT_EQ(TempDir::read(stored[0].string()), TempDir::read(zip));
  EXPECT_EQ(ui.texts("info"), std::vector<std::string>{"Ready, XML file successfully uploaded!"});
  EXPECT_TRUE(ui.sawText("Connecting to FTP-server..."));
  // A second upload of the same file gets a name of its own.
  ASSERT_TRUE(UPLOADXMLFILE(zip, nullptr, account()));
  EXPECT_EQ(filesUnder(home).size(), 2u);
}

TEST_F(FtpUpload, RefusedLoginStoresNothing)
{
  ASSERT_TRUE(server.running());
  EXPECT_FALSE(UPLOADXMLFILE(ZIPXMLFILE(xml), nullptr, account("wrong")));
  EXPECT_EQ(ui.texts("stop"), std::vector<std::string>{"Cannot connect to the specified FTP site!"});
  EXPECT_TRUE(ui.texts("info").empty());
  EXPECT_TRUE(filesUnder(home).empty());
}

TEST_F(FtpUpload, MissingLocalFileIsReportedAndStoredEmpty)
{
  ASSERT_TRUE(server.running());
  const std::string gone = dir.path() + "out/gone.zip";
  SilentMeter meter;
  // The call still reports success: the missing file is announced to the user, yet an empty file
  // appears under the remote name.
  EXPECT_TRUE(FTPPUTFILES(account(), {gone}, {"Quadrell/Upload/International/gone.zip"}, &meter));
  EXPECT_EQ(ui.texts("stop"), std::vector<std::string>{"File not found: " + gone});
  const std::vector<fs::path> stored = filesUnder(home);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(fs::file_size(stored[0]), 0u);
}

TEST_F(FtpUpload, NoServerConfiguredCannotConnect)
{
  // An account as constructed, with no server filled in.
  FtpAccount none;
  EXPECT_FALSE(UPLOADXMLFILE(xml, nullptr, none));
  EXPECT_EQ(ui.texts("stop"), std::vector<std::string>{"Cannot connect to the specified FTP site!"});
}

TEST_F(XmlTransfer, MailCarriesTheArchiveAsAttachment)
{
  // A local object serves as the global settings here, and the mail text is written to its
  // temporary folder, which must exist first.
  GLOBAL global;
  global.cTempDir = dir.path() + "tmp/";
  fs::create_directories(global.cTempDir);
  setOGLOBAL(&global);
  const std::string zip = ZIPXMLFILE(xml);
  // The second argument is the command to run. "true" exits with success and "false" with failure,
  // so both outcomes are tried without sending mail.
  EXPECT_TRUE(SENDEMAIL(zip, {"true"}));
  const std::string message = TempDir::read(global.cTempDir + "xml-export-mail.eml");
  EXPECT_NE(message.find("Subject: Quadrell for Windows XML file\r\n"), std::string::npos);
  EXPECT_NE(message.find("filename=\"heide.zip\""), std::string::npos);
  EXPECT_TRUE(ui.texts("alert").empty());
  EXPECT_FALSE(SENDEMAIL(zip, {"false"}));
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Unable to send e-mail"});
  // The settings object dies with this test, so the pointer to it must be withdrawn. The checks
  // above are all EXPECTs, which let the test reach this line even when one fails.
  setOGLOBAL(nullptr);
}

} // namespace
