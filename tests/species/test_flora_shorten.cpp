/*
 * Checks three functions that fit a species name into a fixed field width, padding short names
 * with blanks and taking letters off the words of long ones. FLORA_SHORTEN drops an "(incl." or
 * "(excl." note at width 22, shortenAbbreviated abbreviates rank words and keeps the note, and
 * SHORTEN only shortens words. Their case tables share one comparison, which adds the padding to
 * the expected text.
 */
#include "species/flora_shorten.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FitCase
{
  const char* name;
  int width;
  const char* fitted;  // before padding
};

// The fitted text may not be longer than the width: the subtraction is unsigned, so a negative pad
// count would wrap to a huge one.
void expectFitted(const std::string& got, const FitCase& c)
{
  EXPECT_EQ(static_cast<int>(got.size()), c.width);
  EXPECT_EQ(got, std::string(c.fitted) + std::string(c.width - std::string(c.fitted).size(), ' '));
}

} // namespace

// The longest word gives up its last letter until the name fits. "Dactylorhiza maculata s.
// ericetorum" has words of 12, 8, 2 and 10 letters, 35 characters with the blanks; at 6, 6, 2 and
// 5 they make exactly 22.
TEST(FloraShorten, FitsNamesToTheFieldWidths)
{
  const FitCase cases[] = {
      {"Poa annua", 22, "Poa annua"},
      {"Poa annua   ", 9, "Poa annua"},
      {"Rubus fruticosus (incl. R. plicatus)", 22, "Rubus fruticosus"},
      {"Rubus fruticosus (INCL. R. plicatus)", 22, "Rubus fruticosus"},
      {"Rubus fruticosus (Excl. R. plicatus)", 22, "Rubus fruticosus"},
      // No cut at the other width.
      {"Rubus fruticosus (excl. R. plicatus)", 56, "Rubus fruticosus (excl. R. plicatus)"},
      {"Dactylorhiza maculata s. ericetorum", 22, "Dactyl macula s. erice"},
      // Equally long words: the later one loses its letter first.
      {"Aaaaaaaaaa Bbbbbbbbbb", 20, "Aaaaaaaaaa Bbbbbbbbb"},
      {"Aaaaaaaaaa Bbbbbbbbbb", 19, "Aaaaaaaaa Bbbbbbbbb"},
      // Doubled blanks become single when a name is shortened.
      {"Dactylorhiza  maculata  s.  ericetorum", 22, "Dactyl macula s. erice"},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + std::to_string(c.width));
    expectFitted(FLORA_SHORTEN(c.name, c.width), c);
  }
}

// Three words need five characters even at one letter each, so shortening words cannot reach width
// 1. Only the length is checked here, not which characters remain.
TEST(FloraShorten, MoreWordsThanRoomStillGivesTheWidth)
{
  EXPECT_EQ(FLORA_SHORTEN("ab cd ef", 1).size(), 1u);
  EXPECT_EQ(FLORA_SHORTEN("a b c d e f", 5).size(), 5u);
}

TEST(FloraShorten, DummyVariantAbbreviatesRanksAndKeepsNotes)
{
  const FitCase cases[] = {
      {"Festuca rubra subsp. commutata", 56, "Festuca rubra s. commutata"},
      {"Carex ssp. x", 56, "Carex s. x"},
      {"Rubus fruticosus aggr.", 22, "Rubus fruticosus a."},
      {"Poa annua var. minor forma x", 56, "Poa annua v. minor fo. x"},
      // Case as written; "(incl." is shortened like any word.
      {"Festuca Subsp. x (incl. y)", 22, "Festu Subsp x (incl y)"},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    expectFitted(shortenAbbreviated(c.name, c.width), c);
  }
}

// The note takes part in the shortening here: "(incl." becomes "(inc" and "plicatus)" becomes
// "plic", whereas FLORA_SHORTEN removes the note at this width.
TEST(FloraShorten, PlainShortenKeepsNotesAndOnlyShortensWords)
{
  const FitCase cases[] = {
      {"Poa annua", 22, "Poa annua"},
      {"Rubus fruticosus (incl. R. plicatus)", 22, "Rubu frut (inc R. plic"},
      {"Dactylorhiza maculata s. ericetorum", 22, "Dactyl macula s. erice"},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + std::to_string(c.width));
    expectFitted(SHORTEN(c.name, c.width), c);
  }
}
