#pragma once
// Conversions between UTM grid coordinates and geographic longitude and latitude on the WGS 84 ellipsoid.

#include <optional>
#include <string>

struct UtmPosition
{
  int zone = 0;        // 1 to 60
  bool south = false;  // southern hemisphere (false northing of 10,000 km)
  double easting = 0;  // metres
  double northing = 0; // metres
  // False for a zone given without its band letter: `south` is then only a
  // guess, and a northing that only a southern zone has decides.
  bool hemisphereKnown = true;
};

struct GeoPosition
{
  double longitude = 0;  // decimal degrees, east positive
  double latitude = 0;   // decimal degrees, north positive
};

// The zone of a UTM zone text: its number, followed by an optional latitude
// band letter (C to M south, N to X north); nullopt when it is no zone.
// Without the letter the zone is northern until its northing says otherwise.
std::optional<UtmPosition> utmZone(const std::string& text);
// The band letter of a latitude (C to X); 'Z' outside -80 to 84 degrees.
char utmBand(double latitude);

// Nullopt for a zone outside 1 to 60 or a position that cannot be converted:
// one whose longitude or latitude falls beyond +-180 or +-90. A zone whose
// hemisphere is not known is southern when the northing lies beyond that of
// 84 degrees north, where the northern zones end.
std::optional<GeoPosition> utmToGeographic(const UtmPosition& utm);
// The position in its own zone; nullopt for latitudes beyond 84 N or 80 S.
std::optional<UtmPosition> geographicToUtm(const GeoPosition& geo);
