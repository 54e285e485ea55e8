#include "foundation/office/access_database.h"

#include <algorithm>
#include <cstdio>

#include "foundation/office/odbc_connection.h"
#include "foundation/ui/ui.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"

namespace {

// The value of one key of a connection text ("Database=...;"), braces removed.
std::string connectionKey(const std::string& text, const std::string& key)
{
  const std::string upper = codepage::upper(text);
  size_t at = 0;
  const std::string wanted = codepage::upper(key) + "=";
  while ((at = upper.find(wanted, at)) != std::string::npos && at > 0 && upper[at - 1] != ';')
    at += wanted.size();
  if (at == std::string::npos)
    return {};
  const size_t start = at + wanted.size();
  if (start < text.size() && text[start] == '{') {
    std::string value;
    for (size_t i = start + 1; i < text.size(); ++i) {
      if (text[i] == '}' && (i + 1 >= text.size() || text[i + 1] != '}'))
        return value;
      value += text[i];
      if (text[i] == '}')
        ++i;
    }
    return value;
  }
  return text.substr(start, text.find(';', start) - start);
}

bool accessDriverRegistered()
{
  const WaitCursor wait;
  const std::vector<std::string> names = OdbcConnection::drivers();
  return std::find(names.begin(), names.end(), kAccessDriver) != names.end();
}

}  // namespace

std::string accessConnectionText(const std::string& file, bool create)
{
  // The SQLite driver ends a value at the first ";" and knows no braces, so
  // such a name cannot be passed on; it gets no connection text at all.
  if (file.empty() || file.find(';') != std::string::npos || file.front() == '{')
    return {};
  return std::string("DRIVER=") + kAccessDriver + ";Database=" + file + (create ? ";" : ";NoCreat=1;");
}

bool CREATEACCESSDATABASE(const std::string& file, int, bool)
{
  const std::string text = accessConnectionText(file, true);
  if (text.empty()) {
    ui().info("The database file name " + file + " may not hold a \";\"");
    return false;
  }
  std::remove(paths::toDisk(file).c_str());
  OdbcConnection connection;
  // Reading the schema makes the driver create the file.
  if (!connection.open(text) || !connection.execute("PRAGMA schema_version")) {
    ui().info(connection.lastError());
    return false;
  }
  connection.close();
  return paths::isFile(file);
}

bool OPENACCESSDATABASE(OdbcConnection& connection, const std::string& file, bool)
{
  if (!paths::isFile(file) || accessConnectionText(file).empty())
    return false;
  // The driver opens any file; a query of the schema shows whether it is a database.
  return connection.open(accessConnectionText(file)) && connection.execute("SELECT count(*) FROM sqlite_master");
}

bool ADOSQLEXECUTE(OdbcConnection& connection, const std::string& statement)
{
  return connection.execute(statement);
}

bool COMPRESSACCESSDATABASE(OdbcConnection& connection)
{
  const std::string file = connectionKey(connection.connectionText(), "Database");
  connection.close();
  if (accessConnectionText(file).empty() || !paths::isFile(file))
    return false;
  // Names are program text here; the driver gets them as UTF-8 through the
  // connection, and the file system calls take their disk form.
  const std::string copy = paths::replaceExtension(file, "") + "__" + paths::extension(file);
  const std::string copyOnDisk = paths::toDisk(copy);
  std::remove(copyOnDisk.c_str());
  OdbcConnection compactor;
  const bool compacted = compactor.open(accessConnectionText(file)) &&
                         compactor.execute("VACUUM INTO ?", {OdbcValue(copy)});
  compactor.close();
  // The compacted copy takes the database's name in one step: a crash leaves
  // the old database or the new one.
  if (!compacted || std::rename(copyOnDisk.c_str(), paths::toDisk(file).c_str()) != 0) {
    std::remove(copyOnDisk.c_str());
    return false;
  }
  return true;
}

bool ISACCESS2003INSTALLED()
{
  return accessDriverRegistered();
}

bool ISACCESS2007INSTALLED()
{
  return accessDriverRegistered();
}

bool ISACCESS2010INSTALLED()
{
  return accessDriverRegistered();
}
