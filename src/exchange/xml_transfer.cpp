/*
 * Packs an exported file into an archive, stores files on an FTP server and hands a file to the
 * mail client. UPLOADXMLFILE builds a unique remote name and passes one file to FTPPUTFILES, which
 * opens the session and leaves the block-by-block transfer to SENDFILES. Success travels back as a
 * bool, or as an empty path from ZIPXMLFILE, and the user messages are given here, so a caller
 * needs only the result.
 */
#include "exchange/xml_transfer.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "foundation/office/getguid.h"
#include "foundation/settings/global.h"
#include "foundation/files/run_log.h"
#include "foundation/office/ftp_session.h"
#include "foundation/settings/sendemail.h"
#include "foundation/ui/ui.h"
#include "foundation/files/zip_archive.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"

namespace {

// Blocks of the transfer loop, in bytes.
constexpr size_t kBlockSize = 2024;

// The transfer loop of one connection: each local file stored under its
// remote name, read in blocks, the bar advanced by the bytes sent.
bool SENDFILES(FtpSession& session, const std::vector<std::string>& localFiles,
               const std::vector<std::string>& remoteNames, Meter* progress)
{
  long total = 0;
  for (const std::string& file : localFiles) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error)
      ui().stop("File not found: " + file);
    else
      total += static_cast<long>(size);
  }
  if (progress)
    progress->setTotal(total);
  bool ok = true;
  // Stops at the first file that fails and at the end of the shorter list; files stored before a
  // failure are not removed here.
  for (size_t i = 0; i < localFiles.size() && i < remoteNames.size() && ok; ++i) {
    std::ifstream in(localFiles[i], std::ios::binary);
    long sent = 0;
    if (progress)
      progress->set(0);
    ok = session.store(remoteNames[i], [&](char* buffer, size_t size) -> size_t {
      if (!in.is_open())
        return 0;
      // A call delivers at most kBlockSize bytes, however large the buffer: a file of 5000 bytes
      // goes out as 2024, 2024 and 952, and the next call returns 0. The final short read sets the
      // stream's fail state, but gcount still tells the bytes it got.
      in.read(buffer, static_cast<std::streamsize>(std::min(size, kBlockSize)));
      const auto got = static_cast<size_t>(in.gcount());
      sent += static_cast<long>(got);
      if (progress)
        progress->set(sent);
      // Runs once per block, so the window keeps responding during a long upload.
      ui().processEvents();
      return got;
    });
  }
  return ok;
}

} // namespace

bool zipFile(const std::string& file, const std::string& zipPath, const std::string& member)
{
  const std::vector<std::pair<std::string, std::string>> members = {{file, member}};
  return zip_archive::write(zipPath, members, "");
}

std::string ZIPXMLFILE(const std::string& file, Meter*)
{
  const std::string folder = paths::folderOf(file);
  // Archive and member share the lower-case stem: "Plot.XML" becomes "plot.zip" holding
  // "plot.xml", in the folder of the source.
  const std::string stem = codepage::lower(paths::replaceExtension(paths::fileName(file), ""));
  const std::string zipPath = paths::join(folder, stem + ".zip");
  bool ok = false;
  ui().waitMessage("Compressing XML file...", {}, [&](WaitMessage&) { ok = zipFile(file, zipPath, stem + ".xml"); });
  if (!ok) {
    ui().alert("Unable to compress " + codepage::upper(file));
    return {};
  }
  return zipPath;
}

bool FTPPUTFILES(const FtpAccount& account, const std::vector<std::string>& localFiles,
                 const std::vector<std::string>& remoteNames, Meter* progress)
{
  bool ok = false;
  ui().waitMessage("Connecting to FTP-server...", {}, [&](WaitMessage&) {
    // The login is checked first, so a refused account stores nothing.
    FtpSession session(account);
    // The return below leaves only the lambda; ok is still false then, and that is what the caller
    // gets.
    if (!session.open()) {
      runLog("FTP: " + session.error());
      if (session.fault() == FtpFault::NoSession)
        ui().alert("Internet session not available!");
      ui().stop("Cannot connect to the specified FTP site!");
      return;
    }
    ok = SENDFILES(session, localFiles, remoteNames, progress);
    if (!ok) {
      runLog("FTP: " + session.error());
      ui().stop("Unable to upload the file to the FTP site");
    }
  });
  return ok;
}

bool UPLOADXMLFILE(const std::string& zipFile, Meter* progress, const FtpAccount& account)
{
  const auto tick = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch()).count();
  // The tick count alone repeats across machines; the GUID keeps two uploads apart on the server.
  std::string guid = GETGUID();
  // Drops the first and last character, the braces around the GUID.
  guid = guid.substr(1, guid.size() - 2);
  const std::string suffix = zipFile.size() >= 4 ? zipFile.substr(zipFile.size() - 4) : zipFile;
  // Nothing is put between folder and name, so remoteFolder has to bring its own closing
  // separator. For "plot.zip" the name is the tick count, a dot, the GUID and ".zip".
  const std::string remote = account.remoteFolder + std::to_string(tick) + "." + guid + suffix;
  if (!FTPPUTFILES(account, {zipFile}, {remote}, progress))
    return false;
  ui().info("Ready, XML file successfully uploaded!");
  return true;
}

bool SENDEMAIL(const std::string& file, const std::vector<std::string>& client)
{
  MailMessage message;
  message.subject = "Quadrell for Windows XML file";
  message.attachments = {file};
  const GLOBAL* global = OGLOBAL();
  const std::string folder = global && !global->cTempDir.empty() ? global->cTempDir : paths::privateTempDir();
  // Without a folder to keep the message in, the mail client is not called and the alert below
  // appears.
  const bool sent = !folder.empty() && handToMailClient(message, paths::join(folder, "xml-export-mail.eml"), client);
  if (!sent)
    ui().alert("Unable to send e-mail");
  return sent;
}
