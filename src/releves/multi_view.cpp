#include "releves/multi_view.h"

#include <algorithm>

#include "foundation/dictionary/tcover.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/table/work_area.h"
#include "species/flora.h"

std::vector<MultiViewLine> MultiViewLine::collect(TCOVER* cover)
{
  std::vector<MultiViewLine> lines;
  WorkArea* abu = Workspace::instance().area("abu");
  if (!abu)
    return lines;
  const uint32_t at = abu->recno();
  FLORA* flora = OFLORA();
  for (abu->goTop(); !abu->eof(); abu->skip()) {
    MultiViewLine line;
    line.record = abu->recno();
    const int number = static_cast<int>(abu->getDouble("SPECIES_NR"));
    // The cover code is the species table's third field (COVER_CODE).
    const std::string stored = abu->getString(2);
    line.layer = static_cast<int>(abu->getDouble("LAYER"));
    line.cover = cover ? cover->Code2Num(xbase_text::trim(stored)) : 0;
    // The list gives the number back for a species it does not hold.
    const std::string name = flora ? flora->GetSpeciesName(number) : std::string();
    if (name.empty() || name == std::to_string(number)) {
      line.text = std::to_string(number) + ": code unknown";
    } else {
      line.name = xbase_text::trim(name);
      const std::string shown = cover ? cover->RestCode(stored) : xbase_text::trim(stored);
      line.text = xbase_text::padRight(std::to_string(number), 40) + "\t" + xbase_text::padRight(line.name, 160) +
                  "\t" + xbase_text::padRight(shown, 55);
    }
    lines.push_back(std::move(line));
  }
  abu->goTo(at);
  return lines;
}

void MultiViewLine::sort(std::vector<MultiViewLine>& lines, int button)
{
  auto layerRank = [](int layer) { return layer == 0 ? 6 : layer; };
  switch (button) {
  case 103:
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    break;
  case 104:
    std::stable_sort(lines.begin(), lines.end(), [&](const auto& a, const auto& b) {
      if (layerRank(a.layer) != layerRank(b.layer))
        return layerRank(a.layer) < layerRank(b.layer);
      return a.cover > b.cover;
    });
    break;
  default:
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.record < b.record; });
  }
}
