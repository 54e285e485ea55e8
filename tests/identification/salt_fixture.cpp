/*
 * Sets up a small, complete environment for tests of the salt-marsh key and takes it down again.
 * SetUp points the program's shared settings at the test's temporary folder, makes a species list,
 * writes the key's two lookup tables and registers a message log. TearDown closes the database and
 * clears the shared hooks, so nothing carries over to the next test. The remaining methods read
 * results back: one a header field of a relevé, the other the logged messages.
 */
#include "salt_fixture.h"

#include <filesystem>

#include "databases/opendatabase.h"
#include "db_builder.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "identification/tsalt.h"
#include "platform/table/work_area.h"

namespace salt_fixture {

void writeKeyTables(const std::string& folder, const std::vector<std::pair<int, std::string>>& species,
                    const std::vector<Member>& groups)
{
  // Makes missing parent folders too and accepts a folder that already exists. `folder` must end
  // in a slash, because the file names are appended to it as they are.
  std::filesystem::create_directories(folder);
  auto list = createAndOpen(folder + "saltSpeciesList.dbf", {{"SPECIESNR2", 'N', 5, 0}, {"SPECCODE", 'C', 10, 0}});
  for (const auto& [number, code] : species) {
    list->appendBlank();
    list->putDouble("SPECIESNR2", number);
    list->putString("SPECCODE", code);
  }
  list->close();
  auto table = createAndOpen(folder + "SaltSpeciesGroups.dbf", {{"GROUP", 'C', 10, 0}, {"SPECCODE", 'C', 15, 0}});
  for (const Member& m : groups) {
    table->appendBlank();
    table->putString("GROUP", m.group);
    table->putString("SPECCODE", m.code);
  }
  table->close();
}

// The list is built at the first call and lives until the program ends, so the reference stays
// valid. One code may be in several groups, as "Zanic pal" is in W and Z.
const std::vector<Member>& ruleGroups()
{
  static const std::vector<Member> groups = {
      {"W", "Zoste mar"}, {"W", "Zoste nol"}, {"W", "Ruppi cir"}, {"W", "Ruppi mar"}, {"W", "Potam pec"},
      {"W", "Zanic pal"}, {"Z", "Zanic pal"}, {"E", "Honck pep"}, {"E", "Cakil mar"}, {"B", "Poten ans"},
      {"Q", "Salic eur"}, {"Q", "Salic pro"}, {"Q", "Suaed mar"}, {"Q", "Spart ang"}, {"Salic_eur", "Salic eur"},
      {"Salic_pro", "Salic pro"}, {"Salic_spp", "Salic eur"}, {"Salic_spp", "Salic pro"}, {"Spart_spp", "Spart ang"},
      {"1a", "Atrip por"}, {"1a", "Limon vul"}, {"1a", "Aster tri"}, {"1m", "Elytr ath"}, {"1m", "Atrip pro"},
      {"L1", "Atrip por"}, {"L1", "Limon vul"}, {"M", "Armer mar"}, {"M", "Festu rub"}, {"Festu_rub", "Festu rub"},
      {"Cc", "Sagin mar"}, {"Cc", "Cochl dan"}, {"D", "Urtic dio"}, {"D", "Cirsi arv"}, {"D", "Loliu per"},
  };
  return groups;
}

} // namespace salt_fixture

void SaltKeyTest::SetUp()
{
  // The stubs answer true for whatever list is asked about. The seam is shared by the whole
  // program, so TearDown resets it.
  speciesListSeam().set = [](const std::string&) { return true; };
  speciesListSeam().exists = [](const std::string&) { return true; };
  speciesListSeam().isLayer = [] { return true; };
  access.nLevel = 0;
  // The program folder is one level below the test's folder, which puts it beside the Salt folder
  // of saltDir().
  access.programDir = dir.path() + "bin/";
  // The default dictionary, so reopening the database after a rebuild says nothing.
  access.cPopUpDir = dir.path() + "POPUP/";
  dir.write("POPUP/dbasedic.dbf", "");
  global.aCoverScales = analysis_fixture::scales();
  // The last two values of a row are the synonym flag and the number of the valid species: 8 is
  // flagged and refers to 3, while the others refer to themselves.
  makeList("Salty", {{1, "ZOSTMAR", "Zostera marina", "Zostera marina", false, 1},
                     {3, "POTEANS", "Potentilla anserina", "Potentilla anserina", false, 3},
                     {4, "JUNCGER", "Juncus gerardii", "Juncus gerardii", false, 4},
                     {5, "URTIDIO", "Urtica dioica", "Urtica dioica", false, 5},
                     {6, "SUAEMAR", "Suaeda maritima", "Suaeda maritima", false, 6},
                     {7, "PUCCMAR", "Puccinellia maritima", "Puccinellia maritima", false, 7},
                     {8, "ARGEANS", "Argentina anserina", "Argentina anserina", true, 3},
                     {9, "AGROCAP", "Agrostis capillaris", "Agrostis capillaris", false, 9}});
  // A failed ASSERT ends SetUp here, and GoogleTest then skips the test body but still runs
  // TearDown.
  ASSERT_TRUE(flora.Set("Salty"));
  salt_fixture::writeKeyTables(saltDir(),
                               {{1, "Zoste mar"}, {3, "Poten ans"}, {4, "Juncu ger"}, {5, "Urtic dio"},
                                {6, "Suaed mar"}, {7, "Pucci mar"}},
                               salt_fixture::ruleGroups());
  setOERRORS(&log);
}

void SaltKeyTest::TearDown()
{
  CLOSEDATABASE();
  log.CloseDatabase();
  // The log is a member of the fixture and is destroyed with it, so the shared pointer must be
  // cleared first.
  setOERRORS(nullptr);
  speciesListSeam() = {};
  // These hooks are static and would otherwise stay set for the tests that follow.
  TSalt::dialog = nullptr;
  TSalt::resultWindow = nullptr;
}

std::string SaltKeyTest::field(long releve, const char* name)
{
  // Moves the header table to the relevé and leaves it there, so a call also changes the current
  // record.
  goToReleve(releve);
  const WorkArea* hab = Workspace::instance().area("hab");
  return hab->fieldIndex(name) < 0 ? "<none>" : xbase_text::trim(hab->getString(name));
}

std::vector<std::string> SaltKeyTest::logged()
{
  std::vector<std::string> lines;
  for (const ErrorLine& line : log.Lines())
    lines.push_back(xbase_text::trim(line.releveNr) + ": " + line.message);
  return lines;
}
