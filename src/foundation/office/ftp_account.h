#pragma once
// The FTP account of the maker's server, shared by the uploads and the downloads: ini section "Upload".

#include <string>

// Settings of section "Upload" of the program's ini file, with the shipped
// account as defaults. No server is built in. The password is never logged
// or shown.
struct FtpAccount
{
  std::string server;                                          // "Server"
  int port = 21;                                               // "Port"
  std::string user = "Quadrell";                               // "User"
  std::string password = "Vorlamp";                            // "Password"
  std::string remoteFolder = "Quadrell/Upload/International/";  // where uploads go
  bool requireTls = false;   // "Require TLS": refuse a server that offers no TLS
  std::string caFile;        // "CA file": certificates that sign the server's, besides the system's
  long connectTimeout = 30;  // "Connect timeout": seconds to reach and log in to the server
  long timeout = 60;         // "Timeout": seconds a transfer may pass without data

  static FtpAccount fromSettings();
  static FtpAccount fromSettings(const std::string& iniFile);
};
