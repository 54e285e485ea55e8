#include "releves/releve_tools.h"

#include <gtest/gtest.h>

#include "databases/database_windows.h"
#include "databases/opendatabase.h"
#include "db_builder.h"
#include "foundation/tables/opendbase.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

// Known databases built on disk; finding a relevé may open them.
class ReleveSearch : public ::testing::Test
{
protected:
  void SetUp() override
  {
    retryTiming() = {1, 1, 1, 1};
    databaseWindows().showBrowse = [this] { ++browses; };
  }
  void TearDown() override
  {
    CLOSEDATABASE();
    Workspace::instance().closeAll();
    databaseWindows() = {};
    retryTiming() = {};
  }
  // A database of relevés 1 and 2 whose relevé 2 is renumbered to `second`;
  // its known range of present numbers is {1, `range`}.
  DbEntry known(const std::string& name, long second, long range)
  {
    DbEntry e;
    e.name = name;
    e.area = "P";
    e.speciesList = "Floraned";
    e.folder = env.access.cLocQdDir + codepage::lower(name) + "/";
    dir.write(e.folder.substr(dir.path().size()) + "keep", "");
    buildDatabase(e.folder, testDictionary(), 2, 1);
    TableStatus status;
    for (const char* table : {"qdhabita.dbf", "qdabund.dbf", "remarks.dbf"}) {
      auto t = WorkArea::open(e.folder + table, "renumber", {false, false}, status);
      for (t->goTop(); !t->eof(); t->skip())
        if (t->getDouble("RELEVE_NR") == 2) {
          t->putDouble("RELEVE_NR", static_cast<double>(second));
          t->commit();
        }
    }
    auto hab = WorkArea::open(e.folder + "qdhabita.dbf", "blok", {false, false}, status);
    hab->goTop();
    hab->putString("BLOK", codepage::ansiToOem("K\xe4rnten"));
    hab->commit();
    e.firstReleve = 1;
    e.lastReleve = range;
    env.global.aDbfNames.push_back(e);
    return e;
  }
  void openAlone(DbEntry entry)
  {
    ASSERT_TRUE(OPENDATABASE_(entry));
    env.global.aDbfSels = {entry};
  }
  long currentReleve() const
  {
    WorkArea* hab = Workspace::instance().area("hab");
    return hab && !hab->eof() ? static_cast<long>(hab->getDouble("RELEVE_NR")) : -1;
  }
  std::string openName() const { return env.global.aDbfSels.size() == 1 ? env.global.aDbfSels[0].name : "?"; }

  TempDir dir;
  TestUi ui;
  DbEnvironment env{dir.path(), testDictionary()};
  int browses = 0;
};

} // namespace

TEST_F(ReleveSearch, NumberFoundInTheOpenDatabaseOrInAnotherKnownOne)
{
  const DbEntry heide = known("Heide", 2, 2);
  known("Duinen", 1234, 1234);
  openAlone(heide);
  EXPECT_TRUE(searchReleveNumber(2));
  EXPECT_EQ(currentReleve(), 2);
  EXPECT_EQ(browses, 0) << "found where it was";

  EXPECT_TRUE(searchReleveNumber(1234));
  EXPECT_EQ(openName(), "Duinen");
  EXPECT_EQ(currentReleve(), 1234);
  EXPECT_EQ(browses, 1);
  EXPECT_TRUE(ui.texts("alert").empty());
}

TEST_F(ReleveSearch, NumberFoundNowhereLeavesTheEarlierDatabaseOpen)
{
  const DbEntry heide = known("Heide", 2, 2);
  known("Duinen", 3, 9999);  // its range holds 5555, its table does not
  known("Moeras", 4, 9999);
  openAlone(heide);
  EXPECT_FALSE(searchReleveNumber(5555));
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Releve 5555 not found"});
  EXPECT_EQ(openName(), "Heide");
  EXPECT_TRUE(Workspace::instance().used("hab"));
  EXPECT_EQ(codepage::upper(Workspace::instance().area("hab")->path()), codepage::upper(heide.folder + "qdhabita.dbf"));

  // The next database whose range holds the number is tried after a miss.
  ui.clear();
  EXPECT_TRUE(searchReleveNumber(4));
  EXPECT_EQ(openName(), "Moeras");
  EXPECT_EQ(currentReleve(), 4);
}

TEST_F(ReleveSearch, HeaderValueWithAccentsIsFound)
{
  const DbEntry heide = known("Heide", 2, 2);
  openAlone(heide);
  WorkArea* hab = Workspace::instance().area("hab");
  const int blok = hab->fieldIndex("BLOK") + 1;
  hab->goBottom();
  EXPECT_TRUE(searchHeaderValue(blok, "K\xe4rnten "));
  EXPECT_EQ(currentReleve(), 1);
  hab->goBottom();
  const long before = currentReleve();
  EXPECT_FALSE(searchHeaderValue(blok, "Karnten"));
  EXPECT_EQ(currentReleve(), before) << "a miss keeps the row";
}

TEST_F(ReleveSearch, ConversionRowDeletesInEveryOpenDatabase)
{
  const DbEntry heide = known("Heide", 2, 2);
  const DbEntry duinen = known("Duinen", 3, 3);
  env.global.aDbfSels = {heide, duinen};
  const std::string conv = dir.path() + "conv.dbf";
  WorkArea::create(conv, {{"OLD_NR", 'N', 5, 0}, {"NEW_NR", 'N', 5, 0}});
  {
    TableStatus status;
    auto rows = WorkArea::open(conv, "fill_conv", {false, false}, status);
    rows->appendBlank();
    rows->putDouble("OLD_NR", 100);
    rows->putDouble("NEW_NR", -1);
    rows->commit();
  }
  EXPECT_EQ(REPLACESPECIES_(false, 0, 0, 0, 0, conv, "", ""), 4);
  EXPECT_EQ(env.global.aDbfSels.size(), 2u) << "both databases stay the open ones";
  for (const DbEntry& db : {heide, duinen}) {
    TableStatus status;
    auto abu = WorkArea::open(db.folder + "qdabund.dbf", "check", {true, true}, status);
    ASSERT_TRUE(abu);
    long live = 0;
    for (abu->goTop(); !abu->eof(); abu->skip())
      live += abu->deleted() ? 0 : 1;
    EXPECT_EQ(live, 0) << db.name;
  }
}
