/*
 * Table-driven checks of two functions that reduce a plant name to genus, epithet and abbreviated
 * rank words. FLORA_GETSPECNAME takes a flag saying whether the source carries author citations,
 * and SPECIES_GETSPECNAME takes the name alone. The tests walk a table of source and expected text
 * and compare the whole string, so case, dots and blanks all count. A non-empty result ends in one
 * blank, while an empty source stays empty.
 */
#include "species/flora_getspecname.h"
#include "species/species_getspecname.h"

#include <gtest/gtest.h>

namespace {

struct NameCase
{
  // Also the trace label, so a failure names the input that caused it.
  const char* source;
  // Holds the closing blank as well; an entry without it fails even when the words are right.
  const char* normalised;
};

} // namespace

// With the flag off no word is taken for an author, so plain words pass through. Rank words are
// matched whatever their case ("AGG." gives "ag."), runs of blanks shrink to one, and a genus
// alone gains "species".
TEST(FloraGetSpecName, WithoutAuthorsEveryRankWordIsAbbreviated)
{
  const NameCase cases[] = {
      {"Poa annua", "Poa annua "},
      {"Carex", "Carex species "},
      {"Festuca rubra subsp. commutata", "Festuca rubra s. commutata "},
      {"Salix * rubens", "Salix x rubens "},
      {"Rubus fruticosus AGG.", "Rubus fruticosus ag. "},
      {"  Carex   flava  var. alpina ", "Carex flava v. alpina "},
      {"Taraxacum sect. Ruderalia", "Taraxacum sec. Ruderalia "},
      {"Hieracium SEC. Vulgata", "Hieracium sec Vulgata "},
      {"Festuca rubra s.str", "Festuca rubra s.s. "},
      {"Festuca rubra S.S.", "Festuca rubra s.s. "},
      {"", ""},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(FLORA_GETSPECNAME(c.source, false), c.normalised);
  }
}

// With the flag on, a word after the epithet survives only as a rank word, as the name following
// one, or in a kept tail. In "Festuca ovina L. var. vulgaris Koch forma glauca Hack." the words
// L., Koch and Hack. go, and "v. vulgaris f. glauca" stays.
TEST(FloraGetSpecName, WithAuthorsTheCitationsAreLeftOut)
{
  const NameCase cases[] = {
      {"Festuca rubra L. subsp. commutata Gaudin", "Festuca rubra s. commutata "},
      {"Poa annua L.", "Poa annua "},
      {"Festuca ovina L. var. vulgaris Koch forma glauca Hack.", "Festuca ovina v. vulgaris f. glauca "},
      {"Rubus fruticosus L. agg.", "Rubus fruticosus ag. "},
      // The genus itself.
      {"Carex sp.", "Carex species "},
      {"Carex SPEC.", "Carex species "},
      {"Carex SSP.", "Carex species "},
      {"Carex", "Carex species "},
      // A rank word in second place.
      {"Hieracium sect. Vulgata Fr.", "Hieracium sec. Vulgata "},
      // Kept tails, also straight after a rank word.
      {"Rubus fruticosus L. (incl. R. plicatus)", "Rubus fruticosus (incl. R. plicatus) "},
      {"Poa pratensis L. s.l. (incl. P. angustifolia)", "Poa pratensis s.l. (incl. P. angustifolia) "},
      {"Puccinia graminis Pers. imperfect state", "Puccinia graminis imperfect state "},
      // "L. f." reads as the rank word "f.".
      {"Poa annua L. f.", "Poa annua f. "},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(FLORA_GETSPECNAME(c.source, true), c.normalised);
  }
}

// The sign may stand before the genus, before the epithet or between two parents, and "*" is
// written as "x". In a formula only the author after the last name goes: "Salix alba L. x Salix
// fragilis L." keeps its first "L." and loses the second.
TEST(FloraGetSpecName, WithAuthorsHybridsKeepTheirFormula)
{
  const NameCase cases[] = {
      {"x Festulolium loliaceum (Huds.) P. Fourn.", "x Festulolium loliaceum "},
      {"* Festulolium loliaceum Asch.", "x Festulolium loliaceum "},
      // A hybrid genus alone loses its sign.
      {"x Festulolium", "Festulolium species "},
      {"Salix x rubens Schrank", "Salix x rubens "},
      {"Salix alba x fragilis", "Salix alba x fragilis "},
      {"Salix alba x Salix fragilis", "Salix alba x Salix fragilis "},
      // The author before the sign is kept with the formula.
      {"Salix alba L. x Salix fragilis L.", "Salix alba L. x Salix fragilis "},
      {"Salix alba L. x fragilis L.", "Salix alba L. x fragilis "},
      {"Mentha arvensis L. xverticillata L. Sp.", "Mentha arvensis xverticillata L. Sp. "},
      // An epithet beginning with "x" is no hybrid formula.
      {"Lonicera xylosteum L. subsp. alpina Rouy", "Lonicera xylosteum s. alpina "},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(FLORA_GETSPECNAME(c.source, true), c.normalised);
  }
}

// The same kind of input as above, but this function knows fewer ranks and adds no "species" to a
// lone genus: "Carex" gives "Carex ", where FLORA_GETSPECNAME gives "Carex species ".
TEST(SpeciesGetSpecName, KeepsGenusEpithetAndKnownRanks)
{
  const NameCase cases[] = {
      {"Festuca rubra L. subsp. commutata Gaudin", "Festuca rubra s. commutata "},
      {"x Festulolium loliaceum (Huds.) P. Fourn.", "x Festulolium loliaceum "},
      {"Salix x rubens Schrank", "Salix x rubens "},
      {"Festuca ovina L. var. vulgaris Koch forma glauca Hack.", "Festuca ovina v. vulgaris f. glauca "},
      {"Festuca ovina L. VARIANT vulgaris", "Festuca ovina v. vulgaris "},
      {"Rosa canina L. nm. lutetiana", "Rosa canina nm. lutetiana "},
      // Ranks it does not know are dropped with the authors.
      {"Rubus fruticosus L. agg.", "Rubus fruticosus "},
      {"Poa annua L. ssp.", "Poa annua s. "},
      {"Carex", "Carex "},
      {"", ""},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(SPECIES_GETSPECNAME(c.source), c.normalised);
  }
}
