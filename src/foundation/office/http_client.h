#pragma once
// HTTP and HTTPS GET over libcurl: one request, a time-out, the reply body or a clear error.

#include <string>

struct HttpOptions
{
  long timeoutMs = 10000;        // the whole request, connection included
  long maxBytes = 1L << 20;      // a longer reply is refused
};

struct HttpReply
{
  bool ok = false;     // a 2xx status and a body within the limit
  long status = 0;     // the HTTP status; 0 when no answer came
  std::string body;
  std::string error;   // why it failed, for the user
};

// Only http:// and https:// addresses, redirects included, are followed;
// certificates are checked. The window stays painted while it waits.
HttpReply httpGet(const std::string& url, const HttpOptions& options = {});

// A text as a query value of an address: unreserved characters (letters,
// digits, - . _ ~) stay, every other byte becomes %XX.
std::string percentEncoded(const std::string& text);
