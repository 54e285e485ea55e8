#include "charts/gra_table_server.h"

#include "foundation/tables/workspace.h"
#include "platform/table/work_area.h"

GraTableServer::GraTableServer(std::string alias) : cAlias(std::move(alias)) {}

WorkArea* GraTableServer::area() const { return Workspace::instance().area(cAlias); }

int GraTableServer::FCount() const
{
  const WorkArea* a = area();
  return a ? static_cast<int>(a->fields().size()) : 0;
}

GraValue GraTableServer::FieldGet(int field) const
{
  WorkArea* a = area();
  if (!a || field < 1 || field > FCount())
    return {};
  const int index = field - 1;
  switch (a->fields()[static_cast<size_t>(index)].type) {
  case 'N':
  case 'F': return a->getDouble(index);
  case 'D': return a->getDate(index);
  case 'L': return a->getBool(index);
  default: return a->getString(index);
  }
}

std::string GraTableServer::FieldName(int field) const
{
  const WorkArea* a = area();
  if (!a || field < 1 || field > FCount())
    return {};
  return a->fields()[static_cast<size_t>(field - 1)].name;
}

void GraTableServer::GoTop()
{
  if (WorkArea* a = area())
    a->goTop();
}

void GraTableServer::GoBottom()
{
  if (WorkArea* a = area())
    a->goBottom();
}

bool GraTableServer::GoTo(long row)
{
  WorkArea* a = area();
  if (!a)
    return false;
  // Outside the records the source stands at the top or the bottom.
  if (row < 1) {
    a->goTop();
    return false;
  }
  if (row > RecCount()) {
    a->goBottom();
    return false;
  }
  a->goTo(static_cast<uint32_t>(row));
  return true;
}

long GraTableServer::RecCount() const
{
  const WorkArea* a = area();
  return a ? static_cast<long>(a->recCount()) : 0;
}

long GraTableServer::RecNo() const
{
  const WorkArea* a = area();
  return a ? static_cast<long>(a->recno()) : 0;
}

long GraTableServer::Skipper(long rows)
{
  WorkArea* a = area();
  if (!a || a->recCount() == 0)
    return 0;
  if (rows == 0) {
    a->skip(0);
    return 0;
  }
  long moved = 0;
  if (rows > 0) {
    // One record at a time; at the end of the file step back once.
    while (moved < rows) {
      a->skip(1);
      if (a->eof()) {
        a->skip(-1);
        break;
      }
      ++moved;
    }
    return moved;
  }
  if (a->eof()) {
    // From the end of the file backwards: to the last record first, counting one.
    a->goBottom();
    --moved;
  }
  while (moved > rows) {
    a->skip(-1);
    if (a->bof())
      break;
    --moved;
  }
  return moved;
}
