/*
 * Converts between geographic degrees and UTM coordinates on the WGS 84 ellipsoid, with series
 * expansions around the central meridian of the zone. utmZone() reads only the zone and hemisphere
 * from text; easting and northing must be filled in before utmToGeographic() can use the position.
 * geographicToUtm() goes the opposite way. Angles are degrees at the interface and radians inside,
 * lengths are metres, and input outside the accepted ranges gives an empty result.
 */
#include "foundation/dictionary/utm_conversion.h"

#include <cctype>
#include <algorithm>
#include <cmath>

namespace {

// WGS 84 ellipsoid and the UTM projection constants.
constexpr double kSemiMajor = 6378137.0;
constexpr double kFlattening = 1.0 / 298.257223563;
constexpr double kScale = 0.9996;
constexpr double kFalseEasting = 500000.0;
constexpr double kFalseNorthingSouth = 10000000.0;
constexpr double kPi = 3.14159265358979323846;
// The latitude where the northern UTM zones end.
constexpr double kNorthernLimit = 84;

constexpr double kE2 = kFlattening * (2 - kFlattening);  // first eccentricity squared
constexpr double kEp2 = kE2 / (1 - kE2);                 // second eccentricity squared

double radians(double degrees) { return degrees * kPi / 180.0; }
double degrees(double radians) { return radians * 180.0 / kPi; }

// Zones are 6 degrees wide: zone 1 is centred on -177 degrees and zone 31 on 3.
double centralMeridian(int zone) { return radians(zone * 6.0 - 183.0); }

// Length of the meridian arc from the equator to latitude `phi`.
double meridianArc(double phi)
{
  const double e4 = kE2 * kE2, e6 = e4 * kE2;
  return kSemiMajor * ((1 - kE2 / 4 - 3 * e4 / 64 - 5 * e6 / 256) * phi -
                       (3 * kE2 / 8 + 3 * e4 / 32 + 45 * e6 / 1024) * std::sin(2 * phi) +
                       (15 * e4 / 256 + 45 * e6 / 1024) * std::sin(4 * phi) - (35 * e6 / 3072) * std::sin(6 * phi));
}

} // namespace

std::optional<UtmPosition> utmZone(const std::string& text)
{
  size_t i = 0;
  while (i < text.size() && text[i] == ' ')
    ++i;
  int zone = 0;
  size_t digits = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++digits)
    zone = zone * 10 + (text[i] - '0');
  // The digit count is checked as well as the value, so "031" is refused.
  if (digits == 0 || digits > 2 || zone < 1 || zone > 60)
    return std::nullopt;
  while (i < text.size() && text[i] == ' ')
    ++i;
  UtmPosition utm;
  utm.zone = zone;
  // Without a band letter the hemisphere stays open, and utmToGeographic() judges it from the
  // northing.
  utm.hemisphereKnown = i < text.size();
  if (i < text.size()) {
    const char band = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    if (band < 'C' || band > 'X' || band == 'I' || band == 'O')
      return std::nullopt;
    // Bands C to M lie south of the equator, N to X north of it. Text after the letter is ignored.
    utm.south = band < 'N';
  }
  return utm;
}

char utmBand(double latitude)
{
  if (latitude < -80 || latitude > 84)
    return 'Z';
  static const char bands[] = "CDEFGHJKLMNPQRSTUVWX";
  // Bands are 8 degrees high, counted from -80: latitude 52 gives index 16, band U. The last band
  // reaches up to 84, so 82, which would give index 20, is held at 19.
  const int i = std::min(19, static_cast<int>(std::floor((latitude + 80) / 8)));
  return bands[i];
}

std::optional<GeoPosition> utmToGeographic(const UtmPosition& utm)
{
  if (utm.zone < 1 || utm.zone > 60 || !std::isfinite(utm.easting) || !std::isfinite(utm.northing))
    return std::nullopt;
  // The northern zones end at 84 degrees north; beyond that northing, up to
  // the equator's false northing, lie only southern positions.
  static const double kNorthernmostNorthing = kScale * meridianArc(radians(kNorthernLimit));
  // With no hemisphere given, a northing of 9500000 lies above the northern limit of about 9.33
  // million and is read as southern; 5000000 could be either and is read as northern.
  const bool south = utm.south || (!utm.hemisphereKnown && utm.northing > kNorthernmostNorthing &&
                                   utm.northing <= kFalseNorthingSouth);
  const double x = utm.easting - kFalseEasting;
  // Signed distance from the equator, negative in the south.
  const double y = south ? utm.northing - kFalseNorthingSouth : utm.northing;
  // Footpoint latitude.
  const double mu = (y / kScale) / (kSemiMajor * (1 - kE2 / 4 - 3 * kE2 * kE2 / 64 - 5 * kE2 * kE2 * kE2 / 256));
  const double e1 = (1 - std::sqrt(1 - kE2)) / (1 + std::sqrt(1 - kE2));
  // The latitude on the central meridian that has this northing; the series below correct it for
  // the distance east or west.
  const double phi1 = mu + (3 * e1 / 2 - 27 * std::pow(e1, 3) / 32) * std::sin(2 * mu) +
                      (21 * e1 * e1 / 16 - 55 * std::pow(e1, 4) / 32) * std::sin(4 * mu) +
                      (151 * std::pow(e1, 3) / 96) * std::sin(6 * mu) + (1097 * std::pow(e1, 4) / 512) * std::sin(8 * mu);
  const double sin1 = std::sin(phi1), cos1 = std::cos(phi1), tan1 = std::tan(phi1);
  const double n1 = kSemiMajor / std::sqrt(1 - kE2 * sin1 * sin1);
  const double t1 = tan1 * tan1;
  const double c1 = kEp2 * cos1 * cos1;
  const double r1 = kSemiMajor * (1 - kE2) / std::pow(1 - kE2 * sin1 * sin1, 1.5);
  // The offset from the central meridian relative to the radius of curvature. Both series are in
  // powers of it, so their precision drops as it grows.
  const double d = x / (n1 * kScale);
  const double lat = phi1 - (n1 * tan1 / r1) *
                                (d * d / 2 - (5 + 3 * t1 + 10 * c1 - 4 * c1 * c1 - 9 * kEp2) * std::pow(d, 4) / 24 +
                                 (61 + 90 * t1 + 298 * c1 + 45 * t1 * t1 - 252 * kEp2 - 3 * c1 * c1) * std::pow(d, 6) / 720);
  const double lon = centralMeridian(utm.zone) +
                     (d - (1 + 2 * t1 + c1) * std::pow(d, 3) / 6 +
                      (5 - 2 * c1 + 28 * t1 - 3 * c1 * c1 + 8 * kEp2 + 24 * t1 * t1) * std::pow(d, 5) / 120) /
                         cos1;
  const GeoPosition geo{degrees(lon), degrees(lat)};
  // An easting far outside the zone can drive the series beyond real degrees; such a result is
  // discarded.
  if (!std::isfinite(geo.latitude) || !std::isfinite(geo.longitude) || std::fabs(geo.latitude) > 90 ||
      std::fabs(geo.longitude) > 180)
    return std::nullopt;
  return geo;
}

std::optional<UtmPosition> geographicToUtm(const GeoPosition& geo)
{
  if (!std::isfinite(geo.latitude) || !std::isfinite(geo.longitude) || geo.latitude > kNorthernLimit ||
      geo.latitude < -80 || geo.longitude < -180 || geo.longitude > 180)
    return std::nullopt;
  UtmPosition utm;
  // Longitude 9 gives 31 + 1, zone 32. Longitude 180 would give 61 and is put in zone 60.
  utm.zone = std::min(60, static_cast<int>(std::floor((geo.longitude + 180) / 6)) + 1);
  utm.south = geo.latitude < 0;
  const double phi = radians(geo.latitude);
  const double sinp = std::sin(phi), cosp = std::cos(phi), tanp = std::tan(phi);
  const double n = kSemiMajor / std::sqrt(1 - kE2 * sinp * sinp);
  const double t = tanp * tanp;
  const double c = kEp2 * cosp * cosp;
  // The longitude difference from the central meridian, shortened by the cosine of the latitude;
  // it is the power variable of both series.
  const double a = cosp * (radians(geo.longitude) - centralMeridian(utm.zone));
  utm.easting = kFalseEasting +
                kScale * n * (a + (1 - t + c) * std::pow(a, 3) / 6 + (5 - 18 * t + t * t + 72 * c - 58 * kEp2) * std::pow(a, 5) / 120);
  utm.northing = kScale * (meridianArc(phi) + n * tanp *
                                                  (a * a / 2 + (5 - t + 9 * c + 4 * c * c) * std::pow(a, 4) / 24 +
                                                   (61 - 58 * t + t * t + 600 * c - 330 * kEp2) * std::pow(a, 6) / 720));
  // Southern northings come out negative and are shifted to positive values; utmToGeographic()
  // takes the same offset off again.
  if (utm.south)
    utm.northing += kFalseNorthingSouth;
  return utm;
}
