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

namespace open_database {

void closeOpenDatabase(bool hadBrowse)
{
  if (hadBrowse && databaseWindows().endBrowse)
    databaseWindows().endBrowse();
  else
    CLOSEDATABASE(true);
}

void reopenShared(DbEntry& database, bool hadBrowse)
{
  if (GLOBAL* g = OGLOBAL())
    g->aDbfSels = {database};
  if (!OPENDATABASE_(database))
    return;
  if (GLOBAL* g = OGLOBAL())
    g->aDbfSels = {database};
  if (hadBrowse && databaseWindows().showBrowse)
    databaseWindows().showBrowse();
}

} // namespace open_database

bool EXTENDDBASE(DbEntry& database, const std::vector<DbfField>& fields, int table)
{
  const bool hadBrowse = OBROWSE() != nullptr;
  open_database::closeOpenDatabase(hadBrowse);
  DbEntry exclusive = database;
  if (!OPENDATABASE_(exclusive, true, false)) {
    open_database::reopenShared(database, hadBrowse);
    return ui().yesNo("Unable to add fields to the database\r\nDatabase is probably in use by someone else. Continue ?");
  }
  const bool rebuilt = rebuild(fields, table);
  open_database::reopenShared(database, hadBrowse);
  if (!rebuilt)
    ui().alert("Unable to add fields to the database");
  return rebuilt;
}
