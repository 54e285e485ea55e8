/*
 * Tries FCOPY on real files in a temporary folder: a plain copy (mode 0), numbered parts (mode 1)
 * and appending (modes 2 and 3), each with its failures or a cancel. Free space and the kind of
 * drive come from a process-wide disk probe, which tests replace to imitate small disks and
 * diskettes. Where parts must fill a disk, the probe works out the free space from the files
 * written so far, so it shrinks during the copy.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <sys/time.h>

#include "foundation/files/fcopy.h"
#include "foundation/files/file_functions.h"
#include "platform/paths/paths.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

// Since 7 and 26 have no common factor, the letters repeat only after 26 bytes (a, h, o, v, c,
// ...), so a block that is lost or misplaced by a small distance changes the text.
std::string pattern(size_t size)
{
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>('a' + (i * 7) % 26);
  return bytes;
}

// Restores the system's disk probe after each test.
class Fcopy : public ::testing::Test
{
protected:
  ~Fcopy() override { setDiskProbe({}); }
  TestUi ui;
  TempDir dir;
};

TEST_F(Fcopy, CopiesWholeUnderTheMeterAndKeepsDateAndTime)
{
  const std::string src = dir.write("src.bin", pattern(5000));
  // The access and the modification time, both far in the past, so that a target with the time of
  // copying cannot pass by chance.
  const struct timeval times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimes(src.c_str(), times), 0);
  dir.write("dst.bin", "old content that is longer than nothing");
  EXPECT_TRUE(FCOPY(src, dir.file("dst.bin")));
  EXPECT_EQ(TempDir::read(dir.file("dst.bin")), pattern(5000));
  // The meter counts bytes, not blocks or files.
  EXPECT_EQ(ui.meterTotal(), 5000);
  EXPECT_EQ(ui.meterPosition(), 5000);
  EXPECT_EQ(ui.shown().at(0).title, "Copying...");
  struct stat st;
  ASSERT_EQ(::stat(dir.file("dst.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 1000000000);
}

TEST_F(Fcopy, EmptyFileGivesAnEmptyTarget)
{
  EXPECT_TRUE(FCOPY(dir.write("empty", ""), dir.file("copy")));
  EXPECT_TRUE(paths::isFile(dir.file("copy")));
  EXPECT_EQ(FILESIZE(dir.file("copy")), 0);
}

TEST_F(Fcopy, CancelErasesTheIncompleteTarget)
{
  ui.cancelMeterAfter(2);
  EXPECT_FALSE(FCOPY(dir.write("src", pattern(5000)), dir.file("dst")));
  EXPECT_FALSE(paths::exists(dir.file("dst")));
  // The cancel comes after two steps of 1024 bytes; the part already written must not stay behind
  // as if it were a full copy.
  EXPECT_EQ(ui.meterPosition(), 2048);
}

// The target name differs only in case and must still be recognised as the source. Otherwise mode
// 0 would empty the file before reading it, and mode 2 would add the file to itself.
TEST_F(Fcopy, OntoItselfFailsAndKeepsTheFile)
{
  const std::string src = dir.write("same.bin", pattern(3000));
  for (int mode : {0, 2}) {
    SCOPED_TRACE(mode);
    EXPECT_FALSE(FCOPY(src, dir.file("SAME.BIN"), mode));
    EXPECT_EQ(TempDir::read(src), pattern(3000));
  }
}

TEST_F(Fcopy, MissingSourceFails)
{
  EXPECT_FALSE(FCOPY(dir.file("none"), dir.file("dst")));
  EXPECT_FALSE(paths::exists(dir.file("dst")));
}

// 500 bytes against 100 free: the copy is refused with a message that names the disk by its mount
// point, and no target is left.
TEST_F(Fcopy, NotEnoughSpaceStops)
{
  setDiskProbe({[](const std::string&) { return int64_t{100}; }, {}});
  EXPECT_FALSE(FCOPY(dir.write("src", pattern(500)), dir.file("dst")));
  ASSERT_EQ(ui.texts("stop").size(), 1u);
  EXPECT_EQ(ui.texts("stop")[0], "Not enough space on disk " + mountPointOf(dir.path()) + " to copy " + dir.file("dst"));
  EXPECT_FALSE(paths::exists(dir.file("dst")));
}

// The folder check applies to all three modes, and the absent folder is not created on the way.
TEST_F(Fcopy, AMissingTargetFolderIsNamedNotTakenForAFullDisk)
{
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    ui.clear();
    const std::string target = dir.file("gone/sub/dst");
    EXPECT_FALSE(FCOPY(dir.write("src", pattern(500)), target, mode));
    EXPECT_EQ(ui.texts("stop"), (std::vector<std::string>{"The folder " + dir.file("gone/sub") +
                                                          " does not exist: unable to copy " + target}));
    EXPECT_FALSE(paths::exists(dir.file("gone")));
  }
}

TEST_F(Fcopy, AppendModeAddsToTheTarget)
{
  dir.write("dst", "head:");
  EXPECT_TRUE(FCOPY(dir.write("src", "tail"), dir.file("dst"), 2));
  EXPECT_EQ(TempDir::read(dir.file("dst")), "head:tail");
  EXPECT_TRUE(FCOPY(dir.file("src"), dir.file("new"), 2)) << "a missing target is created";
  EXPECT_EQ(TempDir::read(dir.file("new")), "tail");
}

// Unlike a plain copy, a cancelled append may not erase its target: it is cut back to the 7 bytes
// it had before.
TEST_F(Fcopy, CancelledAppendKeepsWhatTheTargetHeld)
{
  dir.write("dst", "keep me");
  ui.cancelMeterAfter(1);
  EXPECT_FALSE(FCOPY(dir.write("src", pattern(3000)), dir.file("dst"), 3));
  EXPECT_EQ(TempDir::read(dir.file("dst")), "keep me");
}

TEST_F(Fcopy, PartsOnAFixedFolderWithRoom)
{
  EXPECT_TRUE(FCOPY(dir.write("src", pattern(3000)), dir.file("arch"), 1));
  EXPECT_EQ(TempDir::read(dir.file("arch.001")), pattern(3000));
  EXPECT_FALSE(paths::exists(dir.file("arch.002")));
  // The fourth argument takes the place of the first digit, so the part is named .z01 instead of
  // .001. A fixed folder with enough room needs one part and asks for no diskette.
  EXPECT_TRUE(FCOPY(dir.file("src"), dir.file("arch"), 1, "z"));
  EXPECT_EQ(TempDir::read(dir.file("arch.z01")), pattern(3000));
  EXPECT_TRUE(ui.texts("info").empty());
}

TEST_F(Fcopy, PartsOnAFixedFolderThatFillsUpFail)
{
  const std::string part = dir.file("arch.001");
  // The first part takes 2048 of the 3000 bytes and the other 952 find no room. A fixed folder
  // cannot be exchanged, so the copy fails without a second part; the first one stays.
  setDiskProbe({[part](const std::string&) { return 2048 - FILESIZE(part); }, {}});
  EXPECT_FALSE(FCOPY(dir.write("src", pattern(3000)), dir.file("arch"), 1));
  EXPECT_EQ(FILESIZE(part), 2048);
  EXPECT_FALSE(paths::exists(dir.file("arch.002")));
}

// A Ui whose "insert the next medium" message moves the parts written so far
// away, as taking the diskette out does.
class DiskSwapUi : public TestUi
{
public:
  DiskSwapUi(std::string drive, std::string shelf) : m_drive(std::move(drive)), m_shelf(std::move(shelf)) {}
  void info(const std::string& text, const std::string& title) override
  {
    // The base class records the text first, then the files move. At the first message the drive
    // is still empty, so nothing is moved.
    TestUi::info(text, title);
    for (const auto& e : std::filesystem::directory_iterator(m_drive))
      std::filesystem::rename(e.path(), m_shelf + e.path().filename().string());
  }

private:
  std::string m_drive;
  std::string m_shelf;
};

TEST_F(Fcopy, PartsOverRemovableMediaAskForEachDiskette)
{
  const std::string src = dir.write("src", pattern(5000));
  const std::string drive = dir.path() + "drive/";
  const std::string shelf = dir.path() + "shelf/";
  std::filesystem::create_directories(drive);
  std::filesystem::create_directories(shelf);
  setDiskProbe({[drive](const std::string&) {
                  // Added up anew on each call, so the drive has its 2048 bytes back once the
                  // parts have been moved to the shelf.
                  int64_t used = 0;
                  for (const auto& e : std::filesystem::directory_iterator(drive))
                    used += static_cast<int64_t>(e.file_size());
                  return 2048 - used;
                },
                [](const std::string&) { return true; }});
  // Created after the fixture's ui, this one receives the messages, so the texts are read from it.
  DiskSwapUi swap(drive, shelf);
  EXPECT_TRUE(FCOPY(src, drive + "arch", 1));
  EXPECT_EQ(swap.texts("info"),
            (std::vector<std::string>{"Insert diskette #1", "Insert diskette #2", "Insert diskette #3"}));
  EXPECT_EQ(FILESIZE(shelf + "arch.001"), 2048);
  EXPECT_EQ(FILESIZE(shelf + "arch.002"), 2048);
  // 5000 bytes make parts of 2048, 2048 and 904. No message follows the third part, so that one is
  // still on the drive.
  EXPECT_EQ(TempDir::read(shelf + "arch.001") + TempDir::read(shelf + "arch.002") + TempDir::read(drive + "arch.003"),
            pattern(5000));
}

// Nothing moves the first part away here, so after 1024 of the 1500 bytes the drive stays full
// whatever the user confirms. The second diskette is asked for once, then twice more as wrong, and
// only then comes the question whether to abort.
TEST_F(Fcopy, WrongDisketteTwiceOffersToAbort)
{
  const std::string part = dir.file("arch.001");
  setDiskProbe({[part](const std::string&) { return 1024 - FILESIZE(part); }, [](const std::string&) { return true; }});
  ui.answerYes();
  EXPECT_FALSE(FCOPY(dir.write("src", pattern(1500)), dir.file("arch"), 1));
  EXPECT_EQ(ui.texts("info"), (std::vector<std::string>{"Insert diskette #1", "Insert diskette #2",
                                                         "Wrong diskette. Insert diskette #2",
                                                         "Wrong diskette. Insert diskette #2"}));
  EXPECT_EQ(ui.texts("yesno"), std::vector<std::string>{"Abort operation ?"});
}

} // namespace
