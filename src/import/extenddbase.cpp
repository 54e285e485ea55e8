#include "import/extenddbase.h"

#include "databases/exclusive_use.h"
#include "databases/opendatabase.h"
#include "databases/rebuild.h"
#include "foundation/settings/global.h"
#include "foundation/ui/ui.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "releves/browse.h"

int& extendSwapStop() { return rebuildSwapStop(); }

bool EXTENDDBASE(DbEntry& database, const std::vector<DbfField>& fields, int table)
{
  const bool hadBrowse = OBROWSE() != nullptr;
  if (!takeExclusive(database, hadBrowse))
    return ui().yesNo("Unable to add fields to the database\r\nDatabase is probably in use by someone else. Continue ?");
  const bool rebuilt = REBUILD(database, table, fields, RebuildCopy::ByName);
  giveBackShared(database, hadBrowse);
  return rebuilt;
}

bool EXTENDDBF(Meter* meter, const std::vector<DbfField>& fields, DbEntry& database)
{
  const bool hadBrowse = OBROWSE() != nullptr;
  if (!takeExclusive(database, hadBrowse))
    return false;
  const bool rebuilt = rebuildTable(1, fields, RebuildCopy::ByName, meter);
  giveBackShared(database, hadBrowse);
  if (!rebuilt)
    ui().alert("Unable to modify the database " + codepage::upper(paths::join(database.folder, "qdhabita.dbf")));
  return rebuilt;
}
