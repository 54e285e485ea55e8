#include "analysis/tanalyse.h"

#include <cmath>
#include <deque>
#include <functional>

#include "foundation/settings/global.h"
#include "foundation/tables/opendbase.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_number_format.h"
#include "releves/releve_species.h"
#include "species/species_list_table.h"

namespace {

const char* const kPlotField = "PQ_NUMMER";
const char* const kOrderTag = "pqyear";
// The sets kept of one plot: the relevé itself and the five before it.
constexpr size_t kKeptSets = 6;
constexpr size_t kDistance = 5;

// The quantitative and qualitative sets of one relevé.
struct ReleveSets
{
  WeightedSet quantitative;
  WeightedSet qualitative;
};

ReleveSets setsOf(WorkArea& hab, WorkArea& abu, const CoverScaleList& scales)
{
  TCOVER scale(scales);
  scale.Set(ReleveSpecies::coverScaleOf(hab));
  ReleveSets sets;
  for (const SpeciesRecord& r : ReleveSpecies::read(abu, static_cast<long>(hab.getDouble("RELEVE_NR")), scale)) {
    const std::string key = numberKey(r.species) + static_cast<char>('0' + std::clamp(r.layer, 0, 9));
    sets.quantitative.emplace_back(key, std::log(r.cover + 1) * 2);
    sets.qualitative.emplace_back(key, 1.0);
  }
  return sets;
}

// The header table in the order of plot number and year (a temporary index
// in the private temporary folder), its file lock held while `visit` sees
// each relevé with its plot number and sets. The order before and the lock
// are given back at the end; "Klaar" closes the run.
void walkPlots(const std::function<void(WorkArea& hab, double plot, const ReleveSets& sets)>& visit)
{
  Workspace& ws = Workspace::instance();
  WorkArea* hab = ws.area("hab");
  WorkArea* abu = ws.area("abu");
  const GLOBAL* g = OGLOBAL();
  if (!hab || !abu || !g || hab->fieldIndex(kPlotField) < 0)
    return;
  const std::string order = hab->order();
  const uint32_t current = hab->recno();
  CdxTagDef def;
  def.name = kOrderTag;
  def.keyExpr = "Str(PQ_NUMMER, 4) + Left(DATE, 4)";
  def.keyLength = 8;
  const AreaKey key = [](WorkArea& area) {
    std::string text;
    xbnum::appendFixed(text, area.getDouble(kPlotField), 4, 0);
    const std::string date = area.fieldIndex("DATE") >= 0 ? area.getString("DATE") : std::string();
    return cdxCharKey(text + date.substr(0, std::min<size_t>(4, date.size())), 8);
  };
  if (!hab->createTempTag(g->cTempDir, def, key).isOk() || !hab->setOrder(kOrderTag).isOk())
    return;
  abu->clearScope();
  ws.select("hab");
  if (NETLOCK(2)) {
    for (hab->goTop(); !hab->eof(); hab->skip())
      visit(*hab, hab->getDouble(kPlotField), setsOf(*hab, *abu, g->aCoverScales));
    hab->commit();
    hab->unlock();
  }
  hab->setOrder(order);
  hab->goTo(current);
  ui().alert("Klaar");
}

void put(WorkArea& hab, const char* field, double value)
{
  if (hab.fieldIndex(field) >= 0)
    hab.putDouble(field, value);
}

} // namespace

void NWO1()
{
  double previousPlot = 0;
  ReleveSets previous;
  walkPlots([&](WorkArea& hab, double plot, const ReleveSets& sets) {
    if (plot > 0 && plot == previousPlot) {
      put(hab, "SIM_KWAN", TANALYSE::Index(previous.quantitative, sets.quantitative));
      put(hab, "SIM_KWAL", TANALYSE::Index(previous.qualitative, sets.qualitative));
    }
    previousPlot = plot;
    previous = sets;
  });
}

void NWO()
{
  double currentPlot = 0;
  // The last relevés of the current plot; a plot of any length needs only these.
  std::deque<ReleveSets> kept;
  walkPlots([&](WorkArea& hab, double plot, const ReleveSets& sets) {
    if (plot == 0 || plot != currentPlot)
      kept.clear();
    currentPlot = plot;
    kept.push_back(sets);
    if (kept.size() > kKeptSets)
      kept.pop_front();
    if (kept.size() > kDistance) {
      const ReleveSets& earlier = kept[kept.size() - 1 - kDistance];
      put(hab, "SIM_KWAN_", TANALYSE::Index(earlier.quantitative, sets.quantitative));
      put(hab, "SIM_KWAL_", TANALYSE::Index(earlier.qualitative, sets.qualitative));
    }
  });
}
