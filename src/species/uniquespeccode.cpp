#include "species/uniquespeccode.h"

#include <algorithm>
#include <map>

#include "foundation/ui/ui.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "species/free_code.h"

namespace {

const std::string kNoCode = "   ";

struct Draft
{
  std::string code;
  std::string source;  // the word whose characters from the third on settle a collision
};

// "Genus rank epithet" and "Genus epithet rank".
Draft threeWords(const std::vector<std::string>& w)
{
  static const std::map<std::string, char> kBefore = {{"X", '*'},      {"AGGR.", '#'}, {"SEC.", '/'},
                                                      {"SERIES", '$'}, {"GR.", '#'},   {"CF.", '?'}};
  static const std::map<std::string, char> kAfter = {{"S.L.", '~'}, {"(CULT.)", ':'}};
  if (const auto it = kBefore.find(w[1]); it != kBefore.end())
    return {it->second + xbase_text::left(w[2], 2), w[2]};
  if (const auto it = kAfter.find(w[2]); it != kAfter.end())
    return {it->second + xbase_text::left(w[1], 2), w[2]};
  return {xbase_text::left(w[1], 3), w[2]};
}

// "Genus epithet rank epithet": the rank's character between the epithets' first letters.
Draft fourWords(const std::vector<std::string>& w, std::string_view name)
{
  static const std::map<std::string, char> kRanks = {{"V.", ';'}, {"S.", '-'},     {"X", '*'},    {"F.", ','},
                                                     {"FO.", ','}, {"GROUP", '#'}, {"CONV.", '('}};
  const auto it = kRanks.find(w[2]);
  if (it == kRanks.end()) {
    ui().info(std::string(name));
    return {xbase_text::left(w[1], 3), w[3]};
  }
  return {xbase_text::left(w[1], 1) + it->second + xbase_text::left(w[3], 1), w[3]};
}

} // namespace

std::string UNIQUESPECCODE(std::vector<std::string>& aTaken, std::string_view name)
{
  const std::vector<std::string> w = xbase_text::splitWords(codepage::upper(name));
  Draft draft;
  if (w.size() < 2)
    return kNoCode;
  if (w.size() == 2) {
    if (w[1] == "SPECIES")
      return "-SP";
    draft = {xbase_text::left(w[1], 3), w[1]};
  } else if (w.size() == 3) {
    draft = threeWords(w);
  } else if (w.size() == 4) {
    draft = fourWords(w, name);
  } else {
    draft = {xbase_text::left(w[1], 3), w[1]};
  }
  const std::string further = draft.source.size() > 2 ? draft.source.substr(2) : "";
  const std::string code = freeCode(xbase_text::padRight(draft.code, 3), 2, further, 'A', '~', [&](const std::string& c) {
    return std::find(aTaken.begin(), aTaken.end(), c) != aTaken.end();
  });
  if (code.empty())
    return kNoCode;
  aTaken.push_back(code);
  return code;
}
