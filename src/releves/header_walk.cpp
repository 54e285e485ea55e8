#include "releves/header_walk.h"

#include "foundation/ui/ui.h"
#include "platform/table/work_area.h"

bool walkHeader(WorkArea& hab, Meter& progress, const std::function<void()>& visit)
{
  progress.setTotal(static_cast<long>(hab.keyCount()));
  long done = 0;
  for (hab.goTop(); !hab.eof(); hab.skip()) {
    if (progress.cancelled())
      return false;
    progress.set(++done);
    visit();
  }
  return true;
}
