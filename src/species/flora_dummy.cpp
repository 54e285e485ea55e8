#include "species/flora.h"

#include <functional>
#include <sstream>

#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "species/flora_key_functions.h"
#include "species/flora_shorten.h"
#include "species/species_list_table.h"

namespace {

std::string collapseBlanks(const std::string& name)
{
  std::istringstream words(name);
  std::string word;
  std::string text;
  while (words >> word)
    text += (text.empty() ? "" : " ") + word;
  return text;
}

// The row of the name-key order whose AUTHOR is the typed name; the list stands on it.
// `readable` gives a row's readable name.
int findTyped(WorkArea& area, const std::string& name, const std::function<std::string(WorkArea&)>& readable)
{
  const std::string key = nameKey(name);
  if (!area.setOrder(kNameOrder).isOk())
    return 0;
  area.seek(codepage::ansiToOem(key));
  for (bool found = area.found(); found && !area.eof() && nameKey(readable(area)) == key; area.skip()) {
    std::string author;
    area.getMemo("AUTHOR", author);
    if (codepage::upper(trimRight(codepage::oemToAnsi(author))) == codepage::upper(name))
      return intField(area, "SPECIES_NR");
  }
  return 0;
}

// The lowest number from 80000 that no row uses, below 90000; 0 when none is left.
int freeDummyNumber(WorkArea& area)
{
  area.setOrder("speciesnr");
  int candidate = kFirstDummyNr;
  for (area.seek(numberKey(kFirstDummyNr), true); !area.eof() && candidate < kFirstUserNr; area.skip()) {
    const int number = intField(area, "SPECIES_NR");
    if (number > candidate)
      break;
    if (number == candidate)
      ++candidate;
  }
  return candidate < kFirstUserNr ? candidate : 0;
}

} // namespace

int FLORA::addDummySpecies(const std::string& typed)
{
  WorkArea* area = list();
  const std::string name = collapseBlanks(typed);
  if (!area || name.empty())
    return 0;
  const std::string order = area->order();
  if (const int existing = findTyped(*area, name, [this](WorkArea& a) { return nameOf(a, cAlias); })) {
    area->setOrder(order);
    return existing;
  }
  const int number = freeDummyNumber(*area);
  area->setOrder(order);
  if (number == 0) {
    ui().alert("You already added the maximum number (10,000) of dummy species");
    return 0;
  }
  const std::string alias = cAlias;
  if (!Open(alias, false, false, false)) {
    ui().alert("Unable to open the species exclusively");
    Open(alias, true, true, false);
    return 0;
  }
  area = list();
  area->appendBlank();
  area->putDouble("SPECIES_NR", number);
  if (area->fieldIndex("VALID_NR") >= 0)
    area->putDouble("VALID_NR", number);
  area->putMemo("AUTHOR", codepage::ansiToOem(name));
  area->putString("SHORTNAME", codepage::ansiToOem(shortenAbbreviated(name, kShortNameWidth)));
  area->putString("ABBREVIAT", EnCode(codepage::ansiToOem(shortenAbbreviated(name, kAbbreviatWidth)), alias));
  area->commit();
  if (!Open(alias, true, true, true))
    return 0;
  area = list();
  area->setOrder("speciesnr");
  area->seek(numberKey(number));
  area->setOrder(order);
  return number;
}
