#pragma once
// Where the four known distribution maps put outline points, relevé dots and the mouse position.

#include <optional>
#include <string>

// The maps whose projection the program knows; any other name draws nothing.
enum class MapKind { Unknown, Netherlands, Europe, SouthAfrica, Greece };

// "nederlnd", "europe", "southafr" or "greece", compared in lower case.
MapKind mapKind(const std::string& name);

// A point on the drawing surface, in device pixels.
struct MapPoint
{
  double x = 0;
  double y = 0;
  bool operator==(const MapPoint&) const = default;
};

// The relevé mark: a filled square of `size` pixels whose bottom row is the dot's y.
struct DotSquare
{
  int left = 0;
  int top = 0;
  int size = 0;
  bool operator==(const DotSquare&) const = default;
};

// An outline point (X, Y of the map table) at magnification s (1 on screen).
MapPoint outlinePoint(MapKind kind, double x, double y, double s);
// A relevé's position (national grid km, UTM square drawing point, or
// longitude and latitude) at magnification s.
MapPoint relevePoint(MapKind kind, double x, double y, double s);
// The first record of the outline table that is drawn (1-based).
unsigned firstOutlineRecord(MapKind kind);
// DRAWDOT: the square of INT(7 s) pixels drawn at (x, y).
DotSquare DRAWDOT(double x, double y, double s);

// The mouse-position text at (row, column) pixels of the screen drawing;
// empty for maps that show none.
std::string SHOWPOS1(int row, int column);
std::string SHOWPOS3(int row, int column);
std::string mousePosition(MapKind kind, int row, int column);
