/*
 * Walks the selected relevés and passes the species of each one to a writer that produces an
 * archive. Each relevé is looked up in the header table, its cover scale is set, and its species
 * records are turned into observations. The archive's path is returned when the walk was completed
 * and the file exists.
 */
#include "databank/exp_darwincore.h"

#include <set>

#include "databank/databank_values.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/log/errors.h"
#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "releves/releve_key.h"
#include "releves/selection_walker.h"

namespace {

// One relevé: its species, each by its first record.
void exportReleve(TDarwinCore& writer, WorkArea& hab, WorkArea& abu, long releveNr, ErrorBatch& log)
{
  // The relevé is left out as a whole, before any of its species reach the writer, and the log
  // names it.
  if (xbase_text::trim(hab.getString("COUNTRY")).empty()) {
    log.write(releveNrKey(releveNr), "Country code missing; releve not exported");
    return;
  }
  static const CoverScaleList kNoScales;
  const GLOBAL* g = OGLOBAL();
  TCOVER cover(g ? g->aCoverScales : kNoScales);
  // The scale is chosen before its name is asked for and before the codes are converted below.
  cover.Set(xbase_text::trim(hab.getString("COVERSCALE")));
  const std::string scaleName = codepage::oemToAnsi(xbase_text::trim(cover.cName()));
  std::set<int> taken;
  databank_values::speciesRecords(abu, releveNr, [&] {
    const int species = static_cast<int>(abu.getDouble("SPECIES_NR"));
    // Records come by species and then layer, so a species in layers 1 and 6 is written once, with
    // the cover of layer 1.
    if (!taken.insert(species).second)
      return;
    const std::string stored = abu.getString("COVER_CODE");
    writer.Observation(species, cover.Code2Num(stored), scaleName, cover, xbase_text::trimRight(stored));
  });
}

} // namespace

std::string EXP_DARWINCORE(Meter& progress, const DarwinCoreOptions& options, const DictGroup& aComHabFlds,
                           const TDarwinCore::LongLatReader& geometry, const std::vector<std::string>& mailClient)
{
  const ACCESS* access = OACCESS();
  if (!access || access->nLevel != 0)
    return {};
  ErrorBatch log;
  TDarwinCore writer(options, aComHabFlds, geometry, log);
  if (!writer.isOpen())
    return {};
  writer.mailClient = mailClient;
  SelectionWalker walker(&progress);
  const bool completed = walker.walk([&](const SelectedReleve& row, const DbEntry&, bool) {
    WorkArea* hab = Workspace::instance().area("hab");
    WorkArea* abu = Workspace::instance().area("abu");
    if (!hab || !abu)
      return;
    // The order is set before the seek, because the key is searched in the active order.
    hab->setOrder("releve_nr");
    hab->seek(releveNrKey(row.releveNr));
    if (hab->found())
      exportReleve(writer, *hab, *abu, row.releveNr, log);
  });
  // The writer is closed after a cancelled walk too, and is told so by the argument.
  writer.Close(!completed);
  return completed && paths::isFile(writer.archive()) ? writer.archive() : std::string();
}
