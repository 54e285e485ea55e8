/*
 * Runs the conversion on a database of three relevés and checks the header table, the closing
 * message and the administration table. positioned() builds the database, with or without the
 * field UTM, and fills it through a work area of its own that is closed before the test opens the
 * entry. CONVERT2UTM() takes no arguments, so it depends on the database that is open at the time.
 */
#include "maps/convert2utm.h"

#include <cstring>

#include <gtest/gtest.h>

#include "../import/import_fixture.h"
#include "foundation/tables/workspace.h"
#include "platform/table/work_area.h"

namespace {

// Relevé 1 lies in square 31UFT, 2 has no position and keeps its code, 3 lies south of the squares.
DbEntry positioned(ImportFixture& f, bool withUtm)
{
  DbDictionary dictionary = testDictionary(0);
  if (withUtm)
    dictionary.header.push_back(makeDef(2, "UTM", 'C', 15));
  DbEntry entry = f.make("Grid", 3, dictionary);
  TableStatus status;
  auto hab = WorkArea::open(entry.folder + "qdhabita.dbf", "fill", {false, false}, status);
  const double km[][2] = {{155, 463}, {0, 0}, {155, 50}};
  for (uint32_t r = 1; r <= 3; ++r) {
    hab->goTo(r);
    hab->putDouble("KM_HOK_X", km[r - 1][0]);
    hab->putDouble("KM_HOK_Y", km[r - 1][1]);
    if (withUtm)
      hab->putString("UTM", "old");
  }
  hab->close();
  return entry;
}

TEST(Convert2Utm, EveryRowOfTheHeaderTable)
{
  ImportFixture f;
  DbEntry entry = positioned(f, true);
  ASSERT_TRUE(f.open(entry));
  WorkArea* hab = Workspace::instance().area("hab");
  // A record in the middle, so that a conversion which stopped at either end of the table would be
  // noticed.
  hab->goTo(2);
  CONVERT2UTM();
  EXPECT_EQ(hab->recno(), 2u) << "back on the former record";
  EXPECT_EQ(f.ui.texts("alert"), std::vector<std::string>{"Ready"});
  const char* expected[] = {"31UFT6339881194", "old", ""};
  for (uint32_t r = 1; r <= 3; ++r) {
    hab->goTo(r);
    // Values come back at the full field width of 15: "old" is followed by 12 blanks, and relevé 3
    // has lost its old code and holds blanks only.
    EXPECT_EQ(hab->getString("UTM"), std::string(expected[r - 1]) + std::string(15 - std::strlen(expected[r - 1]), ' '));
  }
  // The two changed relevés have their provenance updated.
  TableStatus status;
  auto admin = WorkArea::open(entry.folder + "QdAdmin.dbf", "look", {true, true}, status);
  ASSERT_TRUE(admin);
  std::vector<long> modified;
  // MOD_DATE is empty in the new database, so a date marks a relevé the conversion touched.
  for (admin->goTop(); !admin->eof(); admin->skip())
    if (!admin->getDate("MOD_DATE").isEmpty())
      modified.push_back(static_cast<long>(admin->getDouble("RELEVE_NR")));
  EXPECT_EQ(modified, (std::vector<long>{1, 3}));
}

TEST(Convert2Utm, RequiredFields)
{
  ImportFixture f;
  // Only UTM is lacking here, yet the message names all three required fields.
  DbEntry entry = positioned(f, false);
  ASSERT_TRUE(f.open(entry));
  CONVERT2UTM();
  EXPECT_EQ(f.ui.texts("alert"), std::vector<std::string>{"Required fields not in database (KM_HOK_X, KM_HOK_Y, UTM)"});
}

} // namespace
