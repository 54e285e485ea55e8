/*
 * Converts positions between the national grid, UTM and degrees. Both grid directions share one
 * PROJ transformation, and the way back to degrees falls to a closed-form series when PROJ gives
 * no result. The UTM functions take one of two routes: with a service root set they build a query,
 * send it and check the reply, otherwise the program's own series does the work. Failure shows as
 * false, no value or zeroes, depending on the function.
 */
#include "maps/coordinate_conversions.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include <proj.h>

#include "foundation/ui/ui.h"
#include "foundation/dictionary/utm_conversion.h"
#include "foundation/settings/global.h"
#include "foundation/text/text_functions.h"
#include "foundation/office/http_client.h"
#include "foundation/office/web_service.h"
#include "foundation/text/xbase_text.h"
#include "maps/map_output.h"
#include "maps/national_grid.h"
#include "platform/xbase/xb_number_format.h"

namespace {

// The national grid with its datum shift from WGS 84.
const char* const kGeographic = "EPSG:4326";
const char* const kNationalGrid = "EPSG:28992";

// The origin of the series (Amersfoort) in grid metres and in degrees.
constexpr double kOriginX = 155035.1;
constexpr double kOriginY = 463105.155595;
constexpr double kOriginLongitude = 5.387638889;
constexpr double kOriginLatitude = 52.156160556;

struct ProjDeleter
{
  void operator()(PJ_CONTEXT* c) const { proj_context_destroy(c); }
  void operator()(PJ* p) const { proj_destroy(p); }
};

// PROJ marks a failed conversion with HUGE_VAL in the coordinates; infinities and NaN are refused
// along with it.
bool finite(const PJ_COORD& c) { return std::isfinite(c.xy.x) && std::isfinite(c.xy.y) && c.xy.x != HUGE_VAL; }

bool validLongLat(double longitude, double latitude)
{
  return std::isfinite(longitude) && std::isfinite(latitude) && std::fabs(latitude) <= 90 &&
         std::fabs(longitude) <= 180;
}

// One transformation for the run, longitude first: building it reads the
// projection database.
class GridTransform
{
public:
  GridTransform()
  {
    m_context.reset(proj_context_create());
    if (!m_context)
      return;
    // No downloads: only what the installed projection data hold.
    proj_context_set_enable_network(m_context.get(), 0);
    std::unique_ptr<PJ, ProjDeleter> raw(
        proj_create_crs_to_crs(m_context.get(), kGeographic, kNationalGrid, nullptr));
    // EPSG:4326 itself puts latitude first. The normalised transformation takes longitude first,
    // as toGrid passes it, and is a new object, so the raw one is still freed here. When either
    // step fails m_transform stays null and both conversions return false.
    if (raw)
      m_transform.reset(proj_normalize_for_visualization(m_context.get(), raw.get()));
  }
  // Leaves x and y untouched on failure, so a caller can preset them.
  bool toGrid(double longitude, double latitude, double& x, double& y) const
  {
    if (!m_transform || !validLongLat(longitude, latitude))
      return false;
    const PJ_COORD out = proj_trans(m_transform.get(), PJ_FWD, proj_coord(longitude, latitude, 0, 0));
    if (!finite(out))
      return false;
    x = out.xy.x;
    y = out.xy.y;
    return true;
  }
  bool toGeographic(double x, double y, double& longitude, double& latitude) const
  {
    if (!m_transform || !std::isfinite(x) || !std::isfinite(y))
      return false;
    const PJ_COORD out = proj_trans(m_transform.get(), PJ_INV, proj_coord(x, y, 0, 0));
    if (!finite(out) || !validLongLat(out.lp.lam, out.lp.phi))
      return false;
    longitude = out.lp.lam;
    latitude = out.lp.phi;
    return true;
  }

private:
  // Declared before the transformation so that it is destroyed after it: members go in reverse
  // order, and the transformation uses this context.
  std::unique_ptr<PJ_CONTEXT, ProjDeleter> m_context;
  std::unique_ptr<PJ, ProjDeleter> m_transform;
};

// Built at the first conversion and kept for the rest of the run. A build that failed is kept too,
// so later calls do not try again.
const GridTransform& gridTransform()
{
  static const GridTransform transform;
  return transform;
}

// STR(value, 15, decimals), left-trimmed; empty for a value that is no number.
std::string queryNumber(double value, int decimals)
{
  if (!std::isfinite(value))
    return {};
  std::string out;
  xbnum::appendFixed(out, value, 15, decimals);
  // A number that does not fit in 15 characters comes out as asterisks. Such a text becomes empty,
  // and the query functions then build no address.
  return out.find('*') == std::string::npos ? percentEncoded(xbase_text::trimLeft(out)) : std::string();
}

// A text without the blanks and line ends around it.
std::string trimmedReply(const std::string& text)
{
  const size_t first = text.find_first_not_of(" \t\r\n");
  return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A whole reply part that is a number.
std::optional<double> replyNumber(const std::string& text)
{
  return decimalNumber(trimmedReply(text));
}

// The service root when one is set ("http://host/quadrell/.net/"), else empty.
std::string serviceRoot()
{
  const GLOBAL* global = OGLOBAL();
  return global && !Quadrell::settings().root.empty() ? global->Webserver() : std::string();
}

// The zone of a position with its latitude band ("31U", "56H"): the band
// tells the hemisphere when the zone is converted back. A zone that carries
// a band already keeps it.
std::string zoneWithBand(const std::string& zone, double latitude)
{
  const std::string trimmed = xbase_text::trim(zone);
  const char band = utmBand(latitude);
  // Latitude 52 turns "31" into "31U", while "31U" ends in a letter and returns unchanged. A band
  // of 'Z' is left off too.
  if (trimmed.empty() || !std::isdigit(static_cast<unsigned char>(trimmed.back())) || band == 'Z')
    return trimmed;
  return trimmed + band;
}

} // namespace

bool longLatToNationalGrid(double longitude, double latitude, double& x, double& y)
{
  return gridTransform().toGrid(longitude, latitude, x, y);
}

std::pair<double, double> LONGLATRDEX(double longitude, double latitude)
{
  double x = 0, y = 0;
  if (!longLatToNationalGrid(longitude, latitude, x, y)) {
    ui().alert("Error");
    return {0, 0};
  }
  return {x, y};
}

LongLat RDLONGLAT(double x, double y)
{
  // The series works in units of 100 km from the origin. A point 10 km due north has dY 0.1 and dX
  // 0, which gives phi about 323.6 seconds, or 0.0899 degrees once divided by 3600, and lambda 0
  // because each of its terms contains dX.
  const double dX = (x - kOriginX) * 1e-5, dY = (y - kOriginY) * 1e-5;
  const double dX2 = dX * dX, dX3 = dX2 * dX, dX4 = dX3 * dX, dX5 = dX4 * dX;
  const double dY2 = dY * dY, dY3 = dY2 * dY, dY4 = dY3 * dY, dY5 = dY4 * dY;
  // Seconds of arc north and east of the origin.
  const double phi = 3236.0331637 * dY - 32.5915821 * dX2 - 0.2472814 * dY2 - 0.8501341 * dX2 * dY -
                     0.0655238 * dY3 + 0.0052771 * dX4 - 0.0171137 * dX2 * dY2 + 0.0000371 * dY4 +
                     0.0003314 * dX4 * dY - 0.0003859 * dX2 * dY3 + 0.0000143 * dX4 * dY2 - 0.000009 * dX2 * dY4;
  const double lambda = 5261.3028966 * dX + 105.9780241 * dX * dY - 0.8192156 * dX3 + 2.4576469 * dX * dY2 -
                        0.0560092 * dX3 * dY + 0.0560089 * dX * dY3 + 0.0002574 * dX5 - 0.0025614 * dX3 * dY2 +
                        0.001277 * dX * dY4 + 0.0000293 * dX5 * dY - 0.0000973 * dX3 * dY3 + 0.0000291 * dX * dY5;
  return {kOriginLongitude + lambda / 3600, kOriginLatitude + phi / 3600};
}

LongLat RDLONGLATEX(double x, double y)
{
  double longitude = 0, latitude = 0;
  if (gridTransform().toGeographic(x, y, longitude, latitude))
    return {longitude, latitude};
  return RDLONGLAT(x, y);
}

std::optional<LongLat> AMERSFRT2LONGLAT(double x, double y, const std::string& code)
{
  const std::string trimmed = xbase_text::trim(code);
  // The code counts only when both coordinates are 0 and it has at least four characters. Its
  // corner comes in kilometres, hence the factor 1000 before the conversion, which takes metres.
  if (x == 0 && y == 0 && trimmed.size() >= 4) {
    if (const std::optional<GridPoint> corner = UH2AMERSFRT(trimmed)) {
      x = corner->x * 1000;
      y = corner->y * 1000;
    }
  }
  // Catches a code that gave no corner, where both are still 0, and also a position with just one
  // coordinate 0.
  if (x == 0 || y == 0)
    return std::nullopt;
  return RDLONGLATEX(x, y);
}

namespace coordinate_service {

std::string xyToLngLatQuery(double x, double y, const std::string& zone)
{
  const std::string xText = queryNumber(x, 5), yText = queryNumber(y, 5);
  if (!utmZone(zone) || xText.empty() || yText.empty())
    return {};
  // queryNumber has already percent-encoded the two numbers, so the zone is the one value still to
  // be encoded here.
  return "xytolnglat.aspx?grid=1&zone=" + percentEncoded(xbase_text::trim(zone)) + "&x=" + xText + "&y=" + yText;
}

std::string lngLatToXyQuery(double longitude, double latitude)
{
  const std::string lng = queryNumber(longitude, 8), lat = queryNumber(latitude, 8);
  if (!validLongLat(longitude, latitude) || lng.empty() || lat.empty())
    return {};
  return "lnglattoxy.aspx?grid=1&lng=" + lng + "&lat=" + lat;
}

std::optional<LongLat> readLngLat(const std::string& reply)
{
  // A reply with another number of parts, such as a plain error text, gives nothing. Blanks around
  // the whole reply and around each number are allowed.
  const std::vector<std::string> parts = CDADELIMIT(trimmedReply(reply), "|");
  if (parts.size() != 2)
    return std::nullopt;
  const std::optional<double> longitude = replyNumber(parts[0]), latitude = replyNumber(parts[1]);
  if (!longitude || !latitude || !validLongLat(*longitude, *latitude))
    return std::nullopt;
  return LongLat{*longitude, *latitude};
}

std::optional<UtmReply> readXyZone(const std::string& reply)
{
  const std::vector<std::string> parts = CDADELIMIT(trimmedReply(reply), "|");
  if (parts.size() != 3)
    return std::nullopt;
  const std::optional<double> x = replyNumber(parts[0]), y = replyNumber(parts[1]);
  // A UTM easting lies within its zone's 1000 km, a northing within 0 to 10,000 km.
  if (!x || !y || *x <= 0 || *x >= 1e6 || *y < 0 || *y > 1e7 || !utmZone(trimmedReply(parts[2])))
    return std::nullopt;
  return UtmReply{*x, *y, trimmedReply(parts[2])};
}

} // namespace coordinate_service

void UTMXYTOLNGLAT(double x, double y, const std::string& zone, double& longitude, double& latitude)
{
  // Cleared first, so each early return below leaves the zeroes that mean no result.
  longitude = 0;
  latitude = 0;
  if (const std::string root = serviceRoot(); !root.empty()) {
    const std::string query = coordinate_service::xyToLngLatQuery(x, y, zone);
    if (query.empty())
      return;
    if (const std::optional<LongLat> answer = coordinate_service::readLngLat(Quadrell::XYToLngLat(root + query))) {
      longitude = answer->first;
      latitude = answer->second;
    }
    // With a service root set the function ends here, answer or not; the program's own series is
    // not tried after a failed request.
    return;
  }
  std::optional<UtmPosition> utm = utmZone(zone);
  if (!utm)
    return;
  utm->easting = x;
  utm->northing = y;
  if (const std::optional<GeoPosition> geo = utmToGeographic(*utm)) {
    longitude = geo->longitude;
    latitude = geo->latitude;
  }
}

void LNGLATTOUTMXY(double longitude, double latitude, std::string& zone, double& x, double& y)
{
  x = 0;
  y = 0;
  if (const std::string root = serviceRoot(); !root.empty()) {
    const std::string query = coordinate_service::lngLatToXyQuery(longitude, latitude);
    if (query.empty())
      return;
    if (const auto answer = coordinate_service::readXyZone(Quadrell::LngLatToXY(root + query))) {
      x = answer->x;
      y = answer->y;
      // The zone is written on success alone, so after a failure it still holds the caller's text
      // while x and y are 0. A band missing from the reply is added from the latitude that was
      // asked for.
      zone = zoneWithBand(answer->zone, latitude);
    }
    return;
  }
  const std::optional<UtmPosition> utm = geographicToUtm({longitude, latitude});
  if (!utm)
    return;
  x = utm->easting;
  y = utm->northing;
  zone = zoneWithBand(std::to_string(utm->zone), latitude);
}
