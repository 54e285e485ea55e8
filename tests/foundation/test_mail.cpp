/*
 * Follows a support mail from its text to the mail client. The first tests build a message and
 * read the written file back with Python's mail parser, an independent reader. The next ones hand
 * a message to a probe program that records its arguments and ends with a chosen exit code. The
 * last ones run SENDEMAIL as a whole, with a script named xdg-email placed first on the path, and
 * look at the arguments, the message file and the alert.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/office/mail_message.h"
#include "foundation/office/myrun.h"
#include "foundation/files/program_ini.h"
#include "foundation/settings/sendemail.h"
#include "platform/ini/ini_file.h"
#include "office_fixture.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

TEST(MailMessage, Base64OfTheStandardVectors)
{
  // The lengths 0 to 6 cover each padding case: one spare byte ends in "==", two in "=", and three
  // in none.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"foobar", "Zm9vYmFy"}};
  for (const auto& [plain, encoded] : cases)
    EXPECT_EQ(mail_message::base64(plain), encoded) << plain;
}

TEST(MailMessage, HeaderFieldsStayOnOneLine)
{
  EXPECT_EQ(mail_message::headerText("Quadrell for Windows"), "Quadrell for Windows");
  // Line breaks are removed, so the text after them stays part of the same field.
  EXPECT_EQ(mail_message::headerText("Hi\r\nBcc: all@example.org"), "HiBcc: all@example.org");
  // The single byte E9 is turned into the UTF-8 pair C3 A9 before encoding; plain ASCII text is
  // left readable.
  EXPECT_EQ(mail_message::headerText("Cr\xE9pis"), "=?UTF-8?B?" + mail_message::base64("Cr\xC3\xA9pis") + "?=");
}

// Python's mail parser reads the message file back: the fields, the body
// and the attachment's bytes are what went in.
TEST(MailMessage, AMailReaderReadsTheFileBack)
{
  TempDir dir;
  // The explicit length of 7 keeps the zero byte, where a plain literal would end. The total of
  // 307 bytes makes 412 base64 characters, more than the 76 that MIME allows on a line.
  const std::string data = std::string("PK\x03\x04\0\x01\xFF", 7) + std::string(300, 'z');
  MailMessage message;
  message.from = "Jan <jan@example.org>";
  message.to = "support@example.org";
  message.subject = "Export Cr\xE9pis\r\nBcc: x@example.org";
  message.body = "First line\nSecond line: \xE9t\xE9\r\n";
  message.attachments = {dir.write("relev\xC3\xA9s.zip", data)};
  message.date = 1766016000;  // 18 December 2025, 00:00 UTC
  ASSERT_TRUE(message.writeTo(dir.file("m.eml")));
  // Prints the chosen fields first, then the parts in order. A Bcc of None in the result shows
  // that the line break in the subject did not start a new header field.
  const std::string script =
      "import email, email.policy, sys\n"
      "m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)\n"
      "out = open(sys.argv[2], 'wb')\n"
      "for k in ('From', 'To', 'Subject', 'Date', 'Bcc'): out.write(f'{k}={m[k]}\\n'.encode())\n"
      "for p in m.iter_parts():\n"
      "  if p.get_filename(): out.write(f'file={p.get_filename()}\\n'.encode()); out.write(p.get_content())\n"
      "  else: out.write(p.get_content().encode())\n";
  ASSERT_TRUE(MYRUN({"python3", "-c", script, dir.file("m.eml"), dir.file("parsed")}));
  EXPECT_EQ(TempDir::read(dir.file("parsed")),
            "From=Jan <jan@example.org>\nTo=support@example.org\nSubject=Export Cr\xC3\xA9pisBcc: x@example.org\n"
            "Date=Thu, 18 Dec 2025 00:00:00 +0000\nBcc=None\n"
            "First line\r\nSecond line: \xC3\xA9t\xC3\xA9\r\nfile=relev\xC3\xA9s.zip\n" +
                data);
}

TEST(MailMessage, AnUnreadableAttachmentWritesNoFile)
{
  TempDir dir;
  MailMessage message;
  message.attachments = {dir.file("absent.zip")};
  std::string error;
  EXPECT_FALSE(message.writeTo(dir.file("m.eml"), &error));
  EXPECT_EQ(error, "The attachment " + dir.file("absent.zip") + " cannot be read");
  // A failed write leaves nothing behind, not even a partly written message.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(MailClient, GetsTheFieldsAsSeparateArguments)
{
  TempDir dir;
  MailMessage message = supportMessage("Flora \"B\"; & co", "support@example.org");
  message.attachments = {dir.write("a b.xml", "<x/>")};
  // The probe takes the place of the mail client: its first argument is the file to record in, the
  // second its exit code, and the client's arguments follow. Zero bytes separate the records, so
  // quotes, spaces and line breaks inside an argument can be compared exactly.
  ASSERT_TRUE(handToMailClient(message, dir.file("m.eml"), {QD_ARGV_PROBE, dir.file("args"), "0"}));
  EXPECT_EQ(nulSeparated(TempDir::read(dir.file("args"))),
            (std::vector<std::string>{"--utf8", "--subject", "Quadrell for Windows", "--body",
                                      "Owner of this installation: Flora \"B\"; & co\r\n\r\nDear Quadrell support "
                                      "team,\r\n\r\nI know Quadrell for Windows is a fabulous program, BUT ...\r\n",
                                      "--attach", dir.file("a b.xml"), "support@example.org"}));
  EXPECT_NE(TempDir::read(dir.file("m.eml")).find("Subject: Quadrell for Windows\r\n"), std::string::npos);
  // A client that fails, or an address that looks like an option, is a failure.
  EXPECT_FALSE(handToMailClient(message, dir.file("m.eml"), {QD_ARGV_PROBE, dir.file("args"), "1"}));
  // The probe would end with 0 here, so the failure must come from checking the address, not from
  // the client.
  message.to = "--attach=/etc/passwd";
  EXPECT_FALSE(handToMailClient(message, dir.file("m.eml"), {QD_ARGV_PROBE, dir.file("args"), "0"}));
}

// SENDEMAIL starts "xdg-email" along the path; a stand-in script takes its place.
class SendEmail : public testing::Test
{
protected:
  void SetUp() override
  {
    oldPath = std::getenv("PATH");
    // The test folder goes in front, so the script is found before an installed xdg-email, while
    // the shell's own tools stay reachable.
    setenv("PATH", (dir.path() + ":" + oldPath).c_str(), 1);
    IniFile::write(dir.file("qdmain.ini"), "Mail", "Support address", "help@example.org");
    setProgramIniPath(dir.file("qdmain.ini"));
    global.cTempDir = dir.path();
    setOGLOBAL(&global);
  }
  void TearDown() override
  {
    // Path, ini file and settings pointer are process-wide and would otherwise reach later tests.
    setenv("PATH", oldPath.c_str(), 1);
    setProgramIniPath("");
    setOGLOBAL(nullptr);
  }
  void mailClient(int exitCode)
  {
    // Writes its arguments one per line into "args" and then ends with the given code.
    dir.write("xdg-email", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + dir.file("args") + "\"\nexit " +
                               std::to_string(exitCode) + "\n");
    // Without the execute permission the script could not be started.
    chmod(dir.file("xdg-email").c_str(), 0700);
  }

  TestUi testUi;
  TempDir dir;
  GLOBAL global;
  std::string oldPath;
};

TEST_F(SendEmail, OpensAMessageToTheSupportAddress)
{
  mailClient(0);
  SENDEMAIL();
  EXPECT_TRUE(testUi.shown().empty());
  const std::string args = TempDir::read(dir.file("args"));
  EXPECT_TRUE(args.ends_with("help@example.org\n")) << args;
  // The message file is left in cTempDir after the client has returned.
  EXPECT_NE(TempDir::read(dir.file("support-mail.eml")).find("To: help@example.org\r\n"), std::string::npos);
}

TEST_F(SendEmail, AFailingMailClientGivesTheMessage)
{
  mailClient(1);
  SENDEMAIL();
  EXPECT_EQ(testUi.texts("alert"), std::vector<std::string>{"Mail message could not be send"});
}

}  // namespace
