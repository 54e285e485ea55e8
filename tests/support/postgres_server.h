#pragma once
// A private PostgreSQL server (with PostGIS available) for tests: its own cluster and socket in a folder of the test, no network.

#include <string>
#include <vector>

#include <sys/types.h>

class PostgresServer
{
public:
  // Makes a cluster in `folder` + "pg/" (initdb) and starts it on a socket in
  // that folder, as the user "postgres" (else "nobody") when run as root.
  // `folder` must be short enough for a socket path. ready() tells whether it answers.
  explicit PostgresServer(const std::string& folder);
  ~PostgresServer();
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  bool ready() const { return m_ready; }
  const std::string& error() const { return m_error; }
  // The libpq connection text of the server's superuser, for `database`.
  std::string connectionText(const std::string& database = "postgres") const;
  // Runs `sql` (statements without results) on `database`; false with the server's message in `error`.
  bool execute(const std::string& sql, const std::string& database = "postgres", std::string* error = nullptr) const;

private:
  bool run(const std::vector<std::string>& arguments, bool wait);

  std::string m_folder;
  std::string m_user;
  pid_t m_pid = -1;
  bool m_ready = false;
  std::string m_error;
};
