#include "maps/coordinate_conversions.h"

#include <cmath>
#include <memory>

#include <proj.h>

#include "foundation/ui/ui.h"
#include "foundation/dictionary/utm_conversion.h"

namespace {

// The national grid with its datum shift from WGS 84.
const char* const kGeographic = "EPSG:4326";
const char* const kNationalGrid = "EPSG:28992";

struct ProjDeleter
{
  void operator()(PJ_CONTEXT* c) const { proj_context_destroy(c); }
  void operator()(PJ* p) const { proj_destroy(p); }
};

// One transformation for the run: building it reads the projection database.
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
    if (raw)
      m_transform.reset(proj_normalize_for_visualization(m_context.get(), raw.get()));
  }
  bool toGrid(double longitude, double latitude, double& x, double& y) const
  {
    if (!m_transform || !std::isfinite(longitude) || !std::isfinite(latitude) || std::fabs(latitude) > 90 ||
        std::fabs(longitude) > 180)
      return false;
    const PJ_COORD out = proj_trans(m_transform.get(), PJ_FWD, proj_coord(longitude, latitude, 0, 0));
    if (!std::isfinite(out.xy.x) || !std::isfinite(out.xy.y) || out.xy.x == HUGE_VAL)
      return false;
    x = out.xy.x;
    y = out.xy.y;
    return true;
  }

private:
  std::unique_ptr<PJ_CONTEXT, ProjDeleter> m_context;
  std::unique_ptr<PJ, ProjDeleter> m_transform;
};

const GridTransform& gridTransform()
{
  static const GridTransform transform;
  return transform;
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

void UTMXYTOLNGLAT(double x, double y, const std::string& zone, double& longitude, double& latitude)
{
  longitude = 0;
  latitude = 0;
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
  const std::optional<UtmPosition> utm = geographicToUtm({longitude, latitude});
  if (!utm)
    return;
  x = utm->easting;
  y = utm->northing;
  zone = std::to_string(utm->zone);
}
