/*
 * Checks how import codes are looked up and dispatched: first the reader table itself, then what
 * IMPORT_ shows for codes that lead to no importer, and how far a run gets before it asks for a
 * file or is refused. The fixture opens a database before each dispatch test. Answers are queued
 * in ui before the call that uses them, and what was shown is read back from ui afterwards.
 */
#include "import_front/import.h"

#include <set>

#include <gtest/gtest.h>

#include "foundation/tables/workspace.h"
#include "import_fixture.h"
#include "import_front/import_readers.h"
#include "platform/table/work_area.h"

namespace {

class ImportDispatch : public ::testing::Test, public ImportFixture
{
protected:
  void SetUp() override
  {
    heide = make("Heide", 2, dictionary);
    ASSERT_TRUE(open(heide));
  }
  DbEntry heide;
};

TEST(ImportReaders, CodesAreSortedUniqueAndFoundByNumber)
{
  std::set<int> seen;
  int last = 0;
  for (const ImportReaderEntry& e : import_readers::table()) {
    // Strictly greater, starting from 0, proves that codes are positive, ascending and without
    // duplicates.
    EXPECT_GT(e.nCode, last);
    last = e.nCode;
    EXPECT_EQ(import_readers::find(e.nCode), &e);
  }
  for (int absent : {0, 2, 5, 9, 18})
    EXPECT_EQ(import_readers::find(absent), nullptr) << absent;
  EXPECT_STREQ(import_readers::find(13)->importer, "IMP_XML");
}

TEST_F(ImportDispatch, CodesWithoutAnImporterSayWhy)
{
  const struct
  {
    int code;
    const char* kind;
    const char* text;  // empty: nothing is shown
  } cases[] = {
      {6, "alert", "Under construction"},
      {5, "", ""},
      {9, "", ""},
      {0, "", ""},
      {18, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // Without this, the alert of code 6 would still be listed when code 5 expects nothing.
    ui.clear();
    IMPORT_(c.code);
    if (*c.text)
      EXPECT_EQ(ui.texts(c.kind), std::vector<std::string>{c.text});
    else
      EXPECT_TRUE(ui.shown().empty()) << ui.shown().front().text;
  }
}

// The XY import asks for its shapefile first; Cancel ends it.
TEST_F(ImportDispatch, ShapefileImportAsksForItsFile)
{
  ui.clear();
  ui.answerCancel();
  IMPORT_(12);
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_EQ(ui.shown()[0].kind, "file");
  EXPECT_EQ(ui.shown()[0].title, "Select file to import");
  EXPECT_EQ(ui.shown()[0].text.rfind("Shape file (*.shp) |*.shp|", 0), 0u);
}

TEST_F(ImportDispatch, NoEditRightStopsBeforeTheImporter)
{
  env.access.nLevel = 4;  // a guest
  bool cleared = false;
  import_front::clearClipboard() = [&] { cleared = true; };
  IMPORT_(13);
  // The hook refers to a local variable, so it is emptied before the test ends.
  import_front::clearClipboard() = {};
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"You have NO permission to import data into the database HEIDE"});
  EXPECT_FALSE(cleared);
  EXPECT_TRUE(ui.texts("file").empty()) << "no file was asked for";
}

} // namespace
