/*
 * Checks the unpacking of update archives and the folder helpers around it, on real files in a
 * temporary folder. The fixture's archive() builds T.ZIP from given names and contents,
 * DECOMPRESSFILE unpacks it in place, and filesBelow() shows what is left on disk. Since that
 * listing would include T.ZIP, the tests also prove that the archive is erased, after success and
 * after refusal alike.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/files/update_files.h"
#include "file_times.h"
#include "foundation/files/zip_archive.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace fs = std::filesystem;

namespace {

// ZIP keeps local times to two seconds.
time_t memberTime() { return localTime(2021, 3, 2, 10, 20, 30); }

// Every file below `folder`, relative, sorted.
std::vector<std::string> filesBelow(const std::string& folder)
{
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      found.push_back(fs::relative(entry.path(), folder).string());
  // The directory iterator gives no fixed order, so the list is sorted to make it comparable.
  std::sort(found.begin(), found.end());
  return found;
}

class UpdateFiles : public ::testing::Test
{
protected:
  // An archive in `folder` whose members are {name, content}, each dated memberTime().
  std::string archive(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& members)
  {
    // Pairs of source path and member name, the reverse of the order in `members`.
    std::vector<std::pair<std::string, std::string>> sources;
    for (size_t i = 0; i < members.size(); ++i) {
      // The source files are named by number, so a member name such as "../x" exists only inside
      // the archive and is never used as a path here.
      const std::string source = dir.write("sources/" + std::to_string(i), members[i].second);
      // Has to come before the archive is written, which takes the member's time from its source
      // file.
      setMtime(source, memberTime());
      sources.emplace_back(source, members[i].first);
    }
    fs::create_directories(folder);
    // `folder` must end in a slash, since the name is simply appended.
    const std::string zip = folder + "T.ZIP";
    EXPECT_TRUE(zip_archive::write(zip, sources, ""));
    return zip;
  }

  TempDir dir;
  TestUi ui;
};

TEST(ZipMemberPaths, OnlyPathsThatStayInsideTheFolderAreSafe)
{
  const struct
  {
    const char* member;
    bool safe;
  } cases[] = {
      {"dbasedic.dbf", true}, {"sub/popup.dbf", true}, {"sub/", true},       {"a/b/c.txt", true},
      {"../x", false},        {"a/../../x", false},    {"/etc/passwd", false}, {"./x", false},
      {"a//b", false},        {"a\\b", false},         {"C:x", false},         {"", false},
      {"..", false},          {"a/..", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.member);
    EXPECT_EQ(zip_archive::safePath(c.member), c.safe);
  }
}

TEST_F(UpdateFiles, EveryMemberIsExtractedWithItsPathAndTime)
{
  const std::string work = dir.path() + "work/";
  archive(work, {{"DBASEDIC.DBF", "dictionary"}, {"lists/POPUP.DBF", "popup"}});
  EXPECT_TRUE(DECOMPRESSFILE(work, "T.ZIP"));
  EXPECT_EQ(filesBelow(work), (std::vector<std::string>{"DBASEDIC.DBF", "lists/POPUP.DBF"}));
  EXPECT_EQ(TempDir::read(work + "lists/POPUP.DBF"), "popup");
  EXPECT_EQ(mtimeOf(work + "DBASEDIC.DBF"), memberTime());
  EXPECT_EQ(mtimeOf(work + "lists/POPUP.DBF"), memberTime());
  EXPECT_TRUE(ui.sawText("Decompressing file..."));
}

TEST_F(UpdateFiles, AnArchiveWithAMemberOutsideTheFolderIsRefusedWhole)
{
  for (const char* bad : {"../x", "/tmp/x", "a/../../x"}) {
    SCOPED_TRACE(bad);
    const std::string work = dir.path() + "work/";
    // The bad member stands between two good ones, so an empty folder afterwards shows that
    // first.dbf was not left behind either.
    archive(work, {{"first.dbf", "1"}, {bad, "escape"}, {"last.dbf", "2"}});
    EXPECT_FALSE(DECOMPRESSFILE(work, "T.ZIP"));
    EXPECT_TRUE(filesBelow(work).empty());
    EXPECT_FALSE(fs::exists(dir.path() + "x"));
    // Each round starts without the folder; archive() creates it again.
    fs::remove_all(work);
  }
}

TEST_F(UpdateFiles, GarbledArchivesAreRefusedAndErased)
{
  const std::string work = dir.path() + "work/";
  archive(work, {{"DBASEDIC.DBF", std::string(3000, 'd')}});
  // Kept in memory because each refused attempt erases the file on disk.
  const std::string whole = TempDir::read(work + "T.ZIP");
  // From nothing at all to a single missing byte; a ZIP file has its closing record at the end, so
  // even that last cut damages it.
  for (const size_t length : {size_t{0}, size_t{10}, whole.size() / 2, whole.size() - 1}) {
    SCOPED_TRACE(length);
    // The stream is a temporary and closes at the end of the statement, so the bytes are on disk
    // before the next call.
    std::ofstream(work + "T.ZIP", std::ios::binary) << whole.substr(0, length);
    EXPECT_FALSE(DECOMPRESSFILE(work, "T.ZIP"));
    EXPECT_TRUE(filesBelow(work).empty());
  }
}

TEST_F(UpdateFiles, ClearDirErasesOnlyTheFilesOfTheFolderItself)
{
  const std::string work = dir.path() + "work/";
  dir.write("work/a.dbf", "a");
  dir.write("work/b.cdx", "b");
  dir.write("work/sub/kept.dbf", "k");
  CLEARDIR(work);
  EXPECT_EQ(filesBelow(work), std::vector<std::string>{"sub/kept.dbf"});
}

TEST_F(UpdateFiles, FindFilesListsTheFilesOfTheImmediateSubFoldersInUpperCase)
{
  dir.write("root/top.dbf", "not listed");
  dir.write("root/West/dbasedic.dbf", "1");
  dir.write("root/West/deeper/popup.dbf", "not listed");
  dir.write("root/east/a.dbf", "2");
  const std::string root = dir.path() + "root/";
  std::string prefix = root;
  for (char& c : prefix)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The whole path is in upper case, the temporary folder included. WEST stands before EAST: that
  // is the byte order of the names on disk, "West" and "east", not of the results.
  EXPECT_EQ(FINDFILES(root), (std::vector<std::string>{prefix + "WEST/DBASEDIC.DBF", prefix + "EAST/A.DBF"}));
}

} // namespace
