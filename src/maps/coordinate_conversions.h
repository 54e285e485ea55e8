#pragma once
// LONGLATRDEX, UTMXYTOLNGLAT and LNGLATTOUTMXY: geographic positions to and from the national grid and UTM.

#include <string>
#include <utility>

// National-grid {x, y} in metres of a longitude and latitude (WGS 84), by
// the coordinate library; {0, 0} after the alert "Error" when it cannot convert.
std::pair<double, double> LONGLATRDEX(double longitude, double latitude);
// The same without the alert: false when the position cannot be converted.
bool longLatToNationalGrid(double longitude, double latitude, double& x, double& y);

// Longitude and latitude of a UTM position in `zone` ("31", "31U"); both
// stay 0 when it cannot be converted.
void UTMXYTOLNGLAT(double x, double y, const std::string& zone, double& longitude, double& latitude);
// The UTM zone and position of a longitude and latitude; x and y stay 0 and
// the zone unchanged when it cannot be converted.
void LNGLATTOUTMXY(double longitude, double latitude, std::string& zone, double& x, double& y);
