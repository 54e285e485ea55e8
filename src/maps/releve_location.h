#pragma once
// GETLOC: where a relevé lies on its distribution map, from the position fields of its header row.

#include <map>
#include <optional>
#include <string>

#include "maps/map_layout.h"

// The position fields of one header row; a field the table lacks stays empty.
struct HeaderPosition
{
  std::optional<std::string> blok;
  double kmX = 0;
  double kmY = 0;
  std::optional<std::string> utm;
  std::optional<std::string> latitude;
  std::optional<std::string> longitude;
};

// The UTM square table: drawing point {X, Y} of each square code.
using UtmSquares = std::map<std::string, MapPoint>;

// The quadrant key ("31UFT1") of a UTM value: its first 5 characters and the
// quadrant of the position inside the 100 km square; a value of 6 characters
// or fewer is its own key. Letters are taken as stored. Empty for an empty value.
std::string utmKey(const std::string& utm);
// A degree text "dd-mm-ss" (or "ddmmss", with "-" and "." ignored) in
// decimal degrees, without sign; a value with a decimal point is decimal
// degrees already, and its sign goes as well.
double degreesOfText(const std::string& text);

// The relevé's map position before projection: national grid km for
// "nederlnd", the UTM square's drawing point for "europe", {longitude,
// latitude} for the others; nothing when the row has no usable position
// (longitude beyond 180 or latitude beyond 90 degrees included).
std::optional<MapPoint> GETLOC(MapKind kind, const HeaderPosition& row, const UtmSquares& squares = {});
