#include "import/access_source.h"

#include <algorithm>
#include <fstream>

#include "foundation/office/access_database.h"
#include "foundation/office/odbc_connection.h"
#include "platform/paths/paths.h"

namespace {

// The first bytes of every SQLite database file.
constexpr char kSqliteMagic[] = "SQLite format 3";

bool isSqliteFile(const std::string& path)
{
  char head[sizeof kSqliteMagic] = {};
  std::ifstream in(path, std::ios::binary);
  return in.read(head, sizeof head) && std::equal(head, head + sizeof head, kSqliteMagic);
}

} // namespace

bool openAccessSource(OdbcConnection& connection, const std::string& file, std::string& why)
{
  why.clear();
  const std::string path = paths::resolve(paths::fromDos(file));
  if (!paths::isFile(path)) {
    why = "The file " + file + " does not exist";
    return false;
  }
  if (isSqliteFile(path)) {
    const std::string text = accessConnectionText(path);
    if (text.empty()) {
      why = "The database file name " + file + " may not hold a \";\"";
      return false;
    }
    // The driver has no read-only switch: the connection refuses writes itself.
    if (connection.open(text) && connection.execute("PRAGMA query_only = 1") &&
        connection.execute("SELECT count(*) FROM sqlite_master"))
      return true;
    why = connection.lastError();
    connection.close();
    return false;
  }
  const std::vector<std::string> drivers = OdbcConnection::drivers();
  if (std::find(drivers.begin(), drivers.end(), kMdbDriver) == drivers.end()) {
    why = "No ODBC driver for Access files (" + std::string(kMdbDriver) + ") is installed";
    return false;
  }
  if (connection.open(std::string("DRIVER=") + kMdbDriver + ";DBQ=" + OdbcConnection::connectionValue(path) + ";"))
    return true;
  why = connection.lastError();
  return false;
}
