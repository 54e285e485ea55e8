#include "species/flora_shorten.h"

#include <numeric>
#include <vector>

#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"

namespace {

std::string cutBefore(const std::string& name, std::string_view noteInCapitals)
{
  const std::size_t at = codepage::upper(name).find(noteInCapitals);
  return at == std::string::npos ? name : name.substr(0, at);
}

// While the letters exceed the room left between single blanks, the longest
// word loses its last letter; of equally long words the last one goes first.
std::string fit(std::string_view name, int width)
{
  const std::string trimmed = xbase_text::trimRight(name);
  if (static_cast<int>(trimmed.size()) <= width)
    return xbase_text::padRight(trimmed, width);
  std::vector<std::string> words = xbase_text::splitWords(trimmed);
  const long room = width - (static_cast<long>(words.size()) - 1);
  long letters = std::accumulate(words.begin(), words.end(), 0L,
                                 [](long sum, const std::string& w) { return sum + static_cast<long>(w.size()); });
  while (letters > room) {
    std::size_t longest = 0;
    for (std::size_t i = 0; i < words.size(); ++i)
      if (words[i].size() >= words[longest].size())
        longest = i;
    if (words[longest].empty())
      break;
    words[longest].pop_back();
    --letters;
  }
  std::string joined;
  for (std::size_t i = 0; i < words.size(); ++i)
    joined += (i == 0 ? "" : " ") + words[i];
  return xbase_text::padRight(joined, width);
}

} // namespace

std::string SHORTEN(std::string_view cName, int nWidth) { return fit(cName, nWidth); }

std::string FLORA_SHORTEN(std::string_view cName, int nWidth)
{
  std::string name(cName);
  if (nWidth == kShortNameWidth)
    name = cutBefore(cutBefore(name, "(INCL."), "(EXCL.");
  return fit(name, nWidth);
}

std::string shortenAbbreviated(std::string_view cName, int nWidth)
{
  // Case as written: only these spellings are abbreviated.
  std::string name = xbase_text::replaceAll(cName, "subsp.", "s.");
  name = xbase_text::replaceAll(name, "ssp.", "s.");
  name = xbase_text::replaceAll(name, "var.", "v.");
  name = xbase_text::replaceAll(name, "aggr.", "a.");
  name = xbase_text::replaceAll(name, " forma ", " fo. ");
  return fit(name, nWidth);
}
