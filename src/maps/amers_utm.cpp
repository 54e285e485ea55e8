#include "maps/amers_utm.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The affine fit of each zone: N0, E0, A, B, C, D.
struct ZoneFit
{
  double n0, e0, a, b, c, d;
};

constexpr ZoneFit kZone31 = {5781779, 595072, 0.999255, -0.03309, -0.06, -0.19};
constexpr ZoneFit kZone32 = {5790890, 184864, 0.99947, 0.05023, -0.078, 0.294};

// Column letters by INT(easting / 100 km). Each zone keeps its own letters,
// also in the column beyond its six degrees, so that a position near the
// zone border lands in its own square.
char columnLetter(bool zone31, long column, bool& beyond)
{
  beyond = (zone31 && column == 7) || (!zone31 && column == 2);
  if (zone31)
    return column == 5 ? 'E' : column == 6 ? 'F' : column == 7 ? 'G' : 0;
  return column == 2 ? 'K' : column == 3 ? 'L' : 0;
}

char rowLetter(bool zone31, long row)
{
  if (row < 56 || row > 59)
    return 0;
  return (zone31 ? "STUV" : "BCDE")[row - 56];
}

} // namespace

int AMERS_UTM(double x, double y, UtmSquare& square)
{
  // Far outside the grid (or no number at all) no square is lettered.
  constexpr double kFar = 1e5;
  if (!(std::fabs(x) < kFar && std::fabs(y) < kFar))
    return -1;
  const bool zone31 = x < (y - 23801.939) / (-118.53448);
  const ZoneFit& f = zone31 ? kZone31 : kZone32;
  const double X = 1000 * x, Y = 1000 * y;
  const double dY = Y - 465832.6, dX = X - 86725.5;
  const double p = (dY * (Y - 577404.3) - dX * (X - 119438.5)) * 1e-8;
  const double q = (dY * (X - 119438.5) + dX * (Y - 577404.3)) * 1e-8;
  const double n = (f.n0 + f.a * dY - f.b * dX + f.c * p - f.d * q) / 1000;
  const double e = (f.e0 + f.a * dX + f.b * dY + f.c * q + f.d * p) / 1000;
  bool beyond = false;
  const char column = columnLetter(zone31, static_cast<long>(std::floor(e / 100)), beyond);
  const char row = rowLetter(zone31, static_cast<long>(std::floor(n / 100)));
  if (!column || !row)
    return -1;
  square.zone = zone31 ? "31" : "32";
  square.letters = std::string(1, column) + row;
  square.easting = e - 100 * std::floor(e / 100);
  square.northing = n - 100 * std::floor(n / 100);
  square.beyondZone = beyond;
  return 0;
}

namespace {

// Metres within the square as five digits; a position that rounds to the
// square's far edge stays on its last metre.
std::string fiveDigits(double km)
{
  const long metres = std::min(99999L, std::max(0L, std::lround(km * 1000)));
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%05ld", metres);
  return buffer;
}

} // namespace

std::string utmSquareCode(double x, double y)
{
  UtmSquare square;
  if (AMERS_UTM(x, y, square) != 0)
    return {};
  return square.zone + "U" + square.letters + fiveDigits(square.easting) + fiveDigits(square.northing);
}
