#include "species/flora_getspecname.h"

#include <algorithm>
#include <vector>

#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "species/aoperants.h"

namespace {

using Words = std::vector<std::string>;

// Words that start a part of the name that is kept whole: notes on the
// taxon's extent, Dutch remarks ("voor", "dood") and fungal states.
bool startsKeptTail(const std::string& word)
{
  static const char* const kTails[] = {"(incl.", "(excl.", "(=", "+", "(voor", "(dood)", "imperfect", "perfect"};
  const std::string lower = codepage::lower(word);
  return std::any_of(std::begin(kTails), std::end(kTails), [&](const char* t) { return lower == t; });
}

// After a rank word only the notes start a kept tail ("+" and the fungal states do not).
bool startsKeptTailAfterRank(const std::string& word)
{
  static const char* const kTails[] = {"(incl.", "(excl.", "(=", "(dood)", "(voor"};
  const std::string lower = codepage::lower(word);
  return std::any_of(std::begin(kTails), std::end(kTails), [&](const char* t) { return lower == t; });
}

bool isHybridSign(const std::string& word)
{
  return codepage::lower(word) == "x";
}

bool startsWithCapital(const std::string& word)
{
  return !word.empty() && codepage::lower(word[0]) != word[0];
}

void append(std::string& out, const Words& words, std::size_t from, std::size_t to)
{
  for (std::size_t i = from; i < to && i < words.size(); ++i)
    out += words[i] + ' ';
}

std::string abbreviated(const Words& words)
{
  std::string out;
  for (const std::string& word : words) {
    const Operant* op = operantByWord(codepage::upper(word));
    out += (op ? std::string(op->abbreviation) : word) + ' ';
  }
  return out;
}

// Hybrid formulas behind the epithet ("A b x c", "A b Author x c"); true when one was written.
bool appendHybridFormula(std::string& out, const Words& words)
{
  const std::size_t n = words.size();
  if (n >= 4 && isHybridSign(words[2])) {
    append(out, words, 2, startsWithCapital(words[3]) && n >= 5 ? 5 : 4);
    return true;
  }
  if (n >= 5 && isHybridSign(words[3])) {
    append(out, words, 2, startsWithCapital(words[4]) && n >= 6 ? 6 : 5);
    return true;
  }
  for (std::size_t i = 2; i + 2 < n; ++i) {
    if (words[i][0] == 'x') {
      append(out, words, i, i + 3);
      return true;
    }
  }
  return false;
}

// Rank words with their epithets from the third word on; the author citations between them are left out.
void appendRanks(std::string& out, const Words& words)
{
  const std::size_t n = words.size();
  for (std::size_t i = 2; i < n; ++i) {
    if (startsKeptTail(words[i])) {
      append(out, words, i, n);
      return;
    }
    const Operant* op = operantByWord(codepage::upper(words[i]));
    if (!op)
      continue;
    out += std::string(op->abbreviation) + ' ';
    if (i + 1 >= n)
      continue;
    if (startsKeptTailAfterRank(words[i + 1])) {
      append(out, words, i + 1, n);
      return;
    }
    out += words[++i] + ' ';
  }
}

std::string withoutAuthors(Words words)
{
  std::string out;
  if (isHybridSign(words.front())) {
    out = words.front() + ' ';
    words.erase(words.begin());
  }
  if (words.size() == 1)
    return words.front() + " species ";
  out += words[0] + ' ';
  // "SP.", "SSP.", "SPEC." and every other piece of that text mean the genus itself.
  if (words.size() == 2 && std::string_view("SP.SSP.SPEC.").find(codepage::upper(words[1])) != std::string_view::npos)
    words[1] = "species";
  if (const Operant* op = operantByWord(codepage::upper(words[1]))) {
    out += std::string(op->abbreviation) + ' ';
    words.erase(words.begin() + 1);
  }
  if (words.size() < 2)
    return out;
  out += words[1] + ' ';
  if (!appendHybridFormula(out, words))
    appendRanks(out, words);
  return out;
}

} // namespace

std::string FLORA_GETSPECNAME(std::string_view cName, bool lWithAuthor)
{
  std::string name(cName);
  std::replace(name.begin(), name.end(), '*', 'x');
  Words words = xbase_text::splitWords(name);
  if (words.empty())
    return {};
  if (words.size() == 1)
    words.emplace_back("species");
  return lWithAuthor ? withoutAuthors(std::move(words)) : abbreviated(words);
}
