#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "foundation/text/cdencode.h"
#include "foundation/files/program_ini.h"
#include "foundation/tables/workspace.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "species/flora_mru.h"
#include "species/species_list_table.h"
#include "species_fixture.h"
#include "test_hooks.h"

namespace fs = std::filesystem;

namespace {

using Flora = SpeciesFixture;

// The accepted row follows its synonyms under the same number.
std::vector<TaxonRow> sharedNumberRows()
{
  return {
      {4, "FESTRUB", "Festuca rubra", "Festuca commutata", true},
      {4, "FESTRUB", "Festuca rubra", "Festuca rubra", false},
      {7, "POA ANN", "Poa annua", "Poa annua", false},
  };
}

// Records what the scan puts in the recently-used list menu.
struct RecordingMru : FloraMru
{
  void add(const std::string& name) override { added.push_back(name); }
  void clear() override { added.clear(); }
  std::vector<std::string> added;
};

TEST_F(Flora, ScanFindsListsAndBuildsMissingIndexes)
{
  RecordingMru mru;
  flora.setMru(&mru);
  makeList("Meadow", meadowRows());
  makeList("MOOR", {{10, "CALLVUL", "Calluna vulgaris", "Calluna vulgaris", false, 10}});
  fs::create_directories(species + "empty_folder");
  fs::create_directories(species + ".hidden");
  flora.Scan();
  EXPECT_EQ(flora.aFloras, (std::vector<std::string>{"Meadow", "Moor"}));
  EXPECT_EQ(flora.cAlias, "Meadow");
  EXPECT_TRUE(paths::isFile(folder("Meadow") + "species.cdx"));
  EXPECT_TRUE(paths::isFile(folder("MOOR") + "species.cdx"));
  EXPECT_TRUE(Workspace::instance().aliases().empty()) << "a scan leaves every list closed";
  EXPECT_TRUE(testUi.sawText("Scanning species list 'Meadow'..."));
  ASSERT_FALSE(testUi.texts("status").empty());
  EXPECT_EQ(testUi.texts("status").back(), "") << "the scan's text does not stay in the message bar";
  EXPECT_EQ(mru.added, flora.aFloras);
}

TEST_F(Flora, ScanConvertsSharedNumberListAndKeepsBackup)
{
  makeList("Old", sharedNumberRows(), false);
  flora.Scan();
  ASSERT_EQ(flora.aFloras, std::vector<std::string>{"Old"});
  EXPECT_TRUE(testUi.sawText("Converting species list 'Old'..."));
  // {SPECIES_NR, VALID_NR, SYNONYM}: the synonym gets a number of its own from 50001.
  EXPECT_EQ(numbers("Old"), (std::vector<std::vector<int>>{{50001, 4, 1}, {4, 4, 0}, {7, 7, 0}}));
  EXPECT_TRUE(paths::isFile(folder("Old") + "backup_specieslist.zip"));
  EXPECT_TRUE(paths::isFile(folder("Old") + "species.cdx"));
  global.lIsLayer = false;
  ASSERT_TRUE(flora.Set("Old"));
  EXPECT_TRUE(global.lIsLayer) << "the program's settings learn that the list records layers";
  EXPECT_EQ(flora.ValidNr(50001), 4);
  EXPECT_TRUE(flora.flags().lRespectSynonyms);
}

TEST_F(Flora, CreatedListIsConvertedByTheNextScan)
{
  ASSERT_TRUE(flora.CreateList("Fresh  "));
  flora.Scan();
  EXPECT_EQ(flora.aFloras, std::vector<std::string>{"Fresh"});
  ASSERT_TRUE(flora.Open("Fresh"));
  EXPECT_TRUE(flora.flags("Fresh").lRespectSynonyms);
  EXPECT_FALSE(flora.flags("Fresh").lIsProtected) << "an empty list is never protected";
}

TEST_F(Flora, SynonymResolvesInBothModels)
{
  makeList("Own", meadowRows());
  makeList("Shared", sharedNumberRows(), false);
  struct Case
  {
    const char* list;
    int synonym;       // the number a relevé holds
    int validNr;       // ValidNr of it
    const char* name;  // the name of its valid taxon
  };
  for (const Case& c : {Case{"Own", 50001, 4, "Festuca rubra"}, Case{"Shared", 4, 4, "Festuca rubra"}}) {
    SCOPED_TRACE(c.list);
    ASSERT_TRUE(flora.Set(c.list));
    EXPECT_EQ(flora.ValidNr(c.synonym), c.validNr);
    EXPECT_EQ(flora.GetSpeciesName(c.synonym), "Festuca rubra") << "SHORTNAME is the valid taxon's";
    WorkArea* area = Workspace::instance().area(c.list);
    area->setOrder("speciesnr");
    area->seek(numberKey(c.synonym));
    ASSERT_TRUE(area->found());
    const uint32_t onSynonym = area->recno();
    EXPECT_TRUE(area->getBool("SYNONYM"));
    EXPECT_EQ(flora.ValidName(0, false), c.name);
    EXPECT_EQ(flora.ValidName(6, true), std::string(c.name) + "-hl" + std::string(40 - 16, ' '));
    EXPECT_EQ(area->recno(), onSynonym) << "the look-up restores the record";
  }
  // In the own-number model a synonym keeps its own name.
  ASSERT_TRUE(flora.Set("Own"));
  WorkArea* own = Workspace::instance().area("Own");
  own->seek(numberKey(50001));
  EXPECT_EQ(flora.Abbreviat(0, false), "Festuca rubra subsp. commutata");
  int n = 50001;
  EXPECT_TRUE(flora.IsSynonym(n));
  EXPECT_EQ(n, 4);
  EXPECT_EQ(flora.ValidNameWithAuthor(0, false).second, "Festuca rubra L.");
  EXPECT_EQ(flora.GetSpeciesName(999), "999");
  EXPECT_EQ(flora.ValidNr(999), 999);
}

TEST_F(Flora, NameLookupsOnAcceptedRows)
{
  makeList("Own", meadowRows(), true, false, true);
  ASSERT_TRUE(flora.Set("Own"));
  EXPECT_EQ(flora.GetFullSpeciesName(1), "Achillea millefolium L.");
  EXPECT_EQ(flora.GetFullSpeciesNameNoLayer(77), "77");
  // Layer texts: the suffix of layers 0 to 9; a number outside them as itself.
  for (const auto& [layer, text] : std::vector<std::pair<int, std::string>>{
           {0, ""}, {1, "-t1"}, {6, "-hl"}, {9, "-ml"}, {10, "10"}, {-1, "-1"}})
    EXPECT_EQ(flora.layerText(layer), text) << layer;
  EXPECT_EQ(flora.Group(5), 3);
  EXPECT_EQ(flora.GroupNr(6), 4);
  EXPECT_EQ(flora.GroupNr(0), 0);
  WorkArea* area = Workspace::instance().area("Own");
  ASSERT_TRUE(area->setOrder(kNameOrder).isOk());
  area->seek("RHYSQU");
  ASSERT_TRUE(area->found());
  EXPECT_EQ(intField(*area, "SPECIES_NR"), 5);
  EXPECT_EQ(flora.ShortName(), "Rhytidiadelphus squa " + std::string(4, ' '));
}

TEST_F(Flora, ProtectedListShowsDecodedAndStoresEncodedNames)
{
  makeList("Locked", meadowRows(), true, true);
  ASSERT_TRUE(flora.Set("Locked"));
  EXPECT_TRUE(flora.flags().lIsProtected);
  WorkArea* area = Workspace::instance().area("Locked");
  area->setOrder("speciesnr");
  area->seek(numberKey(3));
  EXPECT_EQ(flora.Abbreviat(0, false), "Arrhenatherum elatius");
  area->setOrder(kNameOrder);
  area->seek("ARRELA");
  EXPECT_TRUE(area->found()) << "the name tag is built from the readable names";

  const int added = flora.addDummySpecies("Carex  nova hortensis");
  ASSERT_EQ(added, 80000);
  std::string expected = "Carex nova hortensis";
  expected.resize(56, ' ');
  EXPECT_EQ(storedName("Locked", added), CDENCODE(expected, kScramblerKey));
  EXPECT_EQ(flora.GetFullSpeciesName(added), "Carex nova hortensis");
}

TEST_F(Flora, DummySpeciesTakeNumbersFrom80000AndFillGaps)
{
  std::vector<TaxonRow> rows = meadowRows();
  rows.push_back({80000, "", "Carex alpha", "Carex alpha", false, 80000, "Carex alpha"});
  rows.push_back({80001, "", "Carex beta", "Carex beta", false, 80001, "Carex beta"});
  rows.push_back({80003, "", "Carex delta", "Carex delta", false, 80003, "Carex delta"});
  makeList("Own", rows);
  ASSERT_TRUE(flora.Set("Own"));
  EXPECT_EQ(flora.addDummySpecies("Carex gamma"), 80002);
  EXPECT_EQ(flora.addDummySpecies("Carex epsilon"), 80004);
  EXPECT_EQ(flora.addDummySpecies("carex   GAMMA"), 80002) << "a name already present is found, not added";
  EXPECT_EQ(flora.ValidNr(80004), 80004);
  EXPECT_EQ(flora.GetSpeciesName(80004), "Carex epsilon");
  EXPECT_EQ(numbers("Own").size(), rows.size() + 2);
}

TEST_F(Flora, TwoOpenListsKeepTheirOwnFlags)
{
  makeList("Locked", meadowRows(), true, true);
  makeList("Shared", sharedNumberRows(), false);
  ASSERT_TRUE(flora.Set("Locked"));
  ASSERT_TRUE(flora.Open("Shared")) << "opened last, under its own alias";
  EXPECT_TRUE(flora.flags("Locked").lIsProtected);
  EXPECT_TRUE(flora.flags("Locked").lRespectSynonyms);
  EXPECT_FALSE(flora.flags("Shared").lIsProtected);
  EXPECT_FALSE(flora.flags("Shared").lRespectSynonyms);
  // The current list still decodes its names and resolves synonyms.
  EXPECT_EQ(flora.cAlias, "Locked");
  EXPECT_EQ(flora.ValidNr(50001), 4);
  WorkArea* area = Workspace::instance().area("Locked");
  area->seek(numberKey(1));
  EXPECT_EQ(flora.Abbreviat(0, false), "Achillea millefolium");
  EXPECT_EQ(flora.DeCode("abc", "Shared"), "abc");
  flora.Close("Shared");
  EXPECT_FALSE(flora.flags("Shared").lAuthor) << "a closed list has no flags";
  EXPECT_TRUE(flora.flags("Locked").lIsProtected);
}

TEST_F(Flora, SetKeepsTheCurrentListAndReportsMissingOnes)
{
  makeList("Own", meadowRows());
  ASSERT_TRUE(flora.Set("Own"));
  WorkArea* before = Workspace::instance().area("Own");
  EXPECT_TRUE(flora.Set("Own"));
  EXPECT_EQ(Workspace::instance().area("Own"), before) << "the current list is not reopened";
  EXPECT_FALSE(flora.Set("Gone", true));
  EXPECT_TRUE(testUi.sawText("Unable to open species list GONE"));
  EXPECT_EQ(flora.cAlias, "Own");
}

TEST_F(Flora, SynchronisingCopiesOnlyNewNumbersFromTheLowerBound)
{
  std::vector<TaxonRow> source = meadowRows();
  source.push_back({90001, "", "Carex nova", "Carex nova", false, 90001});
  source.push_back({90002, "", "Carex altera", "Carex altera", false, 90002});
  makeList("Source", source);
  makeList("Target", {{90002, "", "Kept", "Kept", false, 90002}});
  EXPECT_EQ(flora.copySpecies("Source", "Target", 90000), 1);
  EXPECT_EQ(numbers("Target"), (std::vector<std::vector<int>>{{90002, 90002, 0}, {90001, 90001, 0}}));
  EXPECT_EQ(trimRight(storedName("Target", 90002)), "Kept");
}

TEST_F(Flora, EncryptAndDecryptAWholeList)
{
  makeList("Own", meadowRows());
  ASSERT_TRUE(flora.Set("Own"));
  ASSERT_TRUE(flora.EnDecryptList(2, "Own"));
  std::string plain = "Festuca rubra";
  plain.resize(56, ' ');
  EXPECT_EQ(storedName("Own", 4), CDENCODE(plain, kScramblerKey));
  EXPECT_TRUE(flora.flags("Own").lIsProtected) << "the remembered list is set again";
  EXPECT_FALSE(flora.EnDecryptList(2, "Own"));
  EXPECT_TRUE(testUi.sawText("Species list already encrypted"));
  ASSERT_TRUE(flora.EnDecryptList(1, "Own"));
  EXPECT_EQ(storedName("Own", 4), plain);
}

// Names cross between a protected and a readable list unscrambled and
// scrambled again as each list stores them, at the same width too.
TEST_F(Flora, SynchronisingBetweenProtectedAndReadableListsKeepsNamesReadable)
{
  std::vector<TaxonRow> rows = meadowRows();
  rows.push_back({90001, "", "Carex nova", "Carex nova", false, 90001});
  for (const bool sourceScrambled : {true, false}) {
    SCOPED_TRACE(sourceScrambled);
    const std::string source = sourceScrambled ? "Locked" : "Open";
    const std::string target = sourceScrambled ? "Open2" : "Locked2";
    makeList(source, rows, true, sourceScrambled);
    makeList(target, meadowRows(), true, !sourceScrambled);
    EXPECT_EQ(flora.copySpecies(source, target, 90000), 1);
    std::string plain = "Carex nova";
    plain.resize(56, ' ');
    EXPECT_EQ(storedName(target, 90001), sourceScrambled ? plain : CDENCODE(plain, kScramblerKey));
    ASSERT_TRUE(flora.Set(target));
    WorkArea* area = Workspace::instance().area(target);
    area->setOrder("speciesnr");
    area->seek(numberKey(90001));
    ASSERT_TRUE(area->found());
    EXPECT_EQ(flora.Abbreviat(0, false), "Carex nova");
  }
}

// A synonym whose short name differs from its name comes first: the first
// accepted row, not the first row, says whether the list is scrambled.
TEST_F(Flora, EncryptAndDecryptDecideFromTheFirstAcceptedRow)
{
  std::vector<TaxonRow> rows = meadowRows();
  rows.insert(rows.begin(), {4, "", "Schedonorus rubrus", "Festuca rubra var.", true, 4});
  makeList("Own", rows);
  ASSERT_TRUE(flora.EnDecryptList(2, "Own"));
  EXPECT_FALSE(testUi.sawText("Species list already encrypted"));
  std::string plain = "Festuca rubra var.";
  plain.resize(56, ' ');
  TableStatus status;
  auto area = WorkArea::open(table("Own"), "check", {true, true}, status);
  ASSERT_TRUE(area);
  area->goTop();
  EXPECT_EQ(area->getString("ABBREVIAT"), CDENCODE(plain, kScramblerKey));
  area->close();
  ASSERT_TRUE(flora.EnDecryptList(1, "Own"));
  EXPECT_FALSE(testUi.sawText("Species list already decrypted"));
  EXPECT_FALSE(flora.EnDecryptList(1, "Own"));
  EXPECT_TRUE(testUi.sawText("Species list already decrypted"));
}

// A list named with accented letters has a UTF-8 folder on disk and is
// listed, opened and renamed under the name the user typed.
TEST_F(Flora, AccentedListNamesWorkFromCreationToRename)
{
  makeList("Meadow", meadowRows());
  const std::string name = "Fl\xf6ra m\xfc\xdf";
  ASSERT_TRUE(flora.CreateList(name));
  EXPECT_TRUE(fs::exists(species + "Fl\xc3\xb6ra m\xc3\xbc\xc3\x9f/species.dbf"));
  EXPECT_FALSE(fs::exists(species + name)) << "no folder in the code page's bytes";
  flora.Scan();
  EXPECT_EQ(flora.aFloras, (std::vector<std::string>{name, "Meadow"}));
  ASSERT_TRUE(flora.Set(name));
  EXPECT_FALSE(flora.ValidList("FL\xd6RA M\xdc\xdf"));
  flora.Close(name);
  testUi.answerYes();
  ASSERT_TRUE(flora.RenameList(name, "Gr\xfcn"));
  EXPECT_TRUE(fs::exists(species + "Gr\xc3\xbcn/species.dbf"));
  flora.Scan();
  EXPECT_EQ(flora.aFloras, (std::vector<std::string>{"Gr\xfcn", "Meadow"}));
}

// Deleting or renaming a list leaves the settings files of databases that name it.
TEST_F(Flora, DeleteAndRenameLeaveDatabaseSettingsAlone)
{
  makeList("Meadow", meadowRows());
  makeList("Moor", meadowRows());
  const std::string settings = dir.write("DATA/plots/qdmain.set", "Meadow\r\nMoor\r\n");
  flora.Scan();
  testUi.answerYes();
  EXPECT_TRUE(flora.DeleteList("Meadow"));
  EXPECT_FALSE(fs::exists(folder("Meadow")));
  testUi.answerYes();
  EXPECT_TRUE(flora.RenameList("Moor", "Heath"));
  EXPECT_TRUE(paths::isFile(table("Heath")));
  EXPECT_FALSE(fs::exists(folder("Moor")));
  EXPECT_EQ(TempDir::read(settings), "Meadow\r\nMoor\r\n");
  flora.Scan();
  EXPECT_EQ(flora.aFloras, std::vector<std::string>{"Heath"});
}

TEST_F(Flora, ListCommandsCheckNamesAndUse)
{
  makeList("Meadow", meadowRows());
  flora.Scan();
  EXPECT_FALSE(flora.ValidList("MEADOW"));
  EXPECT_TRUE(testUi.sawText("Name species list already in use"));
  testUi.answerYes();
  global.aDbfSels.resize(1);
  ASSERT_TRUE(flora.Set("Meadow"));
  EXPECT_FALSE(flora.DeleteList("meadow"));
  EXPECT_TRUE(testUi.sawText("The species list MEADOW is currently in use. Close the releve database(s)) first!"));
  // Renaming and synchronising refuse while any database is open, one or several.
  for (const size_t open : {1u, 2u}) {
    SCOPED_TRACE(open);
    global.aDbfSels.resize(open);
    testUi.clear();
    EXPECT_FALSE(flora.RenameDlg(nullptr));
    flora.SynchroLists();
    EXPECT_EQ(testUi.texts("alert"), (std::vector<std::string>{"Close database first", "Close database first"}));
  }
  access.nLevel = 1;
  EXPECT_FALSE(flora.ReindexDlg());
  EXPECT_TRUE(testUi.sawText("Only the manager is allowed to re-index a species list"));
}

TEST_F(Flora, ReindexRebuildsTheTags)
{
  makeList("Meadow", meadowRows());
  flora.Scan();
  ASSERT_TRUE(flora.Set("Meadow"));
  const std::string cdx = folder("Meadow") + "species.cdx";
  const auto built = fs::last_write_time(cdx);
  EXPECT_TRUE(flora.ReindexList("Meadow"));
  EXPECT_TRUE(paths::isFile(cdx));
  EXPECT_NE(fs::last_write_time(cdx), built);
  EXPECT_EQ(flora.GetSpeciesName(2), "Anthoxanthum odoratum") << "the remembered list is open again";
}

// On this system an open index can be erased, so the table locks tell whether a database uses the list.
TEST_F(Flora, ReindexRefusesWhileAnotherHandleHasTheList)
{
  makeList("Meadow", meadowRows());
  flora.Scan();
  ASSERT_TRUE(flora.Set("Meadow"));
  flora.Close("Meadow");
  const std::string cdx = folder("Meadow") + "species.cdx";
  ASSERT_TRUE(paths::isFile(cdx));
  TableStatus status;
  auto elsewhere = WorkArea::open(table("Meadow"), "elsewhere", {true, true}, status);
  ASSERT_TRUE(elsewhere);
  EXPECT_TRUE(flora.ReindexList("Meadow"));
  EXPECT_EQ(testUi.texts("alert"), std::vector<std::string>{"Unable to re-index the species list MEADOW\r\n"
                                                            "Make sure that all releve databases are closed"});
  EXPECT_TRUE(paths::isFile(cdx));
}

TEST_F(Flora, LetterCodesAreWrittenIntoTheList)
{
  makeList("Tar", {{1, "", "Poa annotina", "Poa annotina", false, 1},
                   {2, "", "Poa annua", "Poa annua", false, 2},
                   {3, "", "Poa", "Poa", false, 3}});
  TableStatus status;
  ASSERT_TRUE(Workspace::instance().open(table("Tar"), "tar", {false, false}, status)) << status.message();
  flora.CreateCode(nullptr, {});
  WorkArea* area = Workspace::instance().area("tar");
  std::vector<std::string> codes;
  for (area->setOrder(""), area->goTop(); !area->eof(); area->skip())
    codes.push_back(area->getString("LETTERCODE"));
  EXPECT_EQ(codes, (std::vector<std::string>{"POA ANN", "POA ANU", "       "}));
}

} // namespace

namespace {

TEST_F(Flora, IniDefaultChoosesTheListEvenWhenItIsGone)
{
  makeList("Meadow", meadowRows());
  makeList("Moor", meadowRows());
  const std::string ini = dir.write("qdmain.ini", "[Species list]\r\nDefault=Dunes\r\n");
  setProgramIniPath(ini);
  flora.Scan();
  setProgramIniPath("");
  EXPECT_EQ(flora.cAlias, "Dunes");
  EXPECT_FALSE(flora.Set(flora.cAlias, true));
  EXPECT_TRUE(testUi.sawText("Unable to open species list DUNES"));
}

TEST_F(Flora, OldCodeListOpensWithItsOwnTags)
{
  std::filesystem::create_directories(folder("Oldcode"));
  std::vector<DbfField> fields = newListFields();
  fields.push_back({"VALID_NR", 'N', 5, 0});
  fields.push_back({"LAYER", 'N', 1, 0});
  fields.push_back({"OLDSPECNR", 'N', 5, 0});
  fields.push_back({"OLDLETCODE", 'C', 8, 0});
  ASSERT_TRUE(WorkArea::create(table("Oldcode"), fields).isOk());
  TableStatus status;
  auto area = WorkArea::open(table("Oldcode"), "fill", {false, false}, status);
  for (int layer : {6, 0}) {
    area->appendBlank();
    area->putDouble("SPECIES_NR", 12);
    area->putDouble("VALID_NR", 12);
    area->putDouble("LAYER", layer);
    area->putDouble("OLDSPECNR", 700 + layer);
    area->putString("SHORTNAME", "Poa annua");
    area->putString("ABBREVIAT", "Poa annua");
    area->putString("LETTERCODE", "poa ann");
  }
  area->close();
  ASSERT_TRUE(flora.Set("Oldcode"));
  EXPECT_TRUE(flora.flags().lOldCode);
  WorkArea* list = Workspace::instance().area("Oldcode");
  EXPECT_EQ(list->tagNames(), (std::vector<std::string>{"SPECIESNR", "LETTERCODE", "COMBINATIO", "COMMONNAME",
                                                        "OLDSPECNR", "OLDLETCODE", "VALIDNR"}));
  list->setOrder("lettercode");
  EXPECT_EQ(list->keyCount(), 1u) << "only layers 0 and 9 are in the letter-code order";
  list->seek("POA ANN");
  EXPECT_TRUE(list->found());
  list->setOrder("speciesnr");
  list->seek("   126");
  EXPECT_TRUE(list->found()) << "the number order is number and layer";
}

} // namespace

namespace {

// Names of a read-only list are held in memory; a change that another
// program makes to the list is read again within a second.
TEST_F(Flora, NamesFollowAChangeMadeByAnotherProgram)
{
  makeList("Own", meadowRows());
  ASSERT_TRUE(flora.Set("Own"));
  EXPECT_EQ(flora.GetSpeciesName(1), "Achillea millefolium");
  TableStatus status;
  auto other = WorkArea::open(table("Own"), "other", {true, false}, status);
  ASSERT_TRUE(other) << status.message();
  other->goTo(1);
  ASSERT_TRUE(other->lockRecord().isOk());
  other->putString("SHORTNAME", "Achillea ptarmica");
  ASSERT_TRUE(other->commit().isOk());
  other->unlock();
  // The file's time moves on as it would with the other program's write a
  // moment later, whatever the file system's time stamp granularity.
  std::filesystem::last_write_time(table("Own"), std::filesystem::last_write_time(table("Own")) + std::chrono::seconds(1));
  FakeClock& clock = TestHooks::current().clock();
  clock.advance(std::chrono::milliseconds(900));
  EXPECT_EQ(flora.GetSpeciesName(1), "Achillea millefolium") << "the list is looked at once a second";
  clock.advance(std::chrono::milliseconds(200));
  EXPECT_EQ(flora.GetSpeciesName(1), "Achillea ptarmica");
}

} // namespace

namespace {

// Without the GUI the commands ask through the shared dialog functions.
TEST_F(Flora, CommandsRunThroughTheSharedDialogsWithoutTheGui)
{
  testUi.answerText("Heath");
  EXPECT_TRUE(flora.CreateDlg(nullptr));
  EXPECT_EQ(flora.aFloras, std::vector<std::string>{"Heath"});
  testUi.answerChoice(0);
  EXPECT_TRUE(flora.ReindexDlg());
  EXPECT_TRUE(paths::isFile(folder("Heath") + "species.cdx"));
  testUi.answerCancel();
  EXPECT_FALSE(flora.DeleteDlg(nullptr));
  EXPECT_TRUE(paths::isFile(table("Heath")));
}

} // namespace
