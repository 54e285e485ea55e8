/*
 * Builds small database folders on disk and checks what ReadDatabases finds in them. Each run
 * scans the data area and the folders one level below it, fills aDbfNames and aFolders, and keeps
 * the settings of each database in its own folder. Later runs therefore depend on what earlier
 * runs wrote, which the second test uses by calling the scan repeatedly. Species lists and the
 * question for a choice are supplied as callbacks on the global object.
 */
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "foundation/settings/access.h"
#include "foundation/tables/db_settings.h"
#include "foundation/settings/global.h"
#include "foundation/tables/workspace.h"
#include "platform/ini/ini_file.h"
#include "platform/table/work_area.h"
#include "installation_test.h"

namespace fs = std::filesystem;

namespace {

// A relevé database folder: header table with the given relevé numbers,
// empty species and remarks tables.
void makeDatabase(const TempDir& dir, const std::string& folder, std::vector<int> releves, bool proper = true)
{
  // The folder may contain a slash, as in DATA/Noord/duin; create_directories makes the levels in
  // between.
  const std::string base = dir.path() + folder + "/";
  fs::create_directories(base);
  // With proper false the first field gets another name, which is enough for the scan to reject
  // the table.
  const std::vector<DbfField> header = {{proper ? "RELEVE_NR" : "PLOT_NR", 'N', 6, 0}, {"LOCALITY", 'C', 20, 0}};
  ASSERT_TRUE(WorkArea::create(base + "qdhabita.dbf", header).isOk());
  ASSERT_TRUE(WorkArea::create(base + "qdabund.dbf", {{"RELEVE_NR", 'N', 6, 0}, {"SPECIES_NR", 'N', 5, 0}}).isOk());
  ASSERT_TRUE(WorkArea::create(base + "remarks.dbf", {{"RELEVE_NR", 'N', 6, 0}, {"REMARKS", 'C', 80, 0}}).isOk());
  TableStatus status;
  auto hab = WorkArea::open(base + "qdhabita.dbf", "fill", {false, false}, status);
  ASSERT_TRUE(hab);
  for (int n : releves) {
    hab->appendBlank();
    // Written by field position, so it works whichever name the first field got.
    hab->putDouble(0, n);
  }
  hab->close();
}

class ReadDatabases : public InstallationTest
{
protected:
  void SetUp() override
  {
    // Both areas are the same folder here; the network test points cRemQdDir elsewhere.
    access.cLocQdDir = dir.path() + "DATA/";
    access.cRemQdDir = access.cLocQdDir;
    // With a single species list there is nothing to choose, so a new database gets Flora without
    // a question.
    global.floraNames = [] { return std::vector<std::string>{"Flora"}; };
    global.currentFlora = [] { return std::string("Flora"); };
  }
};

} // namespace

TEST_F(ReadDatabases, FindsDatabasesInTheAreaAndOneFolderDeepAndWritesTheirSettings)
{
  makeDatabase(dir, "DATA/heide", {12, 5, 30});
  makeDatabase(dir, "DATA/Noord/duin", {});
  // Only an empty header table and no companions: this folder is passed over silently, so the one
  // alert expected below is about notadb.
  dir.write("DATA/incomplete/qdhabita.dbf", "");
  makeDatabase(dir, "DATA/notadb", {1}, false);
  // The form list is looked up by the display name Heide and must keep its order 6, 2, 3.
  IniFile::write(access.cIniFile, "Forms", "Heide", "6,2,3");
  global.cDefMap = "Nederland";

  global.ReadDatabases();
  ASSERT_EQ(global.aDbfNames.size(), 2u);
  const DbEntry& duin = global.aDbfNames[0];  // sorted by path: Noord/duin before heide
  const DbEntry& heide = global.aDbfNames[1];
  EXPECT_EQ(duin.name, "Duin");
  EXPECT_EQ(duin.folder, dir.path() + "DATA/Noord/duin/");
  EXPECT_EQ(heide.name, "Heide");
  EXPECT_EQ(heide.speciesList, "Flora");
  EXPECT_EQ(heide.map, "Nederland");
  EXPECT_EQ(heide.firstReleve, 12);  // record order, not number order
  EXPECT_EQ(heide.lastReleve, 30);
  EXPECT_EQ(heide.form, (std::vector<int>{6, 2, 3}));
  // The blank entry comes first and stands beside Noord, the folder in which a database was found
  // one level down.
  EXPECT_EQ(global.aFolders, (std::vector<std::string>{" ", "Noord"}));
  EXPECT_EQ(ui.texts("alert").size(), 1u);
  EXPECT_EQ(ui.texts("alert")[0].substr(0, 53), "Database NOTADB does not have the proper format.\r\nIt ");

  DbSettings saved;
  // Read back from disk, to show that the scan stored the settings and did not only keep them in
  // memory.
  ASSERT_TRUE(readDbSettings(heide.folder, saved));
  EXPECT_EQ(saved.speciesList, "Flora");
  EXPECT_EQ(saved.lastReleve, 30);
}

TEST_F(ReadDatabases, KeepsSettingsCurrentAndAsksWhenThereIsAChoice)
{
  makeDatabase(dir, "DATA/heide", {1, 2});
  // The list differs from the only one on offer, Flora, so finding Oldlist later proves that
  // stored settings win over the default.
  DbSettings old{"Oldlist", 1, 500, 0, 0, "Map", ""};
  ASSERT_TRUE(writeDbSettings(dir.path() + "DATA/heide/", old));
  global.ReadDatabases();
  ASSERT_EQ(global.aDbfNames.size(), 1u);
  EXPECT_EQ(global.aDbfNames[0].speciesList, "Oldlist");
  EXPECT_EQ(global.aDbfNames[0].rangeMax, 500);

  // New relevés after the settings were written: the numbers present are refreshed.
  {
    TableStatus status;
    auto hab = WorkArea::open(dir.path() + "DATA/heide/qdhabita.dbf", "fill", {false, false}, status);
    ASSERT_TRUE(hab);
    hab->appendBlank();
    hab->putDouble(0, 77);
    hab->close();
  }
  // File times move in clock ticks: date the table a second later, as a later edit would be.
  struct timespec later[2];
  clock_gettime(CLOCK_REALTIME, &later[0]);
  later[0].tv_sec += 1;
  // utimensat takes access time and modification time, in that order; both get the later moment.
  later[1] = later[0];
  ASSERT_EQ(utimensat(AT_FDCWD, (dir.path() + "DATA/heide/qdhabita.dbf").c_str(), later, 0), 0);
  global.ReadDatabases();
  EXPECT_EQ(global.aDbfNames[0].lastReleve, 77);
  // The refresh replaces the numbers present but must leave the range the user set.
  EXPECT_EQ(global.aDbfNames[0].rangeMax, 500);

  // A database without settings and a choice of lists asks once.
  makeDatabase(dir, "DATA/moor", {3});
  // Two lists make a choice necessary. Heide already has settings, so only Moor may raise the
  // question.
  global.floraNames = [] { return std::vector<std::string>{"Flora", "Mosses"}; };
  int asked = 0;
  global.defFloraDialog = [&](const std::string& name, std::string& list, std::string&, std::string&) {
    ++asked;
    EXPECT_EQ(name, "Moor");
    list = "Mosses";
    return true;
  };
  global.ReadDatabases();
  EXPECT_EQ(asked, 1);
  ASSERT_EQ(global.aDbfNames.size(), 2u);
  EXPECT_EQ(global.aDbfNames[1].speciesList, "Mosses");
  global.ReadDatabases();
  EXPECT_EQ(asked, 1);  // written: not asked again
}

TEST_F(ReadDatabases, ANetworkInstallationReadsTheCommonAndThePrivateArea)
{
  // The common area is listed before the private one, so Shared is entry 0 although Mine sorts
  // earlier by name.
  access.lIsNetwork = true;
  access.cRemQdDir = dir.path() + "COMMON/";
  makeDatabase(dir, "COMMON/shared", {1});
  makeDatabase(dir, "DATA/mine", {2});
  global.ReadDatabases();
  ASSERT_EQ(global.aDbfNames.size(), 2u);
  EXPECT_EQ(global.aDbfNames[0].name, "Shared");
  EXPECT_EQ(global.aDbfNames[0].area, "C");
  EXPECT_EQ(global.aDbfNames[1].name, "Mine");
  EXPECT_EQ(global.aDbfNames[1].area, "P");
  // The name is found regardless of case: SHARED matches the entry Shared.
  const DbEntry* shared = global.DbfInfo("SHARED", "", "C");
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->folder, dir.path() + "COMMON/shared/");
}
