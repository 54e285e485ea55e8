#pragma once
// TSHAPEFILE: the main file (.shp), index file (.shx) and projection file (.prj) of a point or polygon shapefile.

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// {xmin, ymin, xmax, ymax}.
using ShapeExtent = std::array<double, 4>;
using ShapePoint = std::pair<double, double>;

class TSHAPEFILE
{
public:
  // Shape types of the file header and records.
  static constexpr int32_t kPoint = 1;
  static constexpr int32_t kPolygon = 5;
  // The extent written at creation when none is given: x 0 to 280000, y
  // 190000 to 620000 (the second and fourth values are the y bounds in either order).
  static constexpr ShapeExtent kDefaultExtent = {0, 620000, 280000, 190000};
  // The geographic projections the exports write.
  static const char* const kWgs84;
  static const char* const kGcsWgs1984;

  TSHAPEFILE() = default;
  ~TSHAPEFILE();
  TSHAPEFILE(const TSHAPEFILE&) = delete;
  TSHAPEFILE& operator=(const TSHAPEFILE&) = delete;

  // Creates `path` + ".shp" and ".shx" with their headers; false when either
  // could not be created (neither is then left open).
  bool Create(const std::string& path, long records, const std::optional<ShapeExtent>& extent = std::nullopt,
              int32_t shapeType = kPoint);
  void UpdateExtent(double xmin, double ymin, double xmax, double ymax);
  bool AppendPoint(const ShapePoint& point);
  // One polygon of one ring; `box` is its {xmin, ymin, xmax, ymax} as given.
  bool AppendPolygon(const ShapeExtent& box, const std::vector<ShapePoint>& points);
  // Writes the file lengths and the extent into both headers and closes the
  // files; false when a write failed anywhere since Create.
  bool Close();
  // Writes `path` + ".prj" holding `wkt` without a line end.
  bool WriteWGS84Projection(const char* wkt = kWgs84) const;

  long nRecord = 0;
  int32_t nShapeType = kPoint;
  std::optional<ShapeExtent> aExtent;
  std::string cFile;

private:
  // The 100-byte header: file code, length in 16-bit words, version, type and box.
  bool Writeheader(std::FILE* file, int32_t words, const ShapeExtent& box);
  bool appendRecord(const std::string& content);

  // The open .shp and .shx files.
  std::FILE* nHandleShp = nullptr;
  std::FILE* nHandleShx = nullptr;
  bool m_failed = false;
};
