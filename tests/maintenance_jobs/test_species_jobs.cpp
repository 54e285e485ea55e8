/*
 * Runs the jobs that change species lists and the species records of relevés, on small tables in a
 * temporary folder. The list tests build their input with species(), run a job on the path and
 * look the result up by name or by record. The archive test replaces the contents of a species
 * table from a text file with fixed columns, then repeats the job on shortened and altered copies
 * of that file to show that no record gets a relevé number unknown to the header table.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "jobs_fixture.h"
#include "maintenance_jobs/maintenance_jobs.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using jobs_fixture::Row;
using S = std::string;

namespace {

// The layout shared by the species lists here. AUTHOR is a memo, so its text may be longer than
// the field's width of 10.
const std::vector<DbfField> kListFields = {{"SPECIES_NR", 'N', 5, 0}, {"LETTERCODE", 'C', 7, 0},
                                           {"SHORTNAME", 'C', 22, 0}, {"ABBREVIAT", 'C', 56, 0},
                                           {"NATIVENAME", 'C', 56, 0}, {"AUTHOR", 'M', 10, 0},
                                           {"SYNONYM", 'L', 1, 0}};

// Leaves LETTERCODE, SHORTNAME and NATIVENAME blank, so a value found there later was put in by
// the job.
Row species(double number, const S& name, const S& author = {}, bool synonym = false)
{
  return {{"SPECIES_NR", number}, {"ABBREVIAT", name}, {"AUTHOR", author}, {"SYNONYM", synonym}};
}

// The rows of a list by name.
std::map<S, std::map<S, S>> byName(const S& path)
{
  // Of two records with the same name the later one wins, so tests that count entries count
  // different names.
  std::map<S, std::map<S, S>> out;
  for (const auto& row : jobs_fixture::rows(path))
    out[row.at("ABBREVIAT")] = row;
  return out;
}

class SpeciesJobs : public ::testing::Test
{
protected:
  TempDir dir;
};

TEST_F(SpeciesJobs, TurkishSpeciesOfSubspeciesGetFreeNumbersAndHybridsTheirCapital)
{
  const S list = dir.file("turkey.dbf");
  // Festuca ovina occurs only as a subspecies, so its species must be added; Festuca rubra has a
  // record of its own already. Five records thus become six. Number 11196 is in use, so the new
  // species gets 11197.
  jobs_fixture::table(list, kListFields,
                      {species(1, "Festuca ovina s. ovina"), species(2, "Festuca rubra v. rubra"),
                       species(3, "Festuca rubra"), species(11196, "Taken number"), species(4, "x festulolium loliaceum")});
  ASSERT_TRUE(runMaintenanceJob("DOTURKEY", {list}).ok);
  const auto rows = byName(list);
  ASSERT_EQ(rows.size(), 6u) << "one new species: Festuca rubra is there already";
  EXPECT_EQ(rows.at("Festuca ovina").at("SPECIES_NR"), "11197");
  EXPECT_EQ(rows.at("Festuca ovina").at("SYNONYM"), "F");
  EXPECT_EQ(rows.count("X Festulolium loliaceum"), 1u);
  EXPECT_FALSE(rows.at("Festuca ovina").at("LETTERCODE").empty()) << "letter codes are made";
}

TEST_F(SpeciesJobs, ThreeWordNamesBecomeSubspecies)
{
  const S list = dir.file("list.dbf");
  // The first two records share a species number: one is the species, the other its synonym. Both
  // author texts hold the three-word name, so the test can tell that the job changes it for the
  // species alone.
  jobs_fixture::table(list, kListFields,
                      {species(1, "Poa pratensis angustifolia", "Poa pratensis angustifolia"),
                       species(1, "Poa angustifolia subsp x", "Poa pratensis angustifolia", true),
                       species(2, "Poa annua", "Poa annua")});
  ASSERT_TRUE(runMaintenanceJob("THREEWORDS", {list}).ok);
  const auto rows = jobs_fixture::rows(list);
  EXPECT_EQ(rows[0].at("ABBREVIAT"), "Poa pratensis s. angustifolia");
  EXPECT_EQ(rows[0].at("AUTHOR"), "Poa pratensis s. angustifolia");
  EXPECT_EQ(rows[1].at("ABBREVIAT"), "Poa angustifolia subsp x") << "four words stay";
  EXPECT_EQ(rows[1].at("AUTHOR"), "Poa pratensis angustifolia") << "a synonym's author text stays";
  EXPECT_EQ(rows[2].at("AUTHOR"), "Poa annua");
}

TEST_F(SpeciesJobs, MissingSpeciesBelowTheProtectedNumbersAreCopied)
{
  const S from = dir.file("from.dbf"), to = dir.file("to.dbf");
  // Number 1 is in the target list already and 90001 is in the protected range, which leaves Erica
  // tetralix as the one record to copy.
  jobs_fixture::table(from, kListFields,
                      {species(1, "Calluna vulgaris", "(L.) Hull"), species(2, "Erica tetralix", "L."),
                       species(90001, "Own addition")});
  jobs_fixture::table(to, kListFields, {species(1, "Calluna vulgaris")});
  ASSERT_TRUE(runMaintenanceJob("DRENTHE", {from, to}).ok);
  const auto rows = byName(to);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows.at("Erica tetralix").at("AUTHOR"), "L.");
}

TEST_F(SpeciesJobs, BramblesJoinTheListWithFreeNumbersAndSynonymsForChangedNames)
{
  const S table = dir.file("rubus.dbf"), list = dir.file("list.dbf");
  // The first bramble has no number and a rank, which goes between genus and name. The second
  // shares number 7 with a list entry of another name.
  jobs_fixture::table(table,
                      {{"SPECIES_NR", 'N', 5, 0}, {"NAME", 'C', 40, 0}, {"NIVEAU", 'C', 10, 0}, {"NATIVENAME", 'C', 40, 0},
                       {"LETTERCODE", 'C', 7, 0}, {"AUTHOR", 'C', 40, 0}},
                      {{{"NAME", S("gratus")}, {"NIVEAU", S("sect.")}, {"AUTHOR", S("Focke")}},
                       {{"SPECIES_NR", 7.0}, {"NAME", S("Rubus ulmifolius")}, {"NATIVENAME", S("Bramble")},
                        {"LETTERCODE", S("RUBUULM")}, {"AUTHOR", S("Schott")}}});
  // These records set up the outcomes: 7 is to be renamed, 9894 is in use and pushes the new
  // bramble to 9895, 50988 is in use but does not affect that number, and 8 is missing from the
  // bramble table.
  jobs_fixture::table(list, kListFields,
                      {species(7, "Rubus ulmifolius old", "Old author"), species(9894, "Taken"),
                       species(50988, "Taken too"), species(8, "Rubus caesius")});
  ASSERT_TRUE(runMaintenanceJob("RUBUSLIJST", {table, list}).ok);
  const auto rows = byName(list);
  EXPECT_EQ(rows.at("Rubus sect. gratus").at("SPECIES_NR"), "9895");
  EXPECT_EQ(rows.at("Rubus ulmifolius").at("NATIVENAME"), "Bramble");
  EXPECT_EQ(rows.at("Rubus ulmifolius").at("AUTHOR"), "Schott");
  // The synonym carries its species' number, as synonyms of the list do.
  const auto& synonym = rows.at("Rubus ulmifolius old");
  EXPECT_EQ(synonym.at("SPECIES_NR"), "7");
  EXPECT_EQ(synonym.at("LETTERCODE"), "RUBUULM");
  EXPECT_EQ(synonym.at("SYNONYM"), "T");
  // The synonym keeps the old author and names the new one after the equals sign.
  EXPECT_EQ(synonym.at("AUTHOR"), "Old author = Schott");
  EXPECT_EQ(rows.at("Rubus caesius").at("AUTHOR"), "(not in the bramble table)");
}

TEST_F(SpeciesJobs, TheArchiveFillsTheSpeciesTableAnewAndAFaultyFileLeavesItWhole)
{
  const S folder = dir.path() + "db/";
  fs::create_directories(folder);
  // Two relevés share reference 123 and table 4. Their order in the header table ties them to the
  // cover columns: relevé 10 to column 30, relevé 11 to column 31.
  jobs_fixture::table(folder + "qdhabita.dbf",
                      {{"RELEVE_NR", 'N', 6, 0}, {"REFERENCE", 'C', 6, 0}, {"TABLE_NR", 'C', 6, 0}},
                      {{{"RELEVE_NR", 10.0}, {"REFERENCE", S("123")}, {"TABLE_NR", S("4")}},
                       {{"RELEVE_NR", 11.0}, {"REFERENCE", S("123")}, {"TABLE_NR", S("4")}}});
  // This record belongs to no relevé of the header table and shows that the job empties the table
  // before filling it.
  jobs_fixture::table(folder + "qdabund.dbf",
                      {{"RELEVE_NR", 'N', 6, 0}, {"SPECIES_NR", 'N', 5, 0}, {"COVER_CODE", 'C', 2, 0}, {"LAYER", 'N', 1, 0}},
                      {{{"RELEVE_NR", 99.0}, {"SPECIES_NR", 1.0}, {"COVER_CODE", S("5")}}});
  // Head line: reference in columns 7-11, table in 12-14, count in 15-17;
  // species lines: number in 9-13, layer in 15, covers from 30.
  const S archive = dir.write("archive.txt", "      00123004  2\r\n"
                                             "        00101 6              1+\r\n"
                                             "        00102 0               r\r\n"
                                             "99999999\r\n"
                                             "      00777001  1\r\n"
                                             "        00103 0              1\r\n");
  ASSERT_TRUE(runMaintenanceJob("DOSOPHY", {folder, archive}).ok);
  const auto rows = jobs_fixture::rows(folder + "qdabund.dbf");
  ASSERT_EQ(rows.size(), 3u) << "the old record is gone; the unknown block adds nothing";
  // Relevé 10, species 101, cover 1 and layer 6, strung together. The split literal only sets the
  // layer apart for the reader.
  EXPECT_EQ(rows[0].at("RELEVE_NR") + rows[0].at("SPECIES_NR") + rows[0].at("COVER_CODE") + rows[0].at("LAYER"), "101011" "6");
  EXPECT_EQ(rows[1].at("RELEVE_NR") + rows[1].at("COVER_CODE"), "11+");
  // Species 102 has a blank in column 30, so relevé 10 gets no record for it.
  EXPECT_EQ(rows[2].at("RELEVE_NR") + rows[2].at("SPECIES_NR") + rows[2].at("COVER_CODE"), "11102r");
  // An archive that cannot be read leaves the table as it was.
  EXPECT_FALSE(runMaintenanceJob("DOSOPHY", {folder, dir.file("missing.txt")}).ok);
  // Compares every field of every record with the state after the successful run.
  EXPECT_EQ(jobs_fixture::rows(folder + "qdabund.dbf"), rows);
  // The working file must be gone after a failure as well.
  EXPECT_FALSE(fs::exists(folder + "qdabund.swap"));
  // Every cut of the archive, and bytes turned into others, read without harm:
  // species only for relevés the header table holds.
  const S whole = TempDir::read(archive);
  // Starts with an empty file and grows by three bytes, so the cuts fall inside numbers, covers
  // and line ends alike.
  for (size_t length = 0; length <= whole.size(); length += 3) {
    for (const char garble : {'\0', '9', 'x'}) {
      // The byte is shown as its character code, so '9' appears as 57 and the zero byte stays
      // readable.
      SCOPED_TRACE(std::to_string(length) + " " + std::to_string(garble));
      S bytes = whole.substr(0, length);
      // The value 'x' is never written; it stands for the round in which the text is cut but not
      // altered.
      if (length > 0 && garble != 'x')
        bytes[length / 2] = garble;
      // The stream is a temporary that closes at the end of this statement, so the job reads a
      // complete file. Binary mode keeps the line ends as they are.
      std::ofstream(archive, std::ios::binary | std::ios::trunc) << bytes;
      // Damaged text is no reason to fail: the job skips what it cannot place and still reports
      // success.
      ASSERT_TRUE(runMaintenanceJob("DOSOPHY", {folder, archive}).ok);
      for (const auto& row : jobs_fixture::rows(folder + "qdabund.dbf"))
        EXPECT_TRUE(row.at("RELEVE_NR") == "10" || row.at("RELEVE_NR") == "11") << row.at("RELEVE_NR");
    }
  }
}

} // namespace
