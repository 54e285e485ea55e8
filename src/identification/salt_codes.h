/*
 * Gives the salt-marsh key fixed names, checked by the compiler, for the texts that its lookup
 * tables use. Each enumeration is paired with a constant table in the same order, and text() turns
 * an enumerator into its text by using its value as the position. The build fails if a table and
 * its enumeration do not agree, so a new name has to be added to both at the same place. The rules
 * can then name a species or group without spelling its text again.
 */
#pragma once
// The salt codes and species-group names the salt-marsh key tests, each written once.

#include <array>
#include <cstddef>
#include <string_view>

// A salt code is five letters of the genus, a blank and three characters of
// the species ("Zoste mar"); the lookup table saltSpeciesList gives each
// species of the species list its code.
enum class SaltCode
{
  // The values must run from 0 without gaps, since they are positions in kCodes: AgrosSto is 0 and
  // ZosteNol is 71. CodeCount has to stay last, because it gives the table its size.
  AgrosSto, AlthaOff, ArmerMar, ArtemMar, AsterTri, AtripGla, AtripLac, AtripLit,
  AtripPor, AtripPro, BlysmRuf, BolboMar, BupleTen, CakilMar, CalamEpi, CarexDis,
  CarexExt, CentmPul, ChenoGla, ChenoRub, CirsiArv, CochlDan, EleocUni, ElytrAth,
  FestuAru, GlaucFla, GlauxMar, HippoRha, HonckPep, HordeMar, HordeSec, JuncuArt,
  JuncuGer, JuncuMar, LeontAut, LeymuAre, LimonVul, LoliuPer, LotusCor, LotusGla,
  MenthAqu, OnoniRS, ParapStr, PhragAus, PlantCor, PlantMaj, PlantMar, PolynAvi,
  PotamPec, PotenAns, PucciMar, RuppiCir, RuppiMar, SaginMar, SalicPus, SalixRep,
  SalsoKal, SamolVal, SchoeTab, SperlMed, SperlSal, SuaedMar, TrifoFra, TrifoRep,
  TriglMar, TriglPal, TriplMar, UrticDio, VeronCat, ZanicPal, ZosteMar, ZosteNol,
  CodeCount
};

// The groups the rules name. Their members (salt codes and references to
// other groups) come from the lookup table SaltSpeciesGroups.
enum class SaltGroup
{
  // The prefix makes valid identifiers of names that begin with a digit, such as "1a". GroupCount
  // has to stay last, as it sets the size of kGroups.
  Group1, Group1a, Group1m, Group2, Group3, Group4, GroupA, GroupB,
  GroupBR, GroupCc, GroupCr, GroupD, GroupE, GroupElytrJB, GroupElytrRep, GroupFestuRub,
  GroupK, GroupK1, GroupK2, GroupL1, GroupL2, GroupM, GroupN, GroupOdontVer,
  GroupP, GroupPucciDis, GroupQ, GroupSalicEur, GroupSalicPro, GroupSalicSpp, GroupSpartSpp, GroupV,
  GroupW, GroupZ, GroupGras,
  GroupCount
};

namespace salt_names {

// One row of a table. Both tables use this template, so a single order check serves codes and
// groups.
template <class Id>
struct Named
{
  // Repeats the position of the row. Only the order check reads it; the lookup goes by position
  // alone.
  Id id;
  // Views a string literal, which lasts as long as the program, so a row owns nothing and copies
  // nothing.
  std::string_view text;
};

// Too many rows do not compile. Too few leave empty rows at the end whose id is 0, and the order
// check rejects those: without the row for ZosteNol, position 71 would hold id 0. The texts are
// compared exactly with the codes read from the lookup table, so the blank, the case and the
// hyphen in "Ononi r-s" all matter.
inline constexpr std::array<Named<SaltCode>, static_cast<std::size_t>(SaltCode::CodeCount)> kCodes{{
    {SaltCode::AgrosSto, "Agros sto"},
    {SaltCode::AlthaOff, "Altha off"},
    {SaltCode::ArmerMar, "Armer mar"},
    {SaltCode::ArtemMar, "Artem mar"},
    {SaltCode::AsterTri, "Aster tri"},
    {SaltCode::AtripGla, "Atrip gla"},
    {SaltCode::AtripLac, "Atrip lac"},
    {SaltCode::AtripLit, "Atrip lit"},
    {SaltCode::AtripPor, "Atrip por"},
    {SaltCode::AtripPro, "Atrip pro"},
    {SaltCode::BlysmRuf, "Blysm ruf"},
    {SaltCode::BolboMar, "Bolbo mar"},
    {SaltCode::BupleTen, "Buple ten"},
    {SaltCode::CakilMar, "Cakil mar"},
    {SaltCode::CalamEpi, "Calam epi"},
    {SaltCode::CarexDis, "Carex dis"},
    {SaltCode::CarexExt, "Carex ext"},
    {SaltCode::CentmPul, "Centm pul"},
    {SaltCode::ChenoGla, "Cheno gla"},
    {SaltCode::ChenoRub, "Cheno rub"},
    {SaltCode::CirsiArv, "Cirsi arv"},
    {SaltCode::CochlDan, "Cochl dan"},
    {SaltCode::EleocUni, "Eleoc uni"},
    {SaltCode::ElytrAth, "Elytr ath"},
    {SaltCode::FestuAru, "Festu aru"},
    {SaltCode::GlaucFla, "Glauc fla"},
    {SaltCode::GlauxMar, "Glaux mar"},
    {SaltCode::HippoRha, "Hippo rha"},
    {SaltCode::HonckPep, "Honck pep"},
    {SaltCode::HordeMar, "Horde mar"},
    {SaltCode::HordeSec, "Horde sec"},
    {SaltCode::JuncuArt, "Juncu art"},
    {SaltCode::JuncuGer, "Juncu ger"},
    {SaltCode::JuncuMar, "Juncu mar"},
    {SaltCode::LeontAut, "Leont aut"},
    {SaltCode::LeymuAre, "Leymu are"},
    {SaltCode::LimonVul, "Limon vul"},
    {SaltCode::LoliuPer, "Loliu per"},
    {SaltCode::LotusCor, "Lotus cor"},
    {SaltCode::LotusGla, "Lotus gla"},
    {SaltCode::MenthAqu, "Menth aqu"},
    {SaltCode::OnoniRS, "Ononi r-s"},
    {SaltCode::ParapStr, "Parap str"},
    {SaltCode::PhragAus, "Phrag aus"},
    {SaltCode::PlantCor, "Plant cor"},
    {SaltCode::PlantMaj, "Plant maj"},
    {SaltCode::PlantMar, "Plant mar"},
    {SaltCode::PolynAvi, "Polyn avi"},
    {SaltCode::PotamPec, "Potam pec"},
    {SaltCode::PotenAns, "Poten ans"},
    {SaltCode::PucciMar, "Pucci mar"},
    {SaltCode::RuppiCir, "Ruppi cir"},
    {SaltCode::RuppiMar, "Ruppi mar"},
    {SaltCode::SaginMar, "Sagin mar"},
    {SaltCode::SalicPus, "Salic pus"},
    {SaltCode::SalixRep, "Salix rep"},
    {SaltCode::SalsoKal, "Salso kal"},
    {SaltCode::SamolVal, "Samol val"},
    {SaltCode::SchoeTab, "Schoe tab"},
    {SaltCode::SperlMed, "Sperl med"},
    {SaltCode::SperlSal, "Sperl sal"},
    {SaltCode::SuaedMar, "Suaed mar"},
    {SaltCode::TrifoFra, "Trifo fra"},
    {SaltCode::TrifoRep, "Trifo rep"},
    {SaltCode::TriglMar, "Trigl mar"},
    {SaltCode::TriglPal, "Trigl pal"},
    {SaltCode::TriplMar, "Tripl mar"},
    {SaltCode::UrticDio, "Urtic dio"},
    {SaltCode::VeronCat, "Veron cat"},
    {SaltCode::ZanicPal, "Zanic pal"},
    {SaltCode::ZosteMar, "Zoste mar"},
    {SaltCode::ZosteNol, "Zoste nol"},
}};

// These texts are the keys under which TSalt looks up its groups, so they must equal the names in
// the table letter for letter. A text that is not found there raises no error: its group simply
// counts as empty.
inline constexpr std::array<Named<SaltGroup>, static_cast<std::size_t>(SaltGroup::GroupCount)> kGroups{{
    {SaltGroup::Group1, "1"},
    {SaltGroup::Group1a, "1a"},
    {SaltGroup::Group1m, "1m"},
    {SaltGroup::Group2, "2"},
    {SaltGroup::Group3, "3"},
    {SaltGroup::Group4, "4"},
    {SaltGroup::GroupA, "A"},
    {SaltGroup::GroupB, "B"},
    {SaltGroup::GroupBR, "BR"},
    {SaltGroup::GroupCc, "Cc"},
    {SaltGroup::GroupCr, "Cr"},
    {SaltGroup::GroupD, "D"},
    {SaltGroup::GroupE, "E"},
    {SaltGroup::GroupElytrJB, "Elytr_j-b"},
    {SaltGroup::GroupElytrRep, "Elytr_rep"},
    {SaltGroup::GroupFestuRub, "Festu_rub"},
    {SaltGroup::GroupK, "K"},
    {SaltGroup::GroupK1, "K1"},
    {SaltGroup::GroupK2, "K2"},
    {SaltGroup::GroupL1, "L1"},
    {SaltGroup::GroupL2, "L2"},
    {SaltGroup::GroupM, "M"},
    {SaltGroup::GroupN, "N"},
    {SaltGroup::GroupOdontVer, "Odont_ver"},
    {SaltGroup::GroupP, "P"},
    {SaltGroup::GroupPucciDis, "Pucci_dis"},
    {SaltGroup::GroupQ, "Q"},
    {SaltGroup::GroupSalicEur, "Salic_eur"},
    {SaltGroup::GroupSalicPro, "Salic_pro"},
    {SaltGroup::GroupSalicSpp, "Salic_spp"},
    {SaltGroup::GroupSpartSpp, "Spart_spp"},
    {SaltGroup::GroupV, "V"},
    {SaltGroup::GroupW, "W"},
    {SaltGroup::GroupZ, "Z"},
    {SaltGroup::GroupGras, "gras"},
}};

// Each table lists its names in the order of their enumeration, so a name is
// found by its position.
template <class Id, std::size_t N>
constexpr bool inOrder(const std::array<Named<Id>, N>& table)
{
  // Compares each id with its position. If the first two codes were swapped, position 0 would hold
  // AlthaOff with value 1, and the answer would be false.
  for (std::size_t i = 0; i < N; ++i)
    if (static_cast<std::size_t>(table[i].id) != i)
      return false;
  return true;
}
// Evaluated by the compiler, so it costs nothing at run time, and text() can rely on the order
// without searching.
static_assert(inOrder(kCodes) && inOrder(kGroups));

// There is no range check, so CodeCount must not be passed. AlthaOff has value 1 and reads the
// second row, "Altha off".
constexpr std::string_view text(SaltCode code) { return kCodes[static_cast<std::size_t>(code)].text; }
// The overload is chosen by the enumeration type, so a group can never be looked up among the
// codes. GroupGras has value 34 and gives "gras".
constexpr std::string_view text(SaltGroup group) { return kGroups[static_cast<std::size_t>(group)].text; }

} // namespace salt_names
