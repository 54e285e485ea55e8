#pragma once
// One PostgreSQL connection through libpq: statements with bound parameters, result rows as text, transactions.

#include <optional>
#include <string>
#include <utility>
#include <vector>

// A parameter or result value as text; no value is SQL NULL.
using PgValue = std::optional<std::string>;
using PgRow = std::vector<PgValue>;

// Texts in and out are ANSI; the connection speaks UTF-8. Failures are kept
// as lastError() (the server's message), never thrown; no error text holds
// the password.
class PgConnection
{
public:
  PgConnection() = default;
  ~PgConnection();
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  // Connects with libpq's keywords ({"host", ...}, {"dbname", ...}); an open
  // connection is closed first.
  bool open(const std::vector<std::pair<std::string, std::string>>& keywords);
  void close();
  bool isOpen() const { return m_conn != nullptr; }

  // Runs one statement; $1, $2, ... take the parameters in order.
  bool execute(const std::string& statement, const std::vector<PgValue>& parameters = {});
  // Runs a query and collects every row of its result.
  bool query(const std::string& statement, const std::vector<PgValue>& parameters, std::vector<PgRow>& rows);
  // The first column of the first row; nothing when the query fails or gives no row.
  std::optional<std::string> value(const std::string& statement, const std::vector<PgValue>& parameters);
  // A name quoted as an identifier, embedded quotes doubled.
  static std::string quoteIdentifier(const std::string& name);
  const std::string& lastError() const { return m_error; }
  // The command tag of the last statement that ran ("INSERT 0 1", "COMMIT", "ROLLBACK").
  const std::string& commandTag() const { return m_tag; }

private:
  bool run(const std::string& statement, const std::vector<PgValue>& parameters, std::vector<PgRow>* rows);

  void* m_conn = nullptr;
  std::string m_error;
  std::string m_tag;
};
