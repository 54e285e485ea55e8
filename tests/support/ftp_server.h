#pragma once
// A local FTP server on 127.0.0.1 (pyftpdlib) with one account, started and ended by a test program.

#include <map>
#include <string>
#include <vector>

class FtpServer
{
public:
  enum class Security
  {
    Plain,  // no TLS offered
    Tls     // explicit TLS offered (not required) with a certificate made at start
  };

  // Serves `home` (created) to `user` with `password`; `running()` tells whether it came up.
  FtpServer(const std::string& home, const std::string& user, const std::string& password,
            Security security = Security::Plain);
  ~FtpServer();
  FtpServer(const FtpServer&) = delete;
  FtpServer& operator=(const FtpServer&) = delete;

  bool running() const { return m_port > 0; }
  int port() const { return m_port; }
  // The TLS server's certificate (PEM), which a client must trust; empty for a plain server.
  const std::string& certificate() const { return m_certificate; }

  // A size the server gives for the file `path` ("/Download/A.ZIP") instead of its real one.
  void setListedSize(const std::string& path, long long size);
  // A name that listings of `folder` ("/Download") show besides the real ones.
  void addListedName(const std::string& folder, const std::string& name);
  // Listings and sizes as the files are.
  void resetListings();

  // The server's folder, with a trailing "/".
  const std::string& home() const { return m_home; }
  // Erases everything in the server's folder and puts listings back as the files are.
  void clear();

private:
  void writeControl() const;

  std::string m_home;
  int m_pid = -1;
  int m_port = 0;
  std::string m_control;
  std::string m_certificate;
  std::map<std::string, long long> m_sizes;
  std::map<std::string, std::vector<std::string>> m_names;
};

// The test program's one server of each kind, with the account "Quadrell" /
// "Vorlamp", started at first use and ended when the program ends. Tests
// clear() it before they use it.
FtpServer& sharedFtpServer(FtpServer::Security security);
