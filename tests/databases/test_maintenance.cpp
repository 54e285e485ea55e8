/*
 * Runs the maintenance commands on real databases in a temporary folder: renumbering, appending,
 * deleting, renaming, copying, re-indexing and composing the header form. The fixture builds the
 * database "Heide" with relevés 5, 3 and 9, so that physical and numerical order differ. Dialogs
 * are replaced by functions that fill in the user's choice, and the messages shown are collected
 * in `ui`. Some commands work on the database that is open in the workspace and listed in
 * aDbfSels, so those tests open and select it first. Results are mostly read back from the files
 * through separate handles.
 */
#include "databases/maintenance.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "database_test.h"
#include "databases/database_windows.h"
#include "databases/opendatabase.h"
#include "databases/tadmin.h"
#include "db_builder.h"
#include "foundation/log/errors.h"
#include "foundation/tables/db_settings.h"
#include "foundation/tables/opendbase.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "other_engine_open.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini_file.h"
#include "platform/table/work_area.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace fs = std::filesystem;

namespace {

// The caller owns the handle, and the table stays open as long as the pointer lives. The status is
// dropped, so a failed open shows only as a null pointer.
std::unique_ptr<WorkArea> openPlain(const std::string& path)
{
  TableStatus status;
  return WorkArea::open(path, "look", {false, false}, status);
}

// {relevé number, species number} of every species record, in physical order.
std::vector<std::pair<long, long>> speciesRows(const std::string& folder)
{
  std::vector<std::pair<long, long>> rows;
  auto abu = openPlain(folder + "qdabund.dbf");
  for (abu->goTop(); !abu->eof(); abu->skip())
    rows.emplace_back(static_cast<long>(abu->getDouble("RELEVE_NR")), static_cast<long>(abu->getDouble("SPECIES_NR")));
  return rows;
}

// Rewrites the header table of `folder` with the fields `change` makes of
// its own, every value copied by field position; its index goes.
void restructureHeader(const std::string& folder, const std::function<void(std::vector<DbfField>&)>& change)
{
  const std::string table = folder + "qdhabita.dbf";
  {
    // Both handles live in this block only, because Windows does not rename a file that is still
    // open.
    auto old = openPlain(table);
    std::vector<DbfField> fields = old->fields();
    change(fields);
    ASSERT_TRUE(WorkArea::create(folder + "wider.dbf", fields).isOk());
    auto fresh = openPlain(folder + "wider.dbf");
    for (old->goTop(); !old->eof(); old->skip()) {
      ASSERT_TRUE(fresh->appendBlank().isOk());
      // Runs over the old fields and copies by position, so `change` may widen fields or add new
      // ones at the end, but must not reorder or remove any.
      for (size_t i = 0; i < old->fields().size(); ++i)
        fresh->putString(static_cast<int>(i), old->getString(static_cast<int>(i)));
    }
    ASSERT_TRUE(fresh->close().isOk());
  }
  fs::rename(folder + "wider.dbf", table);
  // A memo file exists only if the new structure has a memo field; it must keep the base name of
  // its table to be found.
  if (fs::exists(folder + "wider.fpt"))
    fs::rename(folder + "wider.fpt", folder + "qdhabita.fpt");
  // The old index was made for the replaced table.
  fs::remove(folder + "qdhabita.cdx");
}

std::vector<long> headerNumbers(const std::string& folder)
{
  std::vector<long> numbers;
  auto hab = openPlain(folder + "qdhabita.dbf");
  for (hab->goTop(); !hab->eof(); hab->skip())
    numbers.push_back(static_cast<long>(hab->getDouble("RELEVE_NR")));
  return numbers;
}

class Maintenance : public DatabaseTest
{
protected:
  Maintenance() : DatabaseTest(1) {}
  void SetUp() override
  {
    env.access.cIniFile = dir.path() + "qdmain.ini";
    env.global.cTempDir = dir.path() + "tmp/";
    fs::create_directories(env.global.cTempDir);
    // Stands in for the real species list: whatever name a database asks for exists and can be
    // set, so opening does not depend on an installed list.
    speciesListSeam().set = [](const std::string&) { return true; };
    speciesListSeam().exists = [](const std::string&) { return true; };
    speciesListSeam().isLayer = [] { return true; };
    env.global.aDictHab = dictionary.header;
    // Comes last, since make() needs the folders and the dictionary in place.
    heide = make("Heide", {5, 3, 9});
  }
  void TearDown() override
  {
    DatabaseTest::TearDown();
    // These hooks are shared by the whole program. Left as they are, they would call functions
    // whose captured variables ended with the test.
    speciesListSeam() = {};
    maintenanceDialogs() = {};
    databaseWindows() = {};
  }

  // A database whose header records hold `numbers` in this physical order, each with two species.
  DbEntry make(const std::string& name, const std::vector<long>& numbers)
  {
    DbEntry e;
    e.name = name;
    e.folder = env.access.cLocQdDir + name + "/";
    e.speciesList = "Floraned";
    fs::create_directories(e.folder);
    buildDatabase(e.folder, dictionary, static_cast<int>(numbers.size()), 2);
    writeDbSettings(e.folder, {"Floraned", 1, 999999, 0, 0, "", ""});
    // buildDatabase() numbers the relevés from 1, so {5, 3, 9} gives the map 1 to 5, 2 to 3 and 3
    // to 9.
    std::map<long, long> byRecord;
    for (size_t i = 0; i < numbers.size(); ++i)
      byRecord[static_cast<long>(i) + 1] = numbers[i];
    // The same map goes over all three tables; changing the header alone would cut the species and
    // remarks off from their relevés.
    for (const char* table : {"qdhabita", "qdabund", "remarks"}) {
      auto t = openPlain(e.folder + table + ".dbf");
      for (t->goTop(); !t->eof(); t->skip())
        t->putDouble("RELEVE_NR", static_cast<double>(byRecord[static_cast<long>(t->getDouble("RELEVE_NR"))]));
      t->close();
    }
    return e;
  }

  DbEntry heide;
};

} // namespace

TEST_F(Maintenance, RenumberingFollowsThePhysicalOrderAndTheSpeciesFollow)
{
  // Taken before the command, because the old relevé number of each species record is needed to
  // work out its new one.
  const auto before = speciesRows(heide.folder);
  maintenanceDialogs().renumber = [](const std::string& title, const auto&, RenumberChoice& c) {
    EXPECT_EQ(title, "Renumber HEIDE");
    c.start = 100;
    return true;
  };
  ASSERT_TRUE(RENUM_(heide));
  // The header holds 5, 3, 9 in this order, so 5 becomes 100. Numbering by the old numbers would
  // have given 100 to relevé 3.
  EXPECT_EQ(headerNumbers(heide.folder), (std::vector<long>{100, 101, 102}));
  const std::map<long, long> renumbered = {{5, 100}, {3, 101}, {9, 102}};
  const auto after = speciesRows(heide.folder);
  ASSERT_EQ(after.size(), before.size());
  // Compared record by record: renumbering may neither move a species record nor change its
  // species number.
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].first, renumbered.at(before[i].first));
    EXPECT_EQ(after[i].second, before[i].second);
  }
  // The journal and the set-aside old table must be gone after a finished run, or the next open
  // would find the traces of an interrupted one.
  EXPECT_FALSE(fs::exists(heide.folder + "renumber.set"));
  EXPECT_FALSE(fs::exists(heide.folder + "qdhabita_renold.dbf"));
  // The next open finds the tables consistent and indexes built anew.
  DbEntry e = heide;
  ASSERT_TRUE(OPENDATABASE_(e));
  WorkArea* hab = Workspace::instance().area("hab");
  EXPECT_EQ(hab->keyCount(), 3u);
}

TEST_F(Maintenance, RenumberingKeepsTheOldNumberInTheRemarks)
{
  maintenanceDialogs().renumber = [](const std::string&, const auto& fields, RenumberChoice& c) {
    EXPECT_FALSE(fields.empty());
    c.start = 1;
    c.keepIn = 36;
    return true;
  };
  ASSERT_TRUE(RENUM_(heide));
  auto hab = openPlain(heide.folder + "qdhabita.dbf");
  auto rem = openPlain(heide.folder + "remarks.dbf");
  // A relevé can have several records in the remarks table; their texts are joined in record
  // order.
  std::map<long, std::string> rest;
  for (rem->goTop(); !rem->eof(); rem->skip())
    if (!rem->deleted())
      rest[static_cast<long>(rem->getDouble("RELEVE_NR"))] += rem->getString("REMARKS");
  const std::map<long, long> old = {{1, 5}, {2, 3}, {3, 9}};
  for (hab->goTop(); !hab->eof(); hab->skip()) {
    const long n = static_cast<long>(hab->getDouble("RELEVE_NR"));
    // The note with the old number may be in the header's own field or run on into the remarks
    // table, so both parts are joined before the search.
    const std::string text = xbase_text::trim(hab->getString("REMARKS") + rest[n]);
    EXPECT_NE(text.find(" /Orig. number=" + std::to_string(old.at(n))), std::string::npos) << text;
  }
}

TEST_F(Maintenance, RenumberingPastSixDigitsIsRefusedBeforeWriting)
{
  const std::string before = TempDir::read(heide.folder + "qdhabita.dbf");
  maintenanceDialogs().renumber = [](const std::string&, const auto&, RenumberChoice& c) {
    // Three relevés from 999998 would become 999998, 999999 and 1000000; only the last is too
    // high, yet none may be written.
    c.start = 999998;
    return true;
  };
  EXPECT_FALSE(RENUM_(heide));
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Releve numbers above 999999 are not possible"});
  EXPECT_EQ(TempDir::read(heide.folder + "qdhabita.dbf"), before);
}

TEST_F(Maintenance, AnInterruptedRenumberingIsFinishedOrUndoneAtTheNextOpen)
{
  const struct
  {
    const char* name;
    bool journal;
    // With the journal the built table takes the place of the real one, so its three 7s remain.
    // Without it the built table is thrown away and 5, 3, 9 stay.
    std::vector<long> expected;
  } cases[] = {{"every table built, journal written", true, {7, 7, 7}}, {"building stopped", false, {5, 3, 9}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A built header table with other numbers stands beside the real one.
    fs::copy_file(heide.folder + "qdhabita.dbf", heide.folder + "qdhabita_renum.dbf", fs::copy_options::overwrite_existing);
    {
      auto built = openPlain(heide.folder + "qdhabita_renum.dbf");
      for (built->goTop(); !built->eof(); built->skip())
        built->putDouble("RELEVE_NR", 7);
      built->close();
    }
    // The stream is a temporary that closes at the end of this statement, so the journal is on
    // disk before the database is opened.
    if (c.journal)
      std::ofstream(heide.folder + "renumber.set") << "renumber\n";
    DbEntry e = heide;
    // Finishing or undoing happens during the open. Its result is not tested here, only the files
    // it leaves behind.
    OPENDATABASE_(e);
    CLOSEDATABASE(true);
    EXPECT_EQ(headerNumbers(heide.folder), c.expected);
    EXPECT_FALSE(fs::exists(heide.folder + "qdhabita_renum.dbf"));
    EXPECT_FALSE(fs::exists(heide.folder + "renumber.set"));
    if (c.journal) {
      // The finished case has left only 7s in the header, so the next case gets a new database
      // with the starting numbers.
      heide = make("Heide2", {5, 3, 9});
    }
  }
}

TEST_F(Maintenance, AppendingNumbersAfterTheHighestAndSkipsOrphans)
{
  DbEntry target = make("Doel", {118, 120});
  DbEntry source = make("Bron", {1, 2, 3});
  {
    auto abu = openPlain(source.folder + "qdabund.dbf");
    abu->appendBlank();
    abu->putDouble("RELEVE_NR", 77);  // a relevé the header does not know
    abu->putDouble("SPECIES_NR", 555);
    abu->close();
  }
  ASSERT_TRUE(OPENDATABASE_(target));
  // APPENDDBASE_ gets only the source; the target is the open database selected here.
  env.global.aDbfSels = {target};
  APPENDDBASE_(source);
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{});
  EXPECT_EQ(ui.texts("info"), std::vector<std::string>{"Ready!\r\nThe database has been appended"});
  CLOSEDATABASE(true);
  // Numbering goes on after the highest number, 120; the free number 119 is not filled.
  EXPECT_EQ(headerNumbers(target.folder), (std::vector<long>{118, 120, 121, 122, 123}));
  for (const auto& [releve, species] : speciesRows(target.folder))
    EXPECT_NE(species, 555) << "the orphan row is skipped";
  // Two relevés with two species each in the target and three with two each from the source make 4
  // + 6 = 10.
  EXPECT_EQ(speciesRows(target.folder).size(), 10u);
  env.global.aDbfSels.clear();

  // Appending a database to itself is refused.
  ASSERT_TRUE(OPENDATABASE_(target));
  env.global.aDbfSels = {target};
  ui.clear();
  APPENDDBASE_(target);
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"You cannot append database DOEL to it self"});
  env.global.aDbfSels.clear();
}

// A value that a field of the target cannot hold is logged under the source
// relevé with the field and the value; the appended relevé leaves it empty.
TEST_F(Maintenance, AppendingLogsANumberTheTargetsFieldCannotHold)
{
  DbEntry target = make("Doel", {118});
  DbEntry source = make("Bron", {1, 2});
  restructureHeader(source.folder, [](std::vector<DbfField>& fields) {
    for (DbfField& f : fields)
      if (f.name == "ALTITUDE")
        f.length = 8;
  });
  {
    auto hab = openPlain(source.folder + "qdhabita.dbf");
    ASSERT_TRUE(hab->goTo(2).isOk() && hab->putDouble("ALTITUDE", 1234567).isOk() && hab->close().isOk());
  }
  ERRORS log(env.global.cTempDir);
  // A global pointer to a local object: it has to be set back to null before `log` goes out of
  // scope.
  setOERRORS(&log);
  ASSERT_TRUE(OPENDATABASE_(target));
  env.global.aDbfSels = {target};
  APPENDDBASE_(source);
  std::vector<std::string> lines;
  for (const ErrorLine& line : log.Lines())
    lines.push_back(xbase_text::trim(line.releveNr) + ": " + line.message);
  // The line names relevé 2, its number in the source, and not 120, which it gets in the target.
  EXPECT_EQ(lines, std::vector<std::string>{
                       "2: Error writing variable ALTITUDE (Value 1234567 too wide for field ALTITUDE (N 5,0))"});
  setOERRORS(nullptr);
  CLOSEDATABASE(true);
  env.global.aDbfSels.clear();
  auto hab = openPlain(target.folder + "qdhabita.dbf");
  std::map<long, std::string> altitudes;
  for (hab->goTop(); !hab->eof(); hab->skip())
    altitudes[static_cast<long>(hab->getDouble("RELEVE_NR"))] = hab->getString("ALTITUDE");
  // Relevé 118 of the target, and 1 and 2 of the source as 119 and 120.
  ASSERT_EQ(altitudes.size(), 3u);
  // Read as text, because a number would not tell an empty field from a stored 0. The five spaces
  // are the full width of the field.
  EXPECT_EQ(altitudes[120], "     ") << "left empty, not asterisks";
  EXPECT_NE(altitudes[119].find_first_not_of(' '), std::string::npos) << "a value that fits is copied";
}

TEST_F(Maintenance, DeletingStopsOnNoAndListsWhatIsLeft)
{
  ui.answerNo();
  EXPECT_FALSE(DELDATABASE_(heide));
  EXPECT_TRUE(fs::exists(heide.folder + "qdhabita.dbf"));

  // A file that is not part of the database must survive the deletion, and therefore so must the
  // folder.
  std::ofstream(heide.folder + "notes.txt") << "field notes";
  ui.answerYes();
  // The command still returns true: the database itself is gone, and the message names what was
  // left.
  EXPECT_TRUE(DELDATABASE_(heide));
  EXPECT_FALSE(fs::exists(heide.folder + "qdhabita.dbf"));
  EXPECT_TRUE(fs::exists(heide.folder + "notes.txt"));
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Unable to remove database '" + heide.folder +
                                                        "' completely.\r\nDirectory: " + heide.folder +
                                                        "\r\nRemaining files are 'notes.txt'"});
}

TEST_F(Maintenance, RenameMovesTheFilesAndTheFormButRefusesAForeignFolder)
{
  // The form layout is stored under the database's name, so a rename has to move this entry as
  // well.
  IniFile(env.access.cIniFile).set("Forms", "Heide", "6,2,3");
  // The dialog below gives "Bezet", which turns into the folder bezet/ in lower case. That folder
  // exists and holds someone else's file, so the rename is refused and both folders stay as they
  // are.
  const std::string foreign = env.access.cLocQdDir + "bezet/";
  fs::create_directories(foreign);
  std::ofstream(foreign + "letter.doc") << "mine";
  maintenanceDialogs().target = [](const std::string& title, const std::string& button, backup::Target& t) {
    EXPECT_EQ(title, "Rename database Heide");
    EXPECT_EQ(button, "&Rename");
    t.name = "Bezet";
    return true;
  };
  EXPECT_FALSE(RENAMEDATABASE_(heide));
  EXPECT_TRUE(fs::exists(foreign + "letter.doc"));
  EXPECT_TRUE(fs::exists(heide.folder + "qdhabita.dbf"));

  maintenanceDialogs().target = [](const std::string&, const std::string&, backup::Target& t) {
    t.name = "Duinen";
    return true;
  };
  EXPECT_TRUE(RENAMEDATABASE_(heide));
  EXPECT_TRUE(fs::exists(env.access.cLocQdDir + "duinen/qdhabita.dbf"));
  EXPECT_FALSE(fs::exists(heide.folder));
  EXPECT_EQ(IniFile(env.access.cIniFile).get("Forms", "Duinen"), "6,2,3");
  EXPECT_EQ(IniFile(env.access.cIniFile).get("Forms", "Heide"), "");

  // A folder that is no plain name is refused.
  maintenanceDialogs().target = [](const std::string&, const std::string&, backup::Target& t) {
    t.folder = "../buiten";
    return true;
  };
  // The rename does not change the entry passed in: `heide` still names the old folder, so this
  // copy is pointed at the new one.
  DbEntry moved = heide;
  moved.folder = env.access.cLocQdDir + "duinen/";
  moved.name = "Duinen";
  EXPECT_FALSE(RENAMEDATABASE_(moved));
  EXPECT_FALSE(fs::exists(env.access.cLocQdDir + "../buiten"));
}

TEST_F(Maintenance, CopyToRefusesItsOwnFolderAndErasesStaleIndexes)
{
  EXPECT_FALSE(COPYTO_(heide, heide.folder));
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Source and target are the same"});
  const std::string target = dir.path() + "usb/";
  fs::create_directories(target);
  // An index already in the target folder belongs to other tables; left beside the copied ones it
  // would not match their records.
  std::ofstream(target + "qdhabita.cdx") << "stale";
  COPYTO_(heide, target);
  EXPECT_EQ(ui.texts("info"), std::vector<std::string>{"Copy process completed!"});
  EXPECT_EQ(TempDir::read(target + "qdabund.dbf"), TempDir::read(heide.folder + "qdabund.dbf"));
  EXPECT_FALSE(fs::exists(target + "qdhabita.cdx"));
}

TEST_F(Maintenance, ReindexCountsAMissingIndexAsErased)
{
  DbEntry e = heide;
  ASSERT_TRUE(OPENDATABASE_(e));
  // Opening and closing once creates the index files, so that exactly one of them can be taken
  // away below.
  CLOSEDATABASE(true);
  fs::remove(heide.folder + "qdhabita.cdx");
  REINDEX_(heide);
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{});
  EXPECT_TRUE(fs::exists(heide.folder + "qdhabita.cdx"));
  // The message bar says that it is done and how many relevés the packed table holds.
  ASSERT_FALSE(ui.texts("status").empty());
  const std::string said = ui.texts("status").back();
  // rfind() with position 0 looks only at the start of the text, so a result of 0 means that it
  // begins with this prefix.
  EXPECT_EQ(said.rfind("Database " + codepage::upper(heide.name) + " re-indexed and packed: ", 0), 0u) << said;
  // The last 8 characters are the space and "releves". The number in front of them is not checked.
  EXPECT_EQ(said.substr(said.size() - 8), " releves") << said;
}

// Re-indexing packs the header table together with its memo file: rewritten
// memos and those of deleted relevés leave it, each relevé keeps its own.
TEST_F(Maintenance, ReindexShrinksTheMemoFileToTheLiveMemos)
{
  const std::string table = heide.folder + "qdhabita.dbf";
  // Added at the end, as restructureHeader() copies by position.
  restructureHeader(heide.folder, [](std::vector<DbfField>& fields) { fields.push_back({"NOTES", 'M', 10, 0}); });
  // An ASSERT that fails inside restructureHeader() ends only that function, so the test has to
  // stop here itself.
  ASSERT_FALSE(HasFatalFailure());
  const auto note = [](long number, int version) {
    return "Relevé " + std::to_string(number) + ", note " + std::to_string(version) + std::string(200, '.');
  };
  {
    auto hab = openPlain(table);
    // Twenty rounds over three relevés write 60 notes, of which only the last round is still in
    // use.
    for (int version = 1; version <= 20; ++version)
      for (hab->goTop(); !hab->eof(); hab->skip())
        ASSERT_TRUE(hab->putMemo("NOTES", note(static_cast<long>(hab->getDouble("RELEVE_NR")), version)).isOk() &&
                    hab->commit().isOk());
    // Record 2 is relevé 3, so relevés 5 and 9 remain after packing.
    ASSERT_TRUE(hab->goTo(2).isOk() && hab->deleteRecord().isOk() && hab->close().isOk());
  }
  const uintmax_t grown = fs::file_size(heide.folder + "qdhabita.fpt");
  REINDEX_(heide);
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{});
  // The memo header and, for each of the two live relevés, one note of four 64-byte blocks.
  const uintmax_t packed = fs::file_size(heide.folder + "qdhabita.fpt");
  EXPECT_EQ(packed, 512u + 2 * 256u);
  // If each of the 60 notes takes new blocks, the file grows to 512 + 60 * 256 = 15872 bytes, just
  // above 15 times the packed 1024, or 15360.
  EXPECT_GT(grown, 15 * packed);
  auto hab = openPlain(table);
  std::map<long, std::string> notes;
  for (hab->goTop(); !hab->eof(); hab->skip()) {
    std::string text;
    ASSERT_TRUE(hab->getMemo("NOTES", text).isOk());
    notes[static_cast<long>(hab->getDouble("RELEVE_NR"))] = text;
  }
  EXPECT_EQ(notes, (std::map<long, std::string>{{5, note(5, 20)}, {9, note(9, 20)}}));
}

// Re-indexing erases the index files only while the command has every table
// of the database to itself: another handle on any one of them, ours or
// another engine's, keeps every index file as it is and gives the message.
TEST_F(Maintenance, ReindexLeavesTheIndexesAloneWhileAnotherHandleHasATable)
{
  DbEntry e = heide;
  ASSERT_TRUE(OPENDATABASE_(e));
  // The open has created the index files and the close has let go of the tables, so only the
  // handle of the case stands in the way later.
  CLOSEDATABASE(true);
  const char* const kIndexes[] = {"qdhabita.cdx", "qdabund.cdx", "remarks.cdx"};
  std::map<std::string, std::string> before;
  for (const char* index : kIndexes)
    before[index] = TempDir::read(heide.folder + index);
  const struct
  {
    const char* table;
    bool otherEngine;
  } cases[] = {{"qdabund", false}, {"remarks", false}, {"qdabund", true}, {"qdhabita", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.table) + (c.otherEngine ? " open in another engine" : " open in another area"));
    ui.clear();
    // Declared outside the branch so that the other engine's handle stays open during REINDEX_ and
    // is released when the round ends.
    std::unique_ptr<OtherEngineOpen> engine;
    if (c.otherEngine) {
      engine = std::make_unique<OtherEngineOpen>(heide.folder + c.table + ".dbf", false);
      ASSERT_TRUE(engine->granted());
    } else {
      ASSERT_TRUE(OPENDBASE(heide.folder + c.table, "other", true, true, false, false,
                            releveIndexDefs(c.table, heide.folder + c.table)));
    }
    REINDEX_(heide);
    EXPECT_EQ(ui.texts("alert"),
              std::vector<std::string>{"Unable to re-index database; maybe it is currently in use by someone else"});
    for (const char* index : kIndexes) {
      ASSERT_TRUE(fs::exists(heide.folder + index)) << index;
      // The content is compared as well, since an index that was erased and built again would also
      // exist.
      EXPECT_EQ(TempDir::read(heide.folder + index), before[index]) << index;
    }
    Workspace::instance().close("other");
  }
  // Alone with its tables the command re-indexes.
  ui.clear();
  REINDEX_(heide);
  EXPECT_TRUE(ui.texts("alert").empty());
  for (const char* index : kIndexes)
    EXPECT_TRUE(fs::exists(heide.folder + index)) << index;
}

TEST_F(Maintenance, OrganisingTheHeaderStoresTheLayout)
{
  // Captions of their own, in the dictionary the opening reads.
  for (DictEntry& def : env.global.aDict[1]) {
    // Position 11 takes the caption, so the entry needs at least 12 elements; max() keeps longer
    // entries from being cut.
    def.resize(std::max<size_t>(def.size(), 12));
    def[11] = XbValue::text("Caption " + def[1].asText());
  }
  DbEntry e = heide;
  ASSERT_TRUE(OPENDATABASE_(e));
  env.global.aDbfSels = {e};
  std::vector<std::string> offered, shown;
  maintenanceDialogs().multiSelect = [&](std::vector<std::string> available, std::vector<std::string> selected,
                                         const std::string& title) -> std::optional<std::vector<std::string>> {
    EXPECT_EQ(title, "Compose header data form and table");
    offered = available;
    shown = selected;
    if (selected.size() < 3)
      return selected;  // kept as it is
    // Takes the third and then the first of the fields shown, which tests both leaving fields out
    // and changing their order.
    return std::vector<std::string>{selected[2], selected[0]};
  };
  // Without a layout of its own the grid shows every field (the default one):
  // the form starts from those, not from an empty list.
  DEFINEFORM();
  ASSERT_GE(shown.size(), 3u);
  // All fields are already in the form, so none is left to offer.
  EXPECT_TRUE(offered.empty());
  EXPECT_EQ(shown[0], "Caption REFERENCE");
  const std::string stored = IniFile(env.access.cIniFile).get("Forms", "Heide");
  // Positions 2 upward without 6: the third shown is position 4, the first position 2.
  EXPECT_EQ(stored, "6,4,2");
  // The new layout must also reach the selected entry in memory, as the next DEFINEFORM shows it
  // without the database being opened again.
  EXPECT_EQ(env.global.aDbfSels.front().form, (std::vector<int>{6, 4, 2}));
  // With a layout the form shows it, the rest offered.
  DEFINEFORM();
  // Position 4 is NR_IN_TAB and position 2 REFERENCE. The leading 6 is stored but does not appear
  // among the fields to choose from.
  EXPECT_EQ(shown, (std::vector<std::string>{"Caption NR_IN_TAB", "Caption REFERENCE"}));
  EXPECT_FALSE(offered.empty());
  env.global.aDbfSels.clear();
}
