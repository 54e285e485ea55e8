/*
 * Looks a species number up in the current list by switching the list's work area to number order
 * for one seek and then putting the previous order back; both lookups share that seek.
 */
#include "analysis/list_names.h"

#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/table/work_area.h"
#include "species/flora.h"
#include "species/species_list_table.h"

namespace {

// Moves the list to the species' row in its number order; the order is given back.
bool seekSpecies(FLORA& flora, int species, WorkArea*& list, std::string& order)
{
  list = Workspace::instance().area(flora.cAlias);
  if (!list)
    return false;
  order = list->order();
  list->setOrder(kNumberOrder);
  list->seek(numberKey(species));
  return list->found();
}

} // namespace

std::string listName(FLORA& flora, int species, int layer)
{
  WorkArea* list = nullptr;
  std::string order;
  const bool found = seekSpecies(flora, species, list, order);
  // Abbreviat gets no species number, so the name has to be taken while the list still stands on
  // the row found.
  const std::string name = found ? xbase_text::trim(flora.Abbreviat(layer, false)) : std::string();
  if (list)
    list->setOrder(order);
  return name;
}

bool inList(FLORA& flora, int species)
{
  WorkArea* list = nullptr;
  std::string order;
  const bool found = seekSpecies(flora, species, list, order);
  if (list)
    list->setOrder(order);
  return found;
}
