/*
 * Exercises saving in the relevé editor on tables in a temporary folder, with scripted answers in
 * place of message boxes. The usual path puts hab on a relevé, loads its header with GETHABDATA,
 * edits a copy and hands both to SAVERECORD, which compares the two; species rows go through
 * writeSpeciesRows and are read back from abu. Tests and editor share the open work areas and
 * their record pointers, so hab has to be positioned before a load or a save. Checks then look at
 * stored text, recorded messages and the provenance row.
 */
#include "releves/releve_editor.h"

#include <gtest/gtest.h>

#include "databases/tadmin.h"
#include "foundation/settings/global.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "releve_fixture.h"
#include "releves/browse.h"
#include "releves/header_field.h"
#include "releves/remarks.h"
#include "species/flora.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

using S = std::string;

class ReleveEditor : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Four relevés with three species each: record n of hab holds relevé n, and the next free
    // number is 5.
    env = std::make_unique<releve_fixture::Environment>(dir.path(), 4, 3);
    env->global.aCoverScales = {CoverScaleRow{S("01"), S("Three codes"), S("TC"), S("1 "), 1.0, S("2 "), 15.0,
                                              S("3 "), 40.0, S("+ "), 0.5}};
    // The range 1000 to 2000 matters only where a test empties the database or narrows the range;
    // with relevés present, numbering goes on from the highest one, even below 1000.
    env->global.aDbfSels.change(0, [&](DbEntry& e) { e.rangeMin = 1000; });
    env->global.aDbfSels.change(0, [&](DbEntry& e) { e.rangeMax = 2000; });
    env->access.nLevel = 0;
    browse = WBROWSE();
    browse->New();
    browse->OpenHab();
    ASSERT_TRUE(admin.Open(env->global.aDbfSels.front(), true, false));
    setOADMIN(&admin);
    flora.lIsLayer = true;
    setOFLORA(&flora);
  }
  void TearDown() override
  {
    // The globals point at members of this fixture, so they are cleared before the fixture goes
    // away, and admin is closed while the environment still exists.
    setOFLORA(nullptr);
    setOADMIN(nullptr);
    admin.Close();
    OBROWSE(true);
    env.reset();
  }

  WorkArea& hab() { return *Workspace::instance().area("hab"); }
  WorkArea& abu() { return *Workspace::instance().area("abu"); }
  // Takes a record number, which equals the relevé number only because the fixture numbers its
  // relevés in record order.
  void goToReleve(int n) { hab().goTo(static_cast<uint32_t>(n)); }
  // Takes the same 1-based number that indexes HeaderValues: 2 is the author, 4 the altitude, 6
  // the cover scale. The dictionary itself is 0-based, hence the subtraction here and in the
  // dict:: column constants.
  DictEntry& dictEntry(int n) { return env->global.aDict[1][static_cast<size_t>(n - 1)]; }
  long adminRows() { return static_cast<long>(Workspace::instance().area(admin.cAlias)->recCount()); }
  // Species records of relevé n: "species/layer/cover" in record order.
  std::vector<std::string> speciesOf(int n)
  {
    std::vector<std::string> out;
    // A scope left by the browser would hide other relevés, and an active index would change the
    // sequence, so both are switched off. Only the order is restored: afterwards abu has no scope
    // and stands past its last record.
    abu().clearScope();
    const std::string order = abu().order();
    abu().setOrder("");
    for (abu().goTop(); !abu().eof(); abu().skip())
      if (static_cast<int>(abu().getDouble("RELEVE_NR")) == n && !abu().deleted())
        out.push_back(std::to_string(static_cast<int>(abu().getDouble("SPECIES_NR"))) + "/" +
                      std::to_string(static_cast<int>(abu().getDouble("LAYER"))) + "/" +
                      xbase_text::trimRight(abu().getString("COVER_CODE")));
    abu().setOrder(order);
    return out;
  }

  // Declared first and so destroyed last, after the members that work with files in the folder.
  TempDir dir;
  TestUi ui;
  std::unique_ptr<releve_fixture::Environment> env;
  BROWSE* browse = nullptr;
  TADMIN admin;
  FLORA flora;
};

TEST_F(ReleveEditor, ModifyingWritesOnlyChangedFieldsAndUpdatesTheProvenance)
{
  // Drops messages from the setup, so that the loop at the end reports just those raised by this
  // test.
  ui.clear();
  goToReleve(3);
  const std::vector<int> form = editorForm(false);
  HeaderValues loaded = GETHABDATA(false);
  ASSERT_EQ(loaded.size(), hab().fields().size() + 1);
  EXPECT_EQ(loaded[2].asText(), xbase_text::padRight("Author D", 20)) << "full field width";
  // Unchanged: nothing is written and the provenance row is not touched.
  HeaderValues values = loaded;
  EXPECT_TRUE(EQUAL(values, loaded));
  // Saving without a change still counts as success; true does not mean that something was
  // written.
  EXPECT_TRUE(SAVERECORD(values, loaded, false, true, &form));
  EXPECT_FALSE(admin.lChanged());
  // A change in one field writes that field; text goes to OEM.
  values[2] = XbValue::text(xbase_text::padRight("Mart\xe9n", 20));
  EXPECT_FALSE(EQUAL(values, loaded));
  const std::string altitudeBefore = hab().getString("ALTITUDE");
  EXPECT_TRUE(SAVERECORD(values, loaded, false, true, &form));
  goToReleve(3);
  // The accented letter is E9 in the ANSI form and 82 in the OEM form; six bytes cover the whole
  // name without the padding.
  EXPECT_EQ(hab().getString("AUTHOR").substr(0, 6), "Mart\x82n");
  EXPECT_EQ(hab().getString("ALTITUDE"), altitudeBefore);
  EXPECT_TRUE(admin.lChanged());
  for (const auto& shown : ui.shown())
    ADD_FAILURE() << shown.kind << ": " << shown.text;
}

TEST_F(ReleveEditor, SaveChecksMandatoryFieldsValidatorsAndTheCoverScale)
{
  const std::vector<int> form = editorForm(false);
  dictEntry(2)[dict::kMandatory - 1] = XbValue::logical(true);
  dictEntry(4)[dict::kValidator - 1] = XbValue::text("CHECK_1('cVar <= 900', , .F.)");
  // Compiling has to follow the change to the validator text. The empty error list shows that a
  // later refusal comes from the rule's result and not from a rule that failed to compile.
  env->global.Compile();
  ASSERT_TRUE(env->global.aCompileErrors.empty());
  const struct
  {
    const char* author;
    double altitude;
    const char* scale;
    bool saved;
    std::vector<std::string> alerts;
    // A refused save must leave the "01" that is put in before each case.
    const char* storedScale;
  } cases[] = {
      {"Someone", 100, "7", true, {}, "07"},
      {"", 200, "1", true, {"Mandatory field 'Author' is empty\r\n"}, "01"},
      {"", 300, "  ", false, {"Field 'Cover scale' is mandatory"}, "01"},
      {"Someone", 950, "1", false, {"Input NOT correct (Altitude: 950)"}, "01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.author + std::string("/") + c.scale);
    goToReleve(2);
    hab().putString("COVERSCALE", "01");
    hab().commit();
    ui.clear();
    const HeaderValues loaded = GETHABDATA(false);
    HeaderValues values = loaded;
    values[2] = XbValue::text(xbase_text::padRight(c.author, 20));
    values[4] = XbValue::number(c.altitude);
    values[6] = XbValue::text(c.scale);
    EXPECT_EQ(SAVERECORD(values, loaded, false, true, &form), c.saved);
    goToReleve(2);
    EXPECT_EQ(hab().getString("COVERSCALE"), c.storedScale);
    EXPECT_EQ(ui.texts("alert"), c.alerts);
    // Each case has its own altitude, so finding it in the table tells whether this save was
    // written.
    EXPECT_EQ(hab().getDouble("ALTITUDE") == c.altitude, c.saved);
  }
}

TEST_F(ReleveEditor, PictureTemplateCharactersAreNotStoredAndALockedTableWritesNothing)
{
  // With @R the dash belongs to the display only, so the entry "12-34" has to be stored as "1234".
  dictEntry(2)[dict::kPicture - 1] = XbValue::text("@R 99-99");
  const std::vector<int> form = editorForm(false);
  goToReleve(1);
  HeaderValues loaded = GETHABDATA(false);
  HeaderValues values = loaded;
  values[2] = XbValue::text("12-34");
  EXPECT_TRUE(SAVERECORD(values, loaded, false, true, &form));
  goToReleve(1);
  EXPECT_EQ(xbase_text::trimRight(hab().getString("AUTHOR")), "1234");

  TableStatus status;
  // A second work area on the same file, under another alias, plays the other user: while it holds
  // the file lock, the save must return false and leave the altitude alone.
  auto other = WorkArea::open(env->folder + "qdhabita.dbf", "other", {true, false}, status);
  ASSERT_TRUE(other && other->lockFile().isOk());
  ui.answerNo();
  loaded = GETHABDATA(false);
  values = loaded;
  values[4] = XbValue::number(555);
  EXPECT_FALSE(SAVERECORD(values, loaded, false, true, &form));
  goToReleve(1);
  EXPECT_NE(hab().getDouble("ALTITUDE"), 555);
  // Closing gives up the competing lock. The values still differ from the loaded ones in altitude,
  // so the repeated save has something to write.
  other->close();
  // The lock was released after the successful save above: a new save takes it again.
  EXPECT_TRUE(SAVERECORD(values, loaded, false, true, &form));
}

TEST_F(ReleveEditor, ANewReleveGetsTheNextNumberItsRemarksAndAProvenanceRow)
{
  const std::vector<int> form = editorForm(true);
  goToReleve(2);
  ui.answerYes();  // copy the current relevé
  HeaderValues values = GETHABDATA(true);
  EXPECT_EQ(ui.texts("yesno"), std::vector<std::string>{"Copy standard header data from current releve (2) ?"});
  // Taken after the copy, so the header fields are equal in both sets. The author must still reach
  // the new record: for a new relevé, being unchanged is no reason to skip a field.
  const HeaderValues loaded = values;
  // The first part is 54 visible characters and two blanks, 56 in all. Trimming it before joining
  // would shorten the gap of three blanks before "and".
  EXPECT_EQ(xbase_text::trimRight(values[dict::kRemarksField].asText()),
            "First part of the remarks, fifty-six characters long..   and the rest.");
  // A long remark with accents and leading blanks survives the round trip.
  std::string remarks = "  Pr\xe9 sal\xe9";
  // Gives 420 characters, so the text has to be split over several parts of 56 and joined again.
  for (int i = 0; i < 30; ++i)
    remarks += " caf\xe9 na\xefve " + std::to_string(i);
  values[dict::kRemarksField] = XbValue::text(remarks);
  const long rowsBefore = adminRows();
  ASSERT_TRUE(SAVERECORD(values, loaded, true, true, &form));
  // Read without moving hab: after the save it stands on the new record, and GETREMARKS() below
  // relies on that as well.
  EXPECT_EQ(hab().getDouble("RELEVE_NR"), 5) << "the highest number + 1";
  EXPECT_EQ(xbase_text::trimRight(hab().getString("AUTHOR")), "Author C");
  EXPECT_EQ(GETREMARKS(), codepage::ansiToOem(remarks));
  EXPECT_EQ(adminRows(), rowsBefore + 1);
}

TEST_F(ReleveEditor, AddingToAnEmptyDatabaseStartsAtTheRangeAndAFullRangeIsRefused)
{
  // Deleting only marks a record, so recCount() stays the same during the loop and each record
  // number is visited once.
  for (uint32_t r = 1; r <= hab().recCount(); ++r) {
    hab().goTo(r);
    hab().lockRecord();
    hab().deleteRecord();
    hab().commit();
  }
  hab().goTop();
  EXPECT_TRUE(addReleveAllowed());
  HeaderValues values = GETHABDATA(true);
  EXPECT_TRUE(ui.texts("yesno").empty()) << "nothing to copy from";
  // The cover scale is the one field filled in, because a blank one would make the save fail.
  values[6] = XbValue::text("01");
  const HeaderValues loaded = GETHABDATA(true);
  ASSERT_TRUE(SAVERECORD(values, loaded, true));
  // With no relevé left there is no highest number to add to, so numbering begins at rangeMin.
  EXPECT_EQ(hab().getDouble("RELEVE_NR"), 1000);

  const struct
  {
    long rangeMax;
    int level;
    const char* stop;
  } cases[] = {
      {0, 1, "A range for releves numbers must be defined first\r\nPlease contact the manager"},
      {1000, 1, "The new releve number is out of range\r\nPlease ask  the manager to redefine the range"},
      {1001, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rangeMax);
    env->global.aDbfSels.change(0, [&](DbEntry& e) { e.rangeMax = c.rangeMax; });
    env->access.nLevel = c.level;
    ui.clear();
    // An empty stop text marks the case in which adding is allowed.
    EXPECT_EQ(addReleveAllowed(), !*c.stop);
    EXPECT_EQ(ui.texts("stop"), *c.stop ? std::vector<std::string>{c.stop} : std::vector<std::string>{});
  }
}

TEST_F(ReleveEditor, SpeciesRowsAreMatchedBySpeciesAndLayer)
{
  goToReleve(2);
  browse->RefreshAbu();
  // Relevé 2 holds 101/1/1, 102/2/2 and 103/0/3.
  ASSERT_EQ(speciesOf(2), (std::vector<std::string>{"101/1/1", "102/2/2", "103/0/3"}));
  const long adminRowsBefore = adminRows();
  // The same rows again change nothing, not even the provenance.
  std::vector<SpeciesRow> same = {{101, "a", "1", "1", {XbValue::text("Species 1")}},
                                  {102, "b", "2", "2", {XbValue::text("Species 2")}},
                                  {103, "c", "0", "3", {XbValue::text("Species 3")}}};
  // speciesOf() has just cleared the scope on abu, so writeSpeciesRows() has to find the rows of
  // the current relevé by itself.
  ASSERT_TRUE(writeSpeciesRows(same, false));
  EXPECT_FALSE(admin.lChanged());
  // Cover changed, layer changed (a delete and an append), one row gone, one new.
  std::vector<SpeciesRow> rows = {{101, "a", "1", "+", {XbValue::text("Species 1")}},
                                  {102, "b", "3", "2", {XbValue::text("Species 2")}},
                                  {200, "d", "0", "1", {XbValue::text("New")}}};
  ASSERT_TRUE(writeSpeciesRows(rows, false));
  // Layer is part of the key: 102 on layer 3 does not match the stored 102 on layer 2, so the old
  // record goes and a new one is appended. 101 keeps its key and only its cover changes, while 103
  // is no longer listed and is deleted.
  EXPECT_EQ(speciesOf(2), (std::vector<std::string>{"101/1/+", "102/3/2", "200/0/1"}));
  EXPECT_EQ(speciesOf(1), (std::vector<std::string>{"101/1/1", "102/2/2", "103/0/3"})) << "other relevés stay";
  // Editing species marks the existing provenance row as changed; only a new relevé adds a row.
  EXPECT_EQ(adminRows(), adminRowsBefore);
  goToReleve(2);
  EXPECT_TRUE(admin.lChanged());
  // The "no species" row empties the relevé.
  ASSERT_TRUE(writeSpeciesRows({SpeciesRow{}}, false));
  EXPECT_TRUE(speciesOf(2).empty());
}

TEST_F(ReleveEditor, ChangedCoversAreFoundInTheirStoredForm)
{
  TCOVER cover(env->global.aCoverScales);
  ASSERT_TRUE(cover.Set("01"));
  goToReleve(1);
  browse->RefreshAbu();
  // The first record of relevé 1 is 101 on layer 1 with cover 1, the one the row below describes.
  abu().goTop();
  const int fields = static_cast<int>(abu().fields().size());
  const SpeciesRow row{101, "a", "1", "1", {XbValue::text("Species 1")}};
  EXPECT_FALSE(ATTRCHANGED(abu(), fields, row, cover));
  SpeciesRow other = row;
  other.cover = "1 ";
  EXPECT_FALSE(ATTRCHANGED(abu(), fields, other, cover)) << "width is no change";
  other.cover = "2";
  EXPECT_TRUE(ATTRCHANGED(abu(), fields, other, cover));
  // Starting again from the matching row leaves the extra field as the only difference.
  other = row;
  other.extra = {XbValue::text("Species 1x")};
  EXPECT_TRUE(ATTRCHANGED(abu(), fields, other, cover));
  other.extra.clear();
  EXPECT_FALSE(ATTRCHANGED(abu(), fields, other, cover)) << "only as many fields as both have";
}

} // namespace

namespace {

TEST_F(ReleveEditor, AnAddedReleveGetsItsSpeciesEvenWhenTheWindowsMoveTheTable)
{
  // Stands in for the header window and does what it would do: load, edit, save and return whether
  // the save succeeded.
  ReleveEditorDialogs::header = [this](bool isNew, bool readOnly) {
    EXPECT_TRUE(isNew);
    EXPECT_FALSE(readOnly);
    ui.answerNo();  // start blank
    HeaderValues values = GETHABDATA(true);
    const HeaderValues loaded = values;
    values[6] = XbValue::text("1");
    return SAVERECORD(values, loaded, true);
  };
  ReleveEditorDialogs::species = [this](bool isNew) -> std::optional<std::vector<SpeciesRow>> {
    EXPECT_TRUE(isNew);
    EXPECT_EQ(hab().getDouble("RELEVE_NR"), 5);
    // ADDRELEVE must remember the new relevé's number before this call. If it used the current row
    // of hab afterwards, species 300 would end up in relevé 1, which the checks below rule out.
    goToReleve(1);  // a window behind the dialog reads another row
    return std::vector<SpeciesRow>{{300, "x", "6", "2", {}}};
  };
  goToReleve(2);
  ADDRELEVE();
  EXPECT_EQ(speciesOf(5), std::vector<std::string>{"300/6/2"});
  EXPECT_EQ(speciesOf(1), (std::vector<std::string>{"101/1/1", "102/2/2", "103/0/3"}));
  // A cancelled species entry writes nothing.
  ReleveEditorDialogs::species = [](bool) { return std::optional<std::vector<SpeciesRow>>(); };
  goToReleve(3);
  // No value means cancelled and leaves the rows alone, unlike a list holding one default
  // SpeciesRow, which empties the relevé.
  EDITSPECIES(false);
  EXPECT_EQ(speciesOf(3), (std::vector<std::string>{"101/1/1", "102/2/2", "103/0/3"}));
  // The hooks are static and the header one captured this fixture, so they must not outlive the
  // test. The checks above are EXPECT_ ones, which do not leave the test early, so a failed check
  // still gets here.
  ReleveEditorDialogs::header = nullptr;
  ReleveEditorDialogs::species = nullptr;
}

} // namespace
