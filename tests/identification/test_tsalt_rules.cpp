// The rules of the salt-marsh key over covers set by hand, and the group
// operations they are made of.
#include "identification/tsalt.h"

#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "foundation/log/errors.h"
#include "foundation/tables/workspace.h"
#include "installation_test.h"
#include "salt_fixture.h"

namespace {

using Covers = std::map<std::string, double>;

// The combined cover of the codes, as a relevé of these covers alone has it.
double combined(const Covers& covers)
{
  // Each cover takes its share of the ground still bare: 30 and 30 give 30 + 70 * 0.3 = 51, not
  // 60. The order of the codes does not change the outcome, and an empty map gives 0.
  double total = 0;
  for (const auto& [code, cover] : covers)
    total += (100 - total) * cover / 100;
  return total;
}

// Holds one TSalt that is reused for the cases of a test; covers are set on it directly, so no
// relevé has to be read from a database.
class SaltRules : public InstallationTest
{
protected:
  SaltRules()
  {
    folder = dir.path() + "Salt/";
    // The constructor of TSalt reads the lookup tables from this folder, so they must be written
    // before it runs.
    salt_fixture::writeKeyTables(folder, {}, salt_fixture::ruleGroups());
    salt = std::make_unique<TSalt>(false, folder);
  }
  // Keys a relevé of `covers`; the total is theirs unless given.
  void key(const Covers& covers, double total = -1)
  {
    // IdentifyReleve leaves a result that is already set alone, so the one of the previous case
    // must go first.
    salt->cResult.clear();
    // -1 stands for no main group; cases stopped at the gate are expected to keep it.
    salt->nMainGroup = -1;
    salt->hReleve = covers;
    // Only a negative total asks for the computed one; a 0 would be taken as given.
    salt->nTotalCover = total < 0 ? combined(covers) : total;
    salt->IdentifyReleve();
  }

  std::string folder;
  std::unique_ptr<TSalt> salt;
};

// One hand-set relevé with its expected key result; mainGroup tells apart rows that give the same
// type, such as Xx from main group 0 and from 6.
struct RuleCase
{
  const char* name;
  Covers covers;
  const char* type;
  int mainGroup;
};

TEST_F(SaltRules, RelevesGetTheTypeOfTheFirstMatchingRow)
{
  ASSERT_TRUE(salt->lOke);
  // Several cases sit on either side of a limit: Atrip pro at 60 ends in main group 0, while at
  // exactly 50 it falls through to 6, so the limit itself does not count as above. Types are
  // compared exactly, including the blank at the end of "Jy5 ".
  const std::vector<RuleCase> cases = {
      // The gate.
      {"no cover to speak of", {{"Urtic dio", 1}}, "Kaal", -1},
      {"two codes outside the gate's groups", {{"Urtic dio", 30}, {"Cirsi arv", 30}}, "???", -1},
      {"one code passes whatever its groups", {{"Urtic dio", 30}}, "Rru", 8},
      {"reed above 25 passes", {{"Phrag aus", 30}, {"Urtic dio", 10}}, "R*", 8},
      // Main group 0.
      {"orache and sea arrowgrass", {{"Atrip lit", 10}, {"Tripl mar", 10}}, "Xk", 0},
      {"spear-leaved orache above 50", {{"Atrip pro", 60}}, "Xx", 0},
      {"spear-leaved orache at 50 falls through to 6", {{"Atrip pro", 50}}, "Xx", 6},
      // Main group 1.
      {"more Zostera marina", {{"Zoste mar", 20}, {"Zoste nol", 10}}, "Wzm", 1},
      {"equal Zostera", {{"Zoste mar", 10}, {"Zoste nol", 10}}, "Wzm", 1},
      {"more Zostera noltii", {{"Zoste mar", 10}, {"Zoste nol", 20}}, "Wzn", 1},
      {"more Ruppia maritima", {{"Ruppi cir", 5}, {"Ruppi mar", 20}}, "Wrm", 1},
      {"more Ruppia cirrhosa", {{"Ruppi cir", 20}, {"Ruppi mar", 5}}, "Wrc", 1},
      {"pondweed with little of Z and V", {{"Potam pec", 10}}, "Wpp", 1},
      {"horned pondweed counting in Z", {{"Zanic pal", 10}}, "W*", 1},
      // Main group 4, row 27, and its hand-on.
      {"silverweed with saltmarsh rush", {{"Poten ans", 30}, {"Juncu ger", 30}}, "Bpj", 4},
      {"silverweed with creeping bent", {{"Poten ans", 30}, {"Agros sto", 30}}, "Bpg", 4},
      {"silverweed alone", {{"Poten ans", 30}}, "Bp", 4},
      {"silverweed in red fescue goes on to 5", {{"Poten ans", 30}, {"Festu rub", 30}, {"Salic eur", 60}}, "Qqe", 5},
      {"sea milkwort above 50 goes on (row 30)", {{"Poten ans", 10}, {"Glaux mar", 60}}, "P*", 6},
      // Main group 5.
      {"common saltmarsh grass with glasswort", {{"Pucci mar", 20}, {"Salic eur", 30}}, "P-q", 5},
      {"common saltmarsh grass with seablite", {{"Pucci mar", 20}, {"Suaed mar", 30}}, "P-u", 5},
      {"common saltmarsh grass alone", {{"Pucci mar", 20}, {"Salic eur", 20}}, "P", 5},
      {"sparse Salicornia procumbens", {{"Salic pro", 3}}, "Qq0p", 5},
      {"sparse Salicornia europaea", {{"Salic eur", 3}}, "Qq0e", 5},
      {"group Q without Spartina or Salicornia", {{"Suaed mar", 20}}, "Ss3", 5},
      // Main group 6, row 14.
      {"sea purslane with red fescue", {{"Atrip por", 25}, {"Festu rub", 20}}, "Jfh", 6},
      {"sea purslane", {{"Atrip por", 25}, {"Festu rub", 10}}, "Ph", 6},
      // Main group 7.
      {"red fescue", {{"Festu rub", 30}, {"Armer mar", 40}}, "Jf", 7},
      {"red fescue with saltmarsh grass", {{"Festu rub", 30}, {"Armer mar", 40}, {"Pucci mar", 30}}, "Pf", 7},
      {"red fescue with sea wormwood", {{"Festu rub", 30}, {"Armer mar", 40}, {"Artem mar", 20}}, "Jf-z", 7},
      {"sea couch above 50", {{"Elytr ath", 60}, {"Armer mar", 40}}, "Jy5 ", 7},
      // Main group 8.
      {"Cochlearia with group D", {{"Sagin mar", 10}, {"Cochl dan", 10}, {"Loliu per", 10}, {"Phrag aus", 30}}, "Ccs", 8},
      {"Cochlearia", {{"Sagin mar", 10}, {"Cochl dan", 10}}, "Cc", 8},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    // No total is passed, so the gate sees the combined cover: 3 for a lone Salic pro at 3, which
    // is above 1 and gets through.
    key(c.covers);
    EXPECT_EQ(salt->cResult, c.type);
    EXPECT_EQ(salt->nMainGroup, c.mainGroup);
  }
}

TEST_F(SaltRules, TheGateTakesOnePercentAsBare)
{
  const struct
  {
    double total;
    const char* type;
  } cases[] = {{0.5, "Kaal"}, {1, "Kaal"}, {1.01, "Rru"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.total);
    // The total is set apart from the covers, so Urtic dio at 30 stays the same and only the
    // gate's limit decides: 1 is still bare, 1.01 is keyed.
    key({{"Urtic dio", 30}}, c.total);
    EXPECT_EQ(salt->cResult, c.type);
  }
  // A result already set ("kaal" of a relevé without cover) stays.
  salt->cResult = "kaal";
  // The fields are set by hand rather than through key, which would clear the result under test.
  salt->nMainGroup = -1;
  salt->hReleve = {{"Urtic dio", 30}};
  salt->nTotalCover = 30;
  salt->IdentifyReleve();
  EXPECT_EQ(salt->cResult, "kaal");
  EXPECT_EQ(salt->nMainGroup, -1);
}

TEST_F(SaltRules, GroupOperations)
{
  // Group 1a holds the first three codes; Urtic dio lies outside it and serves as the stranger in
  // the checks below.
  salt->hReleve = {{"Atrip por", 20}, {"Limon vul", 20}, {"Aster tri", 10}, {"Urtic dio", 5}};
  // Equal top covers: neither is the highest.
  EXPECT_FALSE(salt->HighestCoverInGroup("Atrip por", "1a"));
  EXPECT_FALSE(salt->HighestCoverInGroup("Limon vul", "1a"));
  EXPECT_FALSE(salt->HighestCoverInGroup("Aster tri", "1a"));
  EXPECT_FALSE(salt->HighestCoverInReleve("Atrip por"));
  salt->hReleve["Limon vul"] = 15;
  EXPECT_TRUE(salt->HighestCoverInGroup("Atrip por", "1a"));
  EXPECT_TRUE(salt->HighestCoverInReleve("Atrip por"));
  EXPECT_FALSE(salt->HighestCoverInGroup("Urtic dio", "1a")) << "not in the group";
  EXPECT_FALSE(salt->HighestCoverInGroup("Salic eur", "Q")) << "not in the relevé";
  // A listed code the relevé lacks competes with cover 0.
  EXPECT_TRUE(salt->HighestCoverInGroupEx({"Salic eur", "Atrip por"}, "1a"));
  EXPECT_FALSE(salt->HighestCoverInGroupEx({"Limon vul"}, "1a"));
  // Both codes are absent, so 0 meets 0; here the listed code still wins, unlike the tie in
  // HighestCoverInGroup above.
  EXPECT_TRUE(salt->HighestCoverInGroupEx({"Salic eur"}, TSalt::CodeList{"Salic eur", "Salic pro"}));
  EXPECT_FALSE(salt->HighestCoverInGroupEx({"Aster tri"}, TSalt::CodeList{"Aster tri", "Limon vul"}));

  EXPECT_DOUBLE_EQ(salt->HighestCoverInGroupExx("1a"), 20);
  EXPECT_DOUBLE_EQ(salt->HighestCoverInGroupExx("Q"), 0);
  // Covers in a group are simply added, 20 + 15 + 10 = 45, without the overlap used for the total;
  // a second argument leaves that code out, giving 45 - 15 = 30.
  EXPECT_DOUBLE_EQ(salt->CG("1a"), 45);
  EXPECT_DOUBLE_EQ(salt->CG("1a", "Limon vul"), 30);
  EXPECT_DOUBLE_EQ(salt->CG("no such group"), 0);
  EXPECT_DOUBLE_EQ(salt->CS("Urtic dio"), 5);
  EXPECT_DOUBLE_EQ(salt->CS("Salic eur"), 0);
  // A code that two merged groups share counts once.
  const TSalt::CodeList merged = salt->MergeGroups({"1a", "L1"});
  EXPECT_EQ(merged, (TSalt::CodeList{"Atrip por", "Limon vul", "Aster tri"}));
  EXPECT_DOUBLE_EQ(salt->CG(TSalt::CodeList{"Atrip por", "Atrip por"}), 20) << "a code listed twice counts once";
  EXPECT_EQ(salt->ExistsInGroups("Atrip por"), "1a, L1");
  EXPECT_EQ(salt->ExistsInGroups("Urtic dio"), "D");
  EXPECT_EQ(salt->ExistsInGroups("Phrag aus"), "");

  // All three codes are in the relevé, so a minimum of 3 is met and 4 is not.
  EXPECT_TRUE(salt->MinNrOfSpeciesInGroup(merged, 3));
  EXPECT_FALSE(salt->MinNrOfSpeciesInGroup(merged, 4));
  // The minimum cover is inclusive and applies per code: 20 and 15 reach 15, 10 does not, so two
  // codes qualify and three do not.
  EXPECT_TRUE(salt->MinNrOfSpeciesAndMinCoverInGroup(merged, 2, 15));
  EXPECT_FALSE(salt->MinNrOfSpeciesAndMinCoverInGroup(merged, 3, 15));
  // Urtic dio is outside the merged groups, and one such code is enough for false; once it is
  // erased the same call gives true.
  EXPECT_FALSE(salt->OnlyInGroup(merged));
  salt->hReleve.erase("Urtic dio");
  EXPECT_TRUE(salt->OnlyInGroup(merged));
  salt->hReleve.clear();
  EXPECT_TRUE(salt->OnlyInGroup({})) << "a relevé without codes";
}

TEST_F(SaltRules, ACodeOutsideANamedGroupIsLoggedUnlessInDetails)
{
  ERRORS log(dir.path());
  setOERRORS(&log);
  log.Open();
  salt->hReleve = {{"Suaed mar", 30}, {"Elytr ath", 10}};
  EXPECT_FALSE(salt->HighestCoverInGroup("Suaed mar", "1m"));
  EXPECT_FALSE(salt->HighestCoverInGroup("Suaed mar", TSalt::CodeList{"Elytr ath"})) << "a list is not logged";
  EXPECT_FALSE(salt->HighestCoverInGroup("Zoste mar", "1m")) << "not in the relevé: not logged";
  // A listed code is logged even though the relevé lacks it, unlike in HighestCoverInGroup.
  EXPECT_FALSE(salt->HighestCoverInGroupEx({"Salic eur"}, "1m"));
  salt->lDetails = true;
  EXPECT_FALSE(salt->HighestCoverInGroup("Suaed mar", "1m"));
  std::vector<std::string> lines;
  for (const ErrorLine& line : log.Lines())
    lines.push_back(line.message);
  EXPECT_EQ(lines, (std::vector<std::string>{"'Suaed mar' komt niet voor in groep1m",
                                             "'Salic eur' komt niet voor in groep1m"}));
  log.CloseDatabase();
}

TEST_F(SaltRules, GroupReferencesAreExpandedInOnePass)
{
  Workspace::instance().closeAll();
  // Each pair is a group and a code; a code made of Groep plus a group name refers to that group.
  // A starts as a1, GroepB and gains B's rows b1 and GroepC, while B gains c1 from C. The
  // references themselves stay in the lists.
  salt_fixture::writeKeyTables(folder, {},
                               {{"C", "c1"}, {"A", "a1"}, {"B", "b1"}, {"A", "GroepB"}, {"B", "GroepC"}, {"D", "GroepX"}});
  TSalt expanded(false, folder);
  ASSERT_TRUE(expanded.lOke);
  // B's own reference is taken over as it stood: A does not get c1.
  EXPECT_EQ(expanded.hSpeciesGroups.at("A"), (TSalt::CodeList{"a1", "GroepB", "b1", "GroepC"}));
  EXPECT_EQ(expanded.hSpeciesGroups.at("B"), (TSalt::CodeList{"b1", "GroepC", "c1"}));
  EXPECT_EQ(expanded.hSpeciesGroups.at("C"), (TSalt::CodeList{"c1"}));
  EXPECT_EQ(expanded.hSpeciesGroups.at("D"), (TSalt::CodeList{"GroepX"})) << "a group the table lacks adds nothing";
  // The shared b1 and GroepC are taken once, and c1 comes only through B.
  EXPECT_EQ(expanded.MergeGroups({"A", "B"}), (TSalt::CodeList{"a1", "GroepB", "b1", "GroepC", "c1"}));
}

TEST_F(SaltRules, AMissingOrDamagedLookupTableLeavesTheKeyNotOke)
{
  const struct
  {
    const char* name;
    std::string bytes;  // what the table file holds; empty: no file at all
  } damages[] = {{"missing", ""}, {"cut in its header", std::string("\x03\x7c\x01\x01", 4)}, {"not a table", "text"}};
  for (const char* table : {"saltSpeciesList.dbf", "SaltSpeciesGroups.dbf"})
    for (const auto& damage : damages) {
      SCOPED_TRACE(std::string(table) + ", " + damage.name);
      Workspace::instance().closeAll();
      // Both tables are written afresh each round, so exactly one is damaged and the earlier round
      // leaves no trace.
      salt_fixture::writeKeyTables(folder, {}, {});
      std::filesystem::remove(folder + table);
      if (!damage.bytes.empty())
        dir.write("Salt/" + std::string(table), damage.bytes);
      TSalt broken(false, folder);
      EXPECT_FALSE(broken.lOke);
    }
}

// Every salt code and group name the rules use is written once, as the key's lists give them.
TEST(SaltNames, TheRulesUseTheKeysCodesAndGroups)
{
  // These sets are a second copy of the names; a code added to the key's lists has to be added
  // here as well.
  const std::set<std::string> codes = {
      "Agros sto", "Altha off", "Armer mar", "Artem mar", "Aster tri", "Atrip gla", "Atrip lac", "Atrip lit",
      "Atrip por", "Atrip pro", "Blysm ruf", "Bolbo mar", "Buple ten", "Cakil mar", "Calam epi", "Carex dis",
      "Carex ext", "Centm pul", "Cheno gla", "Cheno rub", "Cirsi arv", "Cochl dan", "Eleoc uni", "Elytr ath",
      "Festu aru", "Glauc fla", "Glaux mar", "Hippo rha", "Honck pep", "Horde mar", "Horde sec", "Juncu art",
      "Juncu ger", "Juncu mar", "Leont aut", "Leymu are", "Limon vul", "Loliu per", "Lotus cor", "Lotus gla",
      "Menth aqu", "Ononi r-s", "Parap str", "Phrag aus", "Plant cor", "Plant maj", "Plant mar", "Polyn avi",
      "Potam pec", "Poten ans", "Pucci mar", "Ruppi cir", "Ruppi mar", "Sagin mar", "Salic pus", "Salix rep",
      "Salso kal", "Samol val", "Schoe tab", "Sperl med", "Sperl sal", "Suaed mar", "Trifo fra", "Trifo rep",
      "Trigl mar", "Trigl pal", "Tripl mar", "Urtic dio", "Veron cat", "Zanic pal", "Zoste mar", "Zoste nol"};
  const std::set<std::string> groups = {"1", "1a", "1m", "2", "3", "4", "A", "B", "BR", "Cc", "Cr", "D",
                                        "E", "Elytr_j-b", "Elytr_rep", "Festu_rub", "K", "K1", "K2", "L1", "L2", "M",
                                        "N", "Odont_ver", "P", "Pucci_dis", "Q", "Salic_eur", "Salic_pro", "Salic_spp",
                                        "Spart_spp", "V", "W", "Z", "gras"};
  std::set<std::string> keyCodes, keyGroups;
  // Five letters starting with a capital, a blank and three more characters; the middle one of
  // those three may be a hyphen, which Ononi r-s needs.
  const std::regex shape("[A-Z][a-z]{4} [a-z][a-z-][a-z]");
  for (const auto& named : salt_names::kCodes) {
    EXPECT_TRUE(std::regex_match(std::string(named.text), shape)) << named.text;
    // emplace reports a repeat through second; the sets would otherwise swallow a duplicate
    // unseen.
    EXPECT_TRUE(keyCodes.emplace(named.text).second) << named.text << " is listed twice";
  }
  for (const auto& named : salt_names::kGroups)
    EXPECT_TRUE(keyGroups.emplace(named.text).second) << named.text << " is listed twice";
  EXPECT_EQ(keyCodes, codes);
  EXPECT_EQ(keyGroups, groups);
}

} // namespace
