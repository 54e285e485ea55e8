/*
 * Both helpers hand SQL to an open connection and judge it only by whether execute succeeds.
 */
#include "foundation/office/sql_functions.h"

#include "foundation/office/odbc_connection.h"
#include "foundation/ui/ui.h"

bool SQLTABLEEXISTS(OdbcConnection& connection, const std::string& table)
{
  if (table.empty())
    return false;
  return connection.execute("SELECT * FROM " + connection.quoteIdentifier(table) + " WHERE 1=2");
}

bool SQLEXECUTE(OdbcConnection& connection, const std::string& statement, bool report)
{
  // Without `report` a failed statement also gives true; callers that need the outcome must set
  // it.
  if (connection.execute(statement) || !report)
    return true;
  ui().stop("Error executing SQL statement\n" + statement);
  return false;
}
