#pragma once
// FtpSession: one logged-in FTP connection over libcurl, with explicit TLS, time-outs and errors that never carry the password.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "foundation/office/ftp_account.h"

// How a session treats TLS (explicit FTPS: AUTH TLS on the control
// connection, protected data connections). Certificates are always checked.
enum class FtpSecurity
{
  WhenOffered,  // TLS when the server offers it (unless the account requires it)
  Required      // no transfer without TLS
};

// Why the last call failed.
enum class FtpFault
{
  None,
  NoServer,     // the account names no server
  NoSession,    // no Internet session could be made
  Connect,      // no connection, or the login was refused
  NoTls,        // TLS required, the server offers none
  Certificate,  // the server's certificate could not be verified
  Transfer      // a listing or transfer failed after the login
};

class FtpSession
{
public:
  FtpSession(const FtpAccount& account, FtpSecurity security = FtpSecurity::WhenOffered);
  ~FtpSession();
  FtpSession(const FtpSession&) = delete;
  FtpSession& operator=(const FtpSession&) = delete;

  // Connects and logs in; false with fault() and error() set.
  bool open();
  bool isOpen() const { return m_open; }
  // The names listed in `folder` (relative to the login folder), in server order.
  bool list(const std::string& folder, std::vector<std::string>& names);
  // The size in bytes the server gives for `path`.
  bool size(const std::string& path, long long& bytes);
  // Reads `path` in blocks of at most `blockSize` bytes, each handed to
  // `block`; false when the transfer failed or `block` returned false.
  bool read(const std::string& path, size_t blockSize, const std::function<bool(const char*, size_t)>& block);
  // Stores `path` (making missing folders) from `source`, which fills a
  // buffer of the given size and returns the bytes it put there (0 at the end).
  bool store(const std::string& path, const std::function<size_t(char*, size_t)>& source);

  FtpFault fault() const { return m_fault; }
  // The reason of the last failure, for the run log; holds no password.
  const std::string& error() const { return m_error; }

private:
  bool perform(const std::string& path, FtpFault fault);
  std::string url(const std::string& path) const;
  void reset();

  FtpAccount m_account;
  FtpSecurity m_security;
  void* m_curl = nullptr;
  bool m_open = false;
  FtpFault m_fault = FtpFault::None;
  std::string m_error;
  char m_errorBuffer[256] = {};
};
