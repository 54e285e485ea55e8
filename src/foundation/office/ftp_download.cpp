/*
 * Finds files on the FTP server by folder and pattern, and downloads files while checking their
 * size. GETTEMPLATES and GETFILESIZE each open a session of their own, list the folder and filter
 * the names here, since the pattern is not sent to the server. FTPGETFILES opens one session for
 * all its files and hands it to GETFILES, which fetches them one after another. Connection
 * failures reach the user through connectOrSay in the first two, but only the run log in
 * FTPGETFILES.
 */
#include "foundation/office/ftp_download.h"

#include <cstdio>

#include <fnmatch.h>

#include "foundation/files/run_log.h"
#include "foundation/ui/shared_dialogs.h"
#include "foundation/ui/ui.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"

// Empty until the GUI sets it; FTPGETFILES tests it before each use.
std::function<void(const std::function<void(Meter&)>&)> FtpDialogs::progressBar;

namespace {

const char* const kNoConnection = "Cannot connect to the specified FTP site!";
const char* const kArchiveExtension = ".ZIP";

// The folder and the pattern of a server path ("/Download/Core/Version2/UPDINTS.*").
void splitPattern(const std::string& serverPath, std::string& folder, std::string& pattern)
{
  // The example gives folder "/Download/Core/Version2/" and pattern "UPDINTS.*". The folder keeps
  // its slash, so folder + name is a full path again; without a slash the folder is empty.
  const size_t slash = serverPath.rfind('/');
  folder = slash == std::string::npos ? std::string() : serverPath.substr(0, slash + 1);
  pattern = slash == std::string::npos ? serverPath : serverPath.substr(slash + 1);
}

bool matches(const std::string& pattern, const std::string& name)
{
  // The whole name must match, and "*.*" needs a point in it: "README" does not match. Without
  // further flags "*" also takes leading points and slashes.
  return ::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

// The name a listing of `folder` gives, without the folder some servers put
// in front; any other folder part stays, so the name is no plain name.
std::string listedName(const std::string& folder, const std::string& entry)
{
  // For folder "/Download/" both "/Download/A.ZIP" and "Download/A.ZIP" become "A.ZIP". An entry
  // equal to the prefix stays as it is, so the name does not become empty.
  const std::string relative = folder.starts_with('/') ? folder.substr(1) : folder;
  for (const std::string& prefix : {folder, relative})
    if (!prefix.empty() && entry.size() > prefix.size() && entry.starts_with(prefix))
      return entry.substr(prefix.size());
  return entry;
}

// Fetches one file into `local`; false (the file erased) unless exactly `file.size` bytes arrived.
bool fetch(const FtpFile& file, const std::string& local, size_t blockSize, Meter& bar, FtpSession& connection)
{
  std::FILE* out = std::fopen(paths::toDisk(local).c_str(), "wb");
  if (!out) {
    runLog("Unable to create " + local + ": " + file.path + " is not downloaded");
    return false;
  }
  bar.set(0);
  bar.setTotal(static_cast<long>(file.size));
  long long received = 0;
  bool written = true;
  // Returning false ends the transfer, on a short write or a cancel. Events are processed before
  // the cancel test, so a cancel can take effect at the next block.
  const bool read = connection.read(file.path, blockSize, [&](const char* data, size_t length) {
    written = std::fwrite(data, 1, length, out) == length;
    received += static_cast<long long>(length);
    bar.set(static_cast<long>(received));
    ui().processEvents();
    return written && !bar.cancelled();
  });
  // Buffered bytes may reach the disk only at closing, so a failed close counts as a failed
  // download. A transfer that ends without error but with another size than listed fails too.
  const bool closed = std::fclose(out) == 0;
  if (read && written && closed && received == file.size)
    return true;
  runLog("Download of " + file.path + " failed after " + std::to_string(received) + " of " + std::to_string(file.size) +
         " bytes" + (connection.error().empty() ? std::string() : ": " + connection.error()));
  std::remove(paths::toDisk(local).c_str());
  return false;
}

} // namespace

bool connectOrSay(FtpSession& session)
{
  // open() leaves the reason in fault() and error(), which the log line and the choice of alert
  // rely on.
  if (session.open())
    return true;
  runLog("FTP: " + session.error());
  switch (session.fault()) {
  case FtpFault::NoServer:
    ui().alert("No FTP server is set (the server is set in section [Upload] of the ini file)");
    break;
  case FtpFault::NoSession:
    ui().alert("Internet session not available!");
    ui().alert(kNoConnection);
    break;
  case FtpFault::NoTls:
    ui().alert("The FTP server offers no secure connection (TLS): nothing is downloaded");
    break;
  case FtpFault::Certificate:
    ui().alert("The certificate of the FTP server cannot be verified: nothing is downloaded");
    break;
  default: ui().alert(kNoConnection); break;
  }
  return false;
}

std::string GETTEMPLATES(const FtpAccount& account, const std::string& serverPath)
{
  FtpSession session(account);
  bool connected = false;
  // The session is made outside the callback, so the connection lasts beyond the waiting message.
  MSGRUN("Connecting to FTP-server...", "", [&](WaitMessage&) { connected = connectOrSay(session); });
  if (!connected)
    return {};
  std::string folder, pattern;
  splitPattern(serverPath, folder, pattern);
  std::vector<std::string> entries;
  // A failed listing leaves `entries` empty and so ends in the alert that no templates were found.
  if (!session.list(folder, entries))
    runLog("FTP: " + session.error());
  std::vector<std::string> names;
  for (const std::string& entry : entries) {
    const std::string name = listedName(folder, entry);
    if (name == "." || name == ".." || !matches(pattern, name))
      continue;
    std::string shown = codepage::upper(name);
    // The name is already in upper case here, so "Invoice.zip" is offered as "INVOICE".
    if (shown.ends_with(kArchiveExtension))
      shown.resize(shown.size() - std::string(kArchiveExtension).size());
    names.push_back(shown);
  }
  if (names.empty()) {
    ui().alert("Unable to find template files on the FTP server");
    return {};
  }
  // Closing the list without a choice gives the empty name. A choice is cut at its first NUL
  // character, or kept whole without one.
  std::string chosen = MSGLIST(names, "Select a template", "&Select").value_or(std::string());
  return chosen.substr(0, chosen.find('\0'));
}

long long GETFILESIZE(const FtpAccount& account, const std::string& serverPattern, FtpSecurity security,
                      std::string* found)
{
  FtpSession session(account, security);
  if (!connectOrSay(session))
    return 0;
  std::string folder, pattern;
  splitPattern(serverPattern, folder, pattern);
  std::vector<std::string> entries;
  if (!session.list(folder, entries))
    runLog("FTP: " + session.error());
  for (const std::string& entry : entries) {
    const std::string name = listedName(folder, entry);
    if (name == "." || name == ".." || !matches(pattern, name))
      continue;
    long long bytes = 0;
    // The first match in server order decides: if its size cannot be had the result is 0, without
    // trying later matches, and `found` stays untouched.
    if (!session.size(folder + name, bytes)) {
      runLog("FTP: no size for " + folder + name + ": " + session.error());
      return 0;
    }
    if (found)
      *found = folder + name;
    return bytes;
  }
  ui().alert("Unable to find update file on FTP server");
  return 0;
}

bool FTPGETFILES(const FtpAccount& account, const std::vector<FtpFile>& files, const std::vector<std::string>& localPaths,
                 FtpSecurity security)
{
  FtpSession session(account, security);
  // Opened directly rather than through connectOrSay, so no alert appears.
  if (!session.open()) {
    runLog("FTP: " + session.error());
    return false;
  }
  bool complete = false;
  // Captures locals by reference, so the dialog or meter must run it before returning; `complete`
  // stays false if it does not run.
  const auto transfer = [&](Meter& bar) {
    complete = GETFILES(files, localPaths, kFtpBlockSize, bar, session);
    ui().processEvents();
  };
  if (FtpDialogs::progressBar)
    FtpDialogs::progressBar(transfer);
  else
    ui().meter("Downloading...", "", transfer);
  return complete;
}

bool GETFILES(const std::vector<FtpFile>& files, const std::vector<std::string>& localPaths, size_t blockSize, Meter& bar,
              FtpSession& connection)
{
  // With lists of different length the pairs that exist are still fetched, but the result is
  // false: 3 files and 2 paths fetch 2. One failed file does not stop the others.
  bool complete = files.size() == localPaths.size();
  for (size_t i = 0; i < files.size() && i < localPaths.size(); ++i)
    if (!fetch(files[i], localPaths[i], blockSize, bar, connection))
      complete = false;
  return complete;
}
