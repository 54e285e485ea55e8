/*
 * Reads a shapefile with shapelib and turns its shapes into well-known text. read() pairs shape i
 * with record i of the attribute table, takes the code from the record and the text from wktOf(),
 * which handles each geometry kind with the helpers above it. write() puts the pairs of read()
 * into a tab-separated file with an MD5 per text. Failures go through fail() into an optional
 * error text.
 */
#include "databank/shape_wkt.h"

#include <cstdio>
#include <memory>

#include <openssl/evp.h>
#include <shapefil.h>

#include "databank/lvd_values.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"

namespace shape_wkt {

namespace {

// The three deleters let the early returns of read() and fields() release shapelib's handles and
// objects.
struct ShpCloser
{
  void operator()(SHPInfo* h) const { SHPClose(h); }
};
struct DbfCloser
{
  void operator()(DBFInfo* h) const { DBFClose(h); }
};
struct ObjectDeleter
{
  void operator()(SHPObject* o) const { SHPDestroyObject(o); }
};
using Shp = std::unique_ptr<SHPInfo, ShpCloser>;
using Dbf = std::unique_ptr<DBFInfo, DbfCloser>;
using Object = std::unique_ptr<SHPObject, ObjectDeleter>;

// shapelib's file calls with its messages kept off the console: each failure is reported by the caller.
SAHooks* quietHooks()
{
  // Built on the first call and static, so the returned pointer stays valid.
  static SAHooks hooks = [] {
    SAHooks h;
    SASetupDefaultHooks(&h);
    h.Error = [](const char*) {};
    return h;
  }();
  return &hooks;
}

Shp openShp(const std::string& path) { return Shp(SHPOpenLL(paths::toDisk(path).c_str(), "rb", quietHooks())); }

Dbf openDbf(const std::string& shpPath)
{
  return Dbf(DBFOpenLL(paths::toDisk(paths::replaceExtension(shpPath, ".dbf")).c_str(), "rb", quietHooks()));
}

// Returns false so that callers can report and leave in one statement; `error` may be null.
bool fail(std::string* error, const std::string& text)
{
  if (error)
    *error = text;
  return false;
}

std::string point(const SHPObject& o, int i)
{
  return lvd::numberText(o.padfX[i], 3) + " " + lvd::numberText(o.padfY[i], 3);
}

// The vertices of part `p` as "x y,x y,...".
std::string partText(const SHPObject& o, int p)
{
  // A part ends where the next one starts, the last at the end of the vertices. With starts 0 and
  // 5 and 9 vertices, part 0 is 0 to 4 and part 1 is 5 to 8.
  const int first = o.panPartStart[p];
  const int last = p + 1 < o.nParts ? o.panPartStart[p + 1] : o.nVertices;
  std::string text;
  for (int i = first; i < last; ++i)
    text += (i > first ? "," : "") + point(o, i);
  return text;
}

// Twice the signed area of a ring: negative for a clockwise ring, which
// shapefiles use for outer rings (holes go counter-clockwise).
double signedArea(const SHPObject& o, int p)
{
  const int first = o.panPartStart[p];
  const int last = p + 1 < o.nParts ? o.panPartStart[p + 1] : o.nVertices;
  // The sum of cross products along the ring. The clockwise square 0 0, 0 1, 1 1, 1 0, 0 0 gives 0
  // - 1 - 1 + 0 = -2. There is no step from the last vertex to the first, so the ring must repeat
  // its first vertex at the end.
  double area = 0;
  for (int i = first; i + 1 < last; ++i)
    area += o.padfX[i] * o.padfY[i + 1] - o.padfX[i + 1] * o.padfY[i];
  return area;
}

std::string polygonText(const SHPObject& o)
{
  // Each outer ring starts a polygon; the holes after it belong to it.
  std::vector<std::string> polygons;
  for (int p = 0; p < o.nParts; ++p) {
    const std::string ring = "(" + partText(o, p) + ")";
    // The first ring opens a polygon whatever its direction, as there is nothing yet to add a hole
    // to. Rings outer A, hole B, outer C give "(A),(B)" and "(C)", and so
    // MULTIPOLYGON(((A),(B)),((C))).
    if (polygons.empty() || signedArea(o, p) < 0)
      polygons.push_back(ring);
    else
      polygons.back() += "," + ring;
  }
  if (polygons.size() == 1)
    return "POLYGON(" + polygons.front() + ")";
  std::string text;
  for (const std::string& polygon : polygons)
    text += (text.empty() ? "(" : ",(") + polygon + ")";
  return "MULTIPOLYGON(" + text + ")";
}

// The text of a shape; empty for a kind the loader does not take.
std::string wktOf(const SHPObject& o)
{
  // The Z and M kinds are taken as well, but only their x and y are written.
  switch (o.nSHPType) {
  case SHPT_POINT:
  case SHPT_POINTZ:
  case SHPT_POINTM:
    return "POINT(" + point(o, 0) + ")";
  case SHPT_MULTIPOINT:
  case SHPT_MULTIPOINTZ:
  case SHPT_MULTIPOINTM: {
    std::string text;
    for (int i = 0; i < o.nVertices; ++i)
      text += (i ? "," : "") + point(o, i);
    return "MULTIPOINT(" + text + ")";
  }
  case SHPT_ARC:
  case SHPT_ARCZ:
  case SHPT_ARCM: {
    // One part gives a plain LINESTRING; the multi form puts each part in its own parentheses.
    if (o.nParts == 1)
      return "LINESTRING(" + partText(o, 0) + ")";
    std::string text;
    for (int p = 0; p < o.nParts; ++p)
      text += (p ? ",(" : "(") + partText(o, p) + ")";
    return "MULTILINESTRING(" + text + ")";
  }
  case SHPT_POLYGON:
  case SHPT_POLYGONZ:
  case SHPT_POLYGONM:
    return polygonText(o);
  default:
    return {};
  }
}

// A code on one line, in UTF-8: tabs and line breaks become blanks.
std::string codeText(const std::string& raw)
{
  std::string code = xbase_text::trim(raw);
  for (char& c : code)
    if (c == '\t' || c == '\r' || c == '\n')
      c = ' ';
  // Text that is already valid UTF-8 is kept, as converting it again would garble it; anything
  // else is taken as ANSI.
  return codepage::isUtf8(code) ? code : codepage::ansiToUtf8(code);
}

} // namespace

std::vector<std::string> fields(const std::string& shpPath, std::string* error)
{
  std::vector<std::string> names;
  const Dbf dbf = openDbf(shpPath);
  if (!dbf) {
    fail(error, "The attribute table of " + shpPath + " cannot be read");
    return names;
  }
  for (int i = 0; i < DBFGetFieldCount(dbf.get()); ++i) {
    // Room for the longest name shapelib gives, plus the terminator.
    char name[XBASE_FLDNAME_LEN_READ + 1] = {};
    DBFGetFieldInfo(dbf.get(), i, name, nullptr, nullptr);
    names.push_back(name);
  }
  return names;
}

bool read(const std::string& shpPath, const std::string& codeField,
          std::vector<std::pair<std::string, std::string>>& shapes, std::string* error)
{
  // Emptied before anything can fail. If a later shape fails, those read before it stay in the
  // list.
  shapes.clear();
  const Shp shp = openShp(shpPath);
  const Dbf dbf = openDbf(shpPath);
  if (!shp || !dbf)
    return fail(error, "The shapefile " + shpPath + " cannot be read");
  const int field = DBFGetFieldIndex(dbf.get(), codeField.c_str());
  if (field < 0)
    return fail(error, "The shapefile has no field " + codeField);
  int count = 0, type = 0;
  SHPGetInfo(shp.get(), &count, &type, nullptr, nullptr);
  // Shapes and records are matched by position, so each shape needs a record; surplus records are
  // ignored.
  if (count > DBFGetRecordCount(dbf.get()))
    return fail(error, "The attribute table of " + shpPath + " is shorter than the shapefile");
  for (int i = 0; i < count; ++i) {
    const Object shape(SHPReadObject(shp.get(), i));
    if (!shape)
      return fail(error, "Shape " + std::to_string(i + 1) + " of " + shpPath + " cannot be read");
    const std::string code = codeText(DBFReadStringAttribute(dbf.get(), i, field));
    // Tested before the kind, so an empty shape, or one of an unsupported kind without a code, is
    // passed over instead of ending the read.
    if (shape->nSHPType == SHPT_NULL || shape->nVertices == 0 || code.empty())
      continue;
    const std::string wkt = wktOf(*shape);
    if (wkt.empty())
      return fail(error, "Shape " + std::to_string(i + 1) + " of " + shpPath + " is of a kind the databank does not take");
    shapes.emplace_back(code, wkt);
  }
  return true;
}

std::string md5(const std::string& text)
{
  // Large enough for any digest of the library; MD5 sets length to 16, which gives 32 digits.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
  std::string hex;
  // Two digits and the terminator; the padding turns 10 into "0a".
  char byte[3];
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(byte, sizeof byte, "%02x", digest[i]);
    hex += byte;
  }
  return hex;
}

bool write(const std::string& shpPath, const std::string& codeField, const std::string& target, std::string* error)
{
  std::vector<std::pair<std::string, std::string>> shapes;
  if (!read(shpPath, codeField, shapes, error))
    return false;
  // Measured in ANSI, where an accented letter such as é takes one byte instead of the two of
  // UTF-8. The width is 1 when there are no shapes.
  size_t width = 1;
  for (const auto& [code, wkt] : shapes)
    width = std::max(width, codepage::utf8ToAnsi(code).size());
  std::string text = std::to_string(width) + "\r\n";
  for (const auto& [code, wkt] : shapes)
    text += code + "\t" + md5(wkt) + "\t" + wkt + "\r\n";
  const std::string temporary = target + ".part";
  std::FILE* out = std::fopen(paths::toDisk(temporary).c_str(), "wb");
  const bool written = out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
  // Closed even after a short write. Its result counts too, because buffered data may reach the
  // disk, and fail, only here.
  const bool closed = out && std::fclose(out) == 0;
  // The target is replaced only after a complete write, so a failed write leaves an earlier file
  // untouched and only the temporary one is removed.
  if (!written || !closed || std::rename(paths::toDisk(temporary).c_str(), paths::toDisk(target).c_str()) != 0) {
    std::remove(paths::toDisk(temporary).c_str());
    return fail(error, "Unable to create '" + target + "'");
  }
  return true;
}

} // namespace shape_wkt
