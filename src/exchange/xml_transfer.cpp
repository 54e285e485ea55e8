#include "exchange/xml_transfer.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <curl/curl.h>

#include "foundation/office/getguid.h"
#include "foundation/settings/global.h"
#include "foundation/files/program_ini.h"
#include "foundation/settings/sendemail.h"
#include "foundation/ui/ui.h"
#include "foundation/files/zip_archive.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini_file.h"
#include "platform/paths/paths.h"

namespace {

// Blocks of the transfer loop, in bytes.
constexpr size_t kBlockSize = 2024;
const char* const kSettingsSection = "Upload";

// One local file on its way to the server: read in blocks, the bar advanced by the bytes sent.
struct Transfer
{
  std::ifstream in;
  Meter* progress = nullptr;
  long sent = 0;
};

size_t readBlock(char* buffer, size_t size, size_t count, void* data)
{
  auto* transfer = static_cast<Transfer*>(data);
  if (!transfer->in.is_open())
    return 0;
  transfer->in.read(buffer, static_cast<std::streamsize>(std::min(size * count, kBlockSize)));
  const auto got = static_cast<size_t>(transfer->in.gcount());
  transfer->sent += static_cast<long>(got);
  if (transfer->progress)
    transfer->progress->set(transfer->sent);
  ui().processEvents();
  return got;
}

std::string encodedPath(CURL* curl, const std::string& remote)
{
  std::string path;
  size_t start = 0;
  while (start <= remote.size()) {
    const size_t end = std::min(remote.find('/', start), remote.size());
    char* piece = curl_easy_escape(curl, remote.data() + start, static_cast<int>(end - start));
    path += piece ? piece : "";
    curl_free(piece);
    if (end < remote.size())
      path += "/";
    start = end + 1;
  }
  return path;
}

// The transfer loop of one connection: each local file stored under its remote name.
bool SENDFILES(CURL* curl, const std::string& base, const std::vector<std::string>& localFiles,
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
  for (size_t i = 0; i < localFiles.size() && i < remoteNames.size() && ok; ++i) {
    Transfer transfer;
    transfer.in.open(localFiles[i], std::ios::binary);
    transfer.progress = progress;
    if (progress)
      progress->set(0);
    const std::string url = base + encodedPath(curl, remoteNames[i]);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_READDATA, &transfer);
    ok = curl_easy_perform(curl) == CURLE_OK;
  }
  return ok;
}

} // namespace

FtpAccount FtpAccount::fromSettings()
{
  FtpAccount account;
  const std::string& ini = programIniPath();
  if (ini.empty())
    return account;
  const IniFile file(ini);
  account.server = file.get(kSettingsSection, "Server", account.server);
  account.port = std::atoi(file.get(kSettingsSection, "Port", std::to_string(account.port)).c_str());
  account.user = file.get(kSettingsSection, "User", account.user);
  account.password = file.get(kSettingsSection, "Password", account.password);
  return account;
}

bool zipFile(const std::string& file, const std::string& zipPath, const std::string& member)
{
  const std::vector<std::pair<std::string, std::string>> members = {{file, member}};
  return zip_archive::write(zipPath, members, "");
}

std::string ZIPXMLFILE(const std::string& file, Meter*)
{
  const std::string folder = paths::folderOf(file);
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
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
      ui().alert("Internet session not available!");
    CURL* curl = account.server.empty() ? nullptr : curl_easy_init();
    if (!curl) {
      ui().stop("Cannot connect to the specified FTP site!");
      return;
    }
    const std::string base = "ftp://" + account.server + ":" + std::to_string(account.port) + "/";
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_USERNAME, account.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, account.password.c_str());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_RETRY));
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &readBlock);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // The login is checked first, so a refused account stores nothing.
    curl_easy_setopt(curl, CURLOPT_URL, base.c_str());
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
    const bool connected = curl_easy_perform(curl) == CURLE_OK;
    curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    if (connected) {
      ok = SENDFILES(curl, base, localFiles, remoteNames, progress);
      if (!ok)
        ui().stop("Unable to upload the file to the FTP site");
    } else {
      ui().stop("Cannot connect to the specified FTP site!");
    }
    curl_easy_cleanup(curl);
  });
  return ok;
}

bool UPLOADXMLFILE(const std::string& zipFile, Meter* progress, const FtpAccount& account)
{
  const auto tick = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch()).count();
  // The tick count alone repeats across machines; the GUID keeps two uploads apart on the server.
  std::string guid = GETGUID();
  guid = guid.substr(1, guid.size() - 2);
  const std::string suffix = zipFile.size() >= 4 ? zipFile.substr(zipFile.size() - 4) : zipFile;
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
  const bool sent = !folder.empty() && handToMailClient(message, paths::join(folder, "xml-export-mail.eml"), client);
  if (!sent)
    ui().alert("Unable to send e-mail");
  return sent;
}
