#pragma once
// AMERS_UTM: a national grid position as a UTM zone, 100 km square letters and the position within the square.

#include <string>

// The UTM position of national grid (x, y) km; false when it lies outside
// the squares the grid's area covers.
struct UtmSquare
{
  std::string zone;     // "31" or "32"
  std::string letters;  // column and row letter of the 100 km square
  double easting = 0;   // km within the square
  double northing = 0;
  // The square lies in the column beyond the zone's usual six degrees
  // (zone 31 east of 6 degrees, zone 32 west of 6 degrees).
  bool beyondZone = false;
};

// 0 on success, -1 when the position lies outside the lettered squares.
int AMERS_UTM(double x, double y, UtmSquare& square);

// The 15-character UTM square code of national grid (x, y) km: zone, band
// "U", the square's letters and the position in metres within the square,
// five digits each ("31UFT6339881194"); empty outside the lettered squares.
std::string utmSquareCode(double x, double y);
