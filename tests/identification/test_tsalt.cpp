// The salt-marsh key over relevé databases: reading a relevé, keying every
// relevé into the header table, and its two ways in.
#include "identification/tsalt.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "databases/opendatabase.h"
#include "databases/tadmin.h"
#include "foundation/log/errors.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/table/work_area.h"
#include "salt_fixture.h"

using analysis_fixture::Releve;

namespace {

// Scale "01": c 50, d 0.5, f 30, h 20, z 0 (%).
const std::vector<Releve> kReleves = {
    {1, {}},                                     // no species: "kaal"
    {2, {{5, "z"}}},                             // covers of 0: "kaal"
    {3, {{9, "c"}}},                             // species without a code: "???"
    {4, {{3, "f"}, {4, "f"}}},                   // "Bpj"
    {5, {{5, "d"}}},                             // half a percent: "Kaal"
    {6, {{8, "f"}, {4, "f"}}},                   // the synonym counts as its valid taxon: "Bpj"
    {7, {{6, "f"}, {7, "h"}}},                   // "P-u", Suaed mar outside group 1m
    {8, {{1, "c", 1}, {1, "h", 6}, {9, "g"}}},   // two layers: the last record's cover
};

// Drives both ways into the key, SALTIDENTIFICATION for the whole database and SALTIDENTIFICATION_
// for the current relevé, with static hooks standing in for the windows.
class SaltKey : public SaltKeyTest
{
protected:
  void TearDown() override
  {
    SaltKeyTest::TearDown();
    // One test registers a TADMIN that lives on its own stack; clearing the global pointer keeps
    // later tests from reaching it.
    setOADMIN(nullptr);
  }

  // The whole batch command, its dialog executing at once.
  bool runBatch()
  {
    // Stays false both when the command never reaches its dialog and when Identify itself fails,
    // so the tests look at the messages to tell the two apart.
    bool keyed = false;
    TSalt::dialog = [&](TSalt& salt) {
      SilentMeter meter;
      keyed = salt.Identify(meter);
    };
    SALTIDENTIFICATION();
    return keyed;
  }
  // Writes header values straight into the table before it is opened.
  void preset(const std::vector<std::tuple<long, const char*, std::string>>& values)
  {
    TableStatus status;
    auto hab = WorkArea::open(database + "qdhabita.dbf", "preset", {false, false}, status);
    ASSERT_TRUE(hab);
    // A plain scan from the top needs no index, and looping over all values per record lets one
    // relevé receive several fields, as relevé 4 does.
    for (hab->goTop(); !hab->eof(); hab->skip())
      for (const auto& [releve, name, value] : values)
        if (static_cast<long>(hab->getDouble("RELEVE_NR")) == releve) {
          hab->putString(name, value);
          hab->commit();
        }
    hab->close();
  }
};

TEST_F(SaltKey, AReleveInTwoLayersCountsWithItsLastCoverAndBothInTheTotal)
{
  openReleves(kReleves);
  goToReleve(8);
  // Details mode is on, so ReadReleve also fills aReleve, one row per species record, while
  // hReleve keeps one entry per code.
  TSalt salt(true);
  ASSERT_TRUE(salt.lOke);
  salt.ReadReleve();
  EXPECT_EQ(salt.hReleve, (std::map<std::string, double>{{"Zoste mar", 20}}));
  // 50 %, then 20 % of the rest, then 10 % of the rest.
  EXPECT_DOUBLE_EQ(salt.nTotalCover, 64);
  ASSERT_EQ(salt.aReleve.size(), 3u);
  // The species without a code appears under its name with empty cover and groups, yet its 10 %
  // counts in the total: 50, then 60, then 64.
  const std::vector<std::vector<std::string>> rows = {
      {"Zoste mar", "50", "W"}, {"Zoste mar", "20", "W"}, {"Agrostis capillaris", "", ""}};
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(salt.aReleve[i].code, rows[i][0]);
    EXPECT_EQ(salt.aReleve[i].cover, rows[i][1]);
    EXPECT_EQ(salt.aReleve[i].groups, rows[i][2]);
  }
  // Works on what ReadReleve left in hReleve and nTotalCover, so the order of the two calls
  // matters.
  salt.IdentifyReleve();
  EXPECT_EQ(salt.cResult, "Wzm");
  EXPECT_EQ(salt.nMainGroup, 1);
}

TEST_F(SaltKey, TwoLayersAloneGiveTheirCombinedTotal)
{
  openReleves({{1, {{1, "c", 1}, {1, "h", 6}}}});
  goToReleve(1);
  TSalt salt;
  salt.ReadReleve();
  // The last record's 20 replaces the 50 for the code, while the total is 50 + 20 % of the
  // remaining 50 = 60.
  EXPECT_DOUBLE_EQ(salt.CS("Zoste mar"), 20);
  EXPECT_DOUBLE_EQ(salt.nTotalCover, 60);
  EXPECT_TRUE(salt.aReleve.empty()) << "the details rows are for the details mode only";
}

TEST_F(SaltKey, TheBatchAddsTheTypeFieldAndWritesEveryReleve)
{
  openReleves(kReleves);
  ASSERT_LT(Workspace::instance().area("hab")->fieldIndex("SALT2009"), 0);
  ASSERT_TRUE(runBatch());
  // Looked up only after the batch, because adding SALT2009 rebuilds the header table.
  const WorkArea* hab = Workspace::instance().area("hab");
  const int type = hab->fieldIndex("SALT2009");
  ASSERT_GE(type, 0);
  EXPECT_EQ(hab->fields()[static_cast<size_t>(type)].type, 'C');
  EXPECT_EQ(hab->fields()[static_cast<size_t>(type)].length, 10);
  EXPECT_LT(hab->fieldIndex("HOOFD2009"), 0) << "the main group is written only where the table has the field";
  // Lower-case kaal means no cover at all, as in relevés 1 and 2; Kaal means a total above 0 but
  // no more than 1 %, as the 0.5 % of relevé 5.
  const std::vector<std::pair<long, const char*>> expected = {{1, "kaal"}, {2, "kaal"}, {3, "???"}, {4, "Bpj"},
                                                              {5, "Kaal"}, {6, "Bpj"}, {7, "P-u"}, {8, "Wzm"}};
  for (const auto& [releve, result] : expected) {
    SCOPED_TRACE(releve);
    EXPECT_EQ(field(releve, "SALT2009"), result);
  }
  // One message: a code the rules look for in a group that lacks it. No closing line.
  EXPECT_EQ(logged(), std::vector<std::string>{"7: 'Suaed mar' komt niet voor in groep1m"});
  EXPECT_TRUE(testUi.texts("alert").empty());
}

TEST_F(SaltKey, TheMainGroupGoesIntoItsFieldAndChangesAreRecordedAsProvenance)
{
  // Both fields exist from the start, so the main group is written as well.
  analysis_fixture::writeDatabase(database, kReleves, {{"SALT2009", 'C', 10, 0}, {"HOOFD2009", 'C', 1, 0}});
  // Relevé 4 holds its result already; relevé 3 an old one.
  preset({{4, "SALT2009", "Bpj"}, {4, "HOOFD2009", "4"}, {3, "SALT2009", "Xx"}, {3, "HOOFD2009", "8"}});
  // Starting without the provenance table, any MOD_USER found at the end was written during this
  // test.
  std::filesystem::remove(database + "qdadmin.dbf");
  ASSERT_TRUE(analysis_fixture::openDatabase(database));
  DbEntry entry;
  entry.name = "Heide";
  entry.folder = database;
  global.aDbfSels = {entry};
  TADMIN admin;
  setOADMIN(&admin);
  ASSERT_TRUE(admin.Open(entry, true, false));
  ASSERT_TRUE(runBatch());
  // Relevés without a main group end with an empty HOOFD2009; for relevé 3 the old 8 has to be
  // wiped.
  const std::vector<std::tuple<long, const char*, const char*>> expected = {
      {1, "kaal", ""}, {3, "???", ""}, {4, "Bpj", "4"}, {5, "Kaal", ""}, {7, "P-u", "5"}, {8, "Wzm", "1"}};
  for (const auto& [releve, type, main] : expected) {
    SCOPED_TRACE(releve);
    EXPECT_EQ(field(releve, "SALT2009"), type);
    EXPECT_EQ(field(releve, "HOOFD2009"), main);
  }
  // Every relevé whose result changed has its provenance update; relevé 4 kept its result.
  TableStatus status;
  auto rows = WorkArea::open(database + "QdAdmin.dbf", "check", {true, true}, status);
  ASSERT_TRUE(rows);
  std::map<long, std::string> modifiedBy;
  for (rows->goTop(); !rows->eof(); rows->skip())
    modifiedBy[static_cast<long>(rows->getDouble("RELEVE_NR"))] = xbase_text::trim(rows->getString("MOD_USER"));
  for (long releve = 1; releve <= 8; ++releve) {
    SCOPED_TRACE(releve);
    // operator[] yields an empty string for a relevé without a row, so relevé 4 passes whether it
    // has no row or a row without a user.
    EXPECT_EQ(modifiedBy[releve].empty(), releve == 4);
  }
}

TEST_F(SaltKey, ARefusedLockKeysNothing)
{
  openReleves(kReleves, {{"SALT2009", 'C', 10, 0}});
  TableStatus status;
  // A second handle on the same file takes the lock, so the key meets it as it would another
  // user's.
  auto other = WorkArea::open(database + "qdhabita.dbf", "other", {true, false}, status);
  ASSERT_TRUE(other && other->lockFile().isOk());
  // A single No ends the retries, hence one question in the list below.
  testUi.answerNo();
  EXPECT_FALSE(runBatch());
  EXPECT_EQ(testUi.texts("yesno"), std::vector<std::string>{"Can not lock file. Retry ?"});
  other->unlock();
  for (long releve = 1; releve <= 8; ++releve)
    EXPECT_EQ(field(releve, "SALT2009"), "") << releve;
}

TEST_F(SaltKey, AFieldThatCannotBeAddedKeysNothing)
{
  openReleves(kReleves);
  // Another user holds the header table, so it cannot be rebuilt.
  TableStatus status;
  auto other = WorkArea::open(database + "qdhabita.dbf", "other", {true, true}, status);
  ASSERT_TRUE(other);
  EXPECT_FALSE(runBatch());
  EXPECT_EQ(testUi.texts("alert"), std::vector<std::string>{"Unable to extend the database"});
  EXPECT_EQ(field(4, "SALT2009"), "<none>");
}

TEST_F(SaltKey, TheBatchStartsOnlyForOneDatabaseWithTheEditRightAndTheTables)
{
  const std::string missing = "Unable to run the SALT identification; maybe some files are missing!";
  const struct
  {
    const char* name;
    int databases;
    int level;
    bool tables;
    // nullptr stands for no message: with zero or two databases the command ends silently.
    const char* alert;
  } cases[] = {
      {"everything in place", 1, 0, true, nullptr},
      {"no database open", 0, 0, true, nullptr},
      {"two databases open", 2, 0, true, nullptr},
      {"no edit right", 1, 5, true, "You have NO permission to identify releves from database HEIDE"},
      {"no lookup tables", 1, 0, false, missing.c_str()},
  };
  openReleves(kReleves);
  // Copied before the loop, because each round replaces the list it comes from.
  const DbEntry open = global.aDbfSels.front();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testUi.clear();
    global.aDbfSels = std::vector<DbEntry>(static_cast<size_t>(c.databases), open);
    access.nLevel = c.level;
    // Moved aside rather than deleted, so the folder can be put back after the round.
    if (!c.tables)
      std::filesystem::rename(saltDir(), dir.path() + "Elsewhere");
    int shown = 0;
    TSalt::dialog = [&](TSalt&) { ++shown; };
    SALTIDENTIFICATION();
    EXPECT_EQ(shown, c.databases == 1 && c.level == 0 && c.tables ? 1 : 0);
    EXPECT_EQ(testUi.texts("alert"), c.alert ? std::vector<std::string>{c.alert} : std::vector<std::string>{});
    if (!c.tables)
      std::filesystem::rename(dir.path() + "Elsewhere", saltDir());
  }
}

TEST_F(SaltKey, TheDetailsKeyTheCurrentReleveAndWriteNothing)
{
  openReleves(kReleves);
  // Relevé 7 is the one that makes the batch log a message, so an empty log here shows that the
  // details mode suppresses it.
  goToReleve(7);
  std::string result;
  int mainGroup = 0;
  std::vector<std::string> codes;
  // The window gets the TSalt by reference, so the values needed after the call are copied out
  // here.
  TSalt::resultWindow = [&](const TSalt& salt) {
    result = salt.cResult;
    mainGroup = salt.nMainGroup;
    for (const TSalt::DetailRow& row : salt.aReleve)
      codes.push_back(row.code + "|" + row.cover + "|" + row.groups);
  };
  log.Open();
  SALTIDENTIFICATION_();
  EXPECT_EQ(result, "P-u");
  EXPECT_EQ(mainGroup, 5);
  EXPECT_EQ(codes, (std::vector<std::string>{"Suaed mar|30|Q", "Pucci mar|20|"}));
  EXPECT_TRUE(logged().empty()) << "the details mode logs nothing";
  EXPECT_EQ(field(7, "SALT2009"), "<none>");

  // Without the lookup tables nothing is shown.
  std::filesystem::remove_all(saltDir());
  // A marker that survives only if the result window is not called.
  result = "not shown";
  SALTIDENTIFICATION_();
  EXPECT_EQ(result, "not shown");
  EXPECT_TRUE(testUi.texts("alert").empty());
}

} // namespace
