/*
 * Checks the line reader that works on file handles: reading, counting, moving and searching.
 * FOPEN_ gives a handle, the other functions move or query the position kept for it, and FCLOSE_
 * ends it. FLINELEN sets the length of the search buffer for later reads on whatever handle, so
 * tests that change it put 2048 back at their end. The lines that come out must not depend on that
 * length, which is why the same files are read with very small and very large buffers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "foundation/files/file_functions.h"
#include "foundation/text/text_files.h"
#include "temp_dir.h"

namespace {

std::vector<std::string> readAll(const std::string& path)
{
  std::vector<std::string> lines;
  const int h = FOPEN_(path);
  // An ASSERT cannot be used in a function that returns a value. After a failed open the loop
  // still ends at once, since FEOF(-1) is true.
  EXPECT_GE(h, 0);
  while (!FEOF(h))
    lines.push_back(FREADLINE(h));
  FCLOSE_(h);
  return lines;
}

struct ReadCase
{
  // Also becomes part of the test's name, so it has to be unique and made of letters and digits.
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
  // The number of LF bytes, which is one less than the number of lines when the last line has no
  // end.
  long lineCount;
  // GoogleTest finds this by its name and prints the case as its label instead of dumping
  // thousands of bytes.
  friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }
};

class TextReadTest : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(TextReadTest, ReadsEveryLineWholeAndCountsLineEnds)
{
  const ReadCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.write("t.txt", c.bytes);
  EXPECT_EQ(readAll(path), c.lines);
  const int h = FOPEN_(path);
  EXPECT_EQ(FLINECOUNT(h), c.lineCount);
  FCLOSE_(h);
}

// Longer than the 2048 of the search buffer, so its end cannot be found in a single buffer.
const std::string kLong(5000, 'x');

INSTANTIATE_TEST_SUITE_P(
    Files, TextReadTest,
    ::testing::Values(ReadCase{"CrLf", "one\r\ntwo\r\nthree\r\n", {"one", "two", "three"}, 3},
                      ReadCase{"LfOnly", "one\ntwo\nthree\n", {"one", "two", "three"}, 3},
                      ReadCase{"LastLineWithoutEnd", "one\r\ntwo", {"one", "two"}, 1},
                      ReadCase{"MixedEnds", "a\nb\r\nc", {"a", "b", "c"}, 2},
                      ReadCase{"EmptyLines", "\r\n\r\nx\r\n", {"", "", "x"}, 3},
                      ReadCase{"StrayCrRemoved", "a\rb\r\n", {"ab"}, 1},
                      ReadCase{"Empty", "", {}, 0},
                      ReadCase{"LongLineBetweenShort", "a\r\n" + kLong + "\r\nb\r\n", {"a", kLong, "b"}, 3},
                      ReadCase{"LongLastLineWithoutEnd", "a\n" + kLong, {"a", kLong}, 1}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(TextFiles, LongLinesComeBackWholeWhateverTheSearchBuffer)
{
  TempDir dir;
  const std::string path = dir.write("t.txt", "a\r\n" + kLong + "\r\nb\r\n");
  // A buffer of 1 cannot hold a CR LF pair, and one of 100000 holds the whole file.
  for (long buffer : {1L, 7L, 1024L, 2048L, 100000L}) {
    SCOPED_TRACE(buffer);
    FLINELEN(buffer);
    EXPECT_EQ(readAll(path), (std::vector<std::string>{"a", kLong, "b"}));
  }
  FLINELEN(2048);
}

// Lines come as program text: a file that is UTF-8 throughout, or starts
// with the byte-order mark, is decoded; any other is read as ANSI. The
// decision is the whole file's, whatever the search buffer cuts.
TEST(TextFiles, LinesComeAsProgramTextOfTheFilesEncoding)
{
  TempDir dir;
  const struct
  {
    const char* label;
    // A literal is split after \x9F because the "e" that follows is a hexadecimal digit and would
    // be taken into the escape.
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"UTF-8", "Gr\xC3\xB6\xC3\x9F" "e\r\n4 m\xC2\xB2\r\n", {"Gr\xF6\xDF" "e", "4 m\xB2"}},
      {"UTF-8 with its byte-order mark", "\xEF\xBB\xBFHEADER;Caf\xC3\xA9\r\n", {"HEADER;Caf\xE9"}},
      {"ANSI", "Gr\xF6\xDF" "e\r\n4 m\xB2\r\n", {"Gr\xF6\xDF" "e", "4 m\xB2"}},
      {"ANSI after UTF-8 lines", "Caf\xC3\xA9\r\nCaf\xE9\r\n", {"Caf\xC3\xA9", "Caf\xE9"}},
  };
  for (const auto& c : cases) {
    const std::string path = dir.write("e.txt", c.bytes);
    // Lengths 1 and 2 are shorter than the three-byte mark, and 1 also cuts each two-byte letter.
    // In the last case the single \xE9 makes the file ANSI, so its first line keeps both bytes of
    // \xC3\xA9.
    for (long buffer : {1L, 2L, 3L, 5L, 2048L}) {
      SCOPED_TRACE(std::string(c.label) + ", buffer " + std::to_string(buffer));
      FLINELEN(buffer);
      EXPECT_EQ(readAll(path), c.lines);
    }
  }
  FLINELEN(2048);
}

// Any bytes at all, read with any search-buffer length, give the lines of a
// plain split at LF (an unended rest is a last line), without their CR bytes.
TEST(TextFiles, GarbledBytesReadAsAPlainSplit)
{
  TempDir dir;
  // A fixed seed gives the same files in each run, so a failing round can be repeated.
  std::mt19937 random(20261217);
  // 0xFF never occurs in UTF-8, and the other bytes are plain ASCII, so the choice of encoding
  // cannot change the expected lines. Bytes 0 and 0x1A must come through as content, not end the
  // file.
  const char alphabet[] = {'a', 'b', '\r', '\n', '\0', '\xff', ' ', '\x1a'};
  for (int round = 0; round < 200; ++round) {
    std::string bytes(random() % 3000, ' ');
    for (char& c : bytes)
      c = alphabet[random() % sizeof alphabet];
    SCOPED_TRACE(round);
    std::vector<std::string> expected;
    std::string line;
    for (const char c : bytes) {
      if (c == '\n')
        expected.push_back(line), line.clear();
      else
        line += c;
    }
    // Tested before the CR bytes are erased: a rest of a lone CR is still a line, and "a\n\r"
    // gives "a" and an empty line.
    if (!line.empty())
      expected.push_back(line);
    for (std::string& l : expected)
      l.erase(std::remove(l.begin(), l.end(), '\r'), l.end());
    FLINELEN(1 + static_cast<long>(random() % 64));
    const std::string path = dir.write("g.txt", bytes);
    EXPECT_EQ(readAll(path), expected);
    const int h = FOPEN_(path);
    EXPECT_EQ(FLINECOUNT(h), static_cast<long>(std::count(bytes.begin(), bytes.end(), '\n')));
    FCLOSE_(h);
  }
  FLINELEN(2048);
}

TEST(TextFiles, MovesBetweenLines)
{
  TempDir dir;
  const int h = FOPEN_(dir.write("t.txt", "l1\r\nl2\r\nl3\r\nl4"));
  ASSERT_GE(h, 0);
  EXPECT_TRUE(FBOL(h));
  FADVANCE(h);
  FADVANCE(h);
  EXPECT_FALSE(FBOL(h));
  EXPECT_EQ(FREADLINE(h), "l3");
  // FREWIND goes back one line, not to the top of the file; that is FGOTOP.
  FREWIND(h);
  EXPECT_EQ(FREADLINE(h), "l3");
  // Lines count from 1.
  FSEEKLINE(h, 2);
  EXPECT_EQ(FREADLINE(h), "l2");
  FSEEKLINE(h, 4);
  EXPECT_FALSE(FEOF(h));
  EXPECT_EQ(FREADLINE(h), "l4");
  EXPECT_TRUE(FEOF(h));
  EXPECT_EQ(FREADLINE(h), "");
  FGOTOP(h);
  EXPECT_TRUE(FBOL(h));
  EXPECT_EQ(FREADLINE(h), "l1");
  FCLOSE_(h);
}

TEST(TextFiles, LocatesTextForwardAndBackward)
{
  TempDir dir;
  // Line starts: 0, 7, 14, 21.
  const int h = FOPEN_(dir.write("t.txt", "alpha\r\nbeta \r\ngamma\r\nbeta2\r\n"));
  ASSERT_GE(h, 0);
  // 0 searches forward and 1 backward. The result is the offset where the line starts, and the
  // reader is left there, so the next FREADLINE returns the line found.
  EXPECT_EQ(FLOCATE(h, "beta", 0), 7);
  EXPECT_EQ(FREADLINE(h), "beta ");
  EXPECT_EQ(FLOCATE(h, "beta", 0), 21);
  EXPECT_EQ(FLOCATE(h, "alpha", 0), -1);
  EXPECT_EQ(FREADLINE(h), "beta2") << "a failed search leaves the reader where it was";
  EXPECT_EQ(FLOCATE(h, "beta", 1), 21);
  // The reader stands at 21 after the previous match, and a backward search leaves out the line it
  // stands on.
  EXPECT_EQ(FLOCATE(h, "beta", 1), 7);
  EXPECT_EQ(FLOCATE(h, "alpha", 1), 0);
  EXPECT_TRUE(FBOL(h));
  EXPECT_EQ(FLOCATE(h, "gamma", 1), -1);
  // The match lies at offset 16, but the start of its line is returned.
  EXPECT_EQ(FLOCATE(h, "mm", 0), 14);
  FCLOSE_(h);
}

TEST(TextFiles, MissingFileGivesMinusOneAndNoReader)
{
  TempDir dir;
  EXPECT_EQ(FOPEN_(dir.file("none.txt")), -1);
  EXPECT_TRUE(FEOF(-1));
  EXPECT_EQ(FLINECOUNT(-1), 0);
}

// Each mode of an existing file opens; a handle for writing alone reads as at its end.
TEST(TextFiles, EveryOpenModeGivesAHandle)
{
  TempDir dir;
  const std::string path = dir.write("modes.txt", "one\r\ntwo\r\n");
  for (const int mode : {kFoRead, kFoWrite, kFoReadWrite}) {
    SCOPED_TRACE(mode);
    const int h = FOPEN_(path, mode);
    ASSERT_GE(h, 0);
    EXPECT_EQ(FEOF(h), mode == kFoWrite);
    EXPECT_EQ(FLINECOUNT(h), mode == kFoWrite ? 0 : 2);
    FCLOSE_(h);
  }
}

TEST(TextFiles, FindsTheFileWithoutRegardToCase)
{
  TempDir dir;
  dir.write("DATA.TXT", "x\r\n");
  EXPECT_EQ(readAll(dir.file("data.txt")), std::vector<std::string>{"x"});
}

TEST(TextFiles, ClosesAHandleOfFcreate)
{
  TempDir dir;
  const int h = FCREATE_(dir.file("out.txt"));
  ASSERT_GE(h, 0);
  // The handle is an ordinary file descriptor, so the system's own write() works on it.
  ASSERT_EQ(::write(h, "a\r\n", 3), 3);
  FCLOSE_(h);
  EXPECT_EQ(::write(h, "b", 1), -1) << "the handle is closed";
  EXPECT_EQ(TempDir::read(dir.file("out.txt")), "a\r\n");
}

} // namespace
