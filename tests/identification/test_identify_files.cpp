/*
 * Checks how the command text for an external identification program is built and how result texts
 * are read back. Command settings go in as a struct and come out as one string, while the result
 * readers turn a string into blocks of rows per relevé. Everything runs in memory, so the exact
 * line ends and columns in the literals are the contract. The last test feeds both readers cut and
 * altered text.
 */
#include "identification/identify_files.h"

#include <gtest/gtest.h>

using namespace identify_files;

TEST(IdentifyFiles, AssociaCommandFileByVersion)
{
  AssociaCommand c;
  c.identFolder = "I/";
  c.workFolder = "W/";
  c.system = "Pg-01-43";
  c.presenceWeight = 0.55;
  c.power = 0.6;
  // The letter u appears in the flags line when ignoreAbsent is false and d when diagnostic is
  // true; with neither, as in the first row, the line is left out altogether.
  const struct
  {
    AssociaVersion version;
    bool ignore, diagnostic;
    const char* expected;
  } cases[] = {
      {AssociaVersion::From2006, true, false, "I/Pg-01-43.sys\r\n\r\nW/qdexport.cc!\r\n1\r\n0.55\r\n0\r\n0.6\r\n20\r\n10\r\n"},
      {AssociaVersion::From2006, false, true, "*ud\r\nI/Pg-01-43.sys\r\n\r\nW/qdexport.cc!\r\n1\r\n0.55\r\n0\r\n0.6\r\n20\r\n10\r\n"},
      {AssociaVersion::Of2005, true, true,
       "*d\r\nI/Pg-01-43.sys\r\nW/dummy.txt\r\nI/Pg-01-43.syn\r\n\r\nW/qdexport.cc!\r\n1\r\n0.55\r\n0\r\n0.6\r\n20\r\n10\r\n"},
      // Older versions know no flags line.
      {AssociaVersion::Before2005, false, true, "I/Pg-01-43.sys\r\n\r\nW/qdexport.cc!\r\n1\r\n0.55\r\n0\r\n0.6\r\n20\r\n10\r\n"},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.expected);
    c.version = t.version;
    c.ignoreAbsent = t.ignore;
    c.diagnostic = t.diagnostic;
    EXPECT_EQ(associaCommandFile(c), t.expected);
  }
  // c still carries the settings of the last row; the new table only turns the figure after the
  // qdexport.cc! line from 1 to 0.
  c.newSystemTable = true;
  EXPECT_NE(associaCommandFile(c).find("qdexport.cc!\r\n0\r\n"), std::string::npos);
}

TEST(IdentifyFiles, NamesWithControlCharactersOrEqualsAreRefused)
{
  const struct
  {
    const char* name;
    bool refused;
  } cases[] = {{"Vmh_veg", false}, {"PG 2005", false}, {"a=b", true}, {"sys\r\nOptions = x", true},
               {"tab\there", true}, {"", false}};
  // An empty message means the name is accepted, and an empty name passes too.
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(!refusedName(t.name, "reference system").empty(), t.refused);
  }
}

TEST(IdentifyFiles, SyndiatResults)
{
  // Columns count from 1 and include both ends: VAL=9-12 cuts 1234 out of the first row.
  const std::string text =
      "SynDiaT result\r\nCOD=1-7\r\nVAL=9-12\r\nSAT=14-17\r\nSIM=19-22\r\nNAM=24-60\r\n"
      "[     12]\r\n"
      "12aa-r  1234   56   78 Calluno-Genistetum\r\n"
      "16b-d     12 9999    1 Other name\r\n"
      "\r\n"
      "[     13]\r\n";
  auto plain = readSyndiatResults(text, "Vmh_veg");
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_EQ(plain[0].releveNr, 12);
  ASSERT_EQ(plain[0].rows.size(), 2u);
  EXPECT_EQ(plain[0].rows[0].code, "12aa-r");
  EXPECT_EQ(plain[0].rows[0].diagnostic, 1234);
  EXPECT_EQ(plain[0].rows[0].saturation, 56);
  EXPECT_EQ(plain[0].rows[0].similarity, 78);
  EXPECT_EQ(plain[0].rows[0].name, "Calluno-Genistetum");
  EXPECT_TRUE(plain[1].rows.empty());
  // For this system the code loses its hyphen, goes to capitals and gains a G: 16b-d becomes
  // 16BDG.
  auto kormaten = readSyndiatResults(text, "kormaten");
  EXPECT_EQ(kormaten[0].rows[0].code, "12AARG");
  EXPECT_EQ(kormaten[0].rows[1].code, "16BDG");
  // Without any relevé line nothing is read.
  EXPECT_TRUE(readSyndiatResults("COD=1-7\r\nVAL=9-12\r\n", "x").empty());
}

TEST(IdentifyFiles, GarbledResultFilesReadWithoutCrash)
{
  std::string block;
  for (int i = 0; i < 15; ++i)
    block += " Rel.     12 x 16AA2    12.3456 99999999999999\r\n";
  const std::string samples[] = {block, "COD=1-7\r\n[  12]\r\n12aa 1 2 3 n\r\n"};
  for (const std::string& sample : samples)
    for (size_t cut = 0; cut <= sample.size(); ++cut) {
      std::string garbled = sample.substr(0, cut);
      // Every third cut also overwrites the middle byte, so at cut 3 index 1 becomes 0xfc; the
      // empty text has no byte to change.
      if (cut % 3 == 0 && !garbled.empty())
        garbled[cut / 2] = static_cast<char>(0xff - cut);
      readAssociaResults(garbled, 10);
      readSyndiatResults(garbled, "kormaten");
    }
  // Only whole blocks count.
  EXPECT_EQ(readAssociaResults(block.substr(0, block.size() - 3), 10).size(), 1u);
  EXPECT_TRUE(readAssociaResults(block.substr(0, block.size() / 2), 10).empty());
}
