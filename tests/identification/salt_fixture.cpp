#include "salt_fixture.h"

#include <filesystem>

#include "db_builder.h"

namespace salt_fixture {

void writeKeyTables(const std::string& folder, const std::vector<std::pair<int, std::string>>& species,
                    const std::vector<Member>& groups)
{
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
