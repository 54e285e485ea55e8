#include "species/flora_createcode.h"

#include <algorithm>
#include <vector>

#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "species/flora_createspeccode.h"
#include "species/free_code.h"
#include "species/letter_code_list.h"

namespace {

// A new genus part: "*" and three letters for a hybrid genus, else four
// letters padded with blanks ("POA "). A taken part tries the genus's letters
// from the fourth on as its fourth character, then "A", "B" and onwards.
// Empty when every character is taken.
std::string newGenusCode(const std::string& genus, bool hybrid, const std::vector<std::string>& taken)
{
  const std::string upperGenus = codepage::upper(genus);
  const std::string code = xbase_text::padRight(hybrid ? "*" + xbase_text::left(upperGenus, 3) : upperGenus, 4);
  const std::size_t from = std::min<std::size_t>(3, upperGenus.size() - 1);
  return freeCode(code, 3, std::string_view(upperGenus).substr(from), 'A', '~', [&](const std::string& c) {
    return std::find(taken.begin(), taken.end(), c) != taken.end();
  });
}

} // namespace

void FLORA_CREATECODE(LetterCodeList& list, Meter* oMeter, const std::function<void(const std::string&)>& oSay)
{
  const auto say = [&](const std::string& text) {
    if (oSay)
      oSay(text);
  };
  say("Building index...");
  const std::vector<LetterCodeList::Row> rows = list.rowsByName(oMeter);

  // Genus parts of the codes already given count as taken; a row without a
  // code contributes four blanks.
  std::vector<std::string> genusCodes;
  for (const LetterCodeList::Row& row : rows)
    genusCodes.push_back(xbase_text::padRight(row.letterCode, 4));

  say("Creating species codes...");
  std::string previousGenus;
  std::string genusCode;
  std::vector<std::string> speciesParts;
  for (const LetterCodeList::Row& row : rows) {
    const std::vector<std::string> words = xbase_text::splitWords(row.abbreviat);
    if (words.empty())
      continue;
    const bool hybrid = words.size() > 1 && codepage::lower(words[0]) == "x";
    const std::string& genus = hybrid ? words[1] : words[0];
    if (genus != previousGenus) {
      previousGenus = genus;
      speciesParts.clear();
      genusCode = newGenusCode(genus, hybrid, genusCodes);
      if (!genusCode.empty())
        genusCodes.push_back(genusCode);
    }
    if (genusCode.empty())
      continue;
    const std::string part = FLORA_CREATESPECCODE(words, speciesParts);
    if (part.empty())
      continue;
    speciesParts.push_back(part);
    if (xbase_text::trim(row.letterCode).empty())
      list.writeLetterCode(row.recNo, genusCode + part);
  }
  list.clearNameOrder();
}
