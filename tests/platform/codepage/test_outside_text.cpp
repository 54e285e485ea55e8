#include "platform/codepage/dbase_code_page.h"
#include "platform/codepage/text_file.h"

#include <gtest/gtest.h>

namespace {

using codepage::TextFileEncoding;

const char* nameOf(TextFileEncoding e)
{
  switch (e) {
  case TextFileEncoding::Ansi: return "ANSI";
  case TextFileEncoding::Oem: return "OEM";
  case TextFileEncoding::Utf8: return "UTF-8";
  }
  return "";
}

struct TextCase
{
  const char* label;
  std::string bytes;
  TextFileEncoding otherwise;
  TextFileEncoding encoding;
  std::string ansi;
};

// "Größe 4 m²" and "dopheië" as the files of several writers hold them.
const TextCase kTextCases[] = {
    {"UTF-8", "Gr\xC3\xB6\xC3\x9F" "e 4 m\xC2\xB2\r\n", TextFileEncoding::Ansi, TextFileEncoding::Utf8,
     "Gr\xF6\xDF" "e 4 m\xB2\r\n"},
    {"UTF-8 with its byte-order mark", "\xEF\xBB\xBFGr\xC3\xB6\xC3\x9F" "e", TextFileEncoding::Ansi,
     TextFileEncoding::Utf8, "Gr\xF6\xDF" "e"},
    {"only the byte-order mark says UTF-8", "\xEF\xBB\xBF" "caf\xE9", TextFileEncoding::Ansi, TextFileEncoding::Utf8,
     "caf\xE9"},
    {"ANSI", "Gr\xF6\xDF" "e 4 m\xB2", TextFileEncoding::Ansi, TextFileEncoding::Ansi, "Gr\xF6\xDF" "e 4 m\xB2"},
    {"OEM where the format is", "dophei\x89", TextFileEncoding::Oem, TextFileEncoding::Oem, "dophei\xEB"},
    {"UTF-8 where the format is OEM", "dophei\xC3\xAB", TextFileEncoding::Oem, TextFileEncoding::Utf8, "dophei\xEB"},
    {"plain ASCII", "a;b\nc;d\n", TextFileEncoding::Ansi, TextFileEncoding::Utf8, "a;b\nc;d\n"},
    // One line that is no UTF-8 makes the whole file ANSI, also its UTF-8-looking lines.
    {"a later line decides", "Caf\xC3\xA9\nCaf\xE9\n", TextFileEncoding::Ansi, TextFileEncoding::Ansi,
     "Caf\xC3\xA9\nCaf\xE9\n"},
    {"a sequence cut by the end", "Caf\xC3", TextFileEncoding::Ansi, TextFileEncoding::Ansi, "Caf\xC3"},
    {"a character 1252 lacks", "\xD0\x94\xC3\xA9", TextFileEncoding::Ansi, TextFileEncoding::Utf8, "?\xE9"},
};

} // namespace

TEST(TextFile, ReadsUtf8WhenItIsUtf8AndElseThePageOfItsKind)
{
  for (const TextCase& c : kTextCases) {
    SCOPED_TRACE(c.label);
    EXPECT_STREQ(nameOf(codepage::textFileEncoding(c.bytes, c.otherwise)), nameOf(c.encoding));
    EXPECT_EQ(codepage::decodeTextFile(c.bytes, c.otherwise), c.ansi);
  }
}

// A file read in blocks: every cut, also one inside a UTF-8 sequence or the
// byte-order mark, gives the encoding of the whole.
TEST(TextFile, ScanInBlocksDecidesAsTheWholeFile)
{
  for (const TextCase& c : kTextCases) {
    for (size_t block = 1; block <= c.bytes.size(); ++block) {
      SCOPED_TRACE(std::string(c.label) + ", blocks of " + std::to_string(block));
      codepage::TextFileScan scan(c.otherwise);
      for (size_t at = 0; at < c.bytes.size(); at += block)
        scan.add(std::string_view(c.bytes).substr(at, block));
      EXPECT_STREQ(nameOf(scan.encoding()), nameOf(c.encoding));
    }
  }
}

TEST(TextFile, TheByteOrderMarkIsDroppedOnlyFromUtf8)
{
  EXPECT_EQ(codepage::textFileToAnsi("\xEF\xBB\xBFHEADER", TextFileEncoding::Utf8), "HEADER");
  // In an ANSI file the same bytes are three letters.
  EXPECT_EQ(codepage::textFileToAnsi("\xEF\xBB\xBFHEADER", TextFileEncoding::Ansi), "\xEF\xBB\xBFHEADER");
}

TEST(DbaseCodePage, LanguageDriverMarksNameTheirPage)
{
  const std::pair<unsigned char, int> cases[] = {
      {0x00, 0},   {0x01, 437},  {0x02, 850},  {0x03, 1252}, {0x57, 1252}, {0x58, 1252},
      {0x64, 852}, {0xC8, 1250}, {0xC9, 1251}, {0xCC, 1257}, {0x05, 0},    {0xFF, 0},
  };
  for (const auto& [mark, page] : cases)
    EXPECT_EQ(codepage::dbaseCodePage(mark), page) << std::hex << int(mark);
}

TEST(DbaseCodePage, TableTextIsReadInTheDeclaredPage)
{
  struct Case
  {
    int page;
    std::string stored;
    std::string ansi;
  };
  const Case cases[] = {
      {1252, "dophei\xEB", "dophei\xEB"},
      {850, "dophei\x89", "dophei\xEB"},
      {0, "dophei\x89", "dophei\xEB"},  // nothing declared: OEM 850
      {437, "\x9B", "\xA2"},             // 0x9B is the cent sign in 437 and the slashed o in 850
      {850, "\x9B", "\xF8"},
      {1250, "\x8A\xE8", "\x8A?"},  // Š is in 1252 too, č is not
      {1251, "\xC4", "?"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(codepage::tableTextToAnsi(c.stored, c.page), c.ansi) << c.page << " " << c.stored;
}
