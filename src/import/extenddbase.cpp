#include "import/extenddbase.h"

#include <algorithm>

#include "databases/exclusive_use.h"
#include "databases/opendatabase.h"
#include "databases/rebuild.h"
#include "foundation/settings/global.h"
#include "foundation/tables/workspace.h"
#include "foundation/ui/ui.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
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

bool addMissingFields(const std::vector<DbfField>& wanted, int table)
{
  WorkArea* area = Workspace::instance().area(table == 2 ? "abu" : "hab");
  GLOBAL* g = OGLOBAL();
  if (!area || !g || g->aDbfSels.empty())
    return false;
  std::vector<DbfField> fields = area->fields();
  const size_t before = fields.size();
  for (const DbfField& field : wanted) {
    const std::string name = codepage::upper(field.name);
    if (std::none_of(fields.begin(), fields.end(), [&](const DbfField& f) { return codepage::upper(f.name) == name; }))
      fields.push_back({name, field.type, field.length, field.decimals});
  }
  if (fields.size() == before)
    return true;
  DbEntry entry = g->aDbfSels.front();
  return EXTENDDBASE(entry, fields, table);
}
