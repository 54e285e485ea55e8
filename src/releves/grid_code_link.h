#pragma once
// The atlas grid code of the national grid (BLOK) and geographic positions for the imports and exports that sit beside the maps; the maps install it at start-up.

#include <functional>
#include <optional>
#include <string>
#include <utility>

struct GridCodeLink
{
  // The code of a position in km; empty when not installed.
  std::function<std::string(double xKm, double yKm)> codeOf;
  // The south-west corner (km) of the square a code names; nothing when it names none.
  std::function<std::optional<std::pair<double, double>>(const std::string& code)> cornerOf;
  // {longitude, latitude} of a national-grid position in metres.
  std::function<std::pair<double, double>(double xMetres, double yMetres)> longLatOf;

  std::string code(double xKm, double yKm) const { return codeOf ? codeOf(xKm, yKm) : std::string(); }
  std::optional<std::pair<double, double>> corner(const std::string& code) const
  {
    return cornerOf ? cornerOf(code) : std::nullopt;
  }
  // {0, 0} when not installed.
  std::pair<double, double> longLat(double xMetres, double yMetres) const
  {
    return longLatOf ? longLatOf(xMetres, yMetres) : std::pair<double, double>{0, 0};
  }
};

GridCodeLink& gridCodeLink();
