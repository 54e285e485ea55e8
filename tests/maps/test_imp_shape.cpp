/*
 * Runs the import of point shapefiles into the header table of a small database and reads the
 * coordinates back from the open table. The fixture makes a database with candidate coordinate
 * fields, and helpers write a shapefile with a matching attribute table. importShape opens both,
 * offers the field lists to a dialog, links attribute records to relevés and writes X and Y; the
 * dialog is replaced by a function that picks fields by the names held in the fixture. Refused
 * input must give one stop message and leave the header file byte for byte unchanged. Problems
 * with single records go to the error log while the import continues.
 */
#include "maps/imp_shape.h"

#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "../import/import_fixture.h"
#include "db_builder.h"
#include "foundation/tables/workspace.h"
#include "maps/tshapefile.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"

namespace fs = std::filesystem;

namespace {

// One point with its attribute record. The link is made by either releve or plot, depending on the
// fields chosen, and the other value may stay 0 or empty.
struct ShapePointRow
{
  double x, y;
  double releve;     // RELEVE_NR of the attribute record
  const char* plot;  // PLOT of the attribute record
};

class ImpShape : public testing::Test
{
protected:
  ImpShape()
  {
    DbDictionary dictionary = testDictionary(0);
    // X_SMALL has four positions and no decimals, too narrow for a value such as 12345. PLOT_ID is
    // an alternative to the relevé number as link.
    for (const auto& [name, type, length, decimals] :
         {std::tuple{"X_RD", 'N', 10, 2}, {"Y_RD", 'N', 10, 2}, {"PLOT_ID", 'C', 6, 0}, {"X_SMALL", 'N', 4, 0}})
      dictionary.header.push_back(makeDef(2, name, type, length, decimals));
    entry = f.make("Imp", 3, dictionary);
    // The helper opens and closes the header file by itself, so it runs before the database is
    // opened for the import.
    fillPlots();
    EXPECT_TRUE(f.open(entry));
    // The names are read when the dialog is called, so a test can change them after construction.
    // The choice is copied to offered before it is altered, which preserves the import's own
    // presets.
    importShapeDialog() = [this](ImportShapeChoice& c) {
      offered = c;
      c.xField = position(c.headerFields, xField);
      c.yField = position(c.headerFields, yField);
      c.headerLink = position(c.headerFields, headerLink);
      c.attributeLink = position(c.attributeFields, attributeLink);
      return answer;
    };
  }

  // Positions count from 1, and 0 means not chosen. A name missing from the list fails the test
  // instead of passing silently as unchosen.
  static int position(const std::vector<std::string>& names, const std::string& name)
  {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name)
        return static_cast<int>(i) + 1;
    ADD_FAILURE() << name;
    return 0;
  }

  // Gives the records P1, P2 and so on, so that a text link can address a relevé by its record
  // number.
  void fillPlots()
  {
    TableStatus status;
    auto hab = WorkArea::open(entry.folder + "qdhabita.dbf", "fill", {false, false}, status);
    ASSERT_TRUE(hab);
    for (uint32_t r = 1; r <= hab->recCount(); ++r) {
      hab->goTo(r);
      hab->putString("PLOT_ID", "P" + std::to_string(r));
    }
    hab->close();
  }

  // A point shapefile `name` with one attribute record per point.
  std::string shapefile(const std::string& name, const std::vector<ShapePointRow>& rows)
  {
    // The base name has no extension; the .shp and .dbf names are formed from it. Attribute record
    // n belongs to point n, so both files are written from the same rows in the same order.
    const std::string base = f.dir.file(name);
    TSHAPEFILE shapes;
    EXPECT_TRUE(shapes.Create(base, static_cast<long>(rows.size())));
    for (const ShapePointRow& r : rows)
      shapes.AppendPoint({r.x, r.y});
    EXPECT_TRUE(shapes.Close());
    attributes(base + ".dbf", rows);
    return base + ".shp";
  }

  // The ASSERT macros return from the function on failure, which gtest allows only in functions
  // returning void.
  static void attributes(const std::string& path, const std::vector<ShapePointRow>& rows)
  {
    ASSERT_TRUE(WorkArea::create(path, {{"PLOT", 'C', 8, 0}, {"RELEVE_NR", 'N', 6, 0}}).isOk());
    TableStatus status;
    auto table = WorkArea::open(path, "attr", {false, false}, status);
    ASSERT_TRUE(table);
    for (const ShapePointRow& r : rows) {
      table->appendBlank();
      table->putString("PLOT", r.plot);
      table->putDouble("RELEVE_NR", r.releve);
    }
    table->close();
  }

  // "releve:x:y" of every header row; a blank coordinate (no value) is empty.
  std::vector<std::string> positions() const
  {
    std::vector<std::string> rows;
    // Reads the table the import works on, and leaves its record pointer past the last row
    // visited.
    WorkArea* hab = Workspace::instance().area("hab");
    for (uint32_t r = 1; r <= hab->recCount(); ++r) {
      hab->goTo(r);
      rows.push_back(std::to_string(static_cast<long>(hab->getDouble("RELEVE_NR"))) + ":" +
                     xbaseTrim(hab->getString("X_RD")) + ":" + xbaseTrim(hab->getString("Y_RD")));
    }
    return rows;
  }

  // Cuts leading blanks only, since numbers are right-aligned in their field. A field of nothing
  // but blanks becomes empty.
  static std::string xbaseTrim(const std::string& text)
  {
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
  }

  // The relevé number is logged right-aligned in six positions, so the expected lines start with
  // blanks.
  std::vector<std::string> logged() const
  {
    std::vector<std::string> lines;
    for (const ErrorLine& l : f.log->Lines())
      lines.push_back(l.releveNr + "|" + l.message);
    return lines;
  }

  ImportFixture f;
  DbEntry entry;
  // What the import put before the user, untouched by the answers given.
  ImportShapeChoice offered;
  std::string xField = "X_RD";
  std::string yField = "Y_RD";
  std::string headerLink = "RELEVE_NR";
  std::string attributeLink = "RELEVE_NR";
  bool answer = true;
};

TEST_F(ImpShape, CoordinatesByReleveNumber)
{
  // Relevé 99 does not exist and is logged. Number 0 marks a point without a relevé and is passed
  // over in silence. The other two points are written, whatever their order in the file.
  const std::string path = shapefile(
      "pts", {{155000.25, 463000.5, 2, ""}, {1, 2, 99, ""}, {120000, 480000, 0, ""}, {100000, 400000, 3, ""}});
  f.ui.answerText(path);
  IMP_SHAPE();
  EXPECT_EQ(positions(), (std::vector<std::string>{"1::", "2:155000.25:463000.50", "3:100000.00:400000.00"}));
  EXPECT_EQ(offered.attributeFields, (std::vector<std::string>{"PLOT", "RELEVE_NR"}));
  EXPECT_EQ(offered.headerFields.front(), "RELEVE_NR");
  // No field is named for a coordinate: X and Y start unchosen.
  EXPECT_EQ(offered.xField, 0);
  EXPECT_EQ(offered.yField, 0);
  EXPECT_EQ(logged(), std::vector<std::string>{"    99|Releve not found"});
  EXPECT_EQ(f.ui.texts("wait").back(), "Importing data...");
  // The provenance of the two relevés written records the change.
  TableStatus status;
  auto admin = WorkArea::open(entry.folder + "QdAdmin.dbf", "look", {true, true}, status);
  ASSERT_TRUE(admin);
  // A filled MOD_DATE marks a changed relevé. The count of 2 shows that relevé 1, which got no
  // point, keeps its empty date.
  int modified = 0;
  for (admin->goTop(); !admin->eof(); admin->skip())
    modified += !admin->getDate("MOD_DATE").isEmpty();
  EXPECT_EQ(modified, 2);
}

TEST_F(ImpShape, LinkedByAnotherField)
{
  headerLink = "PLOT_ID";
  attributeLink = "PLOT";
  // The relevé numbers are all 0 here, so a match can come only from the text link. The row with
  // an empty PLOT is skipped without a log line, as is P9.
  const std::string path = shapefile("Plots", {{1.5, 2.5, 0, "P3"}, {7, 8, 0, "P9"}, {9, 9, 0, ""}});
  // The path keeps its case: Plots.shp is not plots.shp here.
  EXPECT_TRUE(importShape(path));
  EXPECT_EQ(positions(), (std::vector<std::string>{"1::", "2::", "3:1.50:2.50"}));
  EXPECT_TRUE(logged().empty()) << "P9 is no number above 0";
}

// The attribute table's text is read in the page its header declares (OEM
// 850 when it declares none) before it is matched with the header's OEM text.
TEST_F(ImpShape, AnAccentedLinkIsReadInTheDeclaredCodePage)
{
  headerLink = "PLOT_ID";
  attributeLink = "PLOT";
  WorkArea* hab = Workspace::instance().area("hab");
  ASSERT_TRUE(hab->lockFile().isOk());
  hab->goTo(3);
  // The literal is split because d and e are hex digits and would otherwise be taken into the
  // escape.
  hab->putString("PLOT_ID", "H\x82" "de");  // OEM 850: e acute
  ASSERT_TRUE(hab->commit().isOk());
  hab->unlock();
  // The same accented word in two encodings: E9 in the Windows code page for the marks 0x03 and
  // 0x57, and 82 in OEM 850 for 0x02 and for no mark. All four must match the one header value.
  const struct
  {
    unsigned char mark;
    const char* plot;
  } cases[] = {{0x03, "H\xE9" "de"}, {0x57, "H\xE9" "de"}, {0x02, "H\x82" "de"}, {0x00, "H\x82" "de"}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mark));
    ++n;
    // X grows with the round, from 11 to 14, so a round that fails to link cannot pass on the
    // coordinates of the one before.
    const std::string path = shapefile("accent" + std::to_string(n), {{10.0 + n, 20, 0, c.plot}});
    // The mark is set after the attribute table is written and closed, so the text bytes stay as
    // given and only their declared page changes.
    ASSERT_TRUE(markLanguageDriver(paths::replaceExtension(path, ".dbf"), c.mark));
    EXPECT_TRUE(importShape(path));
    EXPECT_EQ(positions()[2], "3:" + std::to_string(10 + n) + ".00:20.00");
  }
}

TEST_F(ImpShape, UnwritableValuesAndNullRecordsAreLogged)
{
  xField = "X_SMALL";
  // 12345 does not fit X_SMALL, and relevé 1 gets no Y either: a point is stored whole or not at
  // all. Relevé 2 shows an empty X because its 12 went to X_SMALL, while positions() reads X_RD.
  std::string path = shapefile("pts", {{12345, 1, 1, ""}, {12, 5, 2, ""}});
  EXPECT_TRUE(importShape(path));
  EXPECT_EQ(positions(), (std::vector<std::string>{"1::", "2::5.00", "3::"}));
  EXPECT_EQ(logged(), std::vector<std::string>{"     1|Error writing XY co-ordinates to the database"});
  // A null record between two points: the points after it keep their attribute records.
  xField = "X_RD";
  std::string shp = TempDir::read(path);
  // A record header of two big-endian numbers, record number 3 and a length of 2 words, followed
  // by shape type 0. The explicit length of 12 is needed because the text contains zero bytes.
  const std::string nullRecord = std::string("\0\0\0\3\0\0\0\2\0\0\0\0", 12);
  // The file header takes 100 bytes and the first point record 28, so the null record goes in at
  // 128, between the two points.
  shp = shp.substr(0, 128) + nullRecord + shp.substr(128);
  // The size is now 100 + 28 + 12 + 28 = 168 bytes, or 84 words, which fits the lowest byte of the
  // length field.
  shp[27] = static_cast<char>(shp.size() / 2);  // the file length in words, big-endian
  f.dir.write("nulls.shp", shp);
  // Pairing goes by place in the file. The null record falls to relevé 2, which is logged and
  // keeps its Y of 5.00 from the first import, and the second point goes to relevé 3.
  attributes(f.dir.file("nulls.dbf"), {{0, 0, 1, ""}, {0, 0, 2, ""}, {0, 0, 3, ""}});
  EXPECT_TRUE(importShape(f.dir.file("nulls.shp")));
  EXPECT_EQ(positions(), (std::vector<std::string>{"1:12345.00:1.00", "2::5.00", "3:12.00:5.00"}));
  EXPECT_EQ(logged().back(), "     2|No point in the Shape file for this record");
}

// X and Y start on a pair of numeric fields named for them; a text field of
// the name cannot take a coordinate, and a pair needs both.
TEST_F(ImpShape, CoordinatesPresetToFieldsNamedForThem)
{
  // X is a text field, which rules out the pair X and Y, and Y_COORD has no partner. The latitude
  // stands before the longitude in the dictionary, yet X must start on the longitude.
  DbDictionary dictionary = testDictionary(0);
  for (const auto& [name, type, length, decimals] :
       {std::tuple{"X", 'C', 6, 0}, {"Y", 'N', 10, 2}, {"LATITUDE", 'N', 11, 6}, {"LONGITUDE", 'N', 11, 6},
        {"Y_COORD", 'N', 10, 2}})
    dictionary.header.push_back(makeDef(2, name, type, length, decimals));
  DbEntry geo = f.make("Geo", 2, dictionary);
  ASSERT_TRUE(f.open(geo));
  // This database has no X_RD or Y_RD, so with the default names the dialog function would fail
  // the test.
  xField = "LONGITUDE";
  yField = "LATITUDE";
  EXPECT_TRUE(importShape(shapefile("pts", {{5.5, 52.25, 1, ""}})));
  // The positions must be above 0 before they are lowered by one to index the list.
  ASSERT_GT(offered.xField, 0);
  ASSERT_GT(offered.yField, 0);
  EXPECT_EQ(offered.headerFields[static_cast<size_t>(offered.xField - 1)], "LONGITUDE");
  EXPECT_EQ(offered.headerFields[static_cast<size_t>(offered.yField - 1)], "LATITUDE");
}

// Coordinates never go into a key field or twice into one field: the import
// stops before it writes.
TEST_F(ImpShape, KeyFieldsAndOneFieldTwiceAreRefused)
{
  const std::string path = shapefile("pts", {{52.5, 5.5, 1, ""}, {52.25, 5.25, 2, ""}});
  // Comparing the raw bytes also catches a change that leaves the visible coordinates alone.
  const std::string before = TempDir::read(entry.folder + "qdhabita.dbf");
  const struct
  {
    const char* x;
    const char* y;
    const char* stop;
  } cases[] = {
      {"RELEVE_NR", "Y_RD", "RELEVE_NR identifies the releve and cannot store a coordinate"},
      {"X_RD", "RELEVE_NR", "RELEVE_NR identifies the releve and cannot store a coordinate"},
      {"Y_RD", "Y_RD", "You may not select the same field for X and y-coordinate"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.x) + " " + c.y);
    // The messages are cleared per case, so one stop text is compared with one refusal.
    f.ui.clear();
    xField = c.x;
    yField = c.y;
    EXPECT_FALSE(importShape(path));
    EXPECT_EQ(f.ui.texts("stop"), std::vector<std::string>{c.stop});
    EXPECT_EQ(TempDir::read(entry.folder + "qdhabita.dbf"), before);
  }
  // The shapefile's work area must be closed after a refusal as well.
  EXPECT_FALSE(Workspace::instance().used("shape"));
}

TEST_F(ImpShape, FilesThatAreRefused)
{
  const std::string valid = TempDir::read(shapefile("valid", {{1, 2, 1, ""}}));
  TSHAPEFILE polygon;
  ASSERT_TRUE(polygon.Create(f.dir.file("poly"), 1, std::nullopt, TSHAPEFILE::kPolygon));
  // The ring is closed, with the last point equal to the first, as the format requires.
  polygon.AppendPolygon({0, 0, 1, 1}, {{0, 0}, {0, 1}, {1, 1}, {0, 0}});
  ASSERT_TRUE(polygon.Close());
  attributes(f.dir.file("poly.dbf"), {{0, 0, 1, ""}});
  std::string notShape = valid;
  // The first four bytes hold the file code as a big-endian number, so changing its last byte
  // spoils the signature and nothing else.
  notShape[3] = 1;
  // The cases follow the stages of opening: the attribute table, the main file, its 100-byte
  // header, the signature and the shape type. 99 bytes is one short of a header. The poly row
  // writes no files because both were made above.
  const struct
  {
    const char* name;
    std::string shp;   // empty: no main file
    bool attributes;   // an attribute table beside it
    std::string dbf;   // its bytes when not a table
    const char* stop;
  } cases[] = {
      {"noattributes", valid, false, "", "Shape not complete. Attributes file (noattributes.dbf) is missing "},
      {"badattributes", valid, false, "not a table", "Unable to open the attributes file (badattributes)"},
      {"nomain", "", true, "", "Unable to open the Shape file"},
      {"short", valid.substr(0, 99), true, "", "Unable to read the Shape file"},
      {"notshape", notShape, true, "", "Not a valid shape file"},
      {"poly", "", false, "", "This Shape file is not a point record file"},
  };
  bool dialogShown = false;
  // The assignment both records the call and returns true, so a file wrongly let through would go
  // on to the import.
  importShapeDialog() = [&dialogShown](ImportShapeChoice&) { return dialogShown = true; };
  const std::string before = TempDir::read(entry.folder + "qdhabita.dbf");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    f.ui.clear();
    if (!c.shp.empty())
      f.dir.write(std::string(c.name) + ".shp", c.shp);
    if (c.attributes)
      attributes(f.dir.file(std::string(c.name) + ".dbf"), {{0, 0, 1, ""}});
    if (!c.dbf.empty())
      f.dir.write(std::string(c.name) + ".dbf", c.dbf);
    // Which files exist depends on the case: an empty shp or dbf leaves that file unwritten.
    EXPECT_FALSE(importShape(f.dir.file(std::string(c.name) + ".shp")));
    EXPECT_EQ(f.ui.texts("stop"), std::vector<std::string>{c.stop});
  }
  EXPECT_FALSE(dialogShown);
  EXPECT_EQ(TempDir::read(entry.folder + "qdhabita.dbf"), before);
  EXPECT_FALSE(Workspace::instance().used("shape"));
}

// Every truncation of a main file is refused whole; flipped bytes never crash,
// and a file refused leaves the header table as it was.
TEST_F(ImpShape, TruncatedAndGarbledMainFiles)
{
  const std::string valid = TempDir::read(shapefile("fuzz", {{1, 2, 1, ""}, {3, 4, 2, ""}, {5, 6, 3, ""}}));
  const std::string before = TempDir::read(entry.folder + "qdhabita.dbf");
  // The valid file is 100 + 3 * 28 = 184 bytes, so lengths 0 to 183 are tried, including cuts
  // exactly between two records. The attribute table stays intact throughout.
  for (size_t length = 0; length < valid.size(); ++length) {
    SCOPED_TRACE(length);
    f.ui.clear();
    f.dir.write("fuzz.shp", valid.substr(0, length));
    EXPECT_FALSE(importShape(f.dir.file("fuzz.shp")));
    EXPECT_EQ(f.ui.texts("stop").size(), 1u);
  }
  EXPECT_EQ(TempDir::read(entry.folder + "qdhabita.dbf"), before);
  // The fixed seed gives the same damaged files on every run, so a failing round can be repeated.
  std::mt19937 random(55);
  for (int round = 0; round < 200; ++round) {
    std::string garbled = valid;
    for (int flips = 0; flips < 3; ++flips)
      garbled[random() % garbled.size()] = static_cast<char>(random());
    f.ui.clear();
    f.dir.write("fuzz.shp", garbled);
    const bool ran = importShape(f.dir.file("fuzz.shp"));
    // A damaged file may still be readable with other coordinates, so the outcome is free. The
    // rule checked is that the import returns true exactly when it gave no stop message.
    EXPECT_EQ(ran, f.ui.texts("stop").empty()) << "round " << round;
  }
}

TEST_F(ImpShape, CancelOrNoDialogWritesNothing)
{
  const std::string path = shapefile("pts", {{1, 2, 1, ""}});
  // A declined dialog and a missing dialog function both end the import before anything is
  // written.
  answer = false;
  EXPECT_FALSE(importShape(path));
  importShapeDialog() = nullptr;
  EXPECT_FALSE(importShape(path));
  EXPECT_EQ(positions(), (std::vector<std::string>{"1::", "2::", "3::"}));
  EXPECT_FALSE(Workspace::instance().used("shape"));
  // Here the question for the file name is cancelled. IMP_SHAPE then ends without a stop message,
  // since a cancel is no error.
  f.ui.answerCancel();
  IMP_SHAPE();
  EXPECT_TRUE(f.ui.texts("stop").empty());
}

} // namespace
