/*
 * Tests the jobs that work on map data: one has PostGIS measure soil areas within kilometre
 * squares and writes the shares to a table, the other reads shapefiles and writes their positions
 * to a workbook. The first needs the shared PostgreSQL server to be ready and a spatial database
 * created and filled before the job gets the connection text. The second needs no server, but the
 * shapefile must be closed before the job opens it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include <shapefil.h>

#include "foundation/office/sheet_reader.h"
#include "jobs_fixture.h"
#include "maintenance_jobs/maintenance_jobs.h"
#include "maps/national_grid.h"
#include "postgres_server.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace fs = std::filesystem;
using S = std::string;

namespace {

// The program's private PostgreSQL, started at first use.
PostgresServer& server() { return sharedPostgresServer(); }

// A rectangle in the national grid (metres) as PostGIS text.
S box(double x0, double y0, double x1, double y1)
{
  // The cast drops any fraction, so the corners are written as whole metres.
  const auto n = [](double v) { return std::to_string(static_cast<long>(v)); };
  // The ring ends on its first corner, as PostGIS demands of a polygon, and its reference system
  // number must match that of the geometry column.
  return "ST_GeomFromText('POLYGON((" + n(x0) + " " + n(y0) + "," + n(x1) + " " + n(y0) + "," + n(x1) + " " + n(y1) +
         "," + n(x0) + " " + n(y1) + "," + n(x0) + " " + n(y0) + "))', 28992)";
}

TEST(SpatialJobs, SoilSharesOfEachKilometreSquareComeFromPostgis)
{
  ASSERT_TRUE(server().ready()) << server().error();
  ASSERT_TRUE(server().createSpatialDatabase("soils")) << server().error();
  // A square whose code has a leading zero that the table's number drops.
  const S code = "052314";
  // The corner comes in kilometres, while the geometries are in metres.
  const std::optional<GridPoint> corner = UH2AMERSFRT(code);
  ASSERT_TRUE(corner);
  const double x = corner->x * 1000, y = corner->y * 1000;
  // The square is 1,000,000 m2. Zn21 reaches beyond it, but 500 x 1000 m lie inside, which is 50
  // %. Hn23 has two pieces, 250,000 and 50,000 m2, which must be added up to 30 %. The vWp share
  // rounds to 0 and Far lies outside, so neither gets a row.
  const S sql = "CREATE TABLE kmhokcode (kmhok integer);"
                "INSERT INTO kmhokcode VALUES (52314);"
                "CREATE TABLE bodem50 (eerste_bod text, geom geometry(Polygon, 28992));"
                "INSERT INTO bodem50 VALUES "
                "('Zn21', " + box(x - 500, y - 500, x + 500, y + 1500) + "),"   // the left half
                "('Hn23', " + box(x + 500, y, x + 1000, y + 500) + "),"        // a quarter
                "('Hn23', " + box(x + 500, y + 500, x + 600, y + 1000) + "),"  // 5 % more of it
                "('vWp', " + box(x + 999, y + 999, x + 1040, y + 1040) + "),"  // 1 m2: 0 %
                "('Far', " + box(x + 5000, y, x + 6000, y + 1000) + ")";
  ASSERT_TRUE(server().run("soils", sql)) << server().error();
  TempDir dir;
  const S out = dir.file("kmhok.dbf");
  const JobResult result = runMaintenanceJob("KMHOK_BODEMTYPE", {server().connectionText("soils"), out});
  ASSERT_TRUE(result.ok) << result.message;
  const auto rows = jobs_fixture::rows(out);
  ASSERT_EQ(rows.size(), 2u);
  const auto xText = std::to_string(static_cast<long>(x)), yText = std::to_string(static_cast<long>(y));
  EXPECT_EQ(rows[0], (std::map<S, S>{{"KMHOK", code}, {"X", xText}, {"Y", yText}, {"EERSTE_BOD", "Hn23"}, {"AANDEEL", "30"}}));
  EXPECT_EQ(rows[1], (std::map<S, S>{{"KMHOK", code}, {"X", xText}, {"Y", yText}, {"EERSTE_BOD", "Zn21"}, {"AANDEEL", "50"}}));
  // No working copy may stay beside the finished table.
  EXPECT_FALSE(fs::exists(dir.file("kmhok_new.dbf")));
  // No server: nothing is written.
  const S none = dir.file("none.dbf");
  EXPECT_FALSE(runMaintenanceJob("KMHOK_BODEMTYPE", {"host=" + dir.path() + " port=1 dbname=x", none}).ok);
  EXPECT_FALSE(fs::exists(none));
}

TEST(SpatialJobs, ShapeExtentsGoIntoAWorkbookBesideEachShapefile)
{
  TempDir dir;
  TestUi ui;
  SHPHandle shapes = SHPCreate(dir.file("plots").c_str(), SHPT_POLYGON);
  ASSERT_NE(shapes, nullptr);
  const struct
  {
    double x0, y0, x1, y1;
  } boxes[] = {{155000.7, 463000.25, 155100, 463100}, {-10.5, 20.125, 30, 40}};
  for (const auto& b : boxes) {
    double xs[] = {b.x0, b.x1, b.x1, b.x0, b.x0};
    double ys[] = {b.y0, b.y0, b.y1, b.y1, b.y0};
    SHPObject* shape = SHPCreateSimpleObject(SHPT_POLYGON, 5, xs, ys, nullptr);
    // Shape number -1 appends a new shape to the file.
    SHPWriteObject(shapes, -1, shape);
    SHPDestroyObject(shape);
  }
  // Closing writes the final headers; until then the files on disk are not complete.
  SHPClose(shapes);
  ASSERT_TRUE(runMaintenanceJob("KLUSJE", {dir.path()}).ok);
  const SheetRead read = readSheet(dir.file("plots.xlsx"));
  ASSERT_TRUE(read.ok) << read.error;
  const Sheet& sheet = read.sheet;
  // A heading row and one row for each of the two shapes.
  ASSERT_EQ(sheet.rows(), 3);
  EXPECT_EQ(sheet.cell(1, 1).text, "X");
  EXPECT_EQ(sheet.cell(1, 2).text, "Y");
  // The left edge as a whole number, the bottom as it is.
  EXPECT_EQ(sheet.cell(2, 1).number, 155000);
  EXPECT_DOUBLE_EQ(sheet.cell(2, 2).number, 463000.25);
  // The fraction is cut off towards zero: -10.5 gives -10, where rounding down would give -11.
  EXPECT_EQ(sheet.cell(3, 1).number, -10);
  EXPECT_DOUBLE_EQ(sheet.cell(3, 2).number, 20.125);
  EXPECT_TRUE(ui.shown().empty());
}

} // namespace
