#include "platform/codepage/codepage.h"
#include "platform/codepage/text_encoding.h"

#include <gtest/gtest.h>

namespace {

std::string allBytes()
{
  std::string s;
  for (int b = 0; b < 256; ++b)
    s += static_cast<char>(b);
  return s;
}

} // namespace

TEST(Codepage, OemAnsiRoundTripKeepsEveryByte)
{
  const std::string bytes = allBytes();
  EXPECT_EQ(codepage::ansiToOem(codepage::oemToAnsi(bytes)), bytes);
  EXPECT_EQ(codepage::oemToAnsi(codepage::ansiToOem(bytes)), bytes);
}

TEST(Codepage, KnownCharactersMapBetweenPages)
{
  struct Case
  {
    unsigned char oem;
    unsigned char ansi;
    const char* what;
  };
  const Case cases[] = {
      {0x81, 0xFC, "u umlaut"},  {0x82, 0xE9, "e acute"},   {0x84, 0xE4, "a umlaut"},
      {0x94, 0xF6, "o umlaut"},  {0x8E, 0xC4, "A umlaut"},  {0x9A, 0xDC, "U umlaut"},
      {0xE1, 0xDF, "sharp s"},   {0x87, 0xE7, "c cedilla"}, {0x9C, 0xA3, "pound"},
      {0xF8, 0xB0, "degree"},    {0xE6, 0xB5, "micro"},     {0x41, 0x41, "ASCII A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(static_cast<unsigned char>(codepage::oemToAnsi(std::string(1, char(c.oem)))[0]), c.ansi);
    EXPECT_EQ(static_cast<unsigned char>(codepage::ansiToOem(std::string(1, char(c.ansi)))[0]), c.oem);
  }
}

TEST(Codepage, Utf8RoundTripOfDefinedAnsiBytes)
{
  const std::string bytes = allBytes();
  EXPECT_EQ(codepage::utf8ToAnsi(codepage::ansiToUtf8(bytes)), bytes);
  EXPECT_EQ(codepage::ansiToUtf8("\xE9t\xE9"), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(codepage::ansiToUtf8("\x80"), "\xE2\x82\xAC");
}

TEST(Codepage, Utf8WithoutAnsiFormBecomesQuestionMark)
{
  EXPECT_EQ(codepage::utf8ToAnsi("\xE4\xB8\xAD"), "?");  // a CJK ideograph
  EXPECT_EQ(codepage::utf8ToAnsi("a\xFF" "b"), "a\xFF" "b"); // invalid UTF-8 kept as bytes
}

TEST(Codepage, UpperAndLowerIncludeAccentedLetters)
{
  EXPECT_EQ(codepage::upper("abc\xE9\xFC"), "ABC\xC9\xDC");
  EXPECT_EQ(codepage::lower("ABC\xC9\xDC"), "abc\xE9\xFC");
  EXPECT_EQ(codepage::upper("\xF7\xDF"), "\xF7\xDF"); // division sign and sharp s stay
}

// Table text folds by code page 850: é (0x82) and É (0x90), ü (0x81) and Ü
// (0x9A), ç (0x87) and Ç (0x80), ñ (0xA4) and Ñ (0xA5), ø (0x9B) and Ø
// (0x9D); ß (0xE1), ÿ (0x98) and ı (0xD5) have no partner in 850 and stay.
TEST(Codepage, OemCaseFoldsByCodePage850)
{
  EXPECT_EQ(codepage::upperOem("abc\x82\x81\x87\xA4\x9B"), "ABC\x90\x9A\x80\xA5\x9D");
  EXPECT_EQ(codepage::lowerOem("ABC\x90\x9A\x80\xA5\x9D"), "abc\x82\x81\x87\xA4\x9B");
  EXPECT_EQ(codepage::upperOem("\xE1\x98\xD5\xF6"), "\xE1\x98\xD5\xF6");
  int folded = 0;
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const char c = char(b);
    const char u = codepage::upperOem(c);
    if (u == c)
      continue;
    ++folded;
    EXPECT_EQ(codepage::lowerOem(u), c);
    // The same letter in the program's page.
    EXPECT_EQ(codepage::oemToAnsi(std::string(1, u)), codepage::upper(codepage::oemToAnsi(std::string(1, c))));
  }
  EXPECT_EQ(folded, 26 + 30);  // a-z and à..þ without ÷, ß and ÿ
  // The in-place form, which folds plain ASCII eight bytes at a time, agrees
  // byte for byte, at every length and alignment of the ASCII stretches.
  std::string text;
  for (int i = 0; i < 300; ++i)
    text += char(i >= 250 && i % 7 == 6 ? 0x80 + (i * 37) % 128 : 0x20 + (i * 53) % 95);
  for (size_t from : {size_t(0), size_t(1), size_t(5)})
    for (size_t length = 0; from + length <= text.size(); length += 13) {
      std::string inPlace = text.substr(from, length);
      codepage::upperOem(inPlace.data(), inPlace.size());
      std::string oneByOne = text.substr(from, length);
      for (char& c : oneByOne)
        c = codepage::upperOem(c);
      EXPECT_EQ(inPlace, oneByOne) << from << " " << length;
    }
}

// Program text written in a file's declared encoding: what the encoding
// holds comes out as its bytes, what it lacks as a character reference or
// "?", and each missing character is counted.
TEST(TextEncoder, WritesTheDeclaredEncodingAndCountsWhatItLacks)
{
  struct Case
  {
    const char* encoding;
    codepage::Missing missing;
    const char* ansi;
    const char* bytes;
    size_t substituted;
  };
  const Case cases[] = {
      {"UTF-8", codepage::Missing::CharacterReference, "Gen\xE9ve \x80", "Gen\xC3\xA9ve \xE2\x82\xAC", 0},
      {"ISO-8859-1", codepage::Missing::CharacterReference, "Gen\xE9ve \x80", "Gen\xE9ve &#8364;", 1},
      {"ISO-8859-1", codepage::Missing::Substitute, "\x80 \x8C \xFC", "? ? \xFC", 2},
      {"ASCII", codepage::Missing::Substitute, "Fa\xDF", "Fa?", 1},
      {"Windows-1252", codepage::Missing::CharacterReference, "\xE9\x81", "\xE9&#129;", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.encoding) + " " + c.ansi);
    codepage::TextEncoder encoder(c.encoding, c.missing);
    ASSERT_TRUE(encoder.known());
    size_t substituted = 99;
    EXPECT_EQ(encoder.encode(c.ansi, &substituted), c.bytes);
    EXPECT_EQ(substituted, c.substituted);
  }
  codepage::TextEncoder unknown("NO-SUCH-SET");
  EXPECT_FALSE(unknown.known());
  EXPECT_EQ(unknown.encode("abc"), "");
}
