/*
 * Checks the opening and closing of a database. OPENDATABASE_ first needs a species list, then
 * opens the three tables and the provenance table, and on the way builds missing indexes, converts
 * older layouts and finishes an interrupted table swap. The tests damage or age a freshly built
 * database, open it and look at the Workspace areas, the files and the messages. A failed open
 * must leave no table open, and a read-only open must leave the files as they are.
 */
#include "databases/opendatabase.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <set>

#include "db_builder.h"
#include "foundation/settings/access.h"
#include "foundation/tables/db_settings.h"
#include "foundation/log/errors.h"
#include "foundation/settings/global.h"
#include "foundation/tables/opendbase.h"
#include "platform/table/table_swap.h"
#include "foundation/tables/workspace.h"
#include "platform/table/work_area.h"
#include "databases/tadmin.h"
#include "database_test.h"

namespace {

class OpenDatabase : public DatabaseTest
{
public:
  // The members are public because one test reaches them through an OpenDatabase reference inside
  // lambdas; protected access from the derived test class would not compile there. The 1 adds one
  // extra header field to the 36 standard ones, which gives the 37 expected below.
  OpenDatabase() : DatabaseTest(1) {}
  void SetUp() override
  {
    db.name = "Heide";
    db.folder = dir.path() + "heide/";
    db.speciesList = "Floraned";
    ::mkdir(db.folder.c_str(), 0755);
    writeDbSettings(db.folder, {"Floraned", 1, 999, 0, 0, "", ""});
    lists = {"Floraned", "Other"};
    SpeciesListSeam& seam = speciesListSeam();
    // Each request is written down, so a test can check which lists were tried and how often. A
    // list opens only if its name is in lists, compared exactly.
    seam.set = [this](const std::string& list) {
      asked.push_back(list);
      return lists.count(list) > 0;
    };
    seam.exists = [this](const std::string& list) { return lists.count(list) > 0; };
    seam.isLayer = [] { return true; };
  }
  std::string table(const std::string& name) const { return db.folder + name; }
  bool anyTableOpen() const
  {
    // Looks at all four areas, the provenance table included, so a failed open that forgets one of
    // them is noticed.
    const Workspace& ws = Workspace::instance();
    return ws.used("hab") || ws.used("abu") || ws.used("rem") || ws.used(admin.cAlias);
  }
  // Puts an empty table of the given layout in the place of the one buildDatabase made, which is
  // how the tests imitate older or foreign databases.
  void writeTable(const std::string& name, const std::vector<DbfField>& fields)
  {
    ASSERT_TRUE(WorkArea::create(table(name), fields).isOk());
  }

  DbEntry db;
  std::set<std::string> lists;
  std::vector<std::string> asked;
};

TEST_F(OpenDatabase, NewDatabaseOpensWithItsTagsBuilt)
{
  buildDatabase(db.folder, dictionary, 3, 2);
  ASSERT_FALSE(exists(table("qdhabita.cdx")));
  ASSERT_TRUE(OPENDATABASE_(db));
  Workspace& ws = Workspace::instance();
  for (const char* alias : {"hab", "abu", "rem"})
    ASSERT_TRUE(ws.used(alias)) << alias;
  EXPECT_TRUE(exists(table("qdhabita.cdx")));
  EXPECT_TRUE(exists(table("qdabund.cdx")));
  EXPECT_TRUE(exists(table("remarks.cdx")));
  EXPECT_EQ(ws.area("abu")->tagNames().size(), 2u);
  EXPECT_TRUE(admin.lOpen) << "the provenance table is made and opened";
  EXPECT_EQ(global.aDictHab.size(), 37u);
  EXPECT_EQ(global.aDictAbu.size(), 4u);
  EXPECT_EQ(asked, std::vector<std::string>{"Floraned"});
  // Seeking needs an index, so a hit also shows that the new tags are in use. The key is the
  // relevé number padded on the left to the field's six characters.
  ws.area("hab")->seek("     2");
  EXPECT_TRUE(ws.area("hab")->found());
  EXPECT_FALSE(LMFVERSION());
  EXPECT_TRUE(ui.texts("alert").empty());
}

// A writer that adds a record without the index open erases the index, as
// whoever writes a table without its index must (file times say nothing
// about an index); the next opening builds every missing index.
TEST_F(OpenDatabase, AnErasedIndexIsRebuilt)
{
  buildDatabase(db.folder, dictionary, 3, 1);
  ASSERT_TRUE(OPENDATABASE_(db));
  CLOSEDATABASE();
  {
    TableStatus status;
    // Written outside the Workspace and without the index, so relevé 42 is missing from the old
    // index. Only a rebuilt one can find it.
    auto hab = WorkArea::open(table("qdhabita.dbf"), "raw", {false, false}, status);
    hab->appendBlank();
    hab->putDouble("RELEVE_NR", 42);
    hab->close();
  }
  std::remove(table("qdhabita.cdx").c_str());
  std::remove(table("remarks.cdx").c_str());
  ASSERT_TRUE(OPENDATABASE_(db));
  WorkArea* hab = Workspace::instance().area("hab");
  hab->seek("    42");
  EXPECT_TRUE(hab->found()) << "the erased index was rebuilt";
  EXPECT_TRUE(exists(table("remarks.cdx")));
}

TEST_F(OpenDatabase, SpeciesListNamesAndFallbacks)
{
  buildDatabase(db.folder, dictionary, 1, 1);
  struct Case
  {
    const char* list;
    std::set<std::string> known;
    bool opens;
    const char* listAfter;
  };
  // Floraned and Nederlnd replace each other, and the entry takes the name of the list that was
  // found. Floranld serves for Nederlnd as well, but there the entry keeps its own name. Only
  // whole names are replaced, so "ned" is refused.
  const Case cases[] = {
      {"nederlnd", {"Floraned"}, true, "Floraned"},
      {"Floraned", {"Nederlnd"}, true, "Nederlnd"},
      {"Nederlnd", {"Floranld"}, true, "Nederlnd"},
      {"ned", {"Floranld"}, false, "ned"},
      {"", {"Floranld"}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    lists = c.known;
    db.speciesList = c.list;
    ui.clear();
    EXPECT_EQ(OPENDATABASE_(db), c.opens);
    EXPECT_EQ(db.speciesList, c.listAfter);
    // The loop closes nothing between cases. The third case leaves its tables open, so the fourth
    // also shows that a failed open closes what was open before it.
    EXPECT_EQ(anyTableOpen(), c.opens);
    EXPECT_TRUE(exists(table("qdmain.set"))) << "the settings file is never erased";
    if (!c.opens) {
      EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Unable to open the associated species list '" +
                                                            std::string(c.list == std::string("ned") ? "NED" : "") +
                                                            "'"});
    }
  }
}

TEST_F(OpenDatabase, MissingSpeciesListLetsTheUserChooseAnother)
{
  buildDatabase(db.folder, dictionary, 1, 1);
  db.speciesList = "Gone";
  std::string offered;
  // The list is passed by reference: the dialog shows the missing name and puts the chosen one in
  // its place. Returning true makes the open go on with it and store it in the settings file.
  global.defFloraDialog = [&](const std::string& name, std::string& list, std::string&, std::string&) {
    offered = name + ":" + list;
    list = "Other";
    return true;
  };
  ASSERT_TRUE(OPENDATABASE_(db));
  EXPECT_EQ(offered, "Heide:Gone");
  EXPECT_EQ(db.speciesList, "Other");
  DbSettings settings;
  ASSERT_TRUE(readDbSettings(db.folder, settings));
  EXPECT_EQ(settings.speciesList, "Other");
  EXPECT_EQ(settings.rangeMax, 999) << "the other settings are kept";
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Unable to open the associated species list 'GONE'"});

  CLOSEDATABASE();
  db.speciesList = "Gone";
  global.defFloraDialog = [](const std::string&, std::string&, std::string&, std::string&) { return false; };
  EXPECT_FALSE(OPENDATABASE_(db));
  ASSERT_TRUE(readDbSettings(db.folder, settings));
  EXPECT_EQ(settings.speciesList, "Other") << "a refused choice leaves the file as it was";
}

TEST_F(OpenDatabase, FailedOpenClosesEveryTable)
{
  buildDatabase(db.folder, dictionary, 2, 1);
  // The other tables are still intact, so some may already be open when this one fails; they have
  // to be closed again.
  std::remove(table("remarks.dbf").c_str());
  EXPECT_FALSE(OPENDATABASE_(db));
  EXPECT_FALSE(anyTableOpen());
  EXPECT_FALSE(ui.sawText("Database structure has been changed"));
}

TEST_F(OpenDatabase, AlienHeaderIsConvertedAndOpened)
{
  buildDatabase(db.folder, dictionary, 2, 1);
  // Only the first 35 header fields, one short of the standard 36. The conversion brings the table
  // up to the 37 of the dictionary.
  std::vector<DbfField> fields = fieldsOf(dictionary.header, 35);
  writeTable("qdhabita.dbf", fields);
  ASSERT_TRUE(OPENDATABASE_(db));
  EXPECT_EQ(Workspace::instance().area("hab")->fields().size(), 37u);
  EXPECT_TRUE(ui.sawText("Converting database..."));
  EXPECT_FALSE(ui.sawText("Database structure has been changed"));
}

TEST_F(OpenDatabase, ReadOnlyOpenChangesNothing)
{
  struct Case
  {
    const char* what;
    std::function<void(OpenDatabase&)> make;
    const char* table;
  };
  const Case cases[] = {
      {"alien header",
       [](OpenDatabase& t) { t.writeTable("qdhabita.dbf", fieldsOf(t.dictionary.header, 35)); }, "qdhabita.dbf"},
      {"oldest layout",
       [](OpenDatabase& t) {
         t.writeTable("qdabund.dbf", {{"RELEVE_NR", 'N', 6, 0}, {"SPECIES_NR", 'N', 5, 0}, {"COVER_CODE", 'C', 2, 0},
                                      {"COVER_PERC", 'N', 3, 0}});
       },
       "qdabund.dbf"},
      {"alien remarks", [](OpenDatabase& t) { t.writeTable("remarks.dbf", {{"REMARKS", 'C', 25, 0}}); },
       "remarks.dbf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rebuilt in each round, so that the foreign table of the case before does not cause the
    // refusal of the next one.
    buildDatabase(db.folder, dictionary, 2, 1);
    c.make(*this);
    // Taken after the foreign table was written and before the open, so any write by the open
    // would change it.
    const int64_t before = WorkArea::modifiedNs(table(c.table));
    ui.clear();
    // The last argument asks for read-only. A conversion would have to write, so the open gives up
    // after its message instead of converting.
    EXPECT_FALSE(OPENDATABASE_(db, false, true));
    EXPECT_EQ(WorkArea::modifiedNs(table(c.table)), before);
    EXPECT_TRUE(ui.sawText("Database HEIDE needs to be converted and is opened read-only"));
    EXPECT_FALSE(anyTableOpen());
    EXPECT_FALSE(exists(table("QdAdmin.dbf"))) << "no provenance table is made";
  }
}

TEST_F(OpenDatabase, OldestLayoutIsConvertedOnOpen)
{
  buildDatabase(db.folder, dictionary, 2, 1);
  // This layout has a COVER_PERC field and no LAYER; the conversion has to drop the one and add
  // the other.
  writeTable("qdabund.dbf",
             {{"RELEVE_NR", 'N', 6, 0}, {"SPECIES_NR", 'N', 5, 0}, {"COVER_CODE", 'C', 2, 0}, {"COVER_PERC", 'N', 3, 0}});
  ASSERT_TRUE(OPENDATABASE_(db));
  WorkArea* abu = Workspace::instance().area("abu");
  EXPECT_LT(abu->fieldIndex("COVER_PERC"), 0);
  EXPECT_GE(abu->fieldIndex("LAYER"), 0);
  EXPECT_TRUE(ui.sawText("Converting database HEIDE..."));
}

TEST_F(OpenDatabase, CrashInsideATableSwapIsFinishedOnTheNextOpen)
{
  // The swap is broken off after each of its four steps in turn. Whatever state the files are in,
  // the next open must end with the new table in place and no leftovers.
  for (int step = 1; step <= 4; ++step) {
    SCOPED_TRACE(step);
    buildDatabase(db.folder, dictionary, 3, 1);
    // A replacement with a user field, swapped in up to `step` only.
    std::vector<DbfField> fields = fieldsOf(dictionary.header);
    fields.push_back({"USERF", 'N', 4, 0});
    const std::string built = beginTableSwap(table("qdhabita.dbf"));
    ASSERT_TRUE(WorkArea::create(built, fields).isOk());
    {
      TableStatus status;
      auto t = WorkArea::open(built, "built", {false, false}, status);
      t->appendBlank();
      // The built database holds three relevés, so number 7 exists only in the replacement.
      // Finding it, together with USERF, proves which table was opened.
      t->putDouble("RELEVE_NR", 7);
      t->putDouble("USERF", 12);
      // The replacement must be closed before the swap starts to move its file.
      t->close();
    }
    ASSERT_TRUE(swapInTable(table("qdhabita.dbf"), step));
    ASSERT_TRUE(OPENDATABASE_(db));
    WorkArea* hab = Workspace::instance().area("hab");
    EXPECT_GE(hab->fieldIndex("USERF"), 0);
    hab->seek("     7");
    EXPECT_TRUE(hab->found());
    EXPECT_EQ(global.aDictHab.size(), 38u);
    EXPECT_FALSE(exists(table("qdhabita.swap")));
    EXPECT_FALSE(exists(table("qdhabita_old.dbf")));
    CLOSEDATABASE();
  }
}

TEST_F(OpenDatabase, CloseKeepsOrEmptiesTheOpenList)
{
  buildDatabase(db.folder, dictionary, 1, 1);
  ASSERT_TRUE(OPENDATABASE_(db));
  global.aDbfSels = {db};
  // With true only the tables are closed and the list of open databases stays, for callers that
  // open them again. Without it the list is emptied too.
  CLOSEDATABASE(true);
  EXPECT_FALSE(anyTableOpen());
  EXPECT_EQ(global.aDbfSels.size(), 1u);
  CLOSEDATABASE();
  EXPECT_TRUE(global.aDbfSels.empty());
}

} // namespace
