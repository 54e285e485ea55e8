/*
 * Makes new relevés out of existing ones of the open database and numbers them after the highest
 * number in use; the source records are only read. Each interactive command checks rights, asks
 * through a dialog the GUI installs, and hands over to a worker whose name ends in an underscore.
 * The worker locks the tables, puts the grid in plain order, reads headers from hab and covers
 * from abu as percentages, and passes them to arithmetic that touches no table. It then writes
 * each new header record, followed by its species records. The helpers share the cursors of both
 * work areas, so calling one can move the record its caller stands on.
 */
#include "releves/combine_releves.h"

#include <algorithm>
#include <map>

#include "databases/tadmin.h"
#include "foundation/settings/access.h"
#include "foundation/log/errors.h"
#include "foundation/settings/global.h"
#include "foundation/tables/opendbase.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "releves/both_locked.h"
#include "releves/browse.h"
#include "releves/header_field.h"
#include "releves/releve_species.h"
#include "releves/selection.h"

namespace {

constexpr const char* kReleveOrder = "releve_nr";
constexpr long kHighestReleve = 999999;

WorkArea* area(const char* alias) { return Workspace::instance().area(alias); }

long releveOf(const WorkArea& a) { return static_cast<long>(a.getDouble("RELEVE_NR")); }

// The message log open for the length of a command.
class LogOpen
{
public:
  LogOpen()
  {
    // A log still open from before is closed first, so that the command begins with a newly opened
    // one.
    if (ERRORS* log = OERRORS()) {
      log->Close(true);
      log->Open();
    }
  }
  ~LogOpen()
  {
    if (ERRORS* log = OERRORS(); log && log->lOpen)
      log->Close();
  }
};

// Exactly one database must be open; otherwise the answer is a silent false. The refusal text is
// shown only when the access rights deny the edit, and without an ACCESS object editing is
// allowed.
bool mayEdit(const std::string& refusal)
{
  const GLOBAL* g = OGLOBAL();
  const ACCESS* access = OACCESS();
  if (!g || g->aDbfSels.size() != 1)
    return false;
  const DbEntry& open = g->aDbfSels.front();
  if (!access || access->AllowEdit(open.name, open.area))
    return true;
  ui().alert(refusal);
  return false;
}

// Goes to the last key of the relevé-number order. An empty table gives 0, so the first new number
// becomes 1. The caller's order is put back but its record position is not, so this must not be
// called inside a loop over hab.
long highestReleve(WorkArea& hab)
{
  const std::string order = hab.order();
  hab.setOrder(kReleveOrder);
  hab.goBottom();
  const long highest = hab.eof() ? 0 : releveOf(hab);
  hab.setOrder(order);
  return highest;
}

// Leaves hab in relevé-number order, standing on the header when the result is true. If the order
// cannot be set no seek is made, as the key would be looked up in the wrong index.
bool seekHeader(WorkArea& hab, long releve)
{
  if (!hab.setOrder(kReleveOrder).isOk())
    return false;
  hab.seek(ReleveSpecies::key(releve));
  return hab.found();
}

// The header values of the current row in table order.
std::vector<XbValue> headerValues(const WorkArea& hab)
{
  std::vector<XbValue> values;
  // Field numbers count from 1 while the vector counts from 0: the value of field n is found at
  // index n - 1, which the writers below rely on.
  for (int field = 1; field <= static_cast<int>(hab.fields().size()); ++field)
    values.push_back(HeaderField::of(hab, field).value(hab));
  return values;
}

// The relevé's species records as a working list of stored codes, once per species and layer.
WorkSpeciesList speciesOf(WorkArea& abu, long releve)
{
  WorkSpeciesList list;
  std::map<std::string, bool> seen;
  abu.setOrder(kReleveOrder);
  const std::string key = ReleveSpecies::key(releve);
  for (abu.seek(key); abu.found() && !abu.eof() && releveOf(abu) == releve; abu.skip()) {
    WorkSpecies entry = makeWorkSpecies(static_cast<int>(abu.getDouble("SPECIES_NR")),
                                        static_cast<int>(abu.getDouble("LAYER")), abu.getString("COVER_CODE"));
    // When a species occurs twice in the same layer, the first record in index order is kept and
    // later ones are ignored.
    if (seen.emplace(entry.key, true).second)
      list.push_back(std::move(entry));
  }
  return list;
}

// The chain stops at the first step that fails, so commit is reached only when all four fields
// have been written.
bool appendSpecies(WorkArea& abu, long releve, int species, int layer, const std::string& code)
{
  return abu.appendBlank().isOk() && abu.putDouble("RELEVE_NR", releve).isOk() &&
         abu.putDouble("SPECIES_NR", species).isOk() && abu.putString("COVER_CODE", code).isOk() &&
         abu.putDouble("LAYER", layer).isOk() && abu.commit().isOk();
}

// The grid in relevé-number order without filter for the length of a command.
class PlainOrder
{
public:
  // Remembers the current sort item before the default order and filter replace it. There is no
  // destructor to undo this: every way out after construction has to call restore itself.
  PlainOrder()
  {
    if (BROWSE* browse = OBROWSE()) {
      m_order = browse->cOrder;
      const std::vector<std::string> captions = browse->sortCaptions();
      m_first = captions.empty() || m_order == captions.front();
      browse->SetDefOrdFilt();
    }
  }
  // Puts back the sort item, resets the grid at its last (or first) row.
  void restore(bool last)
  {
    BROWSE* browse = OBROWSE();
    if (!browse)
      return;
    // The first sort item needs no call, because it is taken to be the default order the
    // constructor has set. This comes before the move below, since which row is last or first
    // depends on the order.
    if (!m_first && !m_order.empty())
      browse->Order(m_order);
    if (WorkArea* hab = area("hab"))
      last ? hab->goBottom() : hab->goTop();
    browse->rowChanged();
    browse->ResetAtCurrent();
  }

private:
  std::string m_order;
  bool m_first = true;
};

} // namespace

// ---- The arithmetic -------------------------------------------------------------

MergedReleve mergeCovers(const std::vector<WeightedReleve>& releves)
{
  // Each cover is turned into covered area, summed by species and layer, and divided by the total
  // area. With areas 10 and 30 and covers of 20 and 40 percent, 2 + 12 = 14 of 40 gives 35
  // percent. A species found only in the first relevé gets 2 of 40, or 5 percent, because the area
  // of relevés without it still counts.
  MergedReleve merged;
  merged.areaMissing = std::any_of(releves.begin(), releves.end(), [](const WeightedReleve& r) { return r.area <= 0; });
  std::map<std::string, WorkSpecies> totals;
  for (const WeightedReleve& r : releves) {
    const double weight = merged.areaMissing ? 1 : r.area;
    merged.totalArea += weight;
    for (const WorkSpecies& s : r.species) {
      auto [it, added] = totals.emplace(s.key, s);
      // A newly inserted entry is a copy that already carries this relevé's percentage; it is
      // cleared so that the weighted sum starts from 0.
      if (added)
        it->second.value = 0;
      it->second.value += s.value * 0.01 * weight;
    }
  }
  for (auto& [key, s] : totals) {
    // The lower bound keeps a very thin species in the result: a mean of 0.02 becomes 0.1.
    s.value = merged.totalArea > 0 ? std::max(0.1, s.value * 100 / merged.totalArea) : 0.1;
    merged.species.push_back(s);
  }
  return merged;
}

SubplotCombiner::SubplotCombiner(std::vector<char> types, int plotField, int subplotField, double missing, bool sum)
    : m_types(std::move(types)), m_plotField(plotField), m_subplotField(subplotField), m_missing(missing), m_sum(sum)
{
}

// The index counts from 0, unlike the field numbers of the constructor. A field beyond the known
// types is not numeric.
bool SubplotCombiner::numeric(size_t field) const
{
  return field < m_types.size() && (m_types[field] == 'N' || m_types[field] == 'F');
}

void SubplotCombiner::add(const std::string& plot, const std::vector<XbValue>& header,
                          const std::vector<std::pair<int, double>>& species)
{
  // A linear search over a vector, rather than a map, keeps the plots in the order in which they
  // first appear.
  auto it = std::find_if(m_plots.begin(), m_plots.end(), [&](const Sums& s) { return s.value == plot; });
  const bool first = it == m_plots.end();
  if (first) {
    Sums s;
    s.value = plot;
    s.first = header;
    s.sums.assign(header.size(), 0);
    s.counts.assign(header.size(), 0);
    m_plots.push_back(std::move(s));
    it = std::prev(m_plots.end());
  }
  Sums& sums = *it;
  ++sums.subplots;
  for (size_t f = 0; f < header.size() && f < sums.sums.size(); ++f) {
    const int number = static_cast<int>(f) + 1;
    // A missing value is left out of both the sum and the count, so 10, -999 and 20 with -999 as
    // the mark average to 15, not to a negative number.
    if (!numeric(f) || !header[f].isNumber() || header[f].asNumber() == m_missing)
      continue;
    // The identifying fields are counted for the first subplot alone. Subplots 1, 2 and 3
    // therefore leave 1 in the subplot field instead of the mean 2.
    if (!first && (number == m_plotField || number == m_subplotField))
      continue;
    sums.sums[f] += header[f].asNumber();
    ++sums.counts[f];
  }
  // Species are matched by number only, so records of one species in several layers are added
  // together.
  for (const auto& [number, percentage] : species) {
    auto s = std::find_if(sums.species.begin(), sums.species.end(), [&](const auto& e) { return e.first == number; });
    if (s == sums.species.end())
      sums.species.emplace_back(number, percentage);
    else
      s->second += percentage;
  }
}

std::vector<SubplotCombiner::Plot> SubplotCombiner::plots() const
{
  std::vector<Plot> plots;
  for (const Sums& s : m_plots) {
    Plot p;
    p.value = s.value;
    p.subplots = s.subplots;
    p.header = s.first;
    // Text, dates and other non-numeric fields keep the first subplot's value. A numeric field
    // without a single usable value becomes 0, which also avoids dividing by zero.
    for (size_t f = 0; f < p.header.size(); ++f)
      if (numeric(f))
        p.header[f] = XbValue::number(s.counts[f] > 0 ? s.sums[f] / s.counts[f] : 0);
    // The average is taken over all subplots of the plot, not just those with the species: 30
    // percent in one of three subplots gives 10.
    for (const auto& [number, total] : s.species)
      p.species.emplace_back(number, m_sum || s.subplots == 0 ? total : total / s.subplots);
    plots.push_back(std::move(p));
  }
  return plots;
}

// ---- Combine selected relevés ---------------------------------------------------------

std::function<bool(int, bool&)>& mergeRelevesDialog()
{
  // The static lives as long as the program, so the returned reference stays valid for the GUI to
  // assign to. Until then the function is empty, and calling it would throw; callers test it
  // first.
  static std::function<bool(int, bool&)> dialog;
  return dialog;
}

long MERGERELEVES_(bool preserveLayers)
{
  GLOBAL* g = OGLOBAL();
  SELECTION* selection = OSELECT();
  WorkArea* hab = area("hab");
  WorkArea* abu = area("abu");
  if (!g || !selection || !hab || !abu)
    return 0;
  const std::vector<long> selected = selection->RelevesOfOpen();
  // Held until the function returns, so no other user can take the new number or change the
  // records between reading and writing.
  BothLocked locks;
  if (!locks.locked()) {
    ui().alert("Unable to lock the database");
    return 0;
  }
  PlainOrder plain;
  // A scope left on abu would hide the species records of relevés outside it.
  abu->clearScope();
  TCOVER scale(g->aCoverScales);
  LayerCombination combine;
  combine.combine = !preserveLayers;
  std::vector<WeightedReleve> releves;
  std::vector<XbValue> firstHeader;
  std::string firstScale;
  for (long releve : selected) {
    if (!seekHeader(*hab, releve))
      continue;
    // The first relevé found supplies the header fields of the new record and the scale in which
    // its covers are coded.
    if (firstHeader.empty()) {
      firstHeader = headerValues(*hab);
      firstScale = ReleveSpecies::coverScaleOf(*hab);
    }
    const std::string key = ReleveSpecies::key(releve);
    // A relevé with an unknown scale is logged and left out; the others are still merged.
    if (!scale.Set(ReleveSpecies::coverScaleOf(*hab))) {
      if (ERRORS* log = OERRORS())
        log->Write(key, "Wrong coverscale, " + ReleveSpecies::coverScaleOf(*hab));
      continue;
    }
    // A table without this field yields 0, which makes mergeCovers weigh all relevés equally.
    const double surface = hab->fieldIndex("SURF_AREA") >= 0 ? hab->getDouble("SURF_AREA") : 0;
    releves.push_back({surface, COMBINELAYERS(speciesOf(*abu, releve), scale, combine, false, 1, key)});
  }
  const MergedReleve merged = mergeCovers(releves);
  if (merged.areaMissing && !releves.empty())
    ui().alert("Unable to calculate the plot area\r\nbecause of missing values in one or more releves");
  long written = 0;
  if (merged.species.empty()) {
    ui().alert("No species found in the selected releves");
  } else {
    const long number = highestReleve(*hab) + 1;
    if (number > kHighestReleve) {
      ui().alert("No relevé number above 999999 is free: nothing was combined");
    } else if (scale.Set(firstScale)) {
      bool ok = hab->appendBlank().isOk();
      // The copy starts at field 2, because the new record gets its own number. That number and
      // the total area are written after the loop, so no copied value can replace them.
      for (int field = 2; ok && field <= static_cast<int>(firstHeader.size()); ++field)
        ok = HeaderField::of(*hab, field).put(*hab, firstHeader[static_cast<size_t>(field - 1)]);
      ok = ok && hab->putDouble("RELEVE_NR", number).isOk();
      if (ok && hab->fieldIndex("SURF_AREA") >= 0)
        ok = hab->putDouble("SURF_AREA", merged.totalArea).isOk();
      ok = ok && hab->commit().isOk();
      // Percentages are converted back to codes of the scale just set. After one failure, ok stays
      // false and no further species is appended.
      for (const WorkSpecies& s : merged.species)
        ok = ok && appendSpecies(*abu, number, s.species, s.layer, scale.SaveCode(scale.Num2Code(s.value)));
      if (ok) {
        written = number;
        if (TADMIN* admin = OADMIN(); admin && admin->lOpen)
          admin->Append(number);
      } else {
        ui().alert("Unable to write the combined releve");
      }
    }
  }
  plain.restore(true);
  if (BROWSE* browse = OBROWSE())
    browse->RefreshAbu();
  return written;
}

void MERGERELEVES()
{
  SELECTION* selection = OSELECT();
  if (!selection || !mayEdit("You have NO permission to merge releves"))
    return;
  // Opened before the merge, which may write to the log, and closed by the destructor on each way
  // out, Cancel included.
  LogOpen log;
  const std::vector<long> selected = selection->RelevesOfOpen();
  if (selected.size() < 2) {
    ui().alert("For combining select more than one releve first");
    return;
  }
  bool preserve = false;
  // A dialog that was never installed counts as Cancel.
  if (!mergeRelevesDialog() || !mergeRelevesDialog()(static_cast<int>(selected.size()), preserve))
    return;
  MERGERELEVES_(preserve);
}

// ---- Combine subplots into plots ---------------------------------------------------------

std::function<bool(SubplotRequest&)>& subplotDialog()
{
  static std::function<bool(SubplotRequest&)> dialog;
  return dialog;
}

std::vector<std::pair<int, std::string>> subplotItems()
{
  std::vector<std::pair<int, std::string>> items;
  WorkArea* hab = area("hab");
  if (!hab)
    return items;
  // Fields the dictionary does not describe show their own name.
  for (int field = 2; field <= static_cast<int>(hab->fields().size()); ++field) {
    const HeaderField f = HeaderField::of(*hab, field);
    std::string caption = f.caption;
    // SURF_AREA, for example, is shown as Surf_area. The test for an empty caption is needed
    // because substr(1) throws on an empty string.
    if (caption == f.name && !caption.empty())
      caption = caption.substr(0, 1) + codepage::lower(caption.substr(1));
    items.emplace_back(field, caption);
  }
  return items;
}

// Returns -1 only for reasons found before the first record is written. A failed write ends the
// loop instead, and the plots finished until then are counted and returned.
long SUBPLOTS2PLOTS_(const SubplotRequest& request)
{
  GLOBAL* g = OGLOBAL();
  WorkArea* hab = area("hab");
  WorkArea* abu = area("abu");
  if (!g || !hab || !abu)
    return -1;
  const int fields = static_cast<int>(hab->fields().size());
  if (request.plotField < 1 || request.plotField > fields || request.subplotField < 1 ||
      request.subplotField > fields || request.plotField == request.subplotField)
    return -1;
  BothLocked locks;
  if (!locks.locked()) {
    ui().alert("Unable to lock the database");
    return -1;
  }
  PlainOrder plain;
  abu->clearScope();
  std::vector<char> types;
  for (const DbfField& f : hab->fields())
    types.push_back(f.type);
  SubplotCombiner combiner(types, request.plotField, request.subplotField, request.missing, request.sum);
  TCOVER scale(g->aCoverScales);
  hab->setOrder(kReleveOrder);
  const HeaderField plotField = HeaderField::of(*hab, request.plotField);
  const HeaderField subplotField = HeaderField::of(*hab, request.subplotField);
  // All subplots are read before any plot is written. Records appended during this walk would get
  // higher numbers and turn up in it as further subplots.
  for (hab->goTop(); !hab->eof(); hab->skip()) {
    const long releve = releveOf(*hab);
    // Unlike the merge, one unknown scale stops the whole command, and nothing has been written
    // yet.
    if (!scale.Set(ReleveSpecies::coverScaleOf(*hab))) {
      ui().alert("Unkown coverscale in releve_nr " + std::to_string(releve) + "; operation will be aborted");
      plain.restore(false);
      return -1;
    }
    // Trimming lets identifiers that differ only in padding meet in the same plot. A relevé
    // lacking either identifier takes no part.
    const std::string plot = xbase_text::trim(plotField.text(*hab));
    const std::string subplot = xbase_text::trim(subplotField.text(*hab));
    if (plot.empty() || subplot.empty())
      continue;
    std::vector<std::pair<int, double>> species;
    for (const SpeciesRecord& r : ReleveSpecies::read(*abu, releve, scale))
      species.emplace_back(r.species, r.cover);
    combiner.add(plot, headerValues(*hab), species);
  }
  const std::vector<SubplotCombiner::Plot> plots = combiner.plots();
  long number = highestReleve(*hab);
  // The whole range is checked beforehand: with 999990 as the highest number, nine plots still
  // fit, while ten would reach 1000000 and none is written.
  if (number + static_cast<long>(plots.size()) > kHighestReleve) {
    ui().alert("No relevé number above 999999 is free: nothing was combined");
    plain.restore(false);
    return -1;
  }
  TCOVER percentages(g->aCoverScales);
  percentages.Set("00");
  long written = 0;
  for (const SubplotCombiner::Plot& p : plots) {
    ++number;
    bool ok = hab->appendBlank().isOk() && hab->putDouble("RELEVE_NR", number).isOk();
    // The subplot field stays unfilled, as the new record stands for a whole plot; the plot field
    // is written separately after the loop.
    for (int field = 2; ok && field <= fields; ++field) {
      if (field == 6 || field == request.plotField || field == request.subplotField)
        continue;
      ok = HeaderField::of(*hab, field).put(*hab, p.header[static_cast<size_t>(field - 1)]);
    }
    ok = ok && HeaderField::of(*hab, request.plotField).put(*hab, p.header[static_cast<size_t>(request.plotField - 1)]);
    ok = ok && hab->putString("COVERSCALE", "00").isOk() && hab->commit().isOk();
    // Layer 0 is written throughout, because the combiner has added the layers together. The codes
    // belong to scale 00, the one stored in the header just committed.
    for (const auto& [species, cover] : p.species)
      ok = ok && appendSpecies(*abu, number, species, 0, percentages.SaveCode(percentages.Num2Code(cover)));
    if (!ok) {
      ui().alert("Unable to write the plot relevé " + std::to_string(number));
      break;
    }
    ++written;
    if (TADMIN* admin = OADMIN(); admin && admin->lOpen)
      admin->Append(number);
  }
  plain.restore(false);
  if (BROWSE* browse = OBROWSE())
    browse->RefreshAbu();
  return written;
}

void SUBPLOTS2PLOTS()
{
  WorkArea* hab = area("hab");
  if (!hab || hab->recCount() < 2) {
    ui().alert("Nothing to combine");
    return;
  }
  if (!mayEdit("You have NO permission to combine releves"))
    return;
  SubplotRequest request;
  if (!subplotDialog() || !subplotDialog()(request))
    return;
  // The log is opened only after the dialog has been accepted, so Cancel leaves an earlier log
  // untouched.
  LogOpen log;
  SUBPLOTS2PLOTS_(request);
}
