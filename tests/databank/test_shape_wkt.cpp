// The shapefile converter of the loader export: shapes as well-known text, the converter's file, and its reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include <shapefil.h>

#include "../exchange/xml_checks.h"
#include "databank/shape_wkt.h"
#include "ndff_fixture.h"

namespace fs = std::filesystem;

namespace {

// Test input for one record: the vertices in x and y, and the text of its CODE field. Points and
// null shapes leave parts empty.
struct Shape
{
  int type;
  std::vector<int> parts;  // first vertex of each part
  std::vector<double> x, y;
  std::string code;
};

// A shapefile of `type` with a CODE field; `shapes` of other types come out as null shapes.
std::string writeShapefile(const std::string& base, int type, const std::vector<Shape>& shapes)
{
  SHPHandle shp = SHPCreate(base.c_str(), type);
  DBFHandle dbf = DBFCreate(base.c_str());
  DBFAddField(dbf, "CODE", FTString, 10, 0);
  for (size_t i = 0; i < shapes.size(); ++i) {
    const Shape& s = shapes[i];
    // A null shape has no vertices and is made by the simple call. For the other shapes the part
    // list and the coordinate arrays are handed over with their sizes, so x and y must be equally
    // long.
    SHPObject* o = s.type == SHPT_NULL
                       ? SHPCreateSimpleObject(SHPT_NULL, 0, nullptr, nullptr, nullptr)
                       : SHPCreateObject(s.type, -1, static_cast<int>(s.parts.size()), s.parts.data(), nullptr,
                                         static_cast<int>(s.x.size()), s.x.data(), s.y.data(), nullptr, nullptr);
    SHPWriteObject(shp, -1, o);
    SHPDestroyObject(o);
    // A shape and its code are tied only by position: the shape is appended as number i and its
    // code goes in row i. Null shapes get a row too, or later codes would shift.
    DBFWriteStringAttribute(dbf, static_cast<int>(i), 0, s.code.c_str());
  }
  // Closing completes the headers of both files, so it must happen before a test reads them.
  SHPClose(shp);
  DBFClose(dbf);
  return base + ".shp";
}

// A clockwise square (an outer ring) and a counter-clockwise one (a hole).
Shape square(double x, double y, double side, bool clockwise, const std::string& code)
{
  // One part with five vertices, since a ring repeats its first vertex at the end.
  Shape s{SHPT_POLYGON, {0}, {}, {}, code};
  if (clockwise) {
    s.x = {x, x, x + side, x + side, x};
    s.y = {y, y + side, y + side, y, y};
  } else {
    s.x = {x, x + side, x + side, x, x};
    s.y = {y, y, y + side, y + side, y};
  }
  return s;
}

// Puts b behind a as a second part that starts where the vertices of a end, at 5 for a square.
// Both must have a single part, because only these two starts are recorded.
Shape joined(const Shape& a, const Shape& b, const std::string& code)
{
  Shape s{a.type, {0, static_cast<int>(a.x.size())}, a.x, a.y, code};
  s.x.insert(s.x.end(), b.x.begin(), b.x.end());
  s.y.insert(s.y.end(), b.y.begin(), b.y.end());
  return s;
}

TEST(ShapeWkt, EachKindOfShapeBecomesItsWellKnownText)
{
  TempDir dir;
  const Shape outer = square(100, 200, 10, true, "");
  const Shape hole = square(102, 202, 2, false, "");
  struct Case
  {
    int type;
    std::vector<Shape> shapes;
    std::vector<std::pair<std::string, std::string>> expected;
  };
  // A second ring that runs counter-clockwise inside the first becomes a hole of the same polygon;
  // a clockwise one elsewhere becomes a polygon of its own. A line with one part is a LINESTRING,
  // with two a MULTILINESTRING: starts 0 and 2 split four vertices into two pairs.
  const Case cases[] = {
      {SHPT_POLYGON,
       {outer, joined(outer, hole, "P2"), joined(outer, square(300, 300, 5, true, ""), "P3")},
       {{"P2", "POLYGON((100 200,100 210,110 210,110 200,100 200),(102 202,104 202,104 204,102 204,102 202))"},
        {"P3", "MULTIPOLYGON(((100 200,100 210,110 210,110 200,100 200)),((300 300,300 305,305 305,305 300,300 300)))"}}},
      {SHPT_POINT,
       {{SHPT_POINT, {}, {155123.5}, {463456.25}, "A1"}, {SHPT_NULL, {}, {}, {}, "N1"}},
       {{"A1", "POINT(155123.5 463456.25)"}}},
      {SHPT_MULTIPOINT, {{SHPT_MULTIPOINT, {}, {1, 2}, {3, 4}, "M1"}}, {{"M1", "MULTIPOINT(1 3,2 4)"}}},
      {SHPT_ARC,
       {{SHPT_ARC, {0}, {1, 2}, {3, 4}, "L1"}, {SHPT_ARC, {0, 2}, {1, 2, 5, 6}, {3, 4, 7, 8}, "L2"}},
       {{"L1", "LINESTRING(1 3,2 4)"}, {"L2", "MULTILINESTRING((1 3,2 4),(5 7,6 8))"}}},
  };
  // Numbers the file names so that each case has its own shapefile. The last check relies on
  // shapes1 being the polygon file.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::string shp = writeShapefile(dir.file("shapes" + std::to_string(++n)), c.type, c.shapes);
    std::vector<std::pair<std::string, std::string>> shapes;
    std::string error;
    ASSERT_TRUE(shape_wkt::read(shp, "CODE", shapes, &error)) << error;
    // The first polygon has no code and is left out, as is the null shape.
    EXPECT_EQ(shapes, c.expected);
  }
  EXPECT_EQ(shape_wkt::fields(dir.file("shapes1.shp")), std::vector<std::string>{"CODE"});
}

TEST(ShapeWkt, TheConvertersFileHoldsTheWidthChecksumsAndTexts)
{
  TempDir dir;
  const std::string shp = writeShapefile(dir.file("areas"), SHPT_POLYGON,
                                         {square(100, 200, 10, true, "A1"), square(300, 300, 5, true, "LONGCODE")});
  ASSERT_TRUE(shape_wkt::write(shp, "CODE", dir.file("quadrell_wkt.txt")));
  const std::string a = "POLYGON((100 200,100 210,110 210,110 200,100 200))";
  const std::string b = "POLYGON((300 300,300 305,305 305,305 300,300 300))";
  // The first line is the length of the longest code, 8 for LONGCODE. Codes are not padded in the
  // file: A1 is followed directly by its tab.
  EXPECT_EQ(TempDir::read(dir.file("quadrell_wkt.txt")),
            "8\r\nA1\t" + shape_wkt::md5(a) + "\t" + a + "\r\nLONGCODE\t" + shape_wkt::md5(b) + "\t" + b + "\r\n");
  // The well-known digest of the empty text checks md5 by itself, since the expected file above is
  // built with the same function.
  EXPECT_EQ(shape_wkt::md5(""), "d41d8cd98f00b204e9800998ecf8427e");
  std::string error;
  // A missing field and a missing shapefile both have to fail before the output is created, as the
  // last check of this test shows.
  EXPECT_FALSE(shape_wkt::write(shp, "NAME", dir.file("other.txt"), &error));
  EXPECT_EQ(error, "The shapefile has no field NAME");
  EXPECT_FALSE(shape_wkt::write(dir.file("missing.shp"), "CODE", dir.file("other.txt"), &error));
  EXPECT_FALSE(fs::exists(dir.file("other.txt")));
}

// Adds nothing to NdffTest; it gives the shape tests a suite name of their own.
class NdffShapes : public NdffTest
{
};

// Every cut of a valid file and bytes changed at random: read or refused, never a crash, nothing kept from a refused file.
TEST_F(NdffShapes, AGarbledConvertersFileIsRefusedWhole)
{
  // One writer reads all inputs in turn, so a refused file must also clear the shapes that an
  // earlier accepted file left in aWKTs.
  TNdffXml writer(out, "http://codes.test/contacts/kelmora", settings);
  // The width 4 is larger than the two-character codes, so an accepted file also shows that the
  // reader brings its codes to the stated width.
  const std::string valid = "4\r\nA1\t0cc175b9c0f1b6a831c399e269772661\tPOLYGON((1 2,3 4,5 6,1 2))\r\n"
                            "B2\t92eb5ffee6ae2fec3ad71c777531578f\tPOINT(1 2)\r\n";
  std::vector<std::string> inputs;
  for (size_t cut = 0; cut < valid.size(); ++cut)
    inputs.push_back(valid.substr(0, cut));
  // A fixed seed gives the same 200 garbled files in each run, so a failure can be repeated.
  std::mt19937 random(53);
  for (int flip = 0; flip < 200; ++flip) {
    std::string garbled = valid;
    garbled[random() % garbled.size()] = static_cast<char>(random() % 256);
    inputs.push_back(garbled);
  }
  for (const std::string& text : inputs) {
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before GetWKTs opens the file.
    std::ofstream(writer.cWKTFile + ".txt", std::ios::binary | std::ios::trunc) << text;
    // Either outcome is allowed, as a cut after a complete line or a changed digit may still read
    // well. What counts is that an accepted file has whole entries and a refused one leaves none.
    if (writer.GetWKTs()) {
      for (const auto& [code, shape] : writer.aWKTs) {
        EXPECT_EQ(code.size(), static_cast<size_t>(writer.nWidthWKTCode));
        EXPECT_FALSE(shape.checksum.empty());
        EXPECT_NE(shape.wkt.find('('), std::string::npos);
      }
    } else {
      EXPECT_TRUE(writer.aWKTs.empty());
    }
  }
  // After all the refusals the same writer must still read a good file. CloseWKT then removes the
  // converter's file from disk.
  std::ofstream(writer.cWKTFile + ".txt", std::ios::binary | std::ios::trunc) << valid;
  ASSERT_TRUE(writer.GetWKTs());
  EXPECT_EQ(writer.aWKTs.size(), 2u);
  writer.CloseWKT();
  EXPECT_FALSE(fs::exists(writer.cWKTFile + ".txt"));
}


TEST_F(NdffShapes, RelevesTakeTheirGeometryFromTheShapeOfTheirCode)
{
  const Shape outer = square(155000, 463000, 100, true, "");
  const std::string shp =
      writeShapefile(dir.file("plots"), SHPT_POLYGON,
                     {square(155000, 463000, 100, true, "A1"), joined(outer, square(155020, 463020, 10, false, ""), "B2")});
  // The header has no coordinates at all, so a geometry can only come from the shape named in
  // PLOT_ID. Relevés 1 and 2 share A1, B2 is a polygon with a hole, and ZZ has no shape.
  database("Heide", {{"PLOT_ID", 'C', 6, 0}},
           {{1, {{1, "3"}}, "02", {{"PLOT_ID", "A1"}, {"DATE", "20240501"}}},
            {2, {{2, "1"}}, "02", {{"PLOT_ID", "A1"}, {"DATE", "20240502"}}},
            {3, {{4, "+"}}, "02", {{"PLOT_ID", "B2"}, {"DATE", "20240503"}}},
            {4, {{4, "+"}}, "02", {{"PLOT_ID", "ZZ"}, {"DATE", "20240504"}}}});
  writeProvenance("Heide", {{1, guid(1)}, {2, guid(2)}, {3, guid(3)}, {4, guid(4)}});
  TNdffXml writer(out, "http://codes.test/contacts/kelmora", settings);
  // The converter's file has to be in place, under the name the writer expects, before GetWKTs
  // reads it; Export then finds the shapes in memory.
  ASSERT_TRUE(shape_wkt::write(shp, "CODE", writer.cWKTFile + ".txt"));
  ASSERT_TRUE(writer.LoadSpecies());
  ASSERT_TRUE(writer.GetWKTs());
  SilentMeter meter;
  ASSERT_TRUE(writer.Export(meter, true, "PLOT_ID"));
  for (const char* name : {"qdexport00003.xml", "qdexport00004.xml", "qdexport00005.xml"}) {
    SCOPED_TRACE(name);
    expectGolden(outFile(name), std::string("shapes/") + name);
    EXPECT_TRUE(xmllintAccepts(out + name));
  }
  EXPECT_EQ(logged(), std::vector<std::string>{"     4|Opname niet geexporteerd; geometrie ontbreekt"});
  // The count is 2 because relevés 1 and 2 both took this shape.
  EXPECT_EQ(writer.aWKTs.at("A1").selected, 2);
  // Geometries of the converter are not checked by the location service.
  EXPECT_TRUE(service->requests().empty());
  // Without the link field in the header table no relevé has a geometry.
  log.CloseDatabase();
  // A second folder keeps this run apart from the files compared above. SOIL is not a field of the
  // header table, so all four relevés are refused, and the reopened log holds those four messages
  // without the one from the first run.
  TNdffXml other(dir.path() + "out2/", "http://codes.test/contacts/kelmora", settings);
  fs::create_directories(dir.path() + "out2/");
  ASSERT_TRUE(other.LoadSpecies());
  ASSERT_TRUE(other.GetWKTs());
  ASSERT_TRUE(other.Export(meter, true, "SOIL"));
  EXPECT_EQ(logged().size(), 4u);
}

} // namespace
