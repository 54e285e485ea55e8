#pragma once
// The lookup tables of the salt-marsh key written in code: a few species with salt codes and a few groups.

#include <string>
#include <utility>
#include <vector>

#include "analysis_fixture.h"
#include "foundation/log/errors.h"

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

// A species list of salt-marsh species (9 without a salt code, 8 a synonym
// of 3), the key's tables in the base folder's Salt folder with the rule
// groups, the default dictionary and the message log of the test.
class SaltKeyTest : public AnalysisTest
{
protected:
  void SetUp() override;
  void TearDown() override;

  std::string saltDir() const { return dir.path() + "Salt/"; }
  // A header field of a relevé, trimmed; "<none>" when the table lacks it.
  std::string field(long releve, const char* name);
  // The logged messages as "relevé: message".
  std::vector<std::string> logged();

  ERRORS log{dir.path() + "tmp/"};
};
