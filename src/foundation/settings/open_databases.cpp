#include "foundation/settings/open_databases.h"

OpenDatabases& OpenDatabases::operator=(std::initializer_list<DbEntry> entries)
{
  m_entries = entries;
  return *this;
}

OpenDatabases& OpenDatabases::operator=(std::vector<DbEntry> entries)
{
  m_entries = std::move(entries);
  return *this;
}
