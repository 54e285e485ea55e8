#pragma once
// The national grid, UTM and geographic positions converted into each other: the closed-form series, PROJ and the coordinate web service.

#include <optional>
#include <string>
#include <utility>

// A geographic position {longitude, latitude} in decimal degrees.
using LongLat = std::pair<double, double>;

// National-grid {x, y} in metres of a longitude and latitude (WGS 84), by
// PROJ; {0, 0} after the alert "Error" when it cannot convert.
std::pair<double, double> LONGLATRDEX(double longitude, double latitude);
// The same without the alert: false when the position cannot be converted.
bool longLatToNationalGrid(double longitude, double latitude, double& x, double& y);

// {longitude, latitude} of national-grid (x, y) metres by the closed-form
// series around Amersfoort: exact at the origin, within about a metre inside
// the country and some metres off at its edges.
LongLat RDLONGLAT(double x, double y);
// The same by PROJ (EPSG:28992 to EPSG:4326 with the datum shift), falling
// back to RDLONGLAT when PROJ cannot convert the position.
LongLat RDLONGLATEX(double x, double y);
// The position of national-grid metres, or of the atlas grid code when x and
// y are both 0 (its south-west corner); nothing when neither gives one.
std::optional<LongLat> AMERSFRT2LONGLAT(double x, double y, const std::string& code);

// Longitude and latitude of a UTM position in `zone` ("31", "31U"); both
// stay 0 when it cannot be converted. The coordinate web service answers
// when [Webservice] Root is set; without a service the program's own UTM
// series does.
void UTMXYTOLNGLAT(double x, double y, const std::string& zone, double& longitude, double& latitude);
// The UTM zone with its latitude band ("31U", "56H") and the position of a
// longitude and latitude; x and y stay 0 and the zone unchanged when it
// cannot be converted. Served as UTMXYTOLNGLAT.
void LNGLATTOUTMXY(double longitude, double latitude, std::string& zone, double& x, double& y);

namespace coordinate_service {
// The query addresses after the service root ("xytolnglat.aspx?..."); empty
// for a zone that is not 1 to 60 (an optional band letter may follow) or a
// position that is not a number.
std::string xyToLngLatQuery(double x, double y, const std::string& zone);
std::string lngLatToXyQuery(double longitude, double latitude);
// The replies read: "longitude|latitude" within +-180 and +-90, and
// "x|y|zone" with a UTM position and a zone 1 to 60. Nothing otherwise.
std::optional<LongLat> readLngLat(const std::string& reply);
struct UtmReply
{
  double x = 0;
  double y = 0;
  std::string zone;
};
std::optional<UtmReply> readXyZone(const std::string& reply);
} // namespace coordinate_service
