#include "releves/both_locked.h"

#include "foundation/tables/opendbase.h"
#include "foundation/tables/workspace.h"
#include "platform/table/work_area.h"

BothLocked::BothLocked()
{
  Workspace& ws = Workspace::instance();
  const WorkArea* previous = ws.current();
  m_previous = previous ? previous->alias() : std::string();
  WorkArea* hab = ws.area("hab");
  WorkArea* abu = ws.area("abu");
  if (!hab || !abu)
    return;
  ws.select("hab");
  if (!NETLOCK(2))
    return;
  ws.select("abu");
  if (!NETLOCK(2)) {
    hab->unlock();
    return;
  }
  m_locked = true;
}

BothLocked::~BothLocked()
{
  Workspace& ws = Workspace::instance();
  if (m_locked) {
    if (WorkArea* abu = ws.area("abu"))
      abu->unlock();
    if (WorkArea* hab = ws.area("hab"))
      hab->unlock();
  }
  if (!m_previous.empty())
    ws.select(m_previous);
}
