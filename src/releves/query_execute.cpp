/*
 * Runs the criteria over the chosen databases one after another and brings the relevés found into
 * the selection. Execute copies the criteria into a Run, runDatabase prepares the tables of one
 * database, and searchDatabase picks the shortest way through them, with hits going to Count.
 * Relevés waiting in m_pending belong to the database named by m_database, m_folder and m_area, so
 * they are written before the next one starts. A cancel or an error travels back as false through
 * the calls.
 */
#include "releves/query.h"

#include <algorithm>

#include "databases/database_tree.h"
#include "databases/opendatabase.h"
#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "releves/browse.h"
#include "releves/query_run.h"
#include "releves/selection.h"

using namespace query_run;

namespace {

// Rows between two looks at the Cancel button.
constexpr long kPollEvery = 512;

WorkArea* area(const char* alias) { return Workspace::instance().area(alias); }

long releveOf(WorkArea& table) { return static_cast<long>(table.getDouble("RELEVE_NR")); }

// Asks at the 512th row, the 1024th and so on, since asking at each row would slow the search.
// Without a status the counter stands still and nothing is asked.
bool stopRequested(QueryStatus* status, long& rows)
{
  return status && ++rows % kPollEvery == 0 && status->cancelled();
}

} // namespace

bool QUERY::Execute(QueryStatus* status)
{
  GLOBAL* g = OGLOBAL();
  SELECTION* selection = OSELECT();
  if (!g || !selection || g->aDbfSels.empty())
    return false;
  // Stays true until the run has gone through all databases, so an error or a cancel on the way
  // needs no extra step.
  lAborted = true;
  nSelected = 0;
  m_recorded.clear();
  m_pending.clear();
  Run run;
  run.status = status;

  // The browse walks in relevé order without filter while the query runs.
  BROWSE* browse = g->aDbfSels.size() == 1 ? OBROWSE() : nullptr;
  // The order is noted before SetDefOrdFilt replaces it, and is put back at the end.
  const std::string sortItem = browse ? browse->cOrder : std::string();
  const bool wasSorted = browse && browse->sorted();
  if (browse)
    browse->SetDefOrdFilt();

  // Works on copies: the embargo exclusion adds its own lists and text to them, and the user's
  // criteria stay as shown and saved.
  run.habLists = aHabCondition;
  run.habBlocks = aHabBlock;
  run.abuLists = aAbuCondition;
  run.abuBlocks = aAbuBlock;
  run.habCondition = xbase_text::trimRight(cHabCondition);
  run.abuCondition = xbase_text::trimRight(cAbuCondition);
  if (lEmbargo) {
    const std::string exclusion = EmbargoExclusion(run.habLists, run.habBlocks);
    // The brackets make the exclusion hold for the whole condition: A.or.B becomes
    // (A.or.B).AND.!X. Without a header condition the exclusion stands alone.
    if (!exclusion.empty())
      run.habCondition = alwaysTrue(run.habCondition) ? "!" + exclusion
                                                       : "(" + run.habCondition + ").AND.!" + exclusion;
  }
  if (status)
    status->embargo(lEmbargo);

  std::vector<QuerySpecies> andOr = aAndOr;
  // runSpeciesLists takes the first nFixed entries for the obligatory ones. Rows A, B, C with only
  // B obligatory are searched as B, A, C.
  std::stable_partition(andOr.begin(), andOr.end(), [](const QuerySpecies& s) { return s.obligatory; });
  for (const QuerySpecies& s : andOr)
    run.andOr.push_back(keyOf(s));
  for (const QuerySpecies& s : aAndNot)
    run.andNot.push_back(keyOf(s));
  // One wanted species and nothing else on the header needs no work table; its hits are counted
  // directly. This is decided after the embargo is added, since that is a header condition too.
  run.shortcut = run.andOr.size() == 1 && run.andNot.empty() && alwaysTrue(run.habCondition);

  // Extend does neither and adds to what is there. Restrict keeps the old row keys, to be compared
  // with the hits once the run is over.
  if (nOldSel == OldSelection::Delete)
    selection->Clear();
  else if (nOldSel == OldSelection::Restrict)
    aSelected = selection->RowKeys();

  // With excluded species alone the answer is every other relevé, which only a pass over the
  // header table can give. A condition that is true for positive numbers sends searchDatabase to
  // runHeader.
  if (alwaysTrue(run.habCondition) && run.andOr.empty() && !run.andNot.empty())
    run.habCondition = "hab->RELEVE_NR>0";

  bool ok = true;
  for (size_t i = 0; i < g->aDbfSels.size() && ok && !run.stopped(); ++i)
    ok = runDatabase(run, i);

  // Rows are removed only after a full run. After a stop, databases not yet searched would have no
  // hits and their rows would be lost.
  if (nOldSel == OldSelection::Restrict && ok && !run.stopped())
    finishRestrict();
  if (ok && !run.stopped())
    lAborted = false;
  selection->RestoreFilter();
  selection->RefreshDbf();
  if (browse) {
    if (wasSorted && !sortItem.empty())
      browse->Order(sortItem);
    browse->Reset();
    browse->RefreshAbu();
  }
  return ok && !lAborted;
}

// The set gives each relevé once and in rising order.
void QUERY::writePending()
{
  SELECTION* selection = OSELECT();
  if (selection && !m_pending.empty())
    selection->AddRows(std::vector<long>(m_pending.begin(), m_pending.end()), m_database, m_folder, m_area);
  m_pending.clear();
}

// Removes the old rows that were not hit: with A, B and C selected and only B recorded, A and C
// go. Afterwards aSelected holds the removed keys, no longer the earlier selection.
void QUERY::finishRestrict()
{
  std::vector<std::string> dropped;
  for (const std::string& key : aSelected)
    if (!m_recorded.count(key))
      dropped.push_back(key);
  aSelected = dropped;
  if (SELECTION* selection = OSELECT())
    selection->RemoveRows(dropped);
}

// A database that is barred or does not open is reported and gives true, so the others are still
// searched; false ends the whole run.
bool QUERY::runDatabase(Run& run, size_t index)
{
  GLOBAL* g = OGLOBAL();
  const ACCESS* access = OACCESS();
  DbEntry entry = g->aDbfSels[index];
  if (access && access->nLevel == 4) {
    ui().alert("You have NO permission to select releves from database " + codepage::upper(entry.name));
    return true;
  }
  // A single database is used with its tables as they are already open; several are opened and
  // closed in turn.
  const bool several = g->aDbfSels.size() > 1;
  if (several && !OPENDATABASE_(entry)) {
    ui().alert("Unable to open database " + codepage::upper(entry.name));
    return true;
  }
  m_database = entry.name;
  m_folder = capFirst(g->SetFolder(entry));
  m_area = entry.area;
  WorkArea* hab = area("hab");
  WorkArea* abu = area("abu");
  bool ok = hab && abu;
  if (ok) {
    const uint32_t at = hab->recno();
    hab->setOrder("releve_nr");
    // The species window holds the species table to one relevé.
    abu->clearScope();
    // The total adds up over the databases: tables of 300 and 500 relevés show 300, then 800.
    run.total += static_cast<long>(hab->keyCount());
    if (run.status) {
      run.status->database(codepage::upper(entry.name));
      run.status->total(run.total);
    }
    {
      // The search reads both tables in runs, taking their index locks once
      // every few milliseconds rather than at every move.
      const WorkArea::ReadRun habRun(*hab);
      const WorkArea::ReadRun abuRun(*abu);
      // Conditions are compiled again for each database, after its tables are in place and before
      // the first row is tested.
      ok = compileConditions(run) && searchDatabase(run);
    }
    // What was found is kept, also when the run was stopped.
    writePending();
    abu->setOrder("releve_nr");
    hab->goTo(at);
  }
  if (several)
    CLOSEDATABASE(true);
  return ok && !run.failed;
}

// Takes one of four ways: the single-species shortcut, a header pass when there is a header
// condition, the work table alone when there are only species lists, or a pass over the species
// table.
bool QUERY::searchDatabase(Run& run)
{
  WorkArea& hab = *area("hab");
  WorkArea& abu = *area("abu");
  // The work table is keyed by relevé number alone, so numbers left from the previous database
  // would mix with those of this one.
  run.work.clear();
  if (run.shortcut) {
    const SpeciesKey& s = run.andOr.front();
    return visitSpecies(run, s, [&](long releve) { return Count(releve, run.status); });
  }
  const bool lists = !run.andOr.empty() || !run.andNot.empty();
  if (lists && !runSpeciesLists(run))
    return false;
  if (!run.habAll)
    return runHeader(run, lists);
  if (lists) {
    for (const auto& [releve, row] : run.work)
      if (!Count(releve, run.status))
        return run.markStopped();
    return true;
  }
  // A species condition alone: the relevé of every record that meets it.
  abu.setOrder("releve_nr");
  long rows = 0;
  for (abu.goTop(); !abu.eof(); abu.skip()) {
    if (stopRequested(run.status, rows))
      return run.markStopped();
    if (holds(run.abuExpression, run.abuAll, run.failed) && !Count(releveOf(abu), run.status))
      return run.markStopped();
    if (run.failed)
      return false;
  }
  (void)hab;
  return true;
}

// A key is five characters of species number, followed by the layer if one is asked for. Without a
// layer, records of any layer are taken. The walk starts at the first match and ends where the
// number or the asked layer changes.
bool QUERY::visitSpecies(Run& run, const SpeciesKey& species, const std::function<bool(long)>& visit)
{
  WorkArea& abu = *area("abu");
  abu.setOrder("species_nr");
  const std::string layerKey = species.key.size() > 5 ? species.key.substr(5) : std::string();
  const double number = xbase_text::val(species.key.substr(0, 5));
  long last = -1, rows = 0;
  for (abu.seek(species.key); abu.found() && !abu.eof(); abu.skip()) {
    if (abu.getDouble("SPECIES_NR") != number)
      break;
    if (!layerKey.empty() && numberKey(abu.getDouble("LAYER"), 1) != layerKey)
      break;
    if (stopRequested(run.status, rows))
      return run.markStopped();
    const long releve = releveOf(abu);
    // Records of one species and layer run in record order, so one relevé's
    // records of several layers need not be neighbours: each relevé is
    // visited once per species through the set of those seen.
    if (releve == last || !run.visited.insert(releve).second)
      continue;
    last = releve;
    if (!CoverOke(releve, abu.getString("COVER_CODE"), species.lowest, species.highest))
      continue;
    if (!holds(run.abuExpression, run.abuAll, run.failed)) {
      if (run.failed)
        return false;
      continue;
    }
    if (!visit(releve))
      return run.markStopped();
  }
  // The next species must be able to visit the same relevés again.
  run.visited.clear();
  return true;
}

// Counts per relevé how many listed species it holds. With A and B obligatory, C optional and
// nMatch 1, A adds relevés at 1, B raises them to 2, those below 2 are dropped, C raises to 3, and
// the final limit of 1 + 2 keeps those with all three.
bool QUERY::runSpeciesLists(Run& run)
{
  const long fixed = nFixed;
  for (size_t i = 0; i < run.andOr.size(); ++i) {
    const std::string& key = run.andOr[i].key;
    // With obligatory species only the first may add relevés, since one without it can no longer
    // qualify.
    const bool mayAdd = fixed == 0 || i == 0;
    const bool ok = visitSpecies(run, run.andOr[i], [&](long releve) {
      auto it = run.work.find(releve);
      if (it != run.work.end()) {
        // The row knows the key that added it, so the same key listed again does not count twice
        // there.
        if (it->second.species != key)
          ++it->second.number;
      } else if (mayAdd) {
        run.work.emplace(releve, WorkRow{key, 1});
      }
      return true;
    });
    if (!ok)
      return false;
    if (fixed > 1 && static_cast<long>(i) + 1 == fixed)
      std::erase_if(run.work, [fixed](const auto& row) { return row.second.number < fixed; });
  }
  if (!run.andOr.empty())
    std::erase_if(run.work, [this](const auto& row) { return row.second.number < nMatch + nFixed; });
  // The work table changes meaning here. Beside wanted species, excluded relevés are taken out of
  // it; without them, it collects the excluded ones, and runHeader takes those not in it.
  for (const SpeciesKey& species : run.andNot) {
    const bool withAndOr = !run.andOr.empty();
    const bool ok = visitSpecies(run, species, [&](long releve) {
      if (withAndOr)
        run.work.erase(releve);
      else
        run.work.emplace(releve, WorkRow{species.key, 1});
      return true;
    });
    if (!ok)
      return false;
  }
  return true;
}

bool QUERY::runHeader(Run& run, bool lists)
{
  WorkArea& hab = *area("hab");
  WorkArea& abu = *area("abu");
  long rows = 0;
  for (hab.goTop(); !hab.eof(); hab.skip()) {
    if (stopRequested(run.status, rows))
      return run.markStopped();
    // The header condition is tested first, so the work table or the species table is consulted
    // only for relevés that pass.
    if (!holds(run.habExpression, run.habAll, run.failed)) {
      if (run.failed)
        return false;
      continue;
    }
    const long releve = releveOf(hab);
    bool record = true;
    if (!run.andOr.empty()) {
      record = run.work.count(releve) > 0;
    } else if (!run.andNot.empty()) {
      record = run.work.count(releve) == 0;
    } else if (!run.abuAll && !lists) {
      record = false;
      // The seek below uses a relevé key, so the species table must be in relevé order. One record
      // that meets the condition is enough, and the walk ends there.
      abu.setOrder("releve_nr");
      const std::string key = numberKey(static_cast<double>(releve), 6);
      for (abu.seek(key); abu.found() && !abu.eof() && releveOf(abu) == releve; abu.skip())
        if (holds(run.abuExpression, false, run.failed)) {
          record = true;
          break;
        }
      if (run.failed)
        return false;
    }
    if (record && !Count(releve, run.status))
      return run.markStopped();
  }
  return true;
}
