#pragma once
// The web-service library Quadrell: the maker's and the institute's services, one query address in, one checked reply out.

#include <string>

namespace Quadrell {

// The ini settings of section [Webservice] of the program's ini file.
struct Settings
{
  std::string root;          // "Root": the maker's web server, before "/quadrell/.net/"
  std::string gridCodeHost;  // "Grid code host": the grid-code service's server
  long timeoutMs = 10000;    // "Timeout": seconds to wait for an answer
};
Settings settings();
Settings settings(const std::string& iniFile);

// Each function asks the service at `address` and gives its reply when the
// reply has the documented form, else an empty text. A service that does
// not answer (time-out, refused connection, error status) shows one alert
// with the reason; the same reason is not shown again before a call succeeds.
// The grid code: letters, digits, blanks, points and dashes.
std::string CEBACode(const std::string& address);
// "longitude|latitude".
std::string XYToLngLat(const std::string& address);
// "x|y|zone".
std::string LngLatToXY(const std::string& address);
// "1" inside, "0" outside, "2" invalid geometry, "-1" server error.
std::string LigtInNederland(const std::string& address);
// Species numbers separated by ";".
std::string ErnstigBedreigdeSoorten(const std::string& address);

// The reply checks apart: the reply, trimmed of blanks and line ends, when
// it has the form; else empty.
namespace replies {
std::string gridCode(const std::string& reply);
std::string lngLat(const std::string& reply);
std::string xyZone(const std::string& reply);
std::string inside(const std::string& reply);
std::string speciesNumbers(const std::string& reply);
}

}  // namespace Quadrell
