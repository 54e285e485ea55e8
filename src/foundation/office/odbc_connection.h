#pragma once
// One ODBC connection through unixODBC: statements with bound parameters, queries, identifier quoting.

#include <optional>
#include <string>
#include <vector>

// A parameter or result value as text; no value is SQL NULL.
using OdbcValue = std::optional<std::string>;
using OdbcRow = std::vector<OdbcValue>;

// Texts in and out are ANSI; the drivers speak UTF-8. Every failure is kept
// as lastError() ("[SQLSTATE] driver message"), never thrown.
class OdbcConnection
{
public:
  OdbcConnection();
  ~OdbcConnection();
  OdbcConnection(const OdbcConnection&) = delete;
  OdbcConnection& operator=(const OdbcConnection&) = delete;

  // Connects by a connection text ("DRIVER=SQLite3;Database=...;"); an open
  // connection is closed first.
  bool open(const std::string& connectionText);
  void close();
  bool isOpen() const { return m_dbc != nullptr; }
  // The text the connection was opened with.
  const std::string& connectionText() const { return m_connectionText; }

  // Runs one statement; each ? takes the next parameter.
  bool execute(const std::string& statement, const std::vector<OdbcValue>& parameters = {});
  // Runs a query and collects every row of its result.
  bool query(const std::string& statement, const std::vector<OdbcValue>& parameters, std::vector<OdbcRow>& rows);
  // The names of the tables the driver's catalog lists with the type "TABLE".
  bool tables(std::vector<std::string>& names);
  // The column names of a query's result; the query runs, no row is read.
  bool columnNames(const std::string& statement, std::vector<std::string>& names);
  // A name quoted with the driver's identifier quote (embedded quotes
  // doubled); a dotted name is quoted part by part.
  std::string quoteIdentifier(const std::string& name) const;
  const std::string& lastError() const { return m_error; }

  // The drivers that unixODBC knows by name.
  static std::vector<std::string> drivers();
  // A value for a connection text: wrapped in braces when it holds a
  // separator or brace, closing braces doubled.
  static std::string connectionValue(const std::string& value);

private:
  // Prepares, binds and runs; with `rows` the result is collected.
  bool run(const std::string& statement, const std::vector<OdbcValue>& parameters, std::vector<OdbcRow>* rows);
  void* prepare(const std::string& statement, const std::vector<OdbcValue>& parameters,
                std::vector<std::string>& buffers, std::vector<long>& lengths);
  bool fetchAll(void* statement, std::vector<OdbcRow>& rows);
  void keepError(short handleType, void* handle, const std::string& what);

  void* m_env = nullptr;
  void* m_dbc = nullptr;
  std::string m_connectionText;
  std::string m_quote = "\"";
  std::string m_error;
};
