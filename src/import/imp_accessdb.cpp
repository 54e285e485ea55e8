/*
 * Opens the chosen Access file through ODBC, reads its table names and shows the first column name
 * of the first table.
 */
#include "import/imp_accessdb.h"

#include <vector>

#include "foundation/ui/get_file.h"
#include "foundation/office/odbc_connection.h"
#include "foundation/ui/ui.h"
#include "import/access_source.h"
#include "platform/codepage/codepage.h"

void IMP_ACCESSDB()
{
  const std::string file =
      GETFILE("Access 97-2003 (*.mdb)|*.mdb|Access 2007-2010(*.accdb) |*.accdb|", "Select file to import");
  if (file.empty())
    return;
  OdbcConnection connection;
  std::string why;
  std::vector<std::string> tables;
  // A failed opening explains itself in why; when listing the tables fails, why may be empty and
  // the connection's last error is shown instead.
  if (!openAccessSource(connection, file, why) || !connection.tables(tables)) {
    ui().alert("Unable to open '" + file + "'\r\n" + (why.empty() ? connection.lastError() : why));
    return;
  }
  for (std::string& table : tables)
    if (!table.empty())
      table[0] = codepage::upper(table[0]);
  // The condition 1=2 holds for no row, so the query yields column names without data.
  std::vector<std::string> fields;
  if (!tables.empty() &&
      connection.columnNames("SELECT * FROM " + connection.quoteIdentifier(tables.front()) + " WHERE 1=2", fields) &&
      !fields.empty())
    ui().alert(fields.front());
  ui().waitMessage("Importing data from Access database", "", [](WaitMessage&) {});
}
