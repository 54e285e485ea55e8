/*
 * Tests the folder and file functions on real files in a temporary folder, and the translation of
 * system errors into DOS-style codes and texts. Where a function may ask or warn, a TestUi is
 * created first and its answer queued before the call. The test then compares the return value,
 * what is on disk and the exact text shown. Each test stands alone; environment variables are
 * changed through a guard object that puts them back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <sys/time.h>

#include "foundation/files/file_functions.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

// Sets or clears an environment variable for one scope.
class EnvVar
{
public:
  // A null value removes the variable for the scope. The name is kept as a pointer, so it must
  // outlive this object; the string literals used here do.
  EnvVar(const char* name, const char* value) : m_name(name)
  {
    // The old value is copied, because the pointer from getenv may no longer be valid after
    // setenv.
    if (const char* old = std::getenv(name))
      m_old = old, m_had = true;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  // Puts back the old value, or removes the variable if it did not exist before.
  ~EnvVar() { m_had ? ::setenv(m_name, m_old.c_str(), 1) : ::unsetenv(m_name); }

private:
  const char* m_name;
  std::string m_old;
  // Tells a variable that was set to nothing from one that was not set; m_old is empty in both
  // cases.
  bool m_had = false;
};

// Backslashes become slashes, trailing blanks go, and the result ends in one slash even if the
// input or the variable has one already. The value of the variable moves to the front:
// x%TEMP%y%TEMP% gives the value, then xy, then the second %TEMP% as plain text. An unknown
// variable stays as written.
TEST(Properdir, NormalisesAndExpandsTheFirstVariable)
{
  EnvVar temp("TEMP", "/tmp/qdx");
  EnvVar unset("QD_NOT_SET", nullptr);
  EnvVar share("QD_SHARE", "//server/share/");
  struct Case
  {
    const char* in;
    const char* out;
  } cases[] = {
      {"%TEMP%\\sub", "/tmp/qdx/sub/"},
      {"^TEMP^\\sub   ", "/tmp/qdx/sub/"},
      {"%QD_NOT_SET%\\sub", "%QD_NOT_SET%/sub/"},
      {"data", "data/"},
      {"data/", "data/"},
      {"C:\\QUADRELL\\", "C:/QUADRELL/"},
      {"%QD_SHARE%data", "//server/share/data/"},
      {"x%TEMP%y%TEMP%", "/tmp/qdx/xy%TEMP%/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(PROPERDIR(c.in), c.out);
  }
}

TEST(Properdir, TempUnsetKeepsTheText)
{
  // Removed explicitly, since the environment running the tests may define it.
  EnvVar temp("TEMP", nullptr);
  EXPECT_EQ(PROPERDIR("%TEMP%\\sub"), "%TEMP%/sub/");
}

TEST(Validdir, ExistingFolderNeedsNoQuestion)
{
  TestUi ui;
  TempDir dir;
  EXPECT_TRUE(VALIDDIR(dir.path()));
  // Blanks around the path are ignored.
  EXPECT_TRUE(VALIDDIR("  " + dir.path() + "  "));
  EXPECT_TRUE(ui.shown().empty());
}

TEST(Validdir, AsksAndCreatesEveryMissingLevel)
{
  TestUi ui;
  TempDir dir;
  // Three levels are missing and the separators are backslashes. One question covers all of them,
  // and it shows the converted path without its closing slash.
  const std::string folder = dir.path() + "a\\b\\c\\";
  ui.answerYes();
  EXPECT_TRUE(VALIDDIR(folder));
  EXPECT_TRUE(paths::isDir(dir.path() + "a/b/c"));
  EXPECT_EQ(ui.texts("yesno"), std::vector<std::string>{"Directory " + paths::withoutSlash(paths::fromDos(folder)) +
                                                         " does not exist. Create?"});
}

TEST(Validdir, NoAnswerCreatesNothing)
{
  TestUi ui;
  TempDir dir;
  ui.answerNo();
  // Declining makes the function return false, so a caller can tell that there is no folder to
  // use.
  EXPECT_FALSE(VALIDDIR(dir.path() + "new"));
  EXPECT_FALSE(paths::exists(dir.path() + "new"));
}

TEST(Validdir, WithoutAskCreatesSilently)
{
  TestUi ui;
  TempDir dir;
  // The second argument switches the question off; both missing levels are still created.
  EXPECT_TRUE(VALIDDIR(dir.path() + "x/y", false));
  EXPECT_TRUE(paths::isDir(dir.path() + "x/y"));
  EXPECT_TRUE(ui.shown().empty());
}

TEST(Validdir, FailedCreationAlertsWithThePathAsGiven)
{
  TestUi ui;
  TempDir dir;
  // A plain file stands where the parent folder would have to be, so creation fails whatever the
  // user's rights are.
  dir.write("file", "x");
  ui.answerYes();
  EXPECT_FALSE(VALIDDIR(dir.path() + "file/sub"));
  EXPECT_EQ(ui.texts("alert"),
            std::vector<std::string>{"Can not create directory " + dir.path() + "file/sub"});
}

TEST(Validdir, DriveLetterMeansTheRoot)
{
  TestUi ui;
  // "C:tmp" names the folder tmp in the root of the file system.
  EXPECT_TRUE(VALIDDIR("C:tmp", false));
  // The drive letter is dropped in either case, with or without a backslash after it.
  EXPECT_TRUE(VALIDDIR("c:\\tmp\\", false));
}

TEST(Lrmdir, RemovesAnEmptyFolderOnly)
{
  TempDir dir;
  ::mkdir((dir.path() + "e").c_str(), 0777);
  // Writing f/x also makes folder f, which is then not empty and has to survive.
  dir.write("f/x", "1");
  EXPECT_TRUE(LRMDIR(dir.path() + "e"));
  EXPECT_FALSE(paths::exists(dir.path() + "e"));
  EXPECT_FALSE(LRMDIR(dir.path() + "f"));
}

// Despite its name, the function returns true when the caller may go on and write the file: it is
// absent, or the user agreed to have it erased.
TEST(Fileexists, ExistingFileAsksBeforeErasing)
{
  TestUi ui;
  TempDir dir;
  dir.write("out.txt", "x");
  ui.answerNo();
  EXPECT_FALSE(FILEEXISTS("out.txt", dir.path()));
  EXPECT_TRUE(paths::isFile(dir.file("out.txt")));
  ui.answerYes();
  EXPECT_TRUE(FILEEXISTS("out.txt", dir.path()));
  EXPECT_FALSE(paths::exists(dir.file("out.txt")));
  // Both calls asked, the declined one and the accepted one.
  EXPECT_EQ(ui.texts("yesno"), std::vector<std::string>(2, "File '" + dir.file("out.txt") + "' exists. Overwrite ?"));
  EXPECT_FALSE(paths::exists(dir.file("temp.$$$"))) << "the probe is erased";
}

TEST(Fileexists, EmptyNameWithMustExist)
{
  TestUi ui;
  TempDir dir;
  // With the third argument an empty name is refused with an alert. It does not demand that the
  // file exists, as new.txt passes below.
  EXPECT_FALSE(FILEEXISTS("", dir.path(), true));
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Empty file name"});
  EXPECT_TRUE(FILEEXISTS("new.txt", dir.path(), true));
}

TEST(Fileexists, UnwritableFolderGivesTheErrorCode)
{
  // Permission bits do not stop root, so the probe would succeed and there would be no error to
  // check.
  if (::geteuid() == 0)
    GTEST_SKIP() << "root writes everywhere";
  TestUi ui;
  TempDir dir;
  ::mkdir((dir.path() + "ro").c_str(), 0555);
  const std::string folder = dir.path() + "ro/";
  EXPECT_FALSE(FILEEXISTS("a.txt", folder));
  // The EACCES of the system is reported as DOS code 5, access denied.
  EXPECT_EQ(ui.texts("info"), std::vector<std::string>{"Unable to create file '" + folder + "a.txt (Error code: 5)"});
  ::chmod(folder.c_str(), 0755);
}

TEST(Fileexists, MissingFolderGivesPathNotFound)
{
  TestUi ui;
  TempDir dir;
  const std::string folder = dir.path() + "none/";
  EXPECT_FALSE(FILEEXISTS("a.txt", folder));
  // Code 3, path not found, sets a missing folder apart from one that may not be written.
  EXPECT_EQ(ui.texts("info"), std::vector<std::string>{"Unable to create file '" + folder + "a.txt (Error code: 3)"});
}

TEST(FileFacts, SizeDateTimeOfAFile)
{
  TempDir dir;
  const std::string f = dir.write("a.bin", std::string(1234, 'a'));
  // 2001-02-03 04:05:06 local time.
  std::tm when{};
  // tm counts years from 1900 and months from 0, so 101 and 1 mean February 2001.
  when.tm_year = 101, when.tm_mon = 1, when.tm_mday = 3, when.tm_hour = 4, when.tm_min = 5, when.tm_sec = 6;
  // A negative value lets mktime decide whether summer time applies, so the local hour stays 4.
  when.tm_isdst = -1;
  const struct timeval times[2] = {{std::mktime(&when), 0}, {std::mktime(&when), 0}};
  ASSERT_EQ(::utimes(f.c_str(), times), 0);
  EXPECT_EQ(FILESIZE(f), 1234);
  EXPECT_EQ(FILEDATE(f), XDate::fromYmd(2001, 2, 3));
  EXPECT_EQ(FILETIME(f), "04:05:06");
  // A missing file is no error for these functions: they answer with 0, an empty date and an empty
  // text.
  EXPECT_EQ(FILESIZE(dir.file("none")), 0);
  EXPECT_TRUE(FILEDATE(dir.file("none")).isEmpty());
  EXPECT_EQ(FILETIME(dir.file("none")), "");
}

TEST(Memowrite, WritesTheTextIntoANewFile)
{
  TempDir dir;
  EXPECT_TRUE(MEMOWRITE(dir.file("m.txt"), "a\r\nb"));
  // The line ends come back byte for byte, without translation.
  EXPECT_EQ(TempDir::read(dir.file("m.txt")), "a\r\nb");
  // Missing folders are not created for the file.
  EXPECT_FALSE(MEMOWRITE(dir.file("no/such/m.txt"), "x"));
}

TEST(RenameErase, FailuresAlertWithTheCodeText)
{
  TestUi ui;
  TempDir dir;
  dir.write("a.txt", "a");
  dir.write("b.txt", "b");
  // POSIX rename would silently replace the target, so the refusal has to come from the function
  // itself. The content check after it confirms that b.txt is intact.
  EXPECT_EQ(FRENAME_(dir.file("a.txt"), dir.file("b.txt")), -1) << "an existing target is refused";
  EXPECT_EQ(TempDir::read(dir.file("b.txt")), "b");
  EXPECT_EQ(FRENAME_(dir.file("a.txt"), dir.file("c.txt")), 0);
  EXPECT_EQ(TempDir::read(dir.file("c.txt")), "a");
  EXPECT_EQ(FRENAME_(dir.file("gone.txt"), dir.file("d.txt")), -1);
  EXPECT_EQ(FERASE_(dir.file("c.txt")), 0);
  EXPECT_EQ(FERASE_(dir.file("c.txt")), -1);
  // FERROR() gives the code of the last failure, here 2 for file not found.
  EXPECT_EQ(FERROR(), 2);
  // Paths are shown as they are on disk: an upper-cased one would name another file.
  const std::string folder = dir.path();
  // Three failures give three alerts; the successful rename and delete add none.
  EXPECT_EQ(ui.texts("alert"),
            (std::vector<std::string>{
                "Unable to rename the file " + folder + "a.txt\r\nError description: Access denied",
                "Unable to rename the file " + folder + "gone.txt\r\nError description: File not found",
                "Unable to delete the file " + folder + "c.txt\r\nError description: File not found"}));
}

TEST(Cddosmsg, CodesAndErrnoMapping)
{
  EXPECT_EQ(CDDOSMSG(0), "Successful");
  EXPECT_EQ(CDDOSMSG(19), "Attempted to write to a write-protected disk");
  EXPECT_EQ(CDDOSMSG(33), "Lock Violation");
  // A code without a text of its own gives question marks.
  EXPECT_EQ(CDDOSMSG(7), "??");
  struct
  {
    int err;
    const char* text;
  } cases[] = {{ENOENT, "File not found"}, {ENOTDIR, "Path not found"},  {EMFILE, "Too many files open"},
               {EACCES, "Access denied"},  {EBADF, "Invalid handle"},   {ENOMEM, "Insufficient memory"},
               {EROFS, "Attempted to write to a write-protected disk"}, {ENOSPC, "Write fault"},
               {EIO, "Read fault"},        {EBUSY, "Sharing violation"}, {ENOLCK, "Lock Violation"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    // Goes from errno to DOS code to text, so a wrong step in either table shows up as a wrong
    // text.
    EXPECT_EQ(CDDOSMSG(dosErrorCode(c.err)), c.text);
  }
}

// Folder d is four levels below the start and is searched; e is the fifth and is not. Names are
// returned in the spelling they have on disk, and the order of the result is part of the check.
TEST(Afindfile, FindsDownToFourLevelsWithoutRegardToCase)
{
  TestUi ui;
  TempDir dir;
  dir.write("x.dbf", "");
  dir.write("a/X.DBF", "");
  dir.write("a/b/c/d/x.Dbf", "");
  dir.write("a/b/c/d/e/x.dbf", "");
  dir.write("a/y.dbf", "");
  EXPECT_EQ(AFINDFILE("X.dbf", dir.path()),
            (std::vector<std::string>{dir.path() + "a/X.DBF", dir.path() + "a/b/c/d/x.Dbf", dir.path() + "x.dbf"}));
  EXPECT_TRUE(AFINDFILE("none", dir.path()).empty());
}

} // namespace
