/*
 * Exports the selected relevés as rectangles in longitude and latitude, sized by the grid of their
 * country, with a species count per relevé. One walk over the selection fills the attribute table
 * and a list of cells side by side. writeCells then turns that list into polygons in the same
 * order, because a shapefile ties a shape to its table row by position only. The output is
 * committed last, so a cancelled or failed run returns an empty path.
 */
#include <optional>

#include "foundation/log/errors.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "maps/exp_shapefile.h"
#include "maps/map_output.h"
#include "maps/shapefile_output.h"
#include "maps/tshapefile.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "releves/releve_species.h"
#include "releves/selection_walker.h"

namespace {

using map_output::fieldText;

const std::vector<DbfField> kCellFields = {{"ID", 'N', 6, 0}, {"RELEVE_NR", 'N', 6, 0}, {"NR_OF_SPEC", 'N', 4, 0}};

// Half the width and height of a cell in degrees: the atlas cells of the
// countries in kWideCells, else the national cells (halved for a quadrant).
constexpr const char* kWideCells = "DK DU";
// A full cell is twice these values: 1/6 by 0.1 degree here, 0.146183 by 0.086967 for the national
// cells.
constexpr double kWideHalfWidth = 1.0 / 12;
constexpr double kWideHalfHeight = 0.05;
constexpr double kHalfWidth = 0.0730915;
constexpr double kHalfHeight = 0.0434835;

struct Cell
{
  double longitude = 0;
  double latitude = 0;
  std::string country;
  std::string gridCode;
  bool quadrant = false;
  long releveNr = 0;
};

// {xmin, ymin, xmax, ymax} of a cell; nothing for a quadrant code that names no quarter.
std::optional<ShapeExtent> cellBox(const Cell& c)
{
  // The test for an empty country is needed because find returns 0 for an empty text, which would
  // make such a cell wide.
  const bool wide = !c.country.empty() && std::string(kWideCells).find(c.country) != std::string::npos;
  double w = wide ? kWideHalfWidth : kHalfWidth, h = wide ? kWideHalfHeight : kHalfHeight;
  // An NL quadrant is centred on its own position, so the box only shrinks around it.
  if (c.country == "NL" && c.quadrant) {
    w /= 2;
    h /= 2;
  }
  const double lon = c.longitude, lat = c.latitude;
  // A DU position is the centre of the whole cell, and the fifth character of the code picks the
  // quarter. Position 10, 50 with '2' gives 10 to 10.0833 by 50 to 50.05. A code of fewer than
  // five characters gives no box.
  if (c.country == "DU" && c.quadrant) {
    switch (c.gridCode.size() >= 5 ? c.gridCode[4] : ' ') {
    case '1': return ShapeExtent{lon - w, lat, lon, lat + h};
    case '2': return ShapeExtent{lon, lat, lon + w, lat + h};
    case '3': return ShapeExtent{lon - w, lat - h, lon, lat};
    case '4': return ShapeExtent{lon, lat - h, lon + w, lat};
    default: return std::nullopt;
    }
  }
  return ShapeExtent{lon - w, lat - h, lon + w, lat + h};
}

// The ring of a box, clockwise as the outer ring of a polygon is.
std::vector<ShapePoint> ringOf(const ShapeExtent& b)
{
  // The first corner is repeated to close the ring: {0, 0, 2, 1} gives (0,0), (0,1), (2,1), (2,0),
  // (0,0).
  return {{b[0], b[1]}, {b[0], b[3]}, {b[2], b[3]}, {b[2], b[1]}, {b[0], b[1]}};
}

bool writeCells(Meter& progress, ShapefileOutput& output, const std::vector<Cell>& cells)
{
  progress.setText("Writing data to Shapefile...");
  progress.setTotal(static_cast<long>(cells.size()));
  TSHAPEFILE shapes;
  if (!shapes.Create(output.asidePath(), static_cast<long>(cells.size()), std::nullopt, TSHAPEFILE::kPolygon)) {
    ui().stop("Unable to create Shapefile!");
    return false;
  }
  ErrorBatch log;
  bool alerted = false;
  long done = 0;
  for (const Cell& c : cells) {
    if (progress.cancelled())
      return false;
    std::optional<ShapeExtent> box = cellBox(c);
    if (!box) {
      // The whole cell stands in for a quarter the code does not name.
      if (!alerted)
        ui().alert("Fout DU quadrant");
      alerted = true;
      // The dialog appears once per run, but each such cell gets its own log line.
      log.write(ReleveSpecies::key(c.releveNr), "Fout DU quadrant: " + c.gridCode);
      // With the quadrant flag off cellBox has no empty result, so the box can be dereferenced
      // below.
      box = cellBox({c.longitude, c.latitude, c.country, c.gridCode, false, c.releveNr});
    }
    shapes.AppendPolygon(*box, ringOf(*box));
    progress.set(++done);
  }
  if (!shapes.Close() || !shapes.WriteWGS84Projection(TSHAPEFILE::kGcsWgs1984)) {
    ui().stop("Unable to create Shapefile!");
    return false;
  }
  return true;
}

} // namespace

std::string EXP_RIDOZIZEZ(Meter& progress, const ShapefileOptions& options)
{
  ShapefileOutput output(options.folder, options.file);
  progress.setText("Collecting data...");
  if (!output.checkTarget() || !output.createTable(kCellFields))
    return {};
  std::vector<Cell> cells;
  SelectionWalker walker(&progress);
  const bool completed = walker.walk([&](const SelectedReleve& row, const DbEntry&, bool) {
    if (!map_output::seekHeader(row.releveNr))
      return;
    const WorkArea& hab = *map_output::header();
    if (!map_output::filled(hab, "LONGITUDE") || !map_output::filled(hab, "LATITUDE"))
      return;
    const std::string lon = fieldText(hab, "LONGITUDE"), lat = fieldText(hab, "LATITUDE");
    long species = 0;
    if (WorkArea* abu = Workspace::instance().area("abu")) {
      // The order groups the records of a relevé, so the count can stop at the first record with
      // another key.
      abu->setOrder("releve_nr");
      const std::string key = ReleveSpecies::key(row.releveNr);
      abu->seek(key);
      for (bool on = abu->found(); on && !abu->eof() && abu->getString("RELEVE_NR") == key; abu->skip())
        ++species;
    }
    WorkArea& table = output.table();
    table.appendBlank();
    // The cell is pushed after its row is written, so size + 1 numbers the rows from 1 in step
    // with the polygons.
    table.putDouble("ID", static_cast<double>(cells.size() + 1));
    table.putDouble("RELEVE_NR", static_cast<double>(row.releveNr));
    table.putDouble("NR_OF_SPEC", static_cast<double>(species));
    table.commit();
    // Country and UURHOK are put in upper case because cellBox and the "J" test compare exact
    // capitals.
    cells.push_back({xbase_text::val(lon), xbase_text::val(lat), codepage::upper(fieldText(hab, "COUNTRY")),
                     fieldText(hab, "GRIDCODE"), codepage::upper(fieldText(hab, "UURHOK")) == "J", row.releveNr});
  });
  if (!completed || !writeCells(progress, output, cells) || !output.commit(true))
    return {};
  return output.target() + ".shp";
}
