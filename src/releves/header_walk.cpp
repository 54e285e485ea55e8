#include "releves/header_walk.h"

#include <optional>

#include "foundation/tables/workspace.h"
#include "foundation/ui/ui.h"
#include "platform/table/work_area.h"

bool walkHeader(WorkArea& hab, Meter& progress, const std::function<void()>& visit)
{
  progress.setTotal(static_cast<long>(hab.keyCount()));
  // The header table, and the species table the visits read, in runs.
  const WorkArea::ReadRun habRun(hab);
  std::optional<WorkArea::ReadRun> abuRun;
  if (WorkArea* abu = Workspace::instance().area("abu"))
    abuRun.emplace(*abu);
  long done = 0;
  for (hab.goTop(); !hab.eof(); hab.skip()) {
    if (progress.cancelled())
      return false;
    progress.set(++done);
    visit();
  }
  return true;
}
