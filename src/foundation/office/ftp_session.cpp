/*
 * Runs FTP listings, size queries, downloads and uploads over one libcurl handle, which is kept
 * between calls so that libcurl can reuse the connection. open() sets the lasting options
 * (account, TLS, time-outs) and tests the login; the other calls return false until it has
 * succeeded. Each of them sets the options of its own transfer and goes through perform, which
 * builds the address, runs the transfer, puts those options back and records fault and error text.
 * Data passes through callbacks that run during perform, so they may point to locals of the
 * caller.
 */
#include "foundation/office/ftp_session.h"

#include <algorithm>
#include <mutex>

#include <curl/curl.h>

namespace {

// libcurl's smallest receive buffer; smaller blocks are cut from it.
constexpr long kMinBuffer = 1024;

// The header holds the handle as void*, so its users need no libcurl headers.
CURL* handle(void* curl) { return static_cast<CURL*>(curl); }

void initialiseOnce()
{
  // The global set-up of libcurl belongs once in a process, before the first handle, even when
  // several threads open sessions.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Takes what a call does not ask for (the header lines of a size query).
size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

size_t appendText(char* data, size_t size, size_t count, void* out)
{
  // A write callback must return the number of bytes it was given; libcurl ends the transfer on
  // another number.
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

struct Reader
{
  size_t blockSize;
  const std::function<bool(const char*, size_t)>* block;
};

// Cuts what libcurl delivers into pieces: 5000 bytes with blockSize 2000 go out as 2000, 2000 and
// 1000. A remainder is passed on at once, not saved for the next delivery. Returning 0 when the
// receiver refuses makes libcurl end the transfer with a write error.
size_t passBlocks(char* data, size_t size, size_t count, void* out)
{
  const auto* reader = static_cast<Reader*>(out);
  const size_t total = size * count;
  for (size_t done = 0; done < total;) {
    const size_t piece = std::min(reader->blockSize, total - done);
    if (!(*reader->block)(data + done, piece))
      return 0;
    done += piece;
  }
  return total;
}

// A return of 0 from the source tells libcurl that the upload is complete.
size_t fillBuffer(char* buffer, size_t size, size_t count, void* source)
{
  return (*static_cast<const std::function<size_t(char*, size_t)>*>(source))(buffer, size * count);
}

FtpFault faultOf(CURLcode code, FtpFault otherwise)
{
  // TLS and certificate errors keep their own fault whichever call meets them; other errors get
  // the fault the caller names.
  switch (code) {
  case CURLE_USE_SSL_FAILED: return FtpFault::NoTls;
  case CURLE_PEER_FAILED_VERIFICATION:
  case CURLE_SSL_CACERT_BADFILE: return FtpFault::Certificate;
  default: return otherwise;
  }
}

} // namespace

FtpSession::FtpSession(const FtpAccount& account, FtpSecurity security) : m_account(account), m_security(security) {}

FtpSession::~FtpSession()
{
  if (m_curl)
    curl_easy_cleanup(handle(m_curl));
}

bool FtpSession::open()
{
  // Cleared first, so a failed reopening leaves the session closed even if it was open before.
  m_open = false;
  if (m_account.server.empty()) {
    m_fault = FtpFault::NoServer;
    m_error = "No FTP server is set";
    return false;
  }
  initialiseOnce();
  if (!m_curl)
    m_curl = curl_easy_init();
  CURL* curl = handle(m_curl);
  if (!curl) {
    m_fault = FtpFault::NoSession;
    m_error = "No Internet session";
    return false;
  }
  // Either the caller or the account can demand TLS; neither can lift the other's demand.
  const bool tls = m_security == FtpSecurity::Required || m_account.requireTls;
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
  curl_easy_setopt(curl, CURLOPT_USERNAME, m_account.user.c_str());
  curl_easy_setopt(curl, CURLOPT_PASSWORD, m_account.password.c_str());
  // CURLUSESSL_TRY goes on without TLS when the server has none; CURLUSESSL_ALL fails then, which
  // faultOf reports as NoTls.
  curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(tls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
  if (!m_account.caFile.empty())
    curl_easy_setopt(curl, CURLOPT_CAINFO, m_account.caFile.c_str());
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, m_account.connectTimeout);
  curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, m_account.timeout);
  // A transfer that passes `timeout` seconds below one byte a second ends.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, m_account.timeout);
  // Keeps libcurl from using signals for time-outs, which do not suit a program with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // libcurl writes into this buffer in later calls too, so it is a member that outlives the
  // handle; its 256 bytes are the size libcurl asks for.
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, m_errorBuffer);
  reset();
  // The login and the change to the login folder, nothing transferred.
  curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  // The empty path gives an address ending in "/", the login folder.
  m_open = perform("", FtpFault::Connect);
  return m_open;
}

bool FtpSession::list(const std::string& folder, std::vector<std::string>& names)
{
  names.clear();
  if (!m_open)
    return false;
  std::string text;
  std::string path = folder;
  // libcurl takes an address as a folder only when it ends in "/"; otherwise it would ask for a
  // file of that name.
  if (!path.empty() && path.back() != '/')
    path += '/';
  curl_easy_setopt(handle(m_curl), CURLOPT_DIRLISTONLY, 1L);
  curl_easy_setopt(handle(m_curl), CURLOPT_WRITEFUNCTION, &appendText);
  curl_easy_setopt(handle(m_curl), CURLOPT_WRITEDATA, &text);
  const bool ok = perform(path, FtpFault::Transfer);
  size_t start = 0;
  // Splits at LF and drops a CR before it; empty lines are skipped and a last line without LF
  // counts. After a failed transfer the partial text is not used.
  while (ok && start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    std::string name = text.substr(start, end - start);
    if (!name.empty() && name.back() == '\r')
      name.pop_back();
    if (!name.empty())
      names.push_back(name);
    start = end + 1;
  }
  return ok;
}

bool FtpSession::size(const std::string& path, long long& bytes)
{
  bytes = -1;
  if (!m_open)
    return false;
  curl_easy_setopt(handle(m_curl), CURLOPT_NOBODY, 1L);
  if (!perform(path, FtpFault::Transfer))
    return false;
  curl_off_t length = -1;
  // perform has reset the options, but the handle still holds the figures of the last transfer.
  // libcurl gives -1 for an unknown length, which makes the result false.
  curl_easy_getinfo(handle(m_curl), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  bytes = static_cast<long long>(length);
  return bytes >= 0;
}

bool FtpSession::read(const std::string& path, size_t blockSize, const std::function<bool(const char*, size_t)>& block)
{
  // A block size of 0 would keep passBlocks from ever advancing.
  if (!m_open || blockSize == 0)
    return false;
  Reader reader{blockSize, &block};
  // Asks libcurl for deliveries of about one block: 2000 stays 2000, while 100 becomes 1024 and is
  // cut by passBlocks.
  curl_easy_setopt(handle(m_curl), CURLOPT_BUFFERSIZE, std::max(kMinBuffer, static_cast<long>(blockSize)));
  curl_easy_setopt(handle(m_curl), CURLOPT_WRITEFUNCTION, &passBlocks);
  curl_easy_setopt(handle(m_curl), CURLOPT_WRITEDATA, &reader);
  return perform(path, FtpFault::Transfer);
}

bool FtpSession::store(const std::string& path, const std::function<size_t(char*, size_t)>& source)
{
  if (!m_open)
    return false;
  curl_easy_setopt(handle(m_curl), CURLOPT_UPLOAD, 1L);
  // Creates missing folders and, if that fails, tries once more to enter them, which helps when
  // another session made the same folder meanwhile.
  curl_easy_setopt(handle(m_curl), CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_RETRY));
  curl_easy_setopt(handle(m_curl), CURLOPT_READFUNCTION, &fillBuffer);
  curl_easy_setopt(handle(m_curl), CURLOPT_READDATA, &source);
  return perform(path, FtpFault::Transfer);
}

bool FtpSession::perform(const std::string& path, FtpFault fault)
{
  CURL* curl = handle(m_curl);
  // Emptied first, so that text from an earlier failure is not added to this one's.
  m_errorBuffer[0] = '\0';
  const std::string address = url(path);
  curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
  const CURLcode code = curl_easy_perform(curl);
  // Done after success and failure alike: the next call starts from plain options, and the handle
  // keeps no pointer to the caller's locals. Options for a single call must therefore be set anew
  // before each perform.
  reset();
  if (code == CURLE_OK) {
    m_fault = FtpFault::None;
    m_error.clear();
    return true;
  }
  m_fault = faultOf(code, fault);
  m_error = m_account.server + ": " + curl_easy_strerror(code);
  if (m_errorBuffer[0] != '\0')
    m_error += std::string(" (") + m_errorBuffer + ")";
  return false;
}

// Each step of the path escaped on its own, so blanks and signs reach the server as they are.
std::string FtpSession::url(const std::string& path) const
{
  // User and password travel as options set in open(), so the address does not contain them. A
  // leading slash is dropped: "/Download/a b.zip" ends as "/Download/a%20b.zip" after the port,
  // relative to the login folder.
  std::string out = "ftp://" + m_account.server + ":" + std::to_string(m_account.port) + "/";
  size_t start = path.starts_with('/') ? 1 : 0;
  while (start < path.size()) {
    const size_t end = std::min(path.find('/', start), path.size());
    char* piece = curl_easy_escape(handle(m_curl), path.data() + start, static_cast<int>(end - start));
    out += piece ? piece : "";
    // The escaped text is allocated by libcurl and must go back through curl_free.
    curl_free(piece);
    if (end < path.size())
      out += "/";
    start = end + 1;
  }
  return out;
}

// The options of one call back to those of a plain download.
void FtpSession::reset()
{
  CURL* curl = handle(m_curl);
  curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
  curl_easy_setopt(curl, CURLOPT_DIRLISTONLY, 0L);
  // Without a write function libcurl would print what it receives to standard output.
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &discard);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, nullptr);
  curl_easy_setopt(curl, CURLOPT_READDATA, nullptr);
}
