#pragma once
// SQLTABLEEXISTS and SQLEXECUTE: small questions and statements on an open ODBC connection.

#include <string>

class OdbcConnection;

// True when "SELECT * FROM <table> WHERE 1=2" runs; the name is quoted as an identifier.
bool SQLTABLEEXISTS(OdbcConnection& connection, const std::string& table);
// Runs the statement; when it fails and `report` is set, the stop box
// "Error executing SQL statement" with the statement, and false. True otherwise.
bool SQLEXECUTE(OdbcConnection& connection, const std::string& statement, bool report = false);
