#include "species/species.h"

#include <algorithm>
#include <fstream>
#include <set>

#include "foundation/tables/opendbase.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_number_format.h"
#include "species/flora.h"
#include "species/species_list_table.h"

std::function<bool(SPECIES&, std::vector<SelectRow>&, bool)> SPECIES::selectDialog;
std::function<bool(SPECIES&, std::vector<TableRow>&)> SPECIES::tableDialog;

namespace {

std::string coverText(double value)
{
  std::string text;
  xbnum::appendFixed(text, value, 5, 0);
  return text;
}

std::string suffixOf(int layer)
{
  const FLORA* flora = OFLORA();
  return flora && layer > 0 ? flora->layerText(layer) : std::string();
}

std::vector<std::pair<long, int>> chosen(const std::vector<SelectRow>& rows)
{
  std::vector<std::pair<long, int>> out;
  for (const SelectRow& r : rows)
    if (r.number != 0)
      out.emplace_back(r.number, r.layer);
  return out;
}

long validNrOf(const WorkArea& a)
{
  return a.fieldIndex("VALID_NR") >= 0 ? intField(a, "VALID_NR") : intField(a, "SPECIES_NR");
}

} // namespace

int NR_OF_SPEC(const std::string& cKey)
{
  Workspace& ws = Workspace::instance();
  WorkArea* abu = ws.area("abu");
  WorkArea* sel = ws.area("sel");
  if (!abu || !sel || sel->eof())
    return 0;
  const long releve = static_cast<long>(sel->getDouble("RELEVE_NR"));
  std::set<long> species;
  for (abu->seek(cKey); !abu->eof() && static_cast<long>(abu->getDouble("RELEVE_NR")) == releve; abu->skip())
    species.insert(static_cast<long>(abu->getDouble("SPECIES_NR")));
  return static_cast<int>(species.size());
}

bool SPECIES::addSelected(std::vector<SelectRow>& rows, int layer, double minCover, double maxCover, bool related)
{
  WorkArea* a = Workspace::instance().area(cAlias);
  if (!a || a->eof())
    return false;
  const long number = intField(*a, "SPECIES_NR");
  if (!CheckSpecies(number, layer, chosen(rows)))
    return false;
  std::erase_if(rows, [](const SelectRow& r) { return r.number == 0; });
  SelectRow row;
  row.number = number;
  row.layer = layer;
  row.minCover = coverText(minCover);
  row.maxCover = coverText(maxCover);
  row.suffix = suffixOf(layer);
  row.name = Decode() + " " + row.suffix;
  row.validNr = validNrOf(*a);
  rows.push_back(row);
  if (related)
    includeRelated(rows, true);
  return true;
}

void SPECIES::includeRelated(std::vector<SelectRow>& rows, bool on)
{
  if (!on) {
    std::erase_if(rows, [](const SelectRow& r) { return r.related; });
    return;
  }
  WorkArea* a = Workspace::instance().area(cAlias);
  if (!a || a->fieldIndex("VALID_NR") < 0)
    return;
  const std::string order = a->order();
  const uint32_t recno = a->recno();
  a->clearScope();
  a->setOrder("validnr");
  std::vector<SelectRow> added;
  for (const SelectRow& base : rows) {
    if (base.related || base.number == 0)
      continue;
    std::string key;
    xbnum::appendFixed(key, static_cast<double>(base.validNr), 5, 0);
    for (a->seek(key); a->found() && !a->eof() && validNrOf(*a) == base.validNr; a->skip()) {
      const long number = intField(*a, "SPECIES_NR");
      const auto taken = [&](const SelectRow& r) { return r.number == number && r.layer == base.layer; };
      if (std::any_of(rows.begin(), rows.end(), taken) || std::any_of(added.begin(), added.end(), taken))
        continue;
      SelectRow row = base;
      row.number = number;
      row.name = Decode() + " " + base.suffix;
      row.related = true;
      row.obligatory = false;
      added.push_back(row);
    }
  }
  a->setOrder(order);
  a->goTo(recno);
  rows.insert(rows.end(), added.begin(), added.end());
  std::stable_sort(rows.begin(), rows.end(), [](const SelectRow& x, const SelectRow& y) { return x.validNr > y.validNr; });
}

void SPECIES::Load(std::vector<SelectRow>& rows, const std::string& file)
{
  std::vector<long> numbers;
  if (codepage::lower(paths::extension(file)) == ".dbf") {
    TableStatus status;
    std::unique_ptr<WorkArea> table = WorkArea::open(file, "speclist", {true, true}, status);
    if (!table || table->fields().empty())
      return;
    for (table->goTop(); !table->eof(); table->skip())
      numbers.push_back(static_cast<long>(xbase_text::val(table->getString(table->fields().front().name))));
  } else {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
      numbers.push_back(static_cast<long>(xbase_text::val(line)));
  }
  WorkArea* a = Workspace::instance().area(cAlias);
  if (!a)
    return;
  std::erase_if(rows, [](const SelectRow& r) { return r.number == 0; });
  const std::string order = a->order();
  a->clearScope();
  a->setOrder(kNumberOrder);
  for (long number : numbers) {
    if (number <= 0)
      continue;
    a->seek(numberKey(static_cast<int>(number)));
    if (!a->found())
      continue;
    SelectRow row;
    row.number = number;
    row.maxCover = "24000";
    row.name = Decode();
    row.validNr = validNrOf(*a);
    rows.push_back(row);
  }
  a->setOrder(order);
}

std::optional<std::vector<SelectRow>> SPECIES::Select(const std::vector<SelectRow>& aInit, bool lObligatory)
{
  if (!selectDialog || !Workspace::instance().area(cAlias))
    return std::nullopt;
  SetFlora();
  std::vector<SelectRow> rows = aInit;
  const bool kept = selectDialog(*this, rows, lObligatory);
  ResetFlora();
  if (!kept)
    return std::nullopt;
  if (rows.empty())
    rows.push_back(SelectRow{0, 0, "", "", "", "", false, 0, false});
  return rows;
}

std::optional<std::vector<TableRow>> SPECIES::Table()
{
  if (!tableDialog || !Workspace::instance().area(cAlias))
    return std::nullopt;
  SetFlora();
  std::vector<TableRow> rows;
  const bool kept = tableDialog(*this, rows);
  ResetFlora();
  if (!kept)
    return std::nullopt;
  if (rows.empty())
    rows.push_back(TableRow());
  return rows;
}

bool SPECIES::Import()
{
  FLORA* flora = OFLORA();
  if (!flora)
    return false;
  const std::string folder = flora->listFolder(cAlias);
  Workspace::instance().close(cAlias);
  return OPENDBASE(folder + "species", cAlias, true, false, false, false, {}, true);
}
