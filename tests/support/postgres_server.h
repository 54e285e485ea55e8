#pragma once
// A private PostgreSQL server (PostGIS available) for the tests: a data folder and a socket in the test's folder, no network.

#include <string>
#include <sys/types.h>
#include <vector>

class PostgresServer
{
public:
  // Runs initdb in `folder` + "pg/" with the superuser `user` (password
  // `password`, checked on every login) and starts postgres on a socket
  // there. As root both run as the unprivileged account qdtest that
  // scripts/install-deps.sh makes, and `folder` is opened for it to pass.
  PostgresServer(const std::string& folder, const std::string& user, const std::string& password);
  ~PostgresServer();
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  bool ready() const { return m_ready; }
  const std::string& error() const { return m_error; }
  // The folder of the server's socket: the host for libpq.
  const std::string& socketFolder() const { return m_socketFolder; }
  int port() const { return kPort; }

  // The libpq connection text of the superuser, for `database`.
  std::string connectionText(const std::string& database) const;
  // Runs `sql` (one or more statements) in `database` as the superuser; false with error() set on failure.
  bool run(const std::string& database, const std::string& sql);
  // Creates `name` with the PostGIS extension in it.
  bool createSpatialDatabase(const std::string& name);

private:
  static constexpr int kPort = 5432;

  bool spawnAndWait(const std::vector<std::string>& arguments);
  pid_t spawn(const std::vector<std::string>& arguments);

  std::string m_user;
  std::string m_password;
  std::string m_socketFolder;
  pid_t m_pid = -1;
  bool m_ready = false;
  std::string m_error;
};

// One server for the whole test program, made at the first call in a folder
// of its own and stopped when the program ends. Its superuser is "lvd" with
// the password "secret-pg".
PostgresServer& sharedPostgresServer();
