/*
 * Wraps a libpq connection held as an untyped pointer. execute(), query() and value() all end in
 * run(), which converts the statement and parameters to UTF-8, runs them and converts the results
 * back to ANSI. open() must succeed first; without a connection run() fails with an error text of
 * its own.
 */
#include "databank/pg_connection.h"

#include <libpq-fe.h>

#include "platform/codepage/codepage.h"

namespace {

PGconn* handle(void* conn) { return static_cast<PGconn*>(conn); }

// libpq ends its messages with a line break, which is cut off here. A null connection means that
// libpq could not allocate one.
std::string errorOf(PGconn* conn)
{
  std::string text = conn ? PQerrorMessage(conn) : "out of memory";
  while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
    text.pop_back();
  return codepage::utf8ToAnsi(text);
}

} // namespace

PgConnection::~PgConnection() { close(); }

bool PgConnection::open(const std::vector<std::pair<std::string, std::string>>& keywords)
{
  close();
  std::vector<const char*> names, values;
  for (const auto& [name, value] : keywords) {
    names.push_back(name.c_str());
    values.push_back(value.c_str());
  }
  // Added after the caller's keywords, as run() relies on UTF-8 in both directions. The two null
  // pointers below end the lists for libpq.
  names.push_back("client_encoding");
  values.push_back("UTF8");
  names.push_back(nullptr);
  values.push_back(nullptr);
  PGconn* conn = PQconnectdbParams(names.data(), values.data(), 0);
  if (!conn || PQstatus(conn) != CONNECTION_OK) {
    m_error = errorOf(conn);
    // A failed connection still owns memory and must be finished; for a null pointer this does
    // nothing. m_conn stays null, so isOpen() is false.
    PQfinish(conn);
    return false;
  }
  // Notices (a dropped table that did not exist) are no errors; they stay off the console.
  PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
  m_conn = conn;
  m_error.clear();
  return true;
}

void PgConnection::close()
{
  if (m_conn)
    PQfinish(handle(m_conn));
  // Reset so that a second close(), or the destructor after it, does not free the connection
  // twice.
  m_conn = nullptr;
}

bool PgConnection::execute(const std::string& statement, const std::vector<PgValue>& parameters)
{
  return run(statement, parameters, nullptr);
}

bool PgConnection::query(const std::string& statement, const std::vector<PgValue>& parameters, std::vector<PgRow>& rows)
{
  rows.clear();
  return run(statement, parameters, &rows);
}

// Also nothing when that first value is SQL NULL, so a caller cannot tell NULL from a missing row
// or a failure.
std::optional<std::string> PgConnection::value(const std::string& statement, const std::vector<PgValue>& parameters)
{
  std::vector<PgRow> rows;
  if (!query(statement, parameters, rows) || rows.empty() || rows.front().empty())
    return std::nullopt;
  return rows.front().front();
}

std::string PgConnection::quoteIdentifier(const std::string& name)
{
  // For example, a"b becomes "a""b".
  std::string quoted = "\"";
  for (const char c : name)
    quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

bool PgConnection::run(const std::string& statement, const std::vector<PgValue>& parameters, std::vector<PgRow>* rows)
{
  if (!m_conn) {
    m_error = "not connected";
    return false;
  }
  std::vector<std::string> texts;
  // The reserve is essential: values keeps pointers into these strings, and a growing vector would
  // move them and leave the pointers dangling.
  texts.reserve(parameters.size());
  std::vector<const char*> values;
  for (const PgValue& p : parameters) {
    if (p) {
      texts.push_back(codepage::ansiToUtf8(*p));
      values.push_back(texts.back().c_str());
    } else {
      // A null pointer is how libpq takes SQL NULL; an empty string would be a value.
      values.push_back(nullptr);
    }
  }
  PGresult* result = PQexecParams(handle(m_conn), codepage::ansiToUtf8(statement).c_str(),
                                  static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
  // Without a result object the error comes from the connection instead, see below.
  const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
  const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
  m_tag = result ? PQcmdStatus(result) : "";
  if (!ok) {
    m_error = result ? codepage::utf8ToAnsi(PQresultErrorMessage(result)) : errorOf(handle(m_conn));
    while (!m_error.empty() && m_error.back() == '\n')
      m_error.pop_back();
  } else if (rows) {
    const int count = PQntuples(result), columns = PQnfields(result);
    for (int r = 0; r < count; ++r) {
      PgRow row;
      for (int c = 0; c < columns; ++c)
        row.push_back(PQgetisnull(result, r, c) ? PgValue() : PgValue(codepage::utf8ToAnsi(PQgetvalue(result, r, c))));
      rows->push_back(std::move(row));
    }
  }
  // Frees the result, so the tag, the message and the rows have to be copied before this point.
  PQclear(result);
  return ok;
}
