#pragma once
// Downloads from the maker's FTP server: the template list, the size of a server file and the transfer under a progress dialog.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "foundation/office/ftp_account.h"
#include "foundation/office/ftp_session.h"

class Meter;

// One server file to fetch: its path and the size the server gives for it.
struct FtpFile
{
  std::string path;
  long long size = 0;
};

// Blocks of the transfer loop, in bytes.
constexpr size_t kFtpBlockSize = 2000;

// The templates listed by `serverPath` (a folder followed by a pattern such
// as "*.*"), offered in upper case without ".ZIP"; the chosen name, empty
// when none was chosen or the server could not be reached.
std::string GETTEMPLATES(const FtpAccount& account, const std::string& serverPath);
// The size of the first server file that matches `serverPattern` (a folder
// followed by a pattern, compared without regard to case); 0 when none
// matches or there is no connection (after the alert). `found` receives that
// file's path as the server lists it.
long long GETFILESIZE(const FtpAccount& account, const std::string& serverPattern,
                      FtpSecurity security = FtpSecurity::WhenOffered, std::string* found = nullptr);
// Downloads each file to the local path of the same position under the
// progress dialog. Without a connection nothing is downloaded (the run log
// says why). True when every file arrived whole.
bool FTPGETFILES(const FtpAccount& account, const std::vector<FtpFile>& files, const std::vector<std::string>& localPaths,
                 FtpSecurity security = FtpSecurity::WhenOffered);
// The transfer loop over an open connection, in blocks of `blockSize` bytes,
// moving `bar`. A local file that did not receive exactly the listed size is
// erased. True when every file arrived whole.
bool GETFILES(const std::vector<FtpFile>& files, const std::vector<std::string>& localPaths, size_t blockSize, Meter& bar,
              FtpSession& connection);

// Installed by the GUI: the dialog "ProgressBar" (bar 101) that runs the
// transfer. Without it the transfer runs under the message bar's meter.
struct FtpDialogs
{
  static std::function<void(const std::function<void(Meter&)>& transfer)> progressBar;
};

// Connects `session`; when that fails shows the alert for its reason and
// writes the reason to the run log. False when not connected.
bool connectOrSay(FtpSession& session);
