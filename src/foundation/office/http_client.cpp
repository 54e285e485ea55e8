/*
 * Runs one blocking GET through libcurl and turns the outcome into an HttpReply. httpGet checks
 * the address, sets up a handle and hands control to curl_easy_perform, which calls back into
 * collect for body bytes and into keepPainted for progress. collect and httpGet share a Transfer
 * on the stack, which must outlive that call. percentEncoded is independent and prepares query
 * values for an address.
 */
#include "foundation/office/http_client.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <mutex>

#include <curl/curl.h>

#include "foundation/ui/ui.h"

namespace {

constexpr long kMaxRedirects = 5;
constexpr const char* kProtocols = "http,https";

struct Transfer
{
  std::string body;
  size_t maxBytes = 0;
  bool tooLong = false;
};

// libcurl calls this for each piece of the body, so the limit applies to the sum so far. Returning
// fewer bytes than offered makes the transfer fail; tooLong tells httpGet why.
size_t collect(char* data, size_t size, size_t count, void* user)
{
  Transfer& transfer = *static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  if (transfer.body.size() + bytes > transfer.maxBytes) {
    transfer.tooLong = true;
    return 0;  // ends the transfer
  }
  transfer.body.append(data, bytes);
  return bytes;
}

// Returning 0 lets the transfer go on. Events are handled here, so other window code can run
// before httpGet returns.
int keepPainted(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
  ui().processEvents();
  return 0;
}

}  // namespace

HttpReply httpGet(const std::string& url, const HttpOptions& options)
{
  static std::once_flag initialised;
  // Global set-up has to come before the first handle, and once even when several threads start
  // requests.
  std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  HttpReply reply;
  if (!url.starts_with("http://") && !url.starts_with("https://")) {
    reply.error = "Only http and https addresses can be used: " + url;
    return reply;
  }
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) {
    reply.error = "The HTTP client cannot be started";
    return reply;
  }
  Transfer transfer;
  transfer.maxBytes = static_cast<size_t>(options.maxBytes);
  char errorText[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, kProtocols);
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, options.timeoutMs);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &keepPainted);
  // Without this libcurl does not call the progress function, and keepPainted would not run.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
  const CURLcode code = curl_easy_perform(c);
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply.status);
  // Tested first, since a body cut off by collect also leaves a write error in `code`.
  if (transfer.tooLong) {
    reply.error = "The reply of " + url + " is longer than " + std::to_string(options.maxBytes) + " bytes";
  } else if (code == CURLE_OPERATION_TIMEDOUT) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", options.timeoutMs / 1000.0);
    reply.error = "No answer from " + url + " within " + seconds + " seconds";
  } else if (code != CURLE_OK) {
    reply.error = "No answer from " + url + " (" + (*errorText ? errorText : curl_easy_strerror(code)) + ")";
  } else if (reply.status < 200 || reply.status > 299) {
    reply.error = "The service at " + url + " answered with HTTP status " + std::to_string(reply.status);
  } else {
    reply.ok = true;
    reply.body = std::move(transfer.body);
  }
  return reply;
}

std::string percentEncoded(const std::string& text)
{
  static const char* const kHex = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    // A negative char would break isalnum and the table index; as unsigned, byte 0xE4 gives E and
    // 4, so %E4.
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}
