/*
 * Two separate jobs on spatial data. One goes through a folder's shapefiles in name order and
 * writes a workbook of shape corners beside each. The other reads the square codes from PostGIS,
 * asks for each square how much of it every soil type covers, and writes the rounded percentages
 * to a table built aside. A failing query carries its message up through the fill function, and
 * the table is then not put in place.
 */
#include "maintenance_jobs/spatial_jobs.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include <libpq-fe.h>
#include <shapefil.h>

#include "foundation/office/write2excel.h"
#include "foundation/text/xbase_text.h"
#include "maps/national_grid.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"

namespace fs = std::filesystem;
using namespace jobs;

namespace {

// Kilometre squares of the national grid, in metres, and their area.
constexpr double kSquareMetres = 1000;
// Divides a covered area in square metres into a share: 250000 gives 25 %.
constexpr double kSquareArea = 1000000;
constexpr int kSquareCodeWidth = 6;

// Each soil type of bodem50 whose polygons meet the square at ($1, $2) with
// the area they cover in it (spatial reference 28992, the national grid).
const char* const kSoilShares =
    "SELECT eerste_bod, SUM(ST_Area(ST_Intersection(b.geom, square.geom))) "
    "FROM bodem50 AS b, (SELECT ST_MakeEnvelope($1::float8, $2::float8, $1::float8 + 1000, $2::float8 + 1000, 28992) "
    "AS geom) AS square WHERE ST_Intersects(b.geom, square.geom) GROUP BY eerste_bod ORDER BY eerste_bod";

// Lets unique_ptr close the connection on every way out. libpq wants PQfinish also after a failed
// attempt to connect.
struct Connection
{
  void operator()(PGconn* c) const { PQfinish(c); }
};
struct Result
{
  void operator()(PGresult* r) const { PQclear(r); }
};
using Rows = std::unique_ptr<PGresult, Result>;

// Covers a missing result as well as a failed query. A query that finds no rows still counts as
// fine.
bool fine(const Rows& rows) { return rows && PQresultStatus(rows.get()) == PGRES_TUPLES_OK; }

// Restores a code to six characters, as "12345" to "012345"; a longer code stays as it is.
std::string padded(std::string code)
{
  code = xbase_text::trim(code);
  return code.size() < kSquareCodeWidth ? std::string(kSquareCodeWidth - code.size(), '0') + code : code;
}

bool extents(const fs::path& shapefile, std::string& error)
{
  SHPHandle shapes = SHPOpen(shapefile.string().c_str(), "rb");
  if (!shapes) {
    error = "Unable to read " + shapefile.string();
    return false;
  }
  int count = 0, type = 0;
  SHPGetInfo(shapes, &count, &type, nullptr, nullptr);
  std::string text = "X\tY\r\n";
  // Shapes that cannot be read are left out, so a workbook may have fewer rows than the shapefile
  // has shapes.
  for (int i = 0; i < count; ++i) {
    if (SHPObject* shape = SHPReadObject(shapes, i)) {
      // The cast cuts the left side's decimals off and does not round: 1234.9 becomes 1234. The
      // bottom keeps six decimals.
      text += std::to_string(static_cast<long>(shape->dfXMin)) + "\t" + xbase_text::numberText(shape->dfYMin, 6) + "\r\n";
      SHPDestroyObject(shape);
    }
  }
  SHPClose(shapes);
  fs::path workbook = shapefile;
  workbook.replace_extension(".xlsx");
  if (!WRITE2EXCEL(workbook.string(), text, false, false)) {
    error = "Unable to write " + workbook.string();
    return false;
  }
  return true;
}

// The rows of one square: its code, position and each soil type's share above 0 %.
bool squareRows(PGconn* connection, const std::string& code, WorkArea& out, std::string& error)
{
  // A code that gives no grid position is passed over without error, so one odd code does not stop
  // the whole run.
  const std::optional<GridPoint> corner = UH2AMERSFRT(code);
  if (!corner)
    return true;
  // The corner is in kilometres and the query wants metres: 155 is sent as "155000".
  const std::string x = xbase_text::numberText(corner->x * kSquareMetres, 0);
  const std::string y = xbase_text::numberText(corner->y * kSquareMetres, 0);
  const char* values[] = {x.c_str(), y.c_str()};
  // No parameter types are given; the float8 casts in the query settle them. The last 0 asks for
  // results as text, which the strtod below relies on.
  const Rows shares(PQexecParams(connection, kSoilShares, 2, nullptr, values, nullptr, nullptr, 0));
  if (!fine(shares)) {
    error = PQerrorMessage(connection);
    return false;
  }
  for (int r = 0; r < PQntuples(shares.get()); ++r) {
    // Rounded to whole percents: 5000 square metres is 0.5 % and becomes 1, while 4999 becomes 0
    // and gets no row. The shares of a square need not add up to 100; three soils of a third each
    // give 99.
    const long share = std::lround(std::strtod(PQgetvalue(shares.get(), r, 1), nullptr) * 100 / kSquareArea);
    if (share <= 0)
      continue;
    out.appendBlank();
    put(out, "KMHOK", code);
    put(out, "X", corner->x * kSquareMetres);
    put(out, "Y", corner->y * kSquareMetres);
    put(out, "EERSTE_BOD", std::string(PQgetvalue(shares.get(), r, 0)));
    put(out, "AANDEEL", static_cast<double>(share));
    out.commit();
  }
  return true;
}

} // namespace

JobResult KLUSJE(const JobArguments& args)
{
  if (args.empty())
    return JobResult::failed("Missing folder");
  std::vector<fs::path> shapefiles;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(args[0], error))
    if (entry.is_regular_file() && codepage::lower(entry.path().extension().string()) == ".shp")
      shapefiles.push_back(entry.path());
  // A directory is listed in no fixed order; sorting makes the order of work, and so the first
  // failure reported, the same each time.
  std::sort(shapefiles.begin(), shapefiles.end());
  // The first failure ends the job; workbooks already written stay.
  for (const fs::path& shapefile : shapefiles) {
    std::string failure;
    if (!extents(shapefile, failure))
      return JobResult::failed(failure);
  }
  return JobResult::done("Klaar");
}

JobResult KMHOK_BODEMTYPE(const JobArguments& args)
{
  if (args.size() < 2)
    return JobResult::failed("Missing connection or output table");
  std::unique_ptr<PGconn, Connection> connection(PQconnectdb(args[0].c_str()));
  if (PQstatus(connection.get()) != CONNECTION_OK)
    return JobResult::failed(std::string("No connection: ") + PQerrorMessage(connection.get()));
  // The full result is held in memory, so the connection is free for the query of each square.
  // Only the first column is used, as the square's code.
  const Rows squares(PQexec(connection.get(), "SELECT * FROM kmhokcode"));
  if (!fine(squares))
    return JobResult::failed(PQerrorMessage(connection.get()));
  // X and Y hold metres up to 999999, and AANDEEL has just room for 100.
  const std::vector<DbfField> fields = {{"KMHOK", 'C', 6, 0}, {"X", 'N', 6, 0}, {"Y", 'N', 6, 0},
                                        {"EERSTE_BOD", 'C', 12, 0}, {"AANDEEL", 'N', 3, 0}};
  std::string error;
  // Returning false from the fill function makes buildAside give up, with `failure` as the reason.
  const bool built = buildAside(args[1], fields, [&](WorkArea& out, std::string& failure) {
    for (int r = 0; r < PQntuples(squares.get()); ++r)
      if (!squareRows(connection.get(), padded(PQgetvalue(squares.get(), r, 0)), out, failure))
        return false;
    return true;
  }, error);
  return built ? JobResult::done("Klaar") : JobResult::failed(error);
}
