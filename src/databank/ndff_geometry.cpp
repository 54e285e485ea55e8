/*
 * Works out where a relevé lies and writes that place as a location of the upload. Geometry takes
 * it from the shapefile texts that GetWKTs loaded into aWKTs, or through gridGeometry from the
 * relevé's own coordinates and grid code. The NdffGeometry it fills is what WithInTheNetherlands
 * checks and WriteLocation prints. lWKTFromShapefiles steers all three and has to stay the same
 * between them. CloseWKT ends the use of the shapefile texts by emptying the map and deleting the
 * file.
 */
#include "databank/tndffxml.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "databank/lvd_values.h"
#include "databank/ndff_xml.h"
#include "foundation/office/http_client.h"
#include "foundation/office/web_service.h"
#include "foundation/settings/global.h"
#include "foundation/text/text_functions.h"
#include "foundation/text/xbase_text.h"
#include "foundation/ui/ui.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"

using ndff::element;
using ndff::kLineEnd;

namespace {

// Put before a well-known text to make it EWKT, which names its reference system in front.
constexpr const char* kReferenceSystem = "SRID=28992;";
// The databank's grid squares by precision class (classes 1 to 4).
const char* const kGridSides[] = {"", "5000", "1000", "100", "10"};
// Geometry kinds by the location type the databank gives them; the later
// entries win, so a multi form is never taken for its single form.
const std::pair<const char*, int> kLocationTypes[] = {{"POINT(", 1},      {"LINESTRING(", 2},   {"POLYGON(", 3},
                                                      {"BOX(", 4},        {"MULTIPOINT(", 6},   {"MULTIPOLYGON(", 7},
                                                      {"MULTILINESTRING", 10}};
// The shapefile converter's line: code, checksum and well-known text.
constexpr size_t kWktColumns = 3;

// A column the table lacks reads as 0, which gridGeometry takes as not filled in.
double field(const WorkArea& hab, const char* name)
{
  const int at = hab.fieldIndex(name);
  return at < 0 ? 0 : hab.getDouble(at);
}

// Keeps trailing zeros, so 10 with two decimals is "10.00".
std::string fixed(double value, int decimals)
{
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// BOX((...)): the corners from the south-west one counter-clockwise back to it.
std::string box(const lvd::GridSquare& s, int decimals)
{
  const auto corner = [&](double x, double y) { return fixed(x, decimals) + " " + fixed(y, decimals); };
  return "BOX((" + corner(s.x, s.y) + "," + corner(s.x + s.width, s.y) + "," + corner(s.x + s.width, s.y + s.height) +
         "," + corner(s.x, s.y + s.height) + "," + corner(s.x, s.y) + "))";
}

// Cuts the fraction off: 154997.5 becomes "154997".
std::string whole(double value) { return std::to_string(static_cast<long long>(value)); }

} // namespace

bool TNdffXml::Geometry(const WorkArea& hab, NdffGeometry& geometry)
{
  if (!lWKTFromShapefiles)
    return gridGeometry(hab, geometry);
  const int link = hab.fieldIndex(cShapefileLinkField);
  if (cShapefileLinkField.empty() || link < 0)
    return false;
  // The keys of aWKTs are ANSI texts padded to nWidthWKTCode, so the link value must have the same
  // form: with width 6, "A12" is looked up with three blanks behind it.
  cWKTCode = xbase_text::padRight(xbase_text::trim(lvd::fieldText(hab, link)), nWidthWKTCode);
  const auto found = aWKTs.find(cWKTCode);
  if (found == aWKTs.end())
    return false;
  // WriteLocation writes a shape only while this count is 1, so it has to follow the Geometry call
  // for a relevé before Geometry picks the same shape again.
  ++found->second.selected;
  geometry.code = cWKTCode;
  geometry.plain = found->second.wkt;
  geometry.ewkt = kReferenceSystem + found->second.wkt;
  geometry.uri = cMyURI + "locations/" + found->second.checksum;
  geometry.point = true;
  return true;
}

bool TNdffXml::gridGeometry(const WorkArea& hab, NdffGeometry& geometry)
{
  const lvd::GridPosition p = lvd::completedPosition(field(hab, "KM_HOK_X"), field(hab, "KM_HOK_Y"),
                                                     lvd::optionalField(hab, "BLOK"));
  // Reached with 0, 0 when neither the coordinates nor the grid code gave a position.
  if (!(p.x > 0 && p.y > 0 && p.code.size() >= 4))
    return false;
  const int precision = RESOLUTIE(p.code, p.x, p.y);
  if (precision == 5) {
    const double length = field(hab, "LENGTH"), width = field(hab, "WIDTH"), area = field(hab, "SURF_AREA");
    // The plot is 2 by 2 m unless its size is known. Length and width count only together; without
    // a length the area is taken as a square, so 25 gives 5 by 5 m.
    double across = 2, up = 2;
    if (length > 0 && width > 0) {
      across = length;
      up = width;
    } else if (length == 0 && area > 0) {
      across = up = std::sqrt(area);
    }
    // The point is the centre of the plot: x 155000 with 5 m across starts at 154997.5. The text
    // shows that with two decimals, the URI as 154997.
    const lvd::GridSquare s{p.x - across / 2, p.y - up / 2, across, up};
    geometry.plain = box(s, 2);
    geometry.ewkt = kReferenceSystem + geometry.plain;
    geometry.uri = cMyURI + "locations/" + lvd::numberText(across, 5) + "/" + lvd::numberText(up, 5) + "/" +
                   whole(s.x) + "/" + whole(s.y);
    geometry.point = true;
    return true;
  }
  const std::optional<lvd::GridSquare> s = lvd::precisionSquare(p, precision);
  if (!s)
    return false;
  geometry.plain = box(*s, 0);
  // Classes 1 and 2 get no EWKT, and WriteLocation then writes no location: observations just
  // refer to the register's grid square by its URI.
  geometry.ewkt = precision >= 3 ? kReferenceSystem + geometry.plain : std::string();
  geometry.uri = m_settings.registerBase + "/locations/grids/rijksdriehoek/" + kGridSides[precision] + "/" +
                 whole(s->x) + "/" + whole(s->y);
  return true;
}

bool TNdffXml::WithInTheNetherlands(const NdffGeometry& geometry, long releveNr)
{
  if (lWKTFromShapefiles)
    return true;
  // box() already writes double parentheses, so changing the word alone gives a valid polygon.
  const std::string polygon = xbase_text::replaceAll(geometry.plain, "BOX(", "POLYGON(");
  const GLOBAL* g = OGLOBAL();
  const std::string address = (g ? g->Webserver() : std::string()) + "geocheck.aspx?geometrie=" +
                              percentEncoded(polygon) + "&restrictie=nederland";
  // Only "1" lets the relevé through. Any other reply, an empty one included, is logged and
  // refuses it.
  const std::string reply = Quadrell::LigtInNederland(address);
  if (reply == "1")
    return true;
  if (reply == "0")
    log(releveNr, "Opname buiten Nederland gelocaliseerd");
  else if (reply == "2")
    log(releveNr, "Ongeldige geometry");
  else if (reply == "-1")
    log(releveNr, "Server-fout tijdens controleren geometrie");
  else
    log(releveNr, "Opname niet geexporteerd; ligging niet gecontroleerd");
  return false;
}

void TNdffXml::WriteLocation(const NdffGeometry& geometry)
{
  if (lWKTFromShapefiles) {
    const auto found = aWKTs.find(geometry.code);
    if (found == aWKTs.end()) {
      ui().alert("wkt not found");
      return;
    }
    // The first relevé to pick a shape writes it; for later ones the count is 2 or more and the
    // location is already there.
    if (found->second.selected != 1)
      return;
  } else if (geometry.ewkt.empty() || aUriLocations.count(geometry.uri)) {
    return;
  }
  aUriLocations.insert(geometry.uri);
  int type = 0;
  for (const auto& [kind, number] : kLocationTypes)
    if (geometry.ewkt.find(kind) != std::string::npos)
      type = number;
  // Comes after the type is settled: as a polygon, a box would get type 3 instead of 4.
  const std::string ewkt = xbase_text::replaceAll(geometry.ewkt, "BOX(", "POLYGON(");
  // The search finds the multi forms too, since "MULTIPOINT(" contains "POINT(".
  const bool buffered = ewkt.find("LINESTRING(") != std::string::npos || ewkt.find("POINT(") != std::string::npos;
  if (!nHandleLocations.is_open())
    return;
  nHandleLocations << "  <ns:Location>" << kLineEnd << "    " << element("locationUri", geometry.uri) << kLineEnd << "    "
              << element("ewkt", ewkt) << kLineEnd << "    " << element("buffer", buffered ? "5.0" : "0.0") << kLineEnd
              << "    " << element("locationTypeUri", m_settings.registerBase + "/codes/locationtypes/" + std::to_string(type))
              << kLineEnd << "    " << ndff::nil("locationName") << kLineEnd << "  </ns:Location>" << kLineEnd;
  ++nLocations;
}

bool TNdffXml::GetWKTs()
{
  aWKTs.clear();
  std::ifstream in(paths::toDisk(cWKTFile + ".txt"), std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line))
    return false;
  // The first line holds the width of the codes. At most three digits are accepted, so the
  // conversion below cannot overflow, and 0 is refused after it.
  const std::string width = xbase_text::trim(xbase_text::replaceAll(line, "\r", ""));
  if (width.empty() || width.find_first_not_of("0123456789") != std::string::npos || width.size() > 3)
    return false;
  nWidthWKTCode = std::atoi(width.c_str());
  if (nWidthWKTCode < 1)
    return false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (xbase_text::trim(line).empty())
      continue;
    const std::vector<std::string> parts = CDADELIMIT(line, "\t");
    // One malformed line rejects the whole file, and the map is emptied so that no partial set
    // stays behind. The UTF-8 test comes before the conversion to ANSI below.
    if (parts.size() != kWktColumns || parts[0].size() > static_cast<size_t>(nWidthWKTCode) ||
        parts[1].empty() || parts[1].size() > 32 || parts[2].find('(') == std::string::npos ||
        !codepage::isUtf8(line)) {
      aWKTs.clear();
      return false;
    }
    // The count of picks starts at 0. A code that occurs twice keeps its last line.
    aWKTs[xbase_text::padRight(codepage::utf8ToAnsi(parts[0]), nWidthWKTCode)] = {parts[1], parts[2], 0};
  }
  return true;
}

void TNdffXml::CloseWKT()
{
  aWKTs.clear();
  // After this GetWKTs returns false until the file is made anew.
  std::remove(paths::toDisk(cWKTFile + ".txt").c_str());
}
