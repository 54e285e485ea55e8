#include "species/species.h"

#include <algorithm>

#include "foundation/tables/workspace.h"
#include "platform/table/work_area.h"
#include "species/species_list_table.h"
#include "species_fixture.h"

namespace {

class Species : public SpeciesFixture
{
protected:
  void SetUp() override
  {
    // The choices these tests make stay in the test's own ini file.
    access.cIniFile = dir.path() + "qdmain.ini";
    makeList("Meadow", meadowRows(), true, false, true);
    ASSERT_TRUE(flora.Set("Meadow"));
  }
  WorkArea& list() { return *Workspace::instance().area("Meadow"); }
  long current() { return list().eof() ? 0 : static_cast<long>(list().getDouble("SPECIES_NR")); }
  // Types `keys` into the search; returns the last key's result.
  static int type(SPECIES& s, const std::string& keys)
  {
    int result = 0;
    for (char c : keys)
      result = s.IncrSearch(static_cast<unsigned char>(c));
    return result;
  }
};

TEST_F(Species, IncrementalSearchFollowsTheKeysTyped)
{
  const struct
  {
    const char* keys;
    int result;
    const char* key;
    const char* said;
    long row;
    int beeps;
    const char* alert;
  } cases[] = {
      {"A", 0, "A", "A..-...", 1, 0, ""},
      {"an", 0, "AN", "AN.-...", 2, 0, ""},
      {"AX", 0, "A", "A..-...", 1, 1, ""},
      {"A6", 0, "A", "A..-...", 1, 1, ""},  // a digit searches numbers only as the first key
      {"6", 0, "6", "6......", 1, 0, ""},
      {"4\r", 1, "", "4 - Festuca rubra", 4, 0, ""},
      {"99\r", 0, "", "...-...", 1, 0, "Number code unknown"},
      {"ARR\b", 0, "AR", "AR.-...", 3, 0, ""},
      {"AN\r", 1, "", "2 - Anthoxanthum odoratum", 2, 0, ""},
      {"FESRUB", 0, "FESRUB", "FES-RUB", 4, 1, ""},  // two rows share the full key
      {"ACHMILX", 0, "ACHMIL", "ACH-MIL", 1, 1, ""},
      {"CL\x1b", 0, "", "...-...", 6, 0, ""},  // the row stays, the scope goes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    SPECIES s;
    s.SetFlora();
    testUi.clear();
    EXPECT_EQ(type(s, c.keys), c.result);
    EXPECT_EQ(s.cKey, c.key);
    EXPECT_EQ(s.sayKey(), c.said);
    EXPECT_EQ(current(), c.row);
    EXPECT_EQ(s.nBeeps, c.beeps);
    EXPECT_EQ(testUi.texts("alert"), *c.alert ? std::vector<std::string>{c.alert} : std::vector<std::string>{});
    s.ResetFlora();
  }
}

TEST_F(Species, SpaceFiltersOnTheGenusAndGroupsFilterTheList)
{
  SPECIES s;
  s.SetFlora();
  type(s, "F ");
  EXPECT_EQ(s.cKey, "FES");
  EXPECT_FALSE(s.cFilter1.empty());
  std::vector<long> rows;
  for (list().goTop(); !list().eof(); list().skip())
    rows.push_back(current());
  EXPECT_EQ(rows, (std::vector<long>{4, 50001}));
  type(s, "\x1b");
  EXPECT_TRUE(s.cFilter1.empty());
  // Groups 1 to 4 are shown by default; a list with GROUP gets the documented filter text.
  EXPECT_EQ(s.cFilter2, "Str(Meadow->group,1,0)$'01234'");
  // Hiding synonyms.
  SPECIES::filterDialog = [](std::array<bool, 10>& groups, bool& synonyms, bool hasGroups) {
    EXPECT_TRUE(hasGroups);
    groups = {};
    groups[2] = true;
    synonyms = false;
    return true;
  };
  s.FilterDlg(true);
  SPECIES::filterDialog = nullptr;
  EXPECT_EQ(s.cFilter2, "Str(Meadow->group,1,0)$'03' .and. field->synonym=.f.");
  rows.clear();
  list().clearScope();
  for (list().goTop(); !list().eof(); list().skip())
    rows.push_back(current());
  EXPECT_EQ(rows, std::vector<long>{5});
  SPECIES again;
  again.SetFlora();
  EXPECT_EQ(again.cFilter2, s.cFilter2) << "the choice is kept in the ini file";
  s.ResetFlora();
}

TEST_F(Species, PickersOfferNumbersUpToTheLimit)
{
  for (const long limit : {0L, 4L}) {
    SCOPED_TRACE(limit);
    SPECIES s;
    s.nMaxNumber = limit;
    s.SetFlora();
    list().setOrder("speciesnr");
    std::vector<long> rows;
    for (list().goTop(); !list().eof(); list().skip())
      rows.push_back(current());
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(*std::max_element(rows.begin(), rows.end()) <= 4, limit == 4);
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](long n) { return n <= 4; }), 4) << "rows 1 to 4";
    s.ResetFlora();
  }
}

TEST_F(Species, ASpeciesIsChosenOncePerLayer)
{
  SPECIES s;
  const std::vector<std::pair<long, int>> rows = {{4, 6}, {5, 9}};
  flora.lIsLayer = true;
  EXPECT_TRUE(s.CheckSpecies(4, 1, rows));
  EXPECT_FALSE(s.CheckSpecies(4, 6, rows));
  EXPECT_TRUE(s.CheckSpecies(4, 6, rows, 0)) << "the row being replaced does not count";
  flora.lIsLayer = false;
  EXPECT_FALSE(s.CheckSpecies(4, 1, rows));
  EXPECT_EQ(testUi.texts("alert"), std::vector<std::string>(2, "Species already selected"));
  EXPECT_EQ(s.nBeeps, 2);
}

} // namespace

namespace {

class SpeciesEditor : public Species
{
protected:
  void goTo(long number)
  {
    list().clearScope();
    list().setOrder("speciesnr");
    list().seek(numberKey(static_cast<int>(number)));
    ASSERT_TRUE(list().found()) << number;
  }
};

TEST_F(SpeciesEditor, CodesMustBeFreeAndProtectedListsStartAt90000)
{
  SPECIES s;
  goTo(1);
  const struct
  {
    const char* typed;
    const char* old;
    bool number;
    bool valid;
    const char* alert;
  } cases[] = {
      {"4", "4", true, true, ""},
      {"4", "1", true, false, "Number code already in use"},
      {"7", "1", true, true, ""},
      {"", "1", true, false, "Empty argument"},
      {"ACHIMIL", "achimil", false, true, ""},
      {"festrub", "ACHIMIL", false, false, "Letter code already in use"},
      {"NEWCODE", "ACHIMIL", false, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    testUi.clear();
    EXPECT_EQ(s.ValidCode(c.typed, c.old, c.number), c.valid);
    EXPECT_EQ(testUi.texts("alert"), *c.alert ? std::vector<std::string>{c.alert} : std::vector<std::string>{});
    EXPECT_EQ(current(), 1) << "the list's record is restored";
  }
}

TEST_F(SpeciesEditor, TheFormAddsSpeciesAndSynonymsAndDeletedRowsArePacked)
{
  makeList("Guarded", meadowRows(), true, true, true);
  access.nLevel = 0;
  ASSERT_TRUE(flora.Set("Guarded"));
  std::vector<std::pair<int, bool>> forms;  // mode, read-only
  SPECIES::formDialog = [&](SPECIES&, int mode, SpeciesFormValues& v, bool readOnly) {
    forms.emplace_back(mode, readOnly);
    if (mode == 2) {
      v.letterCode = "DROSROT";
      v.name = "Drosera rotundifolia";
      v.shortName = "Drosera rotundifolia";
    } else if (mode == 3) {
      v.name = "Festuca rubra var. nova";
    }
    return !readOnly || v.synonym;
  };
  SPECIES::editDialog = [&](SPECIES& s, const std::string& name, bool manager) {
    EXPECT_EQ(name, "Guarded");
    EXPECT_TRUE(manager);
    WorkArea& a = *Workspace::instance().area("Guarded");
    EXPECT_FALSE(a.readOnly()) << "the manager edits a writable list";
    EXPECT_EQ(s.formTitle(2), "Add a new species");
    EXPECT_TRUE(s.EditForm(2));
    a.setOrder("speciesnr");
    a.seek(numberKey(90000));
    ASSERT_TRUE(a.found()) << "a protected list numbers new species from 90000";
    EXPECT_EQ(s.Decode(), "Drosera rotundifolia");
    // A synonym of a protected row below 90000 is allowed and numbered above.
    a.seek(numberKey(4));
    EXPECT_FALSE(s.formReadOnly(3));
    EXPECT_TRUE(s.formReadOnly(1));
    EXPECT_TRUE(s.EditForm(3));
    a.setOrder("speciesnr");
    a.seek(numberKey(90001));
    ASSERT_TRUE(a.found());
    EXPECT_EQ(static_cast<int>(a.getDouble("VALID_NR")), 4);
    EXPECT_TRUE(a.getBool("SYNONYM"));
    EXPECT_EQ(textField(a, "LETTERCODE"), "FESTRUB");
    // Deleting: a protected accepted row is refused, a user row goes after a Yes.
    a.seek(numberKey(4));
    testUi.clear();
    EXPECT_FALSE(s.deleteSelected());
    EXPECT_EQ(testUi.texts("alert"), std::vector<std::string>{"You have NO permission to delete this species"});
    a.seek(numberKey(90000));
    testUi.answerYes();
    EXPECT_TRUE(s.deleteSelected());
    EXPECT_EQ(testUi.texts("yesno"), std::vector<std::string>{"Delete DROSERA ROTUNDIFOLIA ?   "});
  };
  SPECIES s;
  s.Edit("Guarded");
  SPECIES::formDialog = nullptr;
  SPECIES::editDialog = nullptr;
  EXPECT_EQ(forms, (std::vector<std::pair<int, bool>>{{2, false}, {3, false}}));
  EXPECT_EQ(s.nDeleted, 1);
  EXPECT_TRUE(testUi.sawText("Packing species list..."));
  const auto rows = numbers("Guarded");
  EXPECT_EQ(rows.size(), meadowRows().size() + 1) << "the deleted row is packed away, the synonym stays";
  WorkArea& a = *Workspace::instance().area("Guarded");
  EXPECT_TRUE(a.readOnly()) << "the list is open as normal again";
}

} // namespace

namespace {

TEST_F(SpeciesEditor, SelectionsTakeRelatedSpeciesAndNumbersFromFiles)
{
  SPECIES s;
  s.SetFlora();
  flora.lIsLayer = true;
  std::vector<SelectRow> rows;
  goTo(4);
  ASSERT_TRUE(s.addSelected(rows, 6, 5, 50, true));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].minCover, "    5");
  EXPECT_EQ(rows[0].maxCover, "   50");
  EXPECT_EQ(rows[1].number, 50001);
  EXPECT_TRUE(rows[1].related);
  EXPECT_EQ(rows[1].layer, 6) << "a related row takes its species' layer and bounds";
  EXPECT_EQ(rows[1].maxCover, "   50");
  goTo(4);
  EXPECT_FALSE(s.addSelected(rows, 6, 0, 100, false));
  EXPECT_TRUE(s.addSelected(rows, 1, 0, 100, false)) << "another layer";
  s.includeRelated(rows, false);
  EXPECT_EQ(rows.size(), 2u);
  EXPECT_TRUE(std::none_of(rows.begin(), rows.end(), [](const SelectRow& r) { return r.related; }));

  std::vector<SelectRow> loaded = {SelectRow{0, 0, "", "", "", "", false, 0, false}};
  s.Load(loaded, dir.write("numbers.txt", "5\n999\nnot a number\n1\n"));
  ASSERT_EQ(loaded.size(), 2u) << "the placeholder row goes, unknown numbers are skipped";
  EXPECT_EQ(loaded[0].number, 5);
  EXPECT_EQ(loaded[0].maxCover, "24000");
  EXPECT_EQ(loaded[1].name, "Achillea millefolium");
  const std::string dbf = dir.file("numbers.dbf");
  ASSERT_TRUE(WorkArea::create(dbf, {{"NR", 'C', 6, 0}}).isOk());
  {
    TableStatus status;
    auto t = WorkArea::open(dbf, "n", {false, false}, status);
    ASSERT_TRUE(t);
    t->appendBlank();
    t->putString("NR", "    6");
    t->close();
  }
  s.Load(loaded, dbf);
  ASSERT_EQ(loaded.size(), 3u);
  EXPECT_EQ(loaded[2].number, 6);
  s.ResetFlora();
}

} // namespace
