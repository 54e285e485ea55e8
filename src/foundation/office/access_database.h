#pragma once
// The file databases of the "Access" exports: SQLite files through the SQLite ODBC driver (Access files are not written).

#include <string>

class OdbcConnection;

// The name of the SQLite ODBC driver that unixODBC registers.
inline constexpr const char* kAccessDriver = "SQLite3";

// The connection text of a file database; `create` lets the driver make a
// missing file. Empty for a name the driver cannot take (one with a ";").
std::string accessConnectionText(const std::string& file, bool create = false);
// Erases `file` and creates an empty database under its name. `version` and
// `newEngine` chose the Access engine and do not matter to the file made.
// True when the file exists afterwards; an error shows its description.
bool CREATEACCESSDATABASE(const std::string& file, int version = 1, bool newEngine = false);
// Opens an existing database file; false when it is missing or not a database.
bool OPENACCESSDATABASE(OdbcConnection& connection, const std::string& file, bool newEngine = false);
// True when the statement ran without error.
bool ADOSQLEXECUTE(OdbcConnection& connection, const std::string& statement);
// Closes the connection and compacts its database into a copy named with
// "__" before the extension, which then replaces the database by rename.
bool COMPRESSACCESSDATABASE(OdbcConnection& connection);
// True when the SQLite ODBC driver is registered with unixODBC (one test for
// every Access version).
bool ISACCESS2003INSTALLED();
bool ISACCESS2007INSTALLED();
bool ISACCESS2010INSTALLED();
