#pragma once
// The reading of an "Access" file: a SQLite database (what the program's Access export writes) through the SQLite driver, any other file through the mdbtools driver, both read-only.

#include <string>

class OdbcConnection;

// The name of the mdbtools ODBC driver that unixODBC registers.
inline constexpr const char* kMdbDriver = "MDBTools";

// Opens `file` for reading only; false when it is missing or no driver reads
// it (the reason in the connection's lastError, or in `why`).
bool openAccessSource(OdbcConnection& connection, const std::string& file, std::string& why);
