#include "releves/layer_combination.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "foundation/log/errors.h"
#include "foundation/settings/global.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "species/flora.h"
#include "species/species_list_table.h"

namespace {

bool byKey(const WorkSpecies& a, const WorkSpecies& b) { return a.key < b.key; }

// Consecutive entries of one key (or, with `bySpecies`, one species) become
// one, their covers combined as the program combines covers of layers.
WorkSpeciesList mergeRuns(const WorkSpeciesList& list, bool bySpecies)
{
  WorkSpeciesList merged;
  for (const WorkSpecies& entry : list) {
    WorkSpecies next = entry;
    if (bySpecies) {
      next.layer = 0;
      next.key = workSpeciesKey(entry.species, 0);
    }
    if (!merged.empty() && merged.back().key == next.key) {
      merged.back().value = MAXCOVER(merged.back().value, next.value);
      continue;
    }
    merged.push_back(std::move(next));
  }
  return merged;
}

// The program's source: the species list that OFLORA has current.
class FloraCodes : public SpeciesCodeSource
{
public:
  std::optional<std::string> oldLetterCode(int species, int layer) override
  {
    FLORA* flora = OFLORA();
    WorkArea* area = list();
    if (!flora || !area || !flora->flags().lOldCode || area->fieldIndex("OLDLETCODE") < 0)
      return std::nullopt;
    if (!seek(*area, numberKey(species) + static_cast<char>('0' + std::clamp(layer, 0, 9))))
      return std::nullopt;
    return codepage::oemToAnsi(area->getString("OLDLETCODE"));
  }

  std::optional<std::string> ecoValue(int species, int field) override
  {
    FLORA* flora = OFLORA();
    WorkArea* area = list();
    if (!flora || !area || field < 1 || static_cast<size_t>(field) > flora->aEco.size())
      return std::nullopt;
    // The side row follows the list's row through the relation that EcoConnect sets.
    if (!seek(*area, numberKey(species)))
      return std::nullopt;
    std::string value = flora->EcoGetField(flora->aEco[static_cast<size_t>(field - 1)].name);
    if (value.empty())
      return std::nullopt;
    return value;
  }

private:
  static WorkArea* list()
  {
    FLORA* flora = OFLORA();
    return flora ? Workspace::instance().area(flora->cAlias) : nullptr;
  }

  static bool seek(WorkArea& area, const std::string& key)
  {
    const std::string order = area.order();
    bool found = false;
    if (area.setOrder(kNumberOrder).isOk()) {
      area.seek(key);
      found = area.found();
    }
    if (area.order() != order)
      area.setOrder(order);
    return found;
  }
};

SpeciesCodeSource* g_source = nullptr;

std::string shortNumber(double value)
{
  return xbase_text::numberText(value, 2);
}

} // namespace

std::string workSpeciesKey(int species, int layer)
{
  char text[16];
  std::snprintf(text, sizeof text, "%5d%d", species, std::clamp(layer, 0, 9));
  return text;
}

WorkSpecies makeWorkSpecies(int species, int layer, std::string code, double value)
{
  return {species, layer, std::move(code), value, workSpeciesKey(species, layer), {}};
}

SpeciesCodeSource& currentSpeciesCodes()
{
  static FloraCodes flora;
  return g_source ? *g_source : flora;
}

void setSpeciesCodeSource(SpeciesCodeSource* source) { g_source = source; }

WorkSpeciesList COMBINELAYERS(WorkSpeciesList list, TCOVER& scale, const LayerCombination& combine, bool keepCodes,
                              int parameter, const std::string& releveKey)
{
  if (parameter != 1 || list.empty())
    return list;
  std::stable_sort(list.begin(), list.end(), byKey);
  std::erase_if(list, [&](const WorkSpecies& e) { return e.layer > 0 && combine.excludes(e.layer); });
  for (WorkSpecies& entry : list) {
    const std::string& code = entry.code;
    const double percentage = scale.Code2Num(code);
    if (scale.lWrongCode()) {
      if (ERRORS* log = OERRORS(); log && log->lOpen)
        log->Write(releveKey, "Cover code '" + xbase_text::trim(codepage::oemToAnsi(code)) + "' not part of " +
                                  xbase_text::trim(scale.cName()) + " scale, value set to " + shortNumber(percentage));
    }
    entry.value = percentage;
    entry.shown = keepCodes ? xbase_text::trimRight(scale.lNumb() ? code : scale.RestCode(code)) : std::string();
  }
  if (combine.combine)
    list = mergeRuns(list, true);
  return list;
}

double TRANSPERC(double value, int transformation)
{
  switch (transformation) {
  case 2: {
    const GLOBAL* g = OGLOBAL();
    const std::vector<double>& bounds = g && !g->aPerc2Ord.empty() ? g->aPerc2Ord : kDefaultPerc2Ord;
    const double v = std::min(value, bounds.back());
    for (size_t i = 0; i < bounds.size(); ++i)
      if (bounds[i] >= v)
        return static_cast<double>(i);
    return static_cast<double>(bounds.size() - 1);
  }
  case 3:
    return std::log(std::max(1.0, value)) + 1;
  case 4:
    return std::sqrt(std::max(0.0, value));
  case 6:
    return value > 0 ? 1 : 0;
  default:
    return value;
  }
}

WorkSpeciesList STANDARDIZE(WorkSpeciesList list)
{
  double total = 0;
  for (const WorkSpecies& e : list)
    total += e.value;
  if (total <= 0)
    return list;
  for (WorkSpecies& e : list)
    e.value = e.value * 100 / total;
  return list;
}

WorkSpeciesList LETTERCODE8_(WorkSpeciesList list, SpeciesCodeSource& codes)
{
  for (WorkSpecies& e : list) {
    int group = 0;
    if (e.layer >= 1 && e.layer <= 3)
      group = 1;
    else if (e.layer == 4 || e.layer == 5)
      group = 4;
    else if (e.layer == 6)
      group = 6;
    if (group > 0 && !codes.oldLetterCode(e.species, group))
      group = 0;
    e.layer = group;
    e.key = workSpeciesKey(e.species, group);
  }
  std::stable_sort(list.begin(), list.end(), byKey);
  return mergeRuns(list, false);
}

bool EXCLSPECIES(int species, const SpeciesExclusion& exclusion, SpeciesCodeSource& codes)
{
  if (exclusion.empty())
    return false;
  const std::optional<std::string> value = codes.ecoValue(species, exclusion.field);
  if (!value)
    return false;
  const std::string mine = xbase_text::trim(*value);
  for (const std::string& listed : exclusion.values) {
    if (exclusion.numeric ? std::atof(mine.c_str()) == std::atof(listed.c_str()) : mine == xbase_text::trimRight(listed))
      return true;
  }
  return false;
}

std::string LETTERCODE(const std::string& key, SpeciesCodeSource& codes)
{
  const int number = std::atoi(key.substr(0, std::min<size_t>(5, key.size())).c_str());
  const int layer = key.size() > 5 ? key[5] - '0' : 0;
  std::optional<std::string> code = codes.oldLetterCode(number, layer);
  if (!code && layer != 0)
    code = codes.oldLetterCode(number, 0);
  return code ? *code : starredNumber(number);
}

std::string starredNumber(int number, size_t width)
{
  const std::string digits = std::to_string(number);
  if (digits.size() >= width)
    return digits.substr(0, width);
  const size_t left = (width - digits.size()) / 2;
  return std::string(left, '*') + digits + std::string(width - left - digits.size(), '*');
}
