#include "species/species_getspecname.h"

#include <map>
#include <vector>

#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"

namespace {

// The rank words this normaliser knows, in capitals, with their short forms.
const std::map<std::string, std::string> kRanks = {
    {"SUBSPECIES", "s."}, {"SUBSP.", "s."}, {"SSP.", "s."}, {"VARIANT", "v."}, {"VAR.", "v."},
    {"FORMA", "f."},      {"FO.", "f."},    {"NM.", "nm."}, {"X", "x"},
};

bool isHybridSign(const std::string& word)
{
  return codepage::upper(word) == "X";
}

} // namespace

std::string SPECIES_GETSPECNAME(std::string_view name)
{
  const std::vector<std::string> words = xbase_text::splitWords(name);
  const std::size_t n = words.size();
  std::string out;
  std::size_t i = 0;
  const auto take = [&] { out += words[i++] + ' '; };
  // An optional hybrid sign, the genus, an optional hybrid sign, the epithet.
  if (i < n && isHybridSign(words[i]))
    take();
  if (i < n)
    take();
  if (i < n && isHybridSign(words[i]))
    take();
  if (i < n)
    take();
  for (; i < n; ++i) {
    const auto rank = kRanks.find(codepage::upper(words[i]));
    if (rank == kRanks.end())
      continue;
    out += rank->second + ' ';
    if (i + 1 < n)
      out += words[++i] + ' ';
  }
  return out;
}
