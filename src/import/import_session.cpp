/*
 * Brackets an import run: an object of this class opens the error log if needed, locks the work
 * areas hab, abu and rem, and on destruction commits, unlocks and closes what it took. The other
 * functions work on the shared Workspace areas and global objects: they find the highest number in
 * use, check a block of new numbers against the permitted range, append rows and finally bring a
 * releve into view. Range checks belong before the first append, since their alert says that
 * nothing was imported.
 */
#include "import/import_session.h"

#include "foundation/log/errors.h"
#include "foundation/tables/workspace.h"
#include <algorithm>
#include "databases/tadmin.h"
#include "foundation/settings/global.h"
#include "foundation/ui/ui.h"
#include "platform/table/work_area.h"
#include "releves/browse.h"
#include "releves/releve_key.h"

ImportSession::ImportSession(bool lockNow)
{
  // A log that a batch around the import opened stays that batch's to close.
  if (ERRORS* errors = OERRORS(); errors && !errors->lOpen) {
    errors->Open();
    m_logOpened = errors->lOpen;
  }
  if (lockNow)
    lock();
}

// Can be called again once it has succeeded; it then returns true at once. False means that a
// table is not open or a lock was refused.
bool ImportSession::lock()
{
  if (m_locked)
    return true;
  Workspace& ws = Workspace::instance();
  m_hab = ws.area("hab");
  m_abu = ws.area("abu");
  m_rem = ws.area("rem");
  if (!m_hab || !m_abu || !m_rem)
    return false;
  m_hab->setOrder("releve_nr");
  // Locks are taken one after the other; those already held are given back by the end.
  m_locked = m_hab->lockFile().isOk() && m_abu->lockFile().isOk() && m_rem->lockFile().isOk();
  return m_locked;
}

// Commits before unlocking, so that the new rows are written while other users are still kept out.
ImportSession::~ImportSession()
{
  for (WorkArea* area : {m_hab, m_abu, m_rem})
    if (area) {
      area->commit();
      area->unlock();
    }
  if (m_logOpened)
    if (ERRORS* errors = OERRORS())
      errors->Close();
}

// Reads the last row in releve_nr order, which stays the active order of hab; 0 when there is no
// row or no such order.
long ImportSession::highestInDatabase()
{
  WorkArea* hab = Workspace::instance().area("hab");
  if (!hab || !hab->setOrder("releve_nr").isOk() || !hab->goBottom().isOk() || hab->eof())
    return 0;
  return static_cast<long>(hab->getDouble("RELEVE_NR"));
}

void ImportSession::log(const std::string& releveNr, const std::string& message)
{
  if (ERRORS* errors = OERRORS())
    errors->Write(releveNr, message);
}

ReleveRange ImportSession::newReleveRange()
{
  ReleveRange range;
  const GLOBAL* g = OGLOBAL();
  if (g && !g->aDbfSels.empty()) {
    range.low = std::max(range.low, g->aDbfSels.front().rangeMin);
    // A rangeMax of 0 sets no upper limit: with rangeMin 1000 and rangeMax 0 only the low end can
    // move.
    if (g->aDbfSels.front().rangeMax > 0)
      range.high = std::min(range.high, g->aDbfSels.front().rangeMax);
  }
  return range;
}

// Tests just the two ends, which is enough for consecutive numbers.
bool ImportSession::newRelevesFit(long first, long last)
{
  const ReleveRange range = newReleveRange();
  if (range.contains(first) && range.contains(last))
    return true;
  ui().alert("The new releve numbers " + std::to_string(first) + " to " + std::to_string(last) +
             " lie outside the releve range of the database (" + std::to_string(range.low) + " - " +
             std::to_string(range.high) + ")\r\nNothing was imported");
  return false;
}

void ImportSession::showReleve(long releveNr)
{
  WorkArea* hab = Workspace::instance().area("hab");
  if (!hab)
    return;
  bool found = false;
  if (releveNr > 0 && hab->setOrder("releve_nr").isOk()) {
    hab->seek(releveNrKey(releveNr));
    found = hab->found();
  }
  if (!found)
    hab->goTop();
  if (BROWSE* browse = OBROWSE())
    found ? browse->ResetAtCurrent() : browse->Reset();
}

void ImportSession::appendSpecies(long releveNr, long speciesNr, const std::string& storedCover, int layer, bool withLayer)
{
  WorkArea* abu = Workspace::instance().area("abu");
  // Without a fresh row the puts below would overwrite the row the table stands on.
  if (!abu || !abu->appendBlank().isOk())
    return;
  abu->putDouble("RELEVE_NR", static_cast<double>(releveNr));
  abu->putDouble("SPECIES_NR", static_cast<double>(speciesNr));
  abu->putString("COVER_CODE", storedCover);
  if (withLayer)
    abu->putDouble("LAYER", layer);
  abu->commit();
}

void ImportSession::appendReleve(long releveNr, const std::string& scale)
{
  WorkArea* hab = Workspace::instance().area("hab");
  if (!hab || !hab->appendBlank().isOk())
    return;
  hab->putDouble("RELEVE_NR", static_cast<double>(releveNr));
  if (!scale.empty())
    hab->putString("COVERSCALE", scale);
  hab->commit();
  if (TADMIN* admin = OADMIN())
    admin->Append(releveNr);
}
