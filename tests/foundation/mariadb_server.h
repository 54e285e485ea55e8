#pragma once
// A private MariaDB server for the ODBC tests: an empty data folder, a socket only, no network.

#include <string>
#include <vector>
#include <sys/types.h>

class MariaDbServer
{
public:
  // Starts mariadbd on a socket in `folder` (which must be short enough for a
  // socket path); ready() tells whether it answers. `options` follow the
  // helper's own, so they may override them (a benchmark's buffer pool).
  explicit MariaDbServer(const std::string& folder, const std::vector<std::string>& options = {});
  ~MariaDbServer();
  MariaDbServer(const MariaDbServer&) = delete;
  MariaDbServer& operator=(const MariaDbServer&) = delete;

  bool ready() const { return m_ready; }
  const std::string& error() const { return m_error; }
  // The connection text of the server's root user, with `database` when given.
  std::string connectionText(const std::string& database = {}) const;

private:
  std::string m_socket;
  pid_t m_pid = -1;
  bool m_ready = false;
  std::string m_error;
};
