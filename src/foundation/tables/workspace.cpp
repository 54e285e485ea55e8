#include "foundation/tables/workspace.h"

Workspace& Workspace::instance()
{
  static Workspace workspace;
  return workspace;
}

WorkArea* Workspace::open(const std::string& path, const std::string& alias, const OpenOptions& options,
                          TableStatus& status)
{
  WorkArea* area = m_areas.open(path, alias, options, status);
  if (area)
    area->setHideDeleted(hideDeleted);
  return area;
}
