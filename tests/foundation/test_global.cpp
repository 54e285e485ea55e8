/*
 * Checks the settings object that holds the open databases, header form, map list, number format
 * and window sizes. Apart from the last test, the code runs on a fixture whose data, remote and
 * map folders lie under one test directory. The tests fill the object's public lists by hand, call
 * a method, and then look at both the return value and the fields the call left behind, such as
 * nCurrent or cFolder. Where a setting is stored, it is written to the ini file and read back. The
 * last test needs no fixture and checks how the open-database list copies its entries.
 */
#include "foundation/settings/global.h"

#include <gtest/gtest.h>

#include "foundation/settings/access.h"
#include <stdexcept>
#include <type_traits>
#include <utility>
#include "platform/ini/ini_file.h"
#include "installation_test.h"

namespace {

class GlobalTest : public InstallationTest
{
protected:
  // The local and remote folders must differ here: DbfInfo tells databases apart by them, and the
  // first Synchronize call stays silent because of it.
  void SetUp() override
  {
    access.cLocQdDir = dir.path() + "DATA/";
    access.cRemQdDir = dir.path() + "COMMON/";
    access.cMapDir = dir.path() + "MAPS/";
  }
};

// Both ends are included, so range(7, 40) gives 34 numbers; it is empty when from is greater than
// to.
std::vector<int> range(int from, int to)
{
  std::vector<int> v;
  for (int n = from; n <= to; ++n)
    v.push_back(n);
  return v;
}

std::vector<int> join(std::vector<int> a, const std::vector<int>& b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

} // namespace

// The four sources are tried from weakest to strongest. In the dictionary case field 2 has
// position 3, field 3 position 1 and field 4 position 2; field 4 is hidden, which leaves 3, 2.
TEST_F(GlobalTest, FormOrderOfHeaderFields)
{
  // No stored layout, no form positions, no global form: 6 first, field 1 left out.
  EXPECT_EQ(global.Form(0, 40, {}, {}), join({6, 2, 3, 4, 5}, range(7, 40)));
  // A first argument of 1 puts field 1 in front; with 0 it is left out.
  EXPECT_EQ(global.Form(1, 40, {}, {}), join({1, 6, 2, 3, 4, 5}, range(7, 40)));
  // Dictionary form positions, hidden fields left out.
  EXPECT_EQ(global.Form(0, 5, {0, 3, 1, 2, 0}, {false, false, false, true, false}), (std::vector<int>{3, 2}));
  // The global form cut to its core length, then the extra fields.
  global.aForm = {6, 2, 3, 9};
  // The core length of 3 cuts off the 9. With 38 fields, the numbers after the 36 core fields, 37
  // and 38, are then appended.
  global.nFormLen = 3;
  EXPECT_EQ(global.Form(0, 38, {}, {}), (std::vector<int>{6, 2, 3, 37, 38}));
  // The open database's own layout wins; numbers out of range are dropped.
  DbEntry db;
  // 0 and 99 lie outside 1 to 40 and go; field 1 is not in this list but still comes first because
  // the call asks for it.
  db.form = {0, 4, 2, 99};
  global.aDbfSels.push_back(db);
  EXPECT_EQ(global.Form(1, 40, {}, {}), (std::vector<int>{1, 4, 2}));
}

TEST_F(GlobalTest, DbfInfoAndSetFolderFindDatabasesByAreaAndGroup)
{
  DbEntry heide{"Heide", dir.path() + "DATA/Noord/Heide/", "", "Flora", 0, 0, 1, 10, {}, "", ""};
  DbEntry duin{"Duin", dir.path() + "COMMON/Duin/", "C", "Flora", 0, 0, 1, 10, {}, "", ""};
  global.aDbfNames = {heide, duin};
  // The name matches in any case, and the area "noord\" matches the folder part "Noord/" although
  // case and separator differ.
  const DbEntry* found = global.DbfInfo("HEIDE", "noord\\", "");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->name, "Heide");
  // nCurrent counts from 1, so 0 is left to mean that nothing was found.
  EXPECT_EQ(global.nCurrent, 1);
  found = global.DbfInfo("Duin", "", "C");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(global.nCurrent, 2);
  // Duin is listed under group "C", so the same name without that group is no match, and the
  // earlier nCurrent of 2 is reset.
  EXPECT_EQ(global.DbfInfo("Duin", "", ""), nullptr);
  EXPECT_EQ(global.nCurrent, 0);

  // The return value is in lower case while cFolder keeps the case on disk; a database directly
  // under a data root gives an empty folder.
  EXPECT_EQ(global.SetFolder(heide), "noord");
  EXPECT_EQ(global.cFolder, "Noord");
  EXPECT_EQ(global.SetFolder(duin), "");
  EXPECT_EQ(global.cFolder, "");
}

TEST_F(GlobalTest, ClosedAndSynchronizeMessages)
{
  EXPECT_TRUE(global.Closed());
  global.aDbfSels.push_back({});
  EXPECT_FALSE(global.Closed());
  EXPECT_EQ(ui.texts("alert"), (std::vector<std::string>{"Close database(s) first"}));
  global.Synchronize();
  EXPECT_EQ(ui.texts("alert").size(), 1u);  // the two folders differ
  access.cRemQdDir = access.cLocQdDir;
  global.Synchronize();
  EXPECT_EQ(ui.texts("alert").back(), "No need to synchronize because the\r\nlocale and remote data directory are the same");
}

TEST_F(GlobalTest, Perc2OrdReadsAndWritesTheIniKey)
{
  global.Perc2Ord();
  EXPECT_EQ(global.aPerc2Ord, (std::vector<double>{0.01, 1, 2, 3, 6, 12, 25, 50, 75, 100}));
  // Values are stored with two decimals and joined by commas, so 0.5 becomes 0.50.
  global.SavePerc2Ord({0.5, 1, 2, 4, 8, 16, 32, 64, 90, 100});
  EXPECT_EQ(IniFile::read(access.cIniFile, "Cover", "Perc2Ord"),
            "0.50,1.00,2.00,4.00,8.00,16.00,32.00,64.00,90.00,100.00");
  // Emptied first, so that the values compared below must come from the ini file and not from
  // memory.
  global.aPerc2Ord.clear();
  global.Perc2Ord();
  EXPECT_EQ(global.aPerc2Ord, (std::vector<double>{0.5, 1, 2, 4, 8, 16, 32, 64, 90, 100}));
}

TEST_F(GlobalTest, ReadMapsListsMapTablesButUtm)
{
  // The extensions and names mix upper and lower case on purpose: both kinds are found, and the
  // names come out capitalised and sorted.
  dir.write("MAPS/NEDERLAND.DBF", "");
  dir.write("MAPS/utm.dbf", "");
  dir.write("MAPS/belgie.dbf", "");
  dir.write("MAPS/notes.txt", "");
  global.ReadMaps();
  EXPECT_EQ(global.aMaps, (std::vector<std::string>{"Belgie", "Nederland"}));
  EXPECT_EQ(global.cDefMap, "Belgie");
  // Without this key the first name in the sorted list is the default.
  IniFile::write(access.cIniFile, "Distribution map", "Default", "Nederland");
  global.ReadMaps();
  EXPECT_EQ(global.cDefMap, "Nederland");
}

TEST_F(GlobalTest, FormatChoiceNeverClashesAndIsStored)
{
  NumberFormat f = global.StoredFormat();
  EXPECT_EQ(f.delimiter, ",");
  EXPECT_EQ(f.decimal, ".");
  f.chooseDecimal(",");  // "123,456" while the comma delimits: the delimiter becomes ";"
  EXPECT_EQ(f.delimiter, ";");
  f.chooseDelimiter(",");  // choosing the comma delimiter flips the number format to "123.456"
  EXPECT_EQ(f.decimal, ".");
  // A tab clashes with neither number format, so choosing the decimal comma next leaves the
  // delimiter alone.
  f.chooseDelimiter("\t");
  f.chooseDecimal(",");
  EXPECT_EQ(f.delimiter, "\t");
  global.SaveFormat(f);
  EXPECT_EQ(global.cDecimal, ",");
  const NumberFormat back = global.StoredFormat();
  EXPECT_EQ(back.delimiter, "\t");
  EXPECT_EQ(back.decimal, ",");
}

TEST_F(GlobalTest, DefaultWindowPlacesFollowTheFrame)
{
  const DefaultWindows w = global.DefWindows(0, 0, 1008, 579);
  EXPECT_EQ(global.nWinWidth, 1000);
  EXPECT_EQ(global.nWinHeigth, 600);
  // The second and third numbers add up to the window width for selection (775 + 225) and species
  // (745 + 255), both 1000.
  EXPECT_EQ(w.selection, (WindowRect{1, 775, 225, 475}));
  EXPECT_EQ(w.header, (WindowRect{1, 2, 741, 475}));
  EXPECT_EQ(w.species, (WindowRect{40, 745, 255, 435}));
}

// The open-database list hands out copies: an entry taken before a close that
// empties the list stays whole, and a walk during which the list empties ends.
TEST(OpenDatabases, EntriesOutliveTheCloseThatEmptiesTheList)
{
  static_assert(!std::is_reference_v<decltype(std::declval<const OpenDatabases&>().front())>,
                "no reference into the list");
  static_assert(!std::is_reference_v<decltype(*std::declval<const OpenDatabases&>().begin())>,
                "walking yields copies");
  const DbEntry heide{"Heide", "/data/heide/", "", "Flora", 1, 99, 1, 10, {6, 2}, "", ""};
  const DbEntry duin{"Duin", "/data/duin/", "C", "Flora", 0, 0, 1, 4, {}, "", ""};
  OpenDatabases open = {heide, duin};
  // The reference binds to the returned copy and extends its life to the end of the test; a
  // reference into the list would dangle after clear().
  const DbEntry& first = open.front();
  open.clear();
  EXPECT_EQ(first.folder, "/data/heide/") << "the entry taken before the close";

  open = {heide, duin};
  std::vector<std::string> walked;
  for (const DbEntry& e : open) {
    walked.push_back(e.name);
    // The walk has to notice the emptied list before it fetches the next entry, so Duin is not
    // visited.
    open.clear();  // a close inside the walk
    EXPECT_EQ(e.name, "Heide");
  }
  EXPECT_EQ(walked, std::vector<std::string>{"Heide"});

  open = std::vector<DbEntry>{heide, duin};
  // Indexes count from 0: this changes Duin in place, and set() then replaces Heide, so a second
  // Duin with its old range stands first.
  open.change(1, [](DbEntry& e) { e.rangeMax = 500; });
  open.set(0, duin);
  const std::vector<DbEntry> saved = open;
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0].name, "Duin");
  EXPECT_EQ(saved[1].rangeMax, 500);
  EXPECT_THROW(open.at(2), std::out_of_range);
}
