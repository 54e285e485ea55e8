/*
 * Builds a table of species against the selected relevés and writes it, or results calculated
 * elsewhere, to a spreadsheet or a semicolon-separated file. ShowTable walks the header table
 * "hab" and lets addReleve fill one column per relevé from "abu", creating a row whenever a
 * species and layer first appear; fillNames adds the names at the end. The per-relevé vectors and
 * the cells of each row share the same column index, so they must grow in step. Both export
 * methods choose their separator and writer from the file's extension.
 */
#include "analysis/tanalyse.h"

#include <algorithm>
#include <cstdlib>

#include "analysis/list_names.h"
#include "foundation/files/aside_file.h"
#include "foundation/settings/global.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/office/write2excel.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "releves/browse.h"
#include "releves/header_field.h"
#include "releves/releve_species.h"
#include "species/flora.h"
#include "species/species_list_table.h"

namespace {

const char* const kEol = "\r\n";
// The side-table fields of the group and red-list columns.
const char* const kGroupFields[] = {"SOCSRTGRP1", "SOCSRTGRP2", "SOCSRTGRP3", "SOC_GRP_ND", "SOC_GRP_DG"};
const char* const kRedList = "RL2000KORT";
const char* const kGroupHeaders[] = {"SocGroep 1", "SocGroep 2", "SocGroep 3", "SocGroep Natte duinvalleien",
                                     "SocGroep Droge graslanden", "Rode Lijst"};

// The key is the species number followed by one layer digit. species() reads its first five
// characters and fillNames its sixth, so the layer must stay a single digit: a layer of 12 is
// stored as 9.
std::string rowKey(int species, int layer)
{
  return numberKey(species) + static_cast<char>('0' + std::clamp(layer, 0, 9));
}

const CoverScaleList& coverScales()
{
  // Must be static, because a reference to it is returned when there are no global settings.
  static const CoverScaleList kNone;
  const GLOBAL* g = OGLOBAL();
  return g ? g->aCoverScales : kNone;
}

// The group and red-list columns of a species from the connected side table.
std::array<std::string, 6> sideColumns(FLORA& flora, WorkArea& list, int species)
{
  std::array<std::string, 6> out;
  // Needs the list in number order, which addReleve sets before the call and undoes after it.
  list.seek(numberKey(species));
  if (!list.found())
    return out;
  // The first group field decides for all five: if the side table lacks it, the group columns stay
  // empty even if others exist.
  if (flora.EcoHasField(kGroupFields[0]))
    for (size_t g = 0; g < 5; ++g)
      if (flora.EcoHasField(kGroupFields[g]))
        out[g] = codepage::oemToAnsi(xbase_text::trim(flora.EcoGetField(kGroupFields[g])));
  if (flora.EcoHasField(kRedList))
    out[5] = TANALYSE::RodeLijst(xbase_text::trim(flora.EcoGetField(kRedList)));
  return out;
}

bool spreadsheetName(const std::string& file)
{
  const std::string lower = codepage::lower(file);
  return lower.ends_with(".xlsx") || lower.ends_with(".xls");
}

} // namespace

int TimeSeriesRow::species() const { return std::atoi(key.substr(0, 5).c_str()); }

TANALYSE::TANALYSE(BROWSE* browse) : oBrowse(browse) {}

std::string TANALYSE::RodeLijst(const std::string& code)
{
  static const std::pair<const char*, const char*> kCodes[] = {{"BE", "Bedreigd"},
                                                                {"EB", "Enstig bedreigd"},
                                                                {"GE", "Gevoelig"},
                                                                {"KW", "Kwetsbaar"},
                                                                {"VN", "Verdwenen uit Nederland"}};
  // A code that is not in the table is returned unchanged, so an unknown or empty code still
  // reaches the output as it stands.
  for (const auto& [short_, spelled] : kCodes)
    if (code == short_)
      return spelled;
  return code;
}

int TANALYSE::sortField() const
{
  if (!oBrowse)
    return 1;
  const std::vector<std::string> captions = oBrowse->sortCaptions();
  // Captions and aColumns are read in parallel: the position of the current order's caption gives
  // the field number. Without a browse or a matching caption, field 1 is used.
  for (size_t i = 0; i < captions.size() && i < oBrowse->aColumns.size(); ++i)
    if (captions[i] == oBrowse->cOrder)
      return oBrowse->aColumns[i];
  return 1;
}

std::string TANALYSE::sortName() const
{
  if (oBrowse && !oBrowse->cOrder.empty())
    return oBrowse->cOrder;
  // Falls back on the caption of field 1, the same field sortField falls back on.
  const WorkArea* hab = Workspace::instance().area("hab");
  return hab ? HeaderField::of(*hab, 1).caption : std::string();
}

// The order, name, relevés, then the six group columns, has to match the order in which Write2File
// writes the cells of a row.
std::vector<std::string> TANALYSE::headers() const
{
  std::vector<std::string> out{"Species names/" + sortName()};
  out.insert(out.end(), aLegend.begin(), aLegend.end());
  out.insert(out.end(), std::begin(kGroupHeaders), std::end(kGroupHeaders));
  return out;
}

bool TANALYSE::ShowTable()
{
  // Emptied before the checks, so a refused call leaves no earlier result behind.
  aTable.clear();
  aScales.clear();
  aTot_cover.clear();
  aLegend.clear();
  aData.clear();
  WorkArea* hab = Workspace::instance().area("hab");
  WorkArea* abu = Workspace::instance().area("abu");
  if (!hab || !abu)
    return false;
  const long n = static_cast<long>(hab->keyCount());
  if (n > kMostReleves) {
    ui().alert("There are two many releves in the selection (max = " + std::to_string(kMostReleves) + ")\n" +
               "Select and filter releves first!");
    return false;
  }
  if (n < 2) {
    ui().alert("At least two releves are required for the analysis");
    return false;
  }
  FLORA* flora = OFLORA();
  // The side table stays connected during the whole walk because addReleve reads the group columns
  // from it; it is disconnected only if the connection succeeded.
  const bool connected = flora && flora->EcoConnect();
  abu->clearScope();
  // The walk moves "hab", so its record is remembered and restored, and the browse refreshes its
  // species records only after that.
  const uint32_t current = hab->recno();
  const HeaderField label = HeaderField::of(*hab, sortField());
  size_t column = 0;
  // The second condition keeps the column below n, the width each row's vectors get in addReleve.
  for (hab->goTop(); !hab->eof() && column < static_cast<size_t>(n); hab->skip(), ++column) {
    // Has to be added before addReleve runs, which reads the scale of its own column.
    aScales.push_back(ReleveSpecies::coverScaleOf(*hab));
    const double total = hab->fieldIndex("COV_TOTAL") >= 0 ? hab->getDouble("COV_TOTAL") : 0;
    // A total cover that is missing or zero is replaced by COV_HERBS, if that field exists: 0 and
    // 60 give 60.
    aTot_cover.push_back(total > 0 ? total : hab->fieldIndex("COV_HERBS") >= 0 ? hab->getDouble("COV_HERBS") : 0);
    aLegend.push_back(label.text(*hab));
    addReleve(column, static_cast<size_t>(n), coverScales());
  }
  hab->goTo(current);
  if (oBrowse)
    oBrowse->RefreshAbu();
  if (connected)
    flora->EcoDisConnect();
  fillNames();
  return true;
}

// The species records of the relevé "hab" stands on into column `column`.
void TANALYSE::addReleve(size_t column, size_t releves, const CoverScaleList& scales)
{
  WorkArea* hab = Workspace::instance().area("hab");
  WorkArea* abu = Workspace::instance().area("abu");
  FLORA* flora = OFLORA();
  WorkArea* list = flora ? Workspace::instance().area(flora->cAlias) : nullptr;
  TCOVER scale(scales);
  scale.Set(aScales[column]);
  for (const SpeciesRecord& r : ReleveSpecies::read(*abu, static_cast<long>(hab->getDouble("RELEVE_NR")), scale)) {
    const std::string key = rowKey(r.species, r.layer);
    // New rows go to the end, so the table keeps the order in which species and layers were first
    // met.
    auto row = std::find_if(aTable.begin(), aTable.end(), [&](const TimeSeriesRow& t) { return t.key == key; });
    if (row == aTable.end()) {
      TimeSeriesRow fresh;
      fresh.key = key;
      // Sized for all relevés at once, so columns where the species does not occur remain blank,
      // absent and with cover 0.
      fresh.cells.assign(releves, "");
      fresh.codes.assign(releves, "");
      fresh.present.assign(releves, false);
      fresh.covers.assign(releves, 0.0);
      if (flora && list && !flora->cEcoAlias.empty()) {
        const std::string order = list->order();
        list->setOrder(kNumberOrder);
        fresh.groups = sideColumns(*flora, *list, r.species);
        list->setOrder(order);
      }
      aTable.push_back(std::move(fresh));
      row = aTable.end() - 1;
    }
    // A second record of the relevé with the same key overwrites the first; covers are not added
    // up.
    row->codes[column] = r.code;
    row->cells[column] = xbase_text::trim(scale.RestCode(r.code));
    row->present[column] = true;
    row->covers[column] = r.cover;
  }
}

void TANALYSE::fillNames()
{
  if (FLORA* flora = OFLORA())
    for (TimeSeriesRow& row : aTable)
      row.name = listName(*flora, row.species(), row.key[5] - '0');
}

bool TANALYSE::Write2File(const std::string& file) const
{
  const bool sheet = spreadsheetName(file);
  // The text passed to WRITE2EXCEL has tabs between its cells; other files get semicolons.
  const std::string separator = sheet ? "\t" : ";";
  std::string text;
  const std::vector<std::string> heads = headers();
  for (size_t i = 0; i < heads.size(); ++i)
    text += (i ? separator : "") + heads[i];
  text += kEol;
  for (const TimeSeriesRow& row : aTable) {
    // Each cell is followed by a separator, so data lines end with one, unlike the line of
    // headers.
    text += row.name + separator;
    for (const std::string& cell : row.cells)
      text += cell + separator;
    for (const std::string& group : row.groups)
      text += group + separator;
    text += kEol;
  }
  if (sheet) {
    if (WRITE2EXCEL(file, text))
      return true;
    ui().alert("Unable to create " + codepage::upper(file));
    return false;
  }
  AsideFile out(file, "Unable to create ");
  if (!out.isOpen())
    return false;
  out.stream() << text;
  return out.commit();
}

bool TANALYSE::Export2SprSh(const TimeSeriesResult& result, int method, const std::string& file) const
{
  const bool sheet = spreadsheetName(file);
  const std::string separator = sheet ? "\t" : ";";
  auto line = [&](const std::vector<std::string>& cells) {
    std::string text;
    for (size_t i = 0; i < cells.size(); ++i)
      text += (i ? separator : "") + cells[i];
    return text + kEol;
  };
  auto values = [](const std::vector<double>& series) {
    std::vector<std::string> cells;
    for (double v : series)
      cells.push_back(xbase_text::numberText(v, 2));
    return cells;
  };
  std::string text = "Titel: " + result.title + kEol + kEol;
  // Methods from kIndicatorMeans on have two label columns, the series name and the subtitle, so
  // the header line starts with an empty cell to keep the relevé labels above their values.
  const bool indicators = method >= kIndicatorMeans;
  std::vector<std::string> head;
  if (indicators)
    head.push_back("");
  head.push_back(sortName());
  head.insert(head.end(), result.labels.begin(), result.labels.end());
  text += line(head);
  for (size_t s = 0; s < result.series.size(); ++s) {
    std::vector<std::string> cells;
    const std::string name = s < result.seriesNames.size() ? result.seriesNames[s] : std::string();
    if (indicators) {
      cells = {name, result.subTitle};
    } else {
      // A series without a name is labelled with the subtitle instead.
      cells = {name.empty() ? result.subTitle : name};
    }
    const std::vector<std::string> numbers = values(result.series[s]);
    cells.insert(cells.end(), numbers.begin(), numbers.end());
    text += line(cells);
  }
  const auto failed = [](const std::string& path) { ui().alert("Unable to create '" + path + "'!"); };
  if (sheet) {
    if (WRITE2EXCEL(file, text))
      return true;
    failed(file);
    return false;
  }
  AsideFile out(file, failed);
  if (!out.isOpen())
    return false;
  out.stream() << text;
  return out.commit();
}

void SORT(std::vector<TimeSeriesRow>& table, int item)
{
  if (table.empty() || item < 3)
    return;
  const size_t releves = table.front().cells.size();
  // With 10 relevés this is 19: items 4 to 13 sort on the relevé columns and 14 to 18 on groups[0]
  // to groups[4].
  const int last = static_cast<int>(releves) + 9;
  if (item == 3) {
    std::stable_sort(table.begin(), table.end(),
                     [](const TimeSeriesRow& a, const TimeSeriesRow& b) { return a.name < b.name; });
    return;
  }
  if (item >= last)
    return;
  auto text = [&](const TimeSeriesRow& row) -> const std::string& {
    const size_t at = static_cast<size_t>(item - 4);
    return at < releves ? row.cells[at] : row.groups[at - releves];
  };
  // Descending, so blank cells end up at the bottom. The comparison is by text, which puts "9"
  // above "10". Being stable, it keeps an earlier sort by name within equal cells.
  std::stable_sort(table.begin(), table.end(),
                   [&](const TimeSeriesRow& a, const TimeSeriesRow& b) { return text(a) > text(b); });
}

// Picks one of the first two names by the first flag and appends the flags from the third on; the
// second flag is skipped. Names {A, B} with flags {true, x, 1, 0} give {B, 1, 0}. A missing name
// becomes an empty XbValue, so the result has at least one element.
std::vector<XbValue> AFIELDS(const std::vector<XbValue>& names, const std::vector<XbValue>& flags)
{
  std::vector<XbValue> out;
  const bool second = !flags.empty() && flags[0].isLogical() && flags[0].asLogical();
  const size_t at = second ? 1 : 0;
  out.push_back(at < names.size() ? names[at] : XbValue());
  for (size_t i = 2; i < flags.size(); ++i)
    out.push_back(flags[i]);
  return out;
}
