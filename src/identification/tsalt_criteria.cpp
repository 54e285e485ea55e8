// The rules of the salt-marsh key: one function per main group, its rows
// tried from the top, each row's number beside it.
#include "identification/tsalt.h"

using enum SaltCode;
using enum SaltGroup;

// Gate for the rest of the key: true means the relevé has enough salt species to be keyed. Both
// refusals write cResult here without going through decide, so nMainGroup keeps whatever value it
// had; on true neither field is touched.
bool TSalt::Criterium00()
{
  // Tested first because a cover of 1 or less would otherwise pass below on a single code. The
  // limit is inclusive: exactly 1 is still "Kaal".
  if (nTotalCover <= 1) {
    cResult = "Kaal";
    return false;
  }
  const CodeList zewk = merged({GroupZ, GroupE, GroupW, GroupK});
  if (N(zewk, 2, 2) || (N(zewk, 1, 6) && G(GroupA) + S(HippoRha) < 10) || (codes() >= 1 && G(GroupD) + G(GroupV) < 5) ||
      codes() == 1 || S(PhragAus) > 25)
    return true;
  cResult = "???";
  return false;
}

// Catches relevés ruled by a few Atriplex and Triplmar codes, which get main group 0 before any
// group balance is weighed. False leaves the result untouched. Both limits are strict: a sum of
// exactly 15 or an AtripPro of exactly 50 falls through.
bool TSalt::Criterium0()
{
  if (S(AtripLit) + S(TriplMar) > 15)
    return decide(0, "Xk");
  if (S(AtripPro) > 50)
    return decide(0, "Xx");
  return false;
}

// After the entry test this function no longer returns false, since row 4 takes whatever rows 1 to
// 3 leave. Entry needs some GroupW cover, and a tie with GroupQ, GroupB and GroupV together is
// enough.
bool TSalt::Criterium1()
{
  if (!(G(GroupW) > 0 && G(GroupW) >= G(GroupQ) + G(GroupB) + G(GroupV)))
    return false;
  const double zostera = S(ZosteNol) + S(ZosteMar), ruppia = S(RuppiCir) + S(RuppiMar);
  // Zostera wins a tie with its rivals while ruppia must exceed them, so rows 1 and 2 can't both
  // match. Zostera 10, ruppia 8 and PotamPec 4 fail both (10 against 12, 8 against 14) and go on
  // to row 3.
  if (zostera > 0 && zostera >= ruppia + S(PotamPec) + S(ZanicPal))                          // 1
    return decide(1, S(ZosteMar) >= S(ZosteNol) ? "Wzm" : "Wzn");
  if (ruppia > 0 && ruppia > zostera + S(PotamPec) + S(ZanicPal))                            // 2
    return decide(1, S(RuppiCir) >= S(RuppiMar) ? "Wrc" : "Wrm");
  if (S(PotamPec) + S(ZanicPal) > 0 && G(GroupZ) + G(GroupV) < 5)                            // 3
    return decide(1, "Wpp");
  return decide(1, "W*");                                                                    // 4
}

// Three separate ways in: GroupE with at most GlauxMar beside it, GroupE with little cover from
// the competing groups, or GroupE above 25, where fewer competitors are checked. Past the entry
// test row 7 guarantees a decision.
bool TSalt::Criterium2()
{
  // The widened lists let GlauxMar or SuaedMar stand beside GroupE in list tests without adding to
  // G(GroupE), which still sums the plain group.
  const CodeList eGlaux = plus(members(GroupE), {GlauxMar}), eSuaed = plus(members(GroupE), {SuaedMar});
  const bool fewCoastal = G(GroupA) + S(HippoRha) < 10;
  // SuaedMar is left out of the GroupQ sum so that its own cover doesn't block entry; row 4 can
  // then still key it as "Deu".
  const bool entry = (G(GroupE) > 0 && OnlyInGroup(eGlaux)) ||
                     (G(GroupE) > 0 && G(GroupQ, SuaedMar) + G(GroupL1) + G(GroupL2) + S(JuncuGer) < 10 && fewCoastal &&
                      G(GroupK) < 5 && G(GroupCc) + G(GroupCr) < 5 && S(LeymuAre) < 25) ||
                     (G(GroupE) > 25 && fewCoastal && S(LeymuAre) < 50);
  if (!entry)
    return false;
  // The mixed type comes first but yields once one of the four named species reaches 25, leaving
  // such a relevé to the rows for those species.
  if (S(SalsoKal) + S(GlaucFla) + S(AtripLac) + S(AtripGla) > 1 && S(HonckPep) < 25 && S(CakilMar) < 25 &&
      S(SuaedMar) < 25 && S(GlauxMar) < 25)                                                  // 1
    return decide(2, "Dxs");
  // In a sparse relevé, 15 or less in total, a species can't exceed 15, so being highest in GroupE
  // is enough. HonckPep at 8 in a total of 12 gives "Dxh" if it leads the group. Row 3 works the
  // same way.
  if (S(HonckPep) > 15 || (nTotalCover <= 15 && Top(HonckPep, GroupE)))                      // 2
    return decide(2, "Dxh");
  if (S(CakilMar) > 15 || (nTotalCover <= 15 && Top(CakilMar, GroupE)))                      // 3
    return decide(2, "Dxc");
  if (S(SuaedMar) > 15 && Top(SuaedMar, eSuaed))                                             // 4
    return decide(2, "Deu");
  const double ga = S(GlauxMar) + S(AgrosSto);
  // Above 25 the sum decides alone; from 5 to 25 it must also outweigh GroupE with LeymuAre below
  // 15. A sum of 20 against GroupE 12 and LeymuAre 5 gives "Deg"; against GroupE 22 it goes on to
  // row 6.
  if (ga > 25 || (ga >= 5 && ga <= 25 && ga > G(GroupE) && S(LeymuAre) < 15))                // 5
    return decide(2, "Deg");
  if (G(GroupElytrJB) >= 1 && S(LeymuAre) < 15)                                              // 6
    return decide(2, "Def");
  return decide(2, "E*");                                                                    // 7
}

// Entry weighs the cover of GroupK alone, while the species counts run over wider lists: two
// species suffice when GroupK exceeds 15, four when it merely outweighs EleocUni and TriglPal.
bool TSalt::Criterium3()
{
  CodeList kPlus = plus(members(GroupK), {SalixRep, CalamEpi});
  CodeList kPlusPlus = plus(members(GroupK), {MenthAqu, JuncuArt, SamolVal});
  // Both iterators must come from one vector, which holds because members returns a reference and
  // not a copy.
  kPlusPlus.insert(kPlusPlus.end(), members(GroupCr).begin(), members(GroupCr).end());
  if (!((G(GroupK) > 15 && N(kPlus, 2)) || (G(GroupK) > S(EleocUni) + S(TriglPal) && N(kPlusPlus, 4))))
    return false;
  // Row 1 accepts a tie, row 2 does not. GroupK1 12 against GroupK2 8 and GroupCr 4 gives "Dvp";
  // with GroupK1 and GroupK2 both 10 and GroupCr 4 neither row matches, and the GroupCr species
  // count decides.
  if (G(GroupK1) >= G(GroupK2) + G(GroupCr) + S(SamolVal))                                   // 1
    return decide(3, "Dvp");
  if (G(GroupK2) > G(GroupK1) + G(GroupCr) + S(SamolVal))                                    // 2
    return decide(3, "Dvs");
  if (N(GroupCr, 2))                                                                         // 3
    return decide(3, "Crs");
  return decide(3, "K*");                                                                    // 4
}

// Rows run roughly from outright dominance (over 50) down to weaker cover, so moving one changes
// which type wins. A false result doesn't prove that the entry test failed: rows 27 and 30 also
// return false after entry, with no result set.
bool TSalt::Criterium4()
{
  const CodeList llq = merged({GroupL1, GroupL2, GroupQ});
  // AgrosSto can lift GroupB over 5 when only one GroupB species is found; with two species GroupB
  // must exceed 2 by itself. The GroupElytrRep route ignores the balance between GroupV and
  // GroupD.
  if (!((G(GroupV) >= G(GroupD) && ((N(GroupB, 1) && G(GroupB) + S(AgrosSto) > 5) || (N(GroupB, 2) && G(GroupB) > 2))) ||
        (G(GroupElytrRep) > 5 && N(llq, 2))))
    return false;
  const double T = nTotalCover, pucci = G(GroupPucciDis) + S(SperlSal);
  // Must stay above row 2, whose condition holds for every relevé that matches this one.
  if (S(AlthaOff) > 0 && G(GroupBR) > 15 && N(GroupBR, 2)) return decide(4, "Bh");          // 1
  if (G(GroupBR) > 5) return decide(4, "Bc");                                               // 2
  if (S(PhragAus) > 50) return decide(4, "Bb");                                             // 3
  if (S(AsterTri) > 50) return decide(4, "Ba");                                             // 4
  if (G(GroupElytrRep) > 25) return decide(4, "Be");                                        // 5
  if (S(ElytrAth) > 50) return decide(4, "By5");                                            // 6
  if (G(GroupSpartSpp) > 50) return decide(4, "Bs5");                                       // 7
  if (S(BolboMar) > 50) return decide(4, "Bi5");                                            // 8
  // The pair supplies the cover but ElytrAth must lead Group1m: 20 plus 10 passes the 25 limit,
  // where neither species would alone.
  if (S(ElytrAth) + S(AtripPro) > 25 && Top(ElytrAth, Group1m)) return decide(4, "By3");    // 9
  if ((pucci > 5 && S(AtripPro) < 25) || (T <= 5 && pucci > 1)) return decide(4, "Pe-b");   // 10
  if (S(SperlSal) > 0 && S(ChenoRub) + S(ChenoGla) + S(VeronCat) > 1) return decide(4, "Bcs"); // 11
  if (S(BlysmRuf) >= 5) return decide(4, "Br");                                             // 12
  if (S(OnoniRS) + S(CarexDis) >= 5) return decide(4, "Bo");                                // 13
  if (S(JuncuMar) >= 10 && G(GroupFestuRub) < 75) return decide(4, "Bm");                   // 14
  if (S(AsterTri) > 25 && S(AsterTri) > G(GroupB) && G(GroupGras) < 15) return decide(4, "Ba"); // 15
  if (S(TriglMar) > 25 && S(TriglMar) > G(GroupB)) return decide(4, "Bt");                  // 16
  if (G(GroupSpartSpp) > 25) return decide(4, "Bs3");                                       // 17
  if (S(SchoeTab) > 10) return decide(4, "Bit");                                            // 18
  if (S(BolboMar) > 25 && Top(BolboMar, GroupB)) return decide(4, "Bi3");                   // 19
  if (S(PhragAus) > 25) return decide(4, "Bb");                                             // 20
  if (S(AtripPro) >= 25 || (T < 25 && Top(AtripPro))) return decide(4, "Xx");               // 21
  if (S(FestuAru) > 10) return decide(4, "Bgn");                                            // 22
  if (G(GroupQ) + G(GroupL1) > 5 && S(AsterTri) > 15 && Top(AsterTri, Group1a) && S(AtripPor) == 0)
    return decide(4, "Ppab");                                                               // 23
  // An AtripPor cover of 0 is required here, and row 25 stops below 25. PucciMar at 30 with some
  // AtripPor therefore matches neither and continues to row 26.
  if (S(PucciMar) >= 25 && S(AtripPor) == 0) return decide(4, "Pp-b");                      // 24
  if (S(PucciMar) >= 5 && S(PucciMar) < 25) return decide(4, "P--b");                       // 25
  if (G(Group1) > 1) return decide(4, "Bgt");                                               // 26
  // Every relevé with PotenAns above 25 ends in this block, so rows 28 to 31 see lower covers
  // only. PotenAns 30, JuncuGer 10 and GroupFestuRub 30 return false; with GroupFestuRub 10 and
  // AgrosSto 30 the type is "Bpg".
  if (S(PotenAns) > 25) {                                                                   // 27
    if (S(JuncuGer) > 25)
      return decide(4, "Bpj");
    if (G(GroupFestuRub) > 25)
      return false;  // the next main group decides
    return decide(4, S(AgrosSto) > 25 ? "Bpg" : "Bp");
  }
  if (S(JuncuGer) >= 35) return decide(4, "Bj");                                            // 28
  if (S(AgrosSto) > 25) return decide(4, "Bg");                                             // 29
  if (S(GlauxMar) > 50) return false;  // the next main group decides                        // 30
  return decide(4, "B*");                                                                   // 31
}

// GroupQ must make up at least half of the total cover: with a total of 40 it needs 20. From there
// row 9 makes sure a type is set.
bool TSalt::Criterium5()
{
  const CodeList qPucci = plus(members(GroupQ), {PucciMar});
  const double T = nTotalCover;
  if (!(G(GroupQ) > 0 && G(GroupQ) >= T - G(GroupQ) && G(GroupL1) + G(GroupL2) < 25))
    return false;
  // Computed once for rows 5 and 9. A tie, including no cover on either side, gives "e".
  const std::string suffix = G(GroupSalicPro) > G(GroupSalicEur) + S(SalicPus) ? "p" : "e";
  const double pucci = G(GroupPucciDis) + S(SperlSal);
  if (G(GroupSpartSpp) > 50) return decide(5, "Ss5");                                       // 1
  if (S(SuaedMar) > 25 && Top(SuaedMar, Group1m)) return decide(5, "Qu");                   // 2
  if (pucci >= 5 || (T <= 5 && pucci > 1)) return decide(5, "Pe");                         // 3
  // Rows 4 to 6 handle a total of 5 or less by asking which species leads, because the cover
  // limits of the later rows would be out of reach. PucciMar is in the compared list, so it can
  // block them by leading.
  if (T <= 5 && HighestCoverInGroupEx(members(GroupSpartSpp), qPucci)) return decide(5, "Ss0"); // 4
  if (T <= 5 && HighestCoverInGroupEx(members(GroupSalicSpp), qPucci)) return decide(5, "Qq0" + suffix); // 5
  if (T <= 5 && Top(SuaedMar, qPucci)) return decide(5, "Qu0");                             // 6
  // The order of the choice matters: GroupSalicSpp above 25 wins over SuaedMar above 25. "P-u" is
  // left for a SuaedMar that does not lead Group1m, since row 2 has taken the others.
  if (S(PucciMar) >= G(GroupSpartSpp) && S(PucciMar) >= 5 && S(PucciMar) <= 25)             // 7
    return decide(5, G(GroupSalicSpp) > 25 ? "P-q" : S(SuaedMar) > 25 ? "P-u" : "P");
  if (G(GroupSpartSpp) >= G(GroupSalicSpp)) return decide(5, "Ss3");                        // 8
  return decide(5, "Qq" + suffix);                                                      // 9
}

// A tie is enough for the first entry clause, so it also holds when both sides are 0. AsterTri
// above 50 enters regardless of that balance, provided GroupM, GroupD and GroupV are absent.
bool TSalt::Criterium6()
{
  const double T = nTotalCover;
  if (!(G(GroupL1) + G(GroupL2) >= G(GroupM) + G(GroupCc) + G(GroupCr) + G(GroupD) + G(GroupV) + S(CirsiArv) + S(PlantMaj) ||
        (S(AsterTri) > 50 && G(GroupM) == 0 && G(GroupD) == 0 && G(GroupV) == 0)))
    return false;
  // The closing of rows 18 and 21: its first text, its second, or none.
  const auto suffix = [this](const char* first, const char* second) -> std::string {
    // GroupSalicSpp must both exceed 25 and outweigh all of Group1a. With PucciMar at 40, a
    // GroupSalicSpp of 45 turns row 18 into "Ppq"; otherwise a leading SuaedMar above 25 gives
    // "Ppu", and failing both it stays "Pp".
    if (G(GroupSalicSpp) > 25 && G(GroupSalicSpp) > G(Group1a))
      return first;
    return S(SuaedMar) > 25 && Top(SuaedMar, Group1m) ? second : "";
  };
  if (S(ElytrAth) > 50) return decide(6, "Py");                                             // 1
  if (S(AtripPor) > 50) return decide(6, "Ph");                                             // 2
  if (S(AsterTri) > 50) return decide(6, "Pa");                                             // 3
  if (G(GroupSpartSpp) > 50) return decide(6, "Pps");                                       // 4
  if (S(LimonVul) > 25 && G(GroupGras) < 25) return decide(6, "Pl");                        // 5
  if (S(ElytrAth) > 25 && Top(ElytrAth, Group1m)) return decide(6, "Py");                   // 6
  if (S(JuncuMar) > 25) return decide(6, "Pm");                                             // 7
  if (S(AsterTri) > 25 && G(GroupGras) < 15) return decide(6, "Pa");                        // 8
  if (G(Group4) > 5 && N(Group4, 2)) return decide(6, "Pg");                                // 9
  if (S(TriglMar) > 25) return decide(6, "Pt");                                             // 10
  if (S(PlantMar) > 25) return decide(6, "Pw");                                             // 11
  if (S(ArtemMar) > 15) return decide(6, "Pz");                                             // 12
  if (S(LimonVul) > 15 && Top(LimonVul, Group1a))                                           // 13
    return decide(6, S(SuaedMar) > 25 && Top(SuaedMar, Group1m) ? "Ppu" : "Ppl");
  // The type can start with "J" although main group 6 is set, so the main group can't be read from
  // the first letter.
  if (S(AtripPor) > 20 && Top(AtripPor, Group1a))                                           // 14
    return decide(6, G(GroupFestuRub) + S(ArtemMar) > 15 ? "Jfh" : "Ph");
  // AsterTri must beat the summed GroupSpartSpp as well as each listed species: 20 fails against
  // two of 12 and 10.
  if (S(AsterTri) > 15 && S(AsterTri) > G(GroupSpartSpp) && Top(AsterTri, merged({Group1a, GroupSpartSpp})))
    return decide(6, "Ppa");                                                                // 15
  if (G(GroupSpartSpp) > 15 && G(GroupSpartSpp) > Max(Group1a)) return decide(6, "Pps");    // 16
  if (G(GroupFestuRub) + S(GlauxMar) + S(ArtemMar) + S(AgrosSto) > 5 && G(GroupFestuRub) > 0 && S(JuncuGer) > 5)
    return decide(6, "Pj");                                                                 // 17
  if (S(PucciMar) >= 25) return decide(6, "Pp" + suffix("q", "u"));                         // 18
  if (S(AtripPro) >= 25 || (T < 25 && Top(AtripPro))) return decide(6, "Xx");               // 19
  if (S(SperlMed) > 25) return decide(6, "P-d");                                            // 20
  if (S(PucciMar) >= 1 && S(PucciMar) < 25) return decide(6, "P" + suffix("-q", "-u"));     // 21
  return decide(6, "P*");                                                                   // 22
}

// Entry compares salt-marsh cover with r, the cover of the merged groups, and is strict, so an
// empty balance does not enter.
bool TSalt::Criterium7()
{
  const double r = G(merged({GroupD, GroupV, GroupCr, GroupN, GroupP}));
  // GroupFestuRub and AgrosSto are subtracted, so this can fall below zero. ElytrAth above 50 with
  // r at 0 still enters then, through the last clause.
  const double rest = G(GroupL2) + G(GroupM) + S(JuncuMar) - G(GroupFestuRub) - S(AgrosSto);
  if (!(G(GroupQ) + G(GroupL1) + rest > r || (S(ElytrAth) > 50 && r < rest) || (S(ElytrAth) > 50 && r == 0)))
    return false;
  const double festuca = G(GroupFestuRub);
  // Rows 7 and 13: "Pex" instead of "Jex" when group L1 outweighs group M without Glaux mar.
  const auto glaux = [&] { return G(GroupL1) >= G(GroupM) - S(GlauxMar) && G(GroupL1) > 5 ? "Pex" : "Jex"; };
  if (S(ElytrAth) > 50) return decide(7, "Jy5 ");                                          // 1
  if (S(ElytrAth) + S(AtripPro) > 25 && Top(ElytrAth, Group1m)) return decide(7, "Jy3");    // 2
  if (S(ArtemMar) > 50) return decide(7, G(GroupL1) >= G(GroupM) - S(ArtemMar) ? "Pz" : "Jz"); // 3
  if (S(JuncuMar) > 50) return decide(7, "Jm");                                             // 4
  if (S(CarexExt) > 5 ||
      (S(CarexExt) > 1 && S(CentmPul) + G(GroupOdontVer) > 1 && G(GroupZ) > G(GroupB) + S(AgrosSto)))
    return decide(7, "Je");                                                                 // 5
  if (S(SaginMar) + S(CochlDan) + S(BupleTen) + S(PlantCor) > 5 && N(GroupCc, 2) && festuca < 50 &&
      S(ParapStr) < 50 && S(AgrosSto) < 50)
    return decide(7, "Ccj");                                                                // 6
  if (S(GlauxMar) > 50) return decide(7, glaux());                                          // 7
  // ArtemMar has to match GroupFestuRub here. At 20 against 40 it fails, and row 16 can still note
  // it as "Jf-z".
  if (S(ArtemMar) > 15 && S(ArtemMar) >= festuca) return decide(7, "Jz");                   // 8
  if (S(AtripPor) > 15 && Top(AtripPor, Group1a)) return decide(7, "Jfh");                  // 9
  if (S(AsterTri) > 15) return decide(7, S(JuncuGer) > festuca ? "Jja" : "Jfa");            // 10
  if (S(JuncuMar) > 15 && festuca < 75) return decide(7, "Jm");                             // 11
  if (S(LimonVul) > 10 && S(LimonVul) > S(ArmerMar))                                        // 12
    return decide(7, S(JuncuGer) > festuca ? "Jjl" : "Jfl");
  if (S(GlauxMar) > 25 && G(GroupGras) < 15) return decide(7, glaux());                     // 13
  if (S(PlantMar) > 25) return decide(7, "Jw");                                             // 14
  // JuncuGer must exceed GroupFestuRub, so a tie at 30 goes to row 16. If AgrosSto at 35 tops
  // both, neither row matches and row 17 gives "Jg".
  if (S(JuncuGer) >= 25 && S(JuncuGer) > festuca && S(JuncuGer) >= S(AgrosSto))             // 15
    return decide(7, S(PucciMar) >= 25 ? "Pj" : "Jj");
  if (festuca >= 25 && festuca >= S(JuncuGer) && festuca >= S(AgrosSto))                    // 16
    return decide(7, S(PucciMar) >= 25 ? "Pf" : S(ArtemMar) > 15 ? "Jf-z" : "Jf");
  if (S(AgrosSto) >= 15) return decide(7, "Jg");                                            // 17
  if (S(PucciMar) >= 25) return decide(7, "Pg");                                            // 18
  return decide(7, "J*");                                                                   // 19
}

// There is no entry test and row 23 catches the remainder, so this function decides every relevé
// it gets; a criterion tried after it would never be reached.
bool TSalt::Criterium8()
{
  const double T = nTotalCover;
  const double pasture = S(AgrosSto) + S(PotenAns) + S(TrifoRep);
  if (S(ElytrAth) > 50) return decide(8, "Ry5");                                            // 1
  if (G(GroupElytrRep) > 50) return decide(8, "Re");                                        // 2
  if (S(UrticDio) > 25) return decide(8, "Rru");                                            // 3
  if (S(CirsiArv) > 25) return decide(8, "Rrc");                                            // 4
  if (S(LeymuAre) > 25) return decide(8, "Rrl");                                            // 5
  if (S(SaginMar) + S(CochlDan) + S(BupleTen) + S(PlantCor) >= 5 && N(GroupCc, 2) && G(GroupFestuRub) < 50 &&
      S(ParapStr) < 50 && S(AgrosSto) < 50 && S(LoliuPer) < 50)
    return decide(8, G(GroupD) > 5 ? "Ccs" : "Cc");                                         // 6
  if (N(GroupCr, 2)) return decide(8, "Crt");                                               // 7
  // OnoniRS must be present here; CarexDis alone is enough in row 13 of Criterium4 but not in this
  // row.
  if (S(OnoniRS) + S(CarexDis) >= 5 && S(OnoniRS) > 0) return decide(8, "Ro");             // 8
  if (G(GroupElytrRep) > 25) return decide(8, "Re");                                        // 9
  // Rows 10 and 11 split on the heavier of Group2 and Group3, and a tie matches neither. TrifoFra
  // 2, pasture 12, Group2 8 and Group3 6 give "Rgc".
  if (S(TrifoFra) > 1 && pasture >= 10 && G(Group2) > 5 && G(Group2) > G(Group3)) return decide(8, "Rgc"); // 10
  if (S(TrifoFra) + S(HordeSec) > 1 && pasture >= 10 && G(Group3) > 5 && G(Group3) > G(Group2))
    return decide(8, "Rgl");                                                                // 11
  if (S(HordeMar) > 50 || (S(HordeMar) > 1 && S(AgrosSto) + S(LoliuPer) + G(GroupElytrRep) + S(LeontAut) > 10))
    return decide(8, "Rgh");                                                                // 12
  if (S(PolynAvi) > 1 && G(GroupP) > 10) return decide(8, "Rp");                            // 13
  if (S(LoliuPer) > 10 && Top(LoliuPer, GroupD)) return decide(8, "Rgv");                   // 14
  if (S(ElytrAth) >= 25) return decide(8, "Ry3");                                           // 15
  if (G(GroupFestuRub) > 15 && S(AgrosSto) + S(PotenAns) > 0) return decide(8, S(PotenAns) > 25 ? "Rpf" : "Rgf"); // 16
  if (S(TrifoRep) + S(LotusCor) + S(LotusGla) > 25) return decide(8, "Rgt");                // 17
  if (S(AtripPro) >= 25 || (T < 25 && Top(AtripPro))) return decide(8, "Xx");               // 18
  // Rows 19 and 20 repeat rows 3 and 4 with a lower limit, and below a total of 15 leading the
  // relevé suffices. At 18 each, UrticDio wins the tie because its row comes first.
  if ((S(UrticDio) >= 15 && S(UrticDio) >= S(CirsiArv)) || (T < 15 && Top(UrticDio))) return decide(8, "Rru"); // 19
  if (S(CirsiArv) >= 15 || (T < 15 && Top(CirsiArv))) return decide(8, "Rrc");              // 20
  // LeymuAre's own cover is taken out of GroupA, so the limit of 5 applies to the other coastal
  // cover.
  if (S(LeymuAre) >= 15 && G(GroupA) - S(LeymuAre) + S(HippoRha) < 5) return decide(8, "Rrl"); // 21
  // The sum must beat the highest GroupN species by more than 2: with that species at 6, it has to
  // exceed 8.
  if (S(AtripLit) + S(TriplMar) > 2 + Max(GroupN)) return decide(8, "Xk");                  // 22
  return decide(8, "R*");                                                                   // 23
}
