#include "species/flora_createspeccode.h"

#include <algorithm>

#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "species/aoperants.h"
#include "species/free_code.h"

namespace {

// A first guess with the word whose further letters settle a collision.
struct Draft
{
  std::string code;
  std::string collisionWord;
  std::size_t lettersUsed = 0;
  bool checked = true;  // false: given as it is, even when taken
};

Draft draftFor(const std::vector<std::string>& words)
{
  const std::size_t n = words.size();
  // "Genus rank epithet": the rank's character and the epithet's first two letters.
  if (const Operant* op = operantByAbbreviation(words[1], true)) {
    // "Genus rank" alone (a genus aggregate, "Rubus ag."): the rank's character and "SP".
    if (n < 3)
      return {std::string(1, op->code) + "SP", {}, 0};
    return {op->code + xbase_text::left(words[2], 2), words[2], 2};
  }
  // "Genus epithet rank" ("Rubus fruticosus ag."): the rank's character and the epithet's first two letters.
  if (n == 3)
    if (const Operant* op = operantByAbbreviation(words[2], true))
      return {op->code + xbase_text::left(words[1], 2), words[1], 2};
  // The genus itself.
  if (codepage::upper(words[1]) == "SPECIES")
    return {"-SP", {}, 0, false};
  // The first letter of the epithet; then the character of the first exact rank
  // abbreviation and the first letter of the word after it, or else the
  // epithet's second and third letters.
  const std::string first = xbase_text::left(words[1], 1);
  for (std::size_t i = 0; i < n; ++i) {
    const Operant* op = operantByAbbreviation(words[i], false);
    if (!op)
      continue;
    if (i + 1 < n)
      return {first + op->code + xbase_text::left(words[i + 1], 1), words[i + 1], 1};
    break;
  }
  return {first + words[1].substr(1, 2), words[1], 3};
}

} // namespace

std::string FLORA_CREATESPECCODE(const std::vector<std::string>& aWords, const std::vector<std::string>& aTaken)
{
  if (aWords.size() < 2)
    return {};
  const Draft draft = draftFor(aWords);
  if (!draft.checked)
    return draft.code;
  const std::string code = xbase_text::padRight(codepage::upper(draft.code), 3);
  const std::string further =
      draft.lettersUsed < draft.collisionWord.size() ? codepage::upper(draft.collisionWord.substr(draft.lettersUsed)) : "";
  return freeCode(code, 2, further, 'A', '~', [&](const std::string& c) {
    return std::find(aTaken.begin(), aTaken.end(), c) != aTaken.end();
  });
}
