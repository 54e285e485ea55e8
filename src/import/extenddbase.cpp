#include "import/extenddbase.h"

#include "databases/database_windows.h"
#include "databases/opendatabase.h"
#include "databases/table_rebuild.h"
#include "foundation/global.h"
#include "foundation/table_swap.h"
#include "foundation/ui.h"
#include "foundation/workspace.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "releves/browse.h"

namespace {

// Closes the browse windows (which closes the database) or the database itself.
void closeOpenDatabase(bool hadBrowse)
{
  if (hadBrowse && databaseWindows().endBrowse)
    databaseWindows().endBrowse();
  else
    CLOSEDATABASE(true);
}

// Opens the database shared as the only open one, with a browse when it had one.
bool reopenShared(DbEntry& database, bool hadBrowse)
{
  if (GLOBAL* g = OGLOBAL())
    g->aDbfSels = {database};
  if (!OPENDATABASE_(database))
    return false;
  if (GLOBAL* g = OGLOBAL())
    g->aDbfSels = {database};
  if (hadBrowse && databaseWindows().showBrowse)
    databaseWindows().showBrowse();
  return true;
}

bool rebuild(const std::vector<DbfField>& fields, int table)
{
  const char* alias = table == 2 ? "abu" : "hab";
  WorkArea* old = Workspace::instance().area(alias);
  if (!old)
    return false;
  const std::string path = old->path();
  const bool ok = table_rebuild::buildReplacement(path, fields, [&](WorkArea& fresh) {
    return table_rebuild::copyRecords(*old, fresh, table_rebuild::fieldMap(*old, fresh, false), nullptr);
  });
  CLOSEDATABASE(true);
  return ok && swapInTable(path);
}

} // namespace

bool EXTENDDBASE(DbEntry& database, const std::vector<DbfField>& fields, int table)
{
  const bool hadBrowse = OBROWSE() != nullptr;
  closeOpenDatabase(hadBrowse);
  DbEntry exclusive = database;
  if (!OPENDATABASE_(exclusive, true, false)) {
    reopenShared(database, hadBrowse);
    return ui().yesNo("Unable to add fields to the database\r\nDatabase is probably in use by someone else. Continue ?");
  }
  const bool rebuilt = rebuild(fields, table);
  reopenShared(database, hadBrowse);
  if (!rebuilt)
    ui().alert("Unable to add fields to the database");
  return rebuilt;
}

bool reopenDatabase(DbEntry& database)
{
  const bool hadBrowse = OBROWSE() != nullptr;
  closeOpenDatabase(hadBrowse);
  return reopenShared(database, hadBrowse);
}
