#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "foundation/text/cdencode.h"
#include "foundation/settings/password_hash.h"
#include "temp_dir.h"

namespace {

// A column of the vectors file: hex bytes (spaces allowed), "-" for none.
std::string fromHex(const std::string& column)
{
  std::string hex;
  for (char c : column)
    if (c != ' ')
      hex += c;
  std::string bytes;
  if (hex == "-")
    return bytes;
  EXPECT_EQ(hex.size() % 2, 0u) << column;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

} // namespace

// Known answers worked out by hand (tests/data/foundation/cdencode): names
// scrambled by any earlier run must read back the same.
TEST(Scrambler, GivesTheKnownAnswers)
{
  std::ifstream in(testDataDir() + "foundation/cdencode/vectors.txt");
  ASSERT_TRUE(in) << "missing vectors";
  std::string line;
  int vectors = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    std::istringstream columns(line);
    std::string key, text, scrambled;
    ASSERT_TRUE(std::getline(columns, key, '\t') && std::getline(columns, text, '\t') &&
                std::getline(columns, scrambled))
        << line;
    SCOPED_TRACE(line);
    EXPECT_EQ(CDENCODE(fromHex(text), fromHex(key)), fromHex(scrambled));
    EXPECT_EQ(CDDECODE(fromHex(scrambled), fromHex(key)), fromHex(text));
    ++vectors;
  }
  EXPECT_EQ(vectors, 8);
  // The users table and protected lists of every installation use this key.
  EXPECT_EQ(std::string(kScramblerKey), "Q7dr3ll-Veg");
}

TEST(Scrambler, IsItsOwnInverseAndWrapsItsKeyWithTheFirstByteTwice)
{
  const std::string text = "manager\x01\xFF plumbline";
  for (const char* key : {"k", "abc", kScramblerKey}) {
    SCOPED_TRACE(key);
    const std::string once = CDENCODE(text, key);
    EXPECT_EQ(once.size(), text.size());
    EXPECT_NE(once, text);
    EXPECT_EQ(CDDECODE(once, key), text);
  }
  // With key "ab" the key bytes run a b a | a b a | ...: text positions 2 and
  // 3 both take 'a'. XOR of a text of zeros shows the key stream directly.
  const std::string zeros(9, '\0');
  const std::string stream = CDENCODE(zeros, "ab");
  const std::string again = CDENCODE(zeros, "ab");
  EXPECT_EQ(stream, again);
  EXPECT_EQ(stream[0], stream[2]);
  EXPECT_EQ(stream[2], stream[3]);
  EXPECT_NE(stream[0], stream[1]);
  EXPECT_EQ(stream.substr(0, 3), stream.substr(3, 3));
  EXPECT_EQ(CDENCODE("text", ""), "text");
  EXPECT_EQ(CDENCODE("", "key"), "");
}

TEST(PasswordHash, VerifiesTrimmedLowerCaseAndRefusesOthers)
{
  const std::string stored = hashPassword("  Plumbline Garden Rye ");
  ASSERT_TRUE(isPasswordHash(stored));
  EXPECT_EQ(stored.find("plumbline"), std::string::npos);
  EXPECT_TRUE(verifyPassword("plumbline garden rye", stored));
  EXPECT_TRUE(verifyPassword("PLUMBLINE GARDEN RYE", stored));
  EXPECT_FALSE(verifyPassword("plumbline garden", stored));
  EXPECT_NE(hashPassword("same"), hashPassword("same")); // salted
  for (const char* bad : {"", "pbkdf2$", "pbkdf2$10$zz$00", "pbkdf2$0$00$00", "scrambled-old-form"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(verifyPassword("x", bad));
  }
}

// Tests hash with little work; the program's own hashes take 100,000
// iterations, and a hash records its work so either kind verifies.
TEST(PasswordHash, TheProgramHashesWithItsFullWork)
{
  const std::string light = hashPassword("rye");
  setPasswordHashIterations(0);
  const std::string full = hashPassword("rye");
  EXPECT_EQ(full.substr(0, 14), "pbkdf2$100000$");
  EXPECT_NE(light.substr(0, 14), "pbkdf2$100000$");
  EXPECT_TRUE(verifyPassword("rye", full));
  EXPECT_TRUE(verifyPassword("rye", light));
  EXPECT_FALSE(verifyPassword("ryes", full));
}
