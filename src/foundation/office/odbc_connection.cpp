/*
 * Runs SQL text over one ODBC connection and returns results as optional strings. open() must
 * succeed first; it makes the environment handle, then the connection handle, and close() undoes
 * them in reverse. execute() and query() both go through run(), which prepares, binds, executes
 * and, for a query, lets fetchAll() read the rows; tables() and columnNames() use the same pieces.
 * Statements and parameters become UTF-8 on the way in, values ANSI on the way out. A failure
 * leaves its reason in m_error, which the next statement or open() clears.
 */
#include "foundation/office/odbc_connection.h"

#include <cstring>

#include <sql.h>
#include <sqlext.h>

#include "platform/codepage/codepage.h"

namespace {

constexpr SQLLEN kTextChunk = 4096;  // bytes per SQLGetData call of a long value
// prepare() hands ODBC the addresses of long values as SQLLEN pointers, which works only with
// equal sizes.
static_assert(sizeof(SQLLEN) == sizeof(long), "parameter lengths are kept as long");

SQLHENV newEnvironment()
{
  SQLHENV env = SQL_NULL_HENV;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
    return SQL_NULL_HENV;
  // The version has to be set before a connection handle is allocated from this environment.
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  return env;
}

// A statement handle freed on every path.
struct Statement
{
  SQLHSTMT handle = SQL_NULL_HSTMT;
  ~Statement()
  {
    if (handle)
      SQLFreeHandle(SQL_HANDLE_STMT, handle);
  }
};

}  // namespace

OdbcConnection::OdbcConnection() = default;

OdbcConnection::~OdbcConnection()
{
  close();
}

bool OdbcConnection::open(const std::string& connectionText)
{
  close();
  m_error.clear();
  m_env = newEnvironment();
  if (!m_env || !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc))) {
    m_error = "The ODBC driver manager cannot be used";
    // Cleared so that close() frees only the environment and does not disconnect a handle that was
    // never made.
    m_dbc = nullptr;
    close();
    return false;
  }
  const std::string text = codepage::ansiToUtf8(connectionText);
  SQLCHAR out[1024];
  SQLSMALLINT outLength = 0;
  // NOPROMPT makes an incomplete connection text an error instead of a dialog.
  const SQLRETURN rc = SQLDriverConnect(m_dbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())),
                                        SQL_NTS, out, sizeof out, &outLength, SQL_DRIVER_NOPROMPT);
  if (!SQL_SUCCEEDED(rc)) {
    // The messages belong to the handle, so they are read before it is freed. It is freed here
    // because close() would call SQLDisconnect on a handle that never connected.
    keepError(SQL_HANDLE_DBC, m_dbc, "Cannot connect");
    SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
    m_dbc = nullptr;
    close();
    return false;
  }
  m_connectionText = connectionText;
  SQLCHAR quote[8] = {};
  SQLSMALLINT quoteLength = 0;
  // A driver without identifier quoting reports one blank, kept as an empty m_quote, and
  // quoteIdentifier then returns names unchanged. If the call fails, the previous quote stays.
  if (SQL_SUCCEEDED(SQLGetInfo(m_dbc, SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof quote, &quoteLength)))
    m_quote = std::string(reinterpret_cast<char*>(quote)) == " " ? "" : reinterpret_cast<char*>(quote);
  return true;
}

void OdbcConnection::close()
{
  // Handles are set to null once freed, so close() may be called again; the environment goes last
  // because the connection depends on it.
  if (m_dbc) {
    SQLDisconnect(m_dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
    m_dbc = nullptr;
  }
  if (m_env) {
    SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    m_env = nullptr;
  }
}

// Returns a statement handle that the caller must free, or null. ODBC keeps the addresses inside
// `buffers` and `lengths` and reads them at SQLExecute, so the caller owns both and must not
// change them before that.
void* OdbcConnection::prepare(const std::string& statement, const std::vector<OdbcValue>& parameters,
                              std::vector<std::string>& buffers, std::vector<long>& lengths)
{
  m_error.clear();
  if (!m_dbc) {
    m_error = "The connection is not open";
    return nullptr;
  }
  SQLHSTMT handle = SQL_NULL_HSTMT;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &handle))) {
    keepError(SQL_HANDLE_DBC, m_dbc, "Cannot make a statement");
    return nullptr;
  }
  const std::string text = codepage::ansiToUtf8(statement);
  if (!SQL_SUCCEEDED(SQLPrepare(handle, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())), SQL_NTS))) {
    keepError(SQL_HANDLE_STMT, handle, statement);
    SQLFreeHandle(SQL_HANDLE_STMT, handle);
    return nullptr;
  }
  // The buffers stay in place until the statement has run.
  buffers.assign(parameters.size(), {});
  lengths.assign(parameters.size(), SQL_NULL_DATA);
  for (size_t i = 0; i < parameters.size(); ++i) {
    if (parameters[i]) {
      buffers[i] = codepage::ansiToUtf8(*parameters[i]);
      lengths[i] = static_cast<long>(buffers[i].size());
    }
    // The column size must be at least 1. "abc" is bound with size 3 and length 3, empty text with
    // size 1 and length 0, NULL with size 1 and SQL_NULL_DATA.
    const SQLULEN size = std::max<SQLULEN>(1, buffers[i].size());
    const SQLRETURN rc = SQLBindParameter(handle, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR,
                                          SQL_VARCHAR, size, 0, buffers[i].data(), static_cast<SQLLEN>(size),
                                          reinterpret_cast<SQLLEN*>(&lengths[i]));
    if (!SQL_SUCCEEDED(rc)) {
      keepError(SQL_HANDLE_STMT, handle, statement);
      SQLFreeHandle(SQL_HANDLE_STMT, handle);
      return nullptr;
    }
  }
  return handle;
}

bool OdbcConnection::execute(const std::string& statement, const std::vector<OdbcValue>& parameters)
{
  return run(statement, parameters, nullptr);
}

bool OdbcConnection::query(const std::string& statement, const std::vector<OdbcValue>& parameters,
                           std::vector<OdbcRow>& rows)
{
  rows.clear();
  return run(statement, parameters, &rows);
}

bool OdbcConnection::run(const std::string& statement, const std::vector<OdbcValue>& parameters,
                         std::vector<OdbcRow>* rows)
{
  std::vector<std::string> buffers;
  std::vector<long> lengths;
  // Declared after the buffers, so the handle is freed before the memory bound to it.
  Statement stmt{prepare(statement, parameters, buffers, lengths)};
  if (!stmt.handle)
    return false;
  const SQLRETURN rc = SQLExecute(stmt.handle);
  // A searched update or delete that meets no row ends with "no data".
  if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
    keepError(SQL_HANDLE_STMT, stmt.handle, statement);
    return false;
  }
  return !rows || fetchAll(stmt.handle, *rows);
}

bool OdbcConnection::fetchAll(void* handle, std::vector<OdbcRow>& rows)
{
  SQLSMALLINT columns = 0;
  // Stays 0 for a statement without a result, such as an update; then no row is fetched and `rc`
  // is not read.
  SQLNumResultCols(handle, &columns);
  SQLRETURN rc;
  while (columns > 0 && SQL_SUCCEEDED(rc = SQLFetch(handle))) {
    OdbcRow row;
    for (SQLUSMALLINT c = 1; c <= columns; ++c) {
      std::string value;
      char chunk[kTextChunk];
      SQLLEN got = 0;
      SQLRETURN part;
      bool isNull = false;
      // A long value comes in chunks, each but the last one NUL-terminated in full.
      while (SQL_SUCCEEDED(part = SQLGetData(handle, c, SQL_C_CHAR, chunk, sizeof chunk, &got))) {
        if (got == SQL_NULL_DATA) {
          isNull = true;
          break;
        }
        // `got` is the length that was left before this call, and a chunk holds 4095 bytes plus
        // the NUL. A value of 5000 bytes reports 5000, so 4095 are taken; the next call reports
        // 905 and ends the loop. Success with info on a shorter value is some other warning, and
        // the value is complete.
        const bool more = part == SQL_SUCCESS_WITH_INFO && (got == SQL_NO_TOTAL || got >= kTextChunk);
        value.append(chunk, more ? sizeof chunk - 1 : static_cast<size_t>(got));
        if (!more)
          break;
      }
      if (!SQL_SUCCEEDED(part) && part != SQL_NO_DATA) {
        keepError(SQL_HANDLE_STMT, handle, "Reading column " + std::to_string(c));
        return false;
      }
      // Converted only when joined, as a chunk may end in the middle of a UTF-8 character.
      row.push_back(isNull ? OdbcValue() : OdbcValue(codepage::utf8ToAnsi(value)));
    }
    rows.push_back(std::move(row));
  }
  // Any end but "no data" is a failed fetch; the rows read so far stay in `rows`.
  if (columns > 0 && rc != SQL_NO_DATA) {
    keepError(SQL_HANDLE_STMT, handle, "Reading the result");
    return false;
  }
  return true;
}

bool OdbcConnection::tables(std::vector<std::string>& names)
{
  names.clear();
  m_error.clear();
  Statement stmt;
  if (!m_dbc || !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt.handle))) {
    m_error = "The connection is not open";
    return false;
  }
  SQLCHAR type[] = "TABLE";
  // The null catalog, schema and table names set no restriction.
  if (!SQL_SUCCEEDED(SQLTables(stmt.handle, nullptr, 0, nullptr, 0, nullptr, 0, type, SQL_NTS))) {
    keepError(SQL_HANDLE_STMT, stmt.handle, "Reading the tables");
    return false;
  }
  std::vector<OdbcRow> rows;
  if (!fetchAll(stmt.handle, rows))
    return false;
  // The catalog's third column is the table name.
  for (const OdbcRow& row : rows)
    if (row.size() > 2 && row[2])
      names.push_back(*row[2]);
  return true;
}

bool OdbcConnection::columnNames(const std::string& statement, std::vector<std::string>& names)
{
  names.clear();
  std::vector<std::string> buffers;
  std::vector<long> lengths;
  Statement stmt{prepare(statement, {}, buffers, lengths)};
  if (!stmt.handle)
    return false;
  if (!SQL_SUCCEEDED(SQLExecute(stmt.handle))) {
    keepError(SQL_HANDLE_STMT, stmt.handle, statement);
    return false;
  }
  SQLSMALLINT columns = 0;
  SQLNumResultCols(stmt.handle, &columns);
  for (SQLUSMALLINT c = 1; c <= columns; ++c) {
    SQLCHAR name[256] = {};
    SQLSMALLINT length = 0, dataType = 0, decimals = 0, nullable = 0;
    SQLULEN size = 0;
    if (!SQL_SUCCEEDED(SQLDescribeCol(stmt.handle, c, name, sizeof name, &length, &dataType, &size, &decimals, &nullable))) {
      keepError(SQL_HANDLE_STMT, stmt.handle, statement);
      return false;
    }
    names.push_back(codepage::utf8ToAnsi(reinterpret_cast<const char*>(name)));
  }
  return true;
}

std::string OdbcConnection::quoteIdentifier(const std::string& name) const
{
  if (m_quote.empty())
    return name;
  // Each dot separates two parts, so a name that itself holds a dot cannot be quoted whole. With
  // the double quote, a.b"c becomes "a"."b""c".
  std::string quoted;
  size_t start = 0;
  while (true) {
    const size_t dot = name.find('.', start);
    const std::string part = name.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    std::string escaped;
    for (const char c : part)
      escaped += c == m_quote.front() ? std::string(2, c) : std::string(1, c);
    quoted += m_quote + escaped + m_quote;
    if (dot == std::string::npos)
      return quoted;
    quoted += '.';
    start = dot + 1;
  }
}

// Must run before the handle is freed or used for another call, since either discards its
// diagnostics. Records are numbered from 1 and joined as "what: [state] message; [state] message".
void OdbcConnection::keepError(short handleType, void* handle, const std::string& what)
{
  m_error = what;
  SQLCHAR state[8] = {};
  SQLCHAR message[1024] = {};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  for (SQLSMALLINT i = 1; SQL_SUCCEEDED(
           SQLGetDiagRec(handleType, handle, i, state, &native, message, sizeof message, &length));
       ++i)
    m_error += std::string(i == 1 ? ": " : "; ") + "[" + reinterpret_cast<char*>(state) + "] " +
               codepage::utf8ToAnsi(reinterpret_cast<char*>(message));
}

std::vector<std::string> OdbcConnection::drivers()
{
  std::vector<std::string> names;
  // Needs no open connection, as it works on an environment of its own.
  const SQLHENV env = newEnvironment();
  if (!env)
    return names;
  SQLCHAR name[256];
  SQLCHAR attributes[1024];
  SQLSMALLINT nameLength = 0, attributesLength = 0;
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  while (SQL_SUCCEEDED(SQLDrivers(env, direction, name, sizeof name, &nameLength, attributes, sizeof attributes,
                                  &attributesLength))) {
    names.emplace_back(reinterpret_cast<char*>(name));
    direction = SQL_FETCH_NEXT;
  }
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  return names;
}

std::string OdbcConnection::connectionValue(const std::string& value)
{
  // Trailing blanks also call for braces. For blanks alone, find_last_not_of gives npos and npos +
  // 1 wraps to 0, so the value differs from the empty text and is braced; an empty value is
  // returned as it is.
  if (value.find_first_of(";{}=") == std::string::npos && value == value.substr(0, value.find_last_not_of(' ') + 1))
    return value;
  std::string braced = "{";
  // The value a;b} becomes {a;b}}}, its own brace doubled before the closing one.
  for (const char c : value)
    braced += c == '}' ? "}}" : std::string(1, c);
  return braced + "}";
}
