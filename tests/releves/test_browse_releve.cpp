/*
 * Runs the grid commands that change relevés (copying, pasting, editing remarks, merging) on real
 * tables in a temporary folder, and then reads the tables back. A test first moves to a relevé
 * with goToReleve, because the commands act on the current record of "hab", and it queues the
 * answer to a question before the command that asks it. Results are checked in the records, in the
 * dialogs TestUi has noted, in the provenance table and by locking the files through a second
 * handle. The last tests cover the map commands and sorting by column.
 */
#include <gtest/gtest.h>

#include "foundation/ui/command_registry.h"

#include "databases/tadmin.h"
#include "foundation/settings/global.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_number_format.h"
#include "releve_fixture.h"
#include "releves/browse.h"
#include "releves/combine_releves.h"
#include "releves/remarks.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

using S = std::string;

class BrowseReleve : public ::testing::Test
{
protected:
  // The environment comes first, since the grid and the provenance table work on its settings and
  // tables. Registering admin lets the commands record their changes in it. If admin does not
  // open, the test body is skipped but TearDown still runs.
  void SetUp() override
  {
    env = std::make_unique<releve_fixture::Environment>(dir.path(), 40, 3);
    env->access.nLevel = 0;
    browse = WBROWSE();
    browse->New();
    browse->OpenHab();
    ASSERT_TRUE(admin.Open(env->global.aDbfSels.front(), true, false));
    setOADMIN(&admin);
  }
  // editRemarks is global and may hold a lambda that refers to locals of the finished test, so it
  // is cleared first. The admin pointer is withdrawn before its table closes, and the grid closes
  // before the environment it works on is destroyed.
  void TearDown() override
  {
    editRemarks = nullptr;
    setOADMIN(nullptr);
    admin.Close();
    OBROWSE(true);
    env.reset();
  }

  WorkArea& hab() { return *Workspace::instance().area("hab"); }
  WorkArea& area(const char* alias) { return *Workspace::instance().area(alias); }
  // The search key is the number right-aligned in six characters, so relevé 12 is sought as four
  // spaces and "12". The seek goes straight to "hab", past the grid, hence the RefreshAbu call for
  // the species rows. A miss is reported but ends only this helper, not the calling test.
  void goToReleve(long n)
  {
    std::string key;
    xbnum::appendFixed(key, static_cast<double>(n), 6, 0);
    hab().seek(key);
    ASSERT_TRUE(hab().found()) << n;
    browse->RefreshAbu();
  }
  // Every live record of relevé n in a table, fields 2 onwards, in physical order.
  std::vector<S> rowsOf(const char* alias, long n)
  {
    WorkArea& a = area(alias);
    // The grid limits the species table to the current relevé; with that scope left on, rows of
    // other relevés would not be found.
    a.clearScope();
    const std::string order = a.order();
    // Without an index the walk follows record numbers, so the rows of a copy can be compared one
    // by one with the original. The order is put back at the end, the scope and the position are
    // not.
    a.setOrder("");
    std::vector<S> rows;
    for (a.goTop(); !a.eof(); a.skip()) {
      if (a.deleted() || static_cast<long>(a.getDouble("RELEVE_NR")) != n)
        continue;
      S row;
      // Index 0 is the relevé number, the one field in which a copy must differ.
      for (size_t i = 1; i < a.fields().size(); ++i)
        row += a.getString(static_cast<int>(i));
      rows.push_back(row);
    }
    a.setOrder(order);
    return rows;
  }
  // Writes one field of the current relevé under a record lock.
  template <class V>
  void write(const char* field, V value)
  {
    // Numbers go through putDouble and everything else through putString, chosen at compile time.
    // The commit precedes the unlock, so the record is written before another handle can lock it.
    ASSERT_TRUE(hab().lockRecord().isOk());
    if constexpr (std::is_arithmetic_v<V>)
      hab().putDouble(field, value);
    else
      hab().putString(field, value);
    hab().commit();
    hab().unlock();
  }
  long adminRows() { return static_cast<long>(area(admin.cAlias.c_str()).recCount()); }

  TempDir dir;
  TestUi ui;
  std::unique_ptr<releve_fixture::Environment> env;
  BROWSE* browse = nullptr;
  TADMIN admin;
};

TEST_F(BrowseReleve, CopyingAReleveGivesTheNextNumberWithAllItsRows)
{
  goToReleve(12);
  // The first 56 characters fill the header's REMARKS field and the rest continues in the remarks
  // table, so a complete copy has to take rows from both.
  const S remarks = S(56, 'r') + "continued remarks of twelve";
  write("REMARKS", remarks.substr(0, 56));
  ASSERT_TRUE(SAVEREMARKS(12, codepage::OemText::stored(remarks)));
  const long provenance = adminRows();
  ui.answerYes();
  // The new number is the highest one plus 1, here 40 + 1, whichever relevé is copied.
  EXPECT_EQ(browse->CopyReleve(), 41);
  EXPECT_EQ(ui.texts("yesno"), std::vector<S>{"Are you sure you want to copy releve 12"});
  EXPECT_EQ(ui.presetOf("Are you sure you want to copy releve 12"), Preset::No) << "Enter must not run it";
  EXPECT_EQ(ui.texts("alert"), std::vector<S>{"The new releve has number 41"});
  // The grid stands on the new relevé, and its remarks read back whole.
  EXPECT_EQ(static_cast<long>(hab().getDouble("RELEVE_NR")), 41);
  EXPECT_EQ(GETREMARKS(), remarks);
  for (const char* alias : {"hab", "abu", "rem"}) {
    SCOPED_TRACE(alias);
    // Checked first, because two empty lists would also compare equal.
    EXPECT_FALSE(rowsOf(alias, 41).empty());
    EXPECT_EQ(rowsOf(alias, 41), rowsOf(alias, 12));
  }
  EXPECT_EQ(rowsOf("abu", 41).size(), 3u);
  EXPECT_EQ(adminRows(), provenance + 1);
  // Every lock was released: another handle can lock the tables.
  for (const char* table : {"qdhabita.dbf", "qdabund.dbf", "remarks.dbf"}) {
    TableStatus status;
    auto other = WorkArea::open(env->folder + table, "other", {true, false}, status);
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->lockFile().isOk()) << table;
  }
}

TEST_F(BrowseReleve, CopyingIsRefusedWithoutTheRightAboveTheHighestNumberOrWhenDeclined)
{
  goToReleve(12);
  ui.answerNo();
  EXPECT_EQ(browse->CopyReleve(), 0);
  EXPECT_TRUE(rowsOf("hab", 41).empty());

  env->access.nLevel = 5;  // read only
  EXPECT_EQ(browse->CopyReleve(), 0);
  // The one question is still the declined one from above.
  EXPECT_EQ(ui.texts("yesno").size(), 1u) << "not even asked";
  env->access.nLevel = 0;

  goToReleve(40);
  // Makes 999999 the highest number, the largest that fits six digits, so the next one would be
  // 1000000.
  write("RELEVE_NR", 999999);
  goToReleve(12);
  ui.answerYes();
  EXPECT_EQ(browse->CopyReleve(), 0);
  EXPECT_EQ(ui.texts("alert"),
            std::vector<S>{"The new releve number would exceed 999999: releve 12 was not copied"});
  // No record was added by any of the three attempts.
  EXPECT_EQ(hab().recCount(), 40u);
}

TEST_F(BrowseReleve, PastingHeaderDataKeepsNumberAndScaleOfARecordedReleveAndRecordsTheChange)
{
  goToReleve(2);  // remarks continued in the remarks table
  // Differs from the "01" of the targets, so the result shows whether the scale was kept or
  // pasted. Relevé 5 has species rows, recorded in its own scale, and keeps "01"; relevé 6 has
  // lost its rows and takes "07".
  write("COVERSCALE", "07");
  const S remarks = GETREMARKS();
  browse->CopyHeader();
  ASSERT_TRUE(browse->copiedHeader());
  struct Case
  {
    long target;
    bool clearSpecies;
    const char* scale;
  } cases[] = {{5, false, "01"}, {6, true, "07"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    if (c.clearSpecies) {
      WorkArea& abu = area("abu");
      // The scope still belongs to the relevé visited last, so it must go before the target's rows
      // can be reached.
      abu.clearScope();
      ASSERT_TRUE(abu.lockFile().isOk());
      const S order = abu.order();
      abu.setOrder("");
      for (abu.goTop(); !abu.eof(); abu.skip())
        if (static_cast<long>(abu.getDouble("RELEVE_NR")) == c.target)
          abu.deleteRecord();
      abu.commit();
      abu.unlock();
      abu.setOrder(order);
      ASSERT_TRUE(rowsOf("abu", c.target).empty());
    }
    goToReleve(c.target);
    ASSERT_TRUE(browse->PasteHeader());
    goToReleve(c.target);
    EXPECT_EQ(hab().getString("AUTHOR"), xbase_text::padRight("Author C", 20));
    // The fixture's altitude is the number times 37, so 74 shows that the value came from relevé
    // 2.
    EXPECT_EQ(hab().getDouble("ALTITUDE"), (2 * 37) % 1000);
    EXPECT_EQ(hab().getString("COVERSCALE"), c.scale);
    EXPECT_EQ(GETREMARKS(), remarks);
    EXPECT_TRUE(admin.lChanged());
    // Both locks are free again.
    for (const char* table : {"qdhabita.dbf", "remarks.dbf"}) {
      TableStatus status;
      auto other = WorkArea::open(env->folder + table, "other", {true, false}, status);
      ASSERT_TRUE(other);
      EXPECT_TRUE(other->lockFile().isOk()) << table;
    }
  }
}

TEST_F(BrowseReleve, PastingFromAMapProgramByKindAndFieldType)
{
  // The stored text shows the fit to each field: 12.5 is right-aligned in the six positions of
  // SURFACE, 466.3 loses its decimal in ALTITUDE (N 4,0), and the grid code is padded to the 20
  // characters of AUTHOR.
  const struct
  {
    const char* field;
    const char* clipboard;
    ContextAction kind;
    const char* stored;
  } cases[] = {
      {"SURFACE", "QuadrellXY_12,5:466,3", ContextAction::PasteX, "  12.5"},
      {"ALTITUDE", "QuadrellXY_12,5:466,3", ContextAction::PasteY, " 466"},
      {"ALTITUDE", "Quadrell5KmGrid_32", ContextAction::PasteGrid, "  32"},
      {"AUTHOR", "QuadrellKmGrid_32-46-22", ContextAction::PasteGrid, "32-46-22            "},
  };
  goToReleve(3);
  ui.clear();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field + S(" ") + c.clipboard);
    EXPECT_TRUE(browse->PasteIntoColumn(c.field, c.clipboard, c.kind));
    EXPECT_EQ(hab().getString(c.field), c.stored);
  }
  // A paste that succeeds shows no dialog, so each one that appeared is reported with its text.
  for (const auto& shown : ui.shown())
    ADD_FAILURE() << shown.kind << ": " << shown.text;
  env->access.nLevel = 5;
  EXPECT_FALSE(browse->PasteIntoColumn("ALTITUDE", "QuadrellXY_1:2", ContextAction::PasteX));
}

TEST_F(BrowseReleve, TheRemarksBoxKeepsTextsLongerThanAThousandCharacters)
{
  goToReleve(4);
  // Numbered words make each stretch of the text different, so a lost, repeated or swapped piece
  // shows up. Trailing spaces are trimmed because they cannot be told from the padding of a
  // fixed-width field.
  S longText;
  for (int i = 0; longText.size() < 1500; ++i)
    longText += "word" + std::to_string(i) + " ";
  longText = xbase_text::trimRight(longText);
  // Tells a hook that never ran from one that was given an empty text.
  S shown = "unset";
  // Takes the place of the dialog: it receives the current remarks, may replace them, and returns
  // true for OK or false for Cancel.
  editRemarks = [&](S& text) {
    shown = text;
    text = longText;
    return true;
  };
  EXPECT_TRUE(MODIFYREMARKS());
  EXPECT_EQ(shown, "");
  goToReleve(4);
  EXPECT_EQ(GETREMARKS(), longText);
  EXPECT_EQ(hab().getString("REMARKS"), longText.substr(0, 56));
  EXPECT_TRUE(admin.lChanged());
  // Cancel and an unchanged text write nothing.
  editRemarks = [](S&) { return false; };
  EXPECT_FALSE(MODIFYREMARKS());
  editRemarks = [](S&) { return true; };
  EXPECT_FALSE(MODIFYREMARKS());
}

// A blank number or date is no value: copying a relevé, pasting header data
// and merging relevés carry it as blank, never as 0; a real 0 stays 0.
TEST_F(BrowseReleve, BlankNumbersAndDatesStayBlankThroughCopyPasteAndMerge)
{
  env->global.aCoverScales = {CoverScaleRow{S("01"), S("Codes"), S("CO"), S("0 "), 1.0, S("1 "), 5.0, S("2 "), 20.0,
                                            S("3 "), 40.0, S("4 "), 60.0}};
  // A field of the source relevé as its text form ("" leaves it blank), and
  // what the target held before the command.
  const struct Kind
  {
    const char* name;
    const char* field;
    const char* source;
    const char* before;
  } kinds[] = {
      {"N with a value", "ALTITUDE", "123", "7"},   {"N zero", "ALTITUDE", "0", "7"},
      {"N blank", "ALTITUDE", "", "7"},             {"N with decimals, blank", "SURFACE", "", "4.5"},
      {"D with a value", "DATE", "20240315", "19990101"}, {"D blank", "DATE", "", "19990101"},
      {"C", "AUTHOR", "Someone", "Other"},          {"C blank", "AUTHOR", "", "Other"},
  };
  enum class Command { Copy, Paste, Merge };
  const struct
  {
    const char* name;
    Command command;
  } commands[] = {{"copy releve", Command::Copy}, {"paste header", Command::Paste}, {"merge releves", Command::Merge}};
  // The value is written as text even into N and D fields, because a number is stored as digits
  // and could not leave the field blank.
  const auto put = [&](long releve, const char* field, const char* text) {
    goToReleve(releve);
    write(field, S(text));
  };
  for (const auto& command : commands)
    for (const Kind& kind : kinds) {
      SCOPED_TRACE(S(command.name) + ": " + kind.name);
      put(10, kind.field, kind.source);
      put(11, kind.field, kind.before);
      const S stored = hab().getString(kind.field);
      goToReleve(10);
      const S expected = hab().getString(kind.field);
      // Source and target must differ beforehand, or a command that changed nothing would pass.
      ASSERT_NE(expected, stored);
      // Pasting changes relevé 11 itself. The other two commands return the number of their
      // result, which has to be used because the copies of earlier rounds stay in the table.
      long target = 11;
      switch (command.command) {
      case Command::Copy:
        ui.answerYes();
        target = browse->CopyReleve();
        break;
      case Command::Paste:
        browse->CopyHeader();
        goToReleve(11);
        ASSERT_TRUE(browse->PasteHeader());
        break;
      case Command::Merge:
        // Removes the pair of the previous round. The merged header follows relevé 10, so a blank
        // there must win over the value that 11 holds.
        env->selection->Clear();
        env->selection->AddRow(10, "Heide", "", "");
        env->selection->AddRow(11, "Heide", "", "");
        target = MERGERELEVES_(false);
        break;
      }
      ASSERT_GT(target, 0);
      goToReleve(target);
      EXPECT_EQ(hab().getString(kind.field), expected);
      // An empty source text means blank is expected. For "0" the first character is not the
      // terminator, so a real zero must not count as blank.
      EXPECT_EQ(hab().isBlank(kind.field), *kind.source == 0);
    }
}

// The two map items run the commands the maps subsystem registers, and are enabled by them.
TEST_F(BrowseReleve, MapItemsRunTheMapCommands)
{
  EXPECT_FALSE(browse->contextState(1, "").mapServices);
  std::vector<std::string> ran;
  CommandRegistry::instance().add("GOOGLEMAPS", [&ran] { ran.push_back("map"); });
  CommandRegistry::instance().add("SHOWGOOGLEEARTH", [&ran] { ran.push_back("globe"); });
  EXPECT_TRUE(browse->contextState(1, "").mapServices);
  // Run in the reverse order of registration, so the recorded list shows that each action finds
  // its own command.
  browse->runContextAction(ContextAction::GoogleEarth, 1, "");
  browse->runContextAction(ContextAction::GoogleMaps, 1, "");
  EXPECT_EQ(ran, (std::vector<std::string>{"globe", "map"}));
}

TEST_F(BrowseReleve, SortingOnAColumnSelectsItsCaption)
{
  S shown;
  browse->view.showSortCaption = [&](const S& caption) { shown = caption; };
  const auto captions = browse->sortCaptions();
  ASSERT_GE(captions.size(), 3u);
  browse->SORTHEADER(2);
  EXPECT_EQ(browse->cOrder, captions[2]);
  EXPECT_EQ(shown, captions[2]);
  // An index beyond the captions is ignored and the current order stays.
  browse->SORTHEADER(99);
  EXPECT_EQ(browse->cOrder, captions[2]);
  // The callback refers to the local variable shown, which no longer exists when TearDown closes
  // the grid.
  browse->view = {};
}

} // namespace
