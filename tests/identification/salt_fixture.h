#pragma once
// The lookup tables of the salt-marsh key written in code: a few species with salt codes and a few groups.

#include <string>
#include <utility>
#include <vector>

namespace salt_fixture {

struct Member
{
  std::string group;
  std::string code;  // a salt code, or "Groep" and another group's name
};

// Writes saltSpeciesList.dbf (species number, salt code) and
// SaltSpeciesGroups.dbf (group, member) into `folder`, made when missing.
void writeKeyTables(const std::string& folder, const std::vector<std::pair<int, std::string>>& species,
                    const std::vector<Member>& groups);

// The groups of the rule cases. Groups the rules name that are not here are empty.
const std::vector<Member>& ruleGroups();

} // namespace salt_fixture
