/*
 * Each public query passes its address and a reply check to ask(), which fetches the page, reports
 * a failure and returns the checked text. An empty result therefore means either that the service
 * failed or that its reply had the wrong form; only the first shows an alert. The last alert text
 * is shared by all the queries.
 */
#include "foundation/office/web_service.h"

#include <cctype>
#include <cstdlib>
#include <vector>

#include "foundation/office/http_client.h"
#include "foundation/files/program_ini.h"
#include "foundation/text/text_functions.h"
#include "foundation/ui/ui.h"
#include "platform/ini/ini_file.h"

namespace Quadrell {

namespace {

constexpr const char* kSection = "Webservice";
constexpr double kDefaultTimeoutSeconds = 10;
constexpr size_t kMaxGridCode = 32;
constexpr long kMaxReply = 1L << 20;

std::string trimmed(const std::string& text)
{
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos)
    return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool isDigits(const std::string& text)
{
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The reason last shown, so a batch of calls to a dead service alerts once.
std::string& lastAlert()
{
  static std::string text;
  return text;
}

std::string ask(const std::string& address, std::string (*check)(const std::string&))
{
  // The settings are read again for each call, so a changed time-out in the ini file counts from
  // the next query.
  const HttpReply reply = httpGet(address, {settings().timeoutMs, kMaxReply});
  if (!reply.ok) {
    // An address without a scheme usually means that the host setting is empty, so the message
    // points to the ini file instead of giving the transport error.
    const std::string reason = address.starts_with("http://") || address.starts_with("https://")
                                   ? reply.error
                                   : "No web-service address: " + address +
                                         " (the hosts are set in section [Webservice] of the ini file)";
    // Only the latest reason is remembered: failures A, A, B, A show three alerts.
    if (reason != lastAlert())
      ui().alert(reason);
    lastAlert() = reason;
    return {};
  }
  // Any answer ends the silence, even one whose form the check then refuses.
  lastAlert().clear();
  return check(reply.body);
}

}  // namespace

Settings settings(const std::string& iniFile)
{
  Settings s;
  if (iniFile.empty())
    return s;
  const IniFile ini(iniFile);
  s.root = ini.get(kSection, "Root");
  // Trailing slashes go, so that a path beginning with "/" can be appended without doubling it.
  while (s.root.ends_with("/"))
    s.root.pop_back();
  s.gridCodeHost = ini.get(kSection, "Grid code host");
  // A text that is no number parses as 0 and, like a negative one, falls back to ten seconds;
  // "2.5" gives 2500 ms.
  const double seconds = std::strtod(ini.get(kSection, "Timeout", "10").c_str(), nullptr);
  s.timeoutMs = static_cast<long>((seconds > 0 ? seconds : kDefaultTimeoutSeconds) * 1000);
  return s;
}

Settings settings()
{
  return settings(programIniPath());
}

namespace replies {

std::string gridCode(const std::string& reply)
{
  const std::string code = trimmed(reply);
  // The length is measured after trimming, so line ends around the code do not count.
  if (code.size() > kMaxGridCode)
    return {};
  for (const char c : code)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ' && c != '.' && c != '-')
      return {};
  return code;
}

std::string lngLat(const std::string& reply)
{
  const std::string text = trimmed(reply);
  const std::vector<std::string> parts = CDADELIMIT(text, "|");
  return parts.size() == 2 && decimalNumber(parts[0]) && decimalNumber(parts[1]) ? text : std::string();
}

std::string xyZone(const std::string& reply)
{
  const std::string text = trimmed(reply);
  const std::vector<std::string> parts = CDADELIMIT(text, "|");
  // Comparing the zone with its own checked form refuses both forbidden characters and blanks at
  // its ends. The empty test is needed because an empty zone would equal its empty check result.
  return parts.size() == 3 && decimalNumber(parts[0]) && decimalNumber(parts[1]) && !parts[2].empty() &&
                 gridCode(parts[2]) == parts[2]
             ? text
             : std::string();
}

std::string inside(const std::string& reply)
{
  const std::string text = trimmed(reply);
  return text == "1" || text == "0" || text == "2" || text == "-1" ? text : std::string();
}

std::string speciesNumbers(const std::string& reply)
{
  std::string text = trimmed(reply);
  std::vector<std::string> parts = CDADELIMIT(text, ";");
  // One closing ";" is accepted, and the returned text keeps it; an empty part elsewhere fails the
  // digit test.
  if (parts.size() > 1 && parts.back().empty())
    parts.pop_back();
  for (const std::string& p : parts)
    if (!isDigits(p))
      return {};
  return text;
}

}  // namespace replies

std::string CEBACode(const std::string& address)
{
  return ask(address, &replies::gridCode);
}

std::string XYToLngLat(const std::string& address)
{
  return ask(address, &replies::lngLat);
}

std::string LngLatToXY(const std::string& address)
{
  return ask(address, &replies::xyZone);
}

std::string LigtInNederland(const std::string& address)
{
  return ask(address, &replies::inside);
}

std::string ErnstigBedreigdeSoorten(const std::string& address)
{
  return ask(address, &replies::speciesNumbers);
}

}  // namespace Quadrell
