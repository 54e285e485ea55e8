#include "import/import_session.h"

#include "foundation/log/errors.h"
#include "foundation/tables/workspace.h"
#include "platform/table/work_area.h"

ImportSession::ImportSession()
{
  Workspace& ws = Workspace::instance();
  m_hab = ws.area("hab");
  m_abu = ws.area("abu");
  m_rem = ws.area("rem");
  // A log that a batch around the import opened stays that batch's to close.
  if (ERRORS* errors = OERRORS(); errors && !errors->lOpen) {
    errors->Open();
    m_logOpened = errors->lOpen;
  }
  if (!m_hab || !m_abu || !m_rem)
    return;
  m_hab->setOrder("releve_nr");
  // Locks are taken one after the other; those already held are given back by the end.
  m_locked = m_hab->lockFile().isOk() && m_abu->lockFile().isOk() && m_rem->lockFile().isOk();
}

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

long ImportSession::highestReleveNr() const
{
  if (!m_hab || !m_hab->setOrder("releve_nr").isOk() || !m_hab->goBottom().isOk() || m_hab->eof())
    return 0;
  return static_cast<long>(m_hab->getDouble("RELEVE_NR"));
}

void ImportSession::log(const std::string& releveNr, const std::string& message)
{
  if (ERRORS* errors = OERRORS())
    errors->Write(releveNr, message);
}
