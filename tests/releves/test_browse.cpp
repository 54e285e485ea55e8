#include "releves/browse.h"
#include "releves/header_field.h"
#include "releves/multi_view.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "foundation/settings/access.h"
#include "foundation/dictionary/dictionary_combo.h"
#include "foundation/dictionary/edit_context.h"
#include "foundation/text/xbase_text.h"
#include "platform/xbase/xb_function_registry.h"
#include "foundation/settings/global.h"
#include "foundation/tables/opendbase.h"
#include "foundation/tables/workspace.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini_file.h"
#include "platform/paths/paths.h"
#include "databases/tadmin.h"
#include "platform/table/work_area.h"
#include "releve_fixture.h"
#include "releves/selection.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace fs = std::filesystem;

namespace {

class Browse : public ::testing::Test
{
protected:
  void SetUp() override
  {
    env = std::make_unique<releve_fixture::Environment>(dir.path(), 6, 3);
    browse = WBROWSE();
    browse->New();
    browse->view.showFilterItem = [this](bool on) { filterItem = on; };
  }
  void TearDown() override
  {
    OBROWSE(true);
    env.reset();
  }

  WorkArea& hab() { return *Workspace::instance().area("hab"); }
  // The relevé numbers of "hab" in its active order.
  std::vector<int> rows()
  {
    std::vector<int> out;
    const uint32_t at = hab().recno();
    for (hab().goTop(); !hab().eof(); hab().skip())
      out.push_back(static_cast<int>(hab().getDouble("RELEVE_NR")));
    hab().goTo(at);
    return out;
  }
  std::string order() { return codepage::lower(hab().order()); }
  // Another handle of the header table holding its file lock; the lock's
  // retry question is answered No. Nullptr when the lock was not taken.
  std::unique_ptr<WorkArea> holdFileLock()
  {
    TableStatus status;
    auto other = WorkArea::open(env->folder + "qdhabita.dbf", "other", {true, false}, status);
    if (!other || !other->lockFile().isOk())
      return nullptr;
    ui.answerNo();
    return other;
  }
  void goToReleve(int n) { hab().goTo(static_cast<uint32_t>(n)); }  // record n is relevé n
  void select(std::initializer_list<int> releves)
  {
    for (int n : releves) {
      goToReleve(n);
      browse->MarkSel();
    }
  }

  TempDir dir;
  TestUi ui;
  std::unique_ptr<releve_fixture::Environment> env;
  ACCESS& access() { return env->access; }
  GLOBAL& global() { return env->global; }
  SELECTION& selection() { return *env->selection; }
  BROWSE* browse = nullptr;
  bool filterItem = false;
};

} // namespace

TEST_F(Browse, OpeningErasesStaleIndexesAndGivesColumnsPositionAndSpecies)
{
  std::ofstream(global().cTempDir + "order.cdx") << "stale";
  std::ofstream(global().cTempDir + "filter.cdx") << "stale";
  EXPECT_EQ(OBROWSE(), browse);
  ASSERT_TRUE(browse->OpenHab());
  EXPECT_FALSE(fs::exists(global().cTempDir + "order.cdx"));
  EXPECT_FALSE(fs::exists(global().cTempDir + "filter.cdx"));
  EXPECT_EQ(browse->aColumns, (std::vector<int>{1, 6, 2, 4, 5, 36}));
  EXPECT_EQ(browse->cOrder, "Releve number");
  EXPECT_EQ(browse->title(), "Database: Heide");
  EXPECT_EQ(browse->positionText(), "1/6");
  hab().goToKeyPosition(4);
  EXPECT_EQ(browse->positionText(), "4/6");
  browse->rowChanged();
  EXPECT_EQ(browse->speciesTitle(), "Releve: 4");
  EXPECT_EQ(browse->speciesPositionText(), "Rec: 1/3");
  WorkArea& abu = *Workspace::instance().area("abu");
  for (abu.goTop(); !abu.eof(); abu.skip())
    EXPECT_EQ(abu.getDouble("RELEVE_NR"), 4);
  // The database is in a sub-folder of the common area: both show in the title.
  global().aDbfSels.change(0, [&](DbEntry& e) { e.area = "C"; });
  global().aDbfSels.change(0, [&](DbEntry& e) { e.folder = access().cRemQdDir + "north/Heide/"; });
  EXPECT_EQ(browse->title(), "Database: Heide - north - Common");
  EXPECT_FALSE(OBROWSE(true));
  EXPECT_FALSE(OBROWSE());
}

TEST_F(Browse, SortKeysFollowTheFieldType)
{
  browse->OpenHab();
  const struct
  {
    const char* caption;
    const char* key;
  } cases[] = {{"Altitude", "Str(ALTITUDE,4,0)"}, {"Surface", "Str(SURFACE,6,1)"}, {"Author", "AUTHOR"},
               {"Cover scale", "COVERSCALE"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    browse->cOrder = c.caption;
    EXPECT_EQ(browse->cIndex(), c.key);
  }
}

TEST_F(Browse, SortingAndBackRestoresTheDatabaseIndex)
{
  browse->OpenHab();
  browse->Order("Altitude");
  EXPECT_EQ(order(), "order");
  EXPECT_TRUE(fs::exists(global().cTempDir + "order.cdx"));
  // Altitudes rise with the number (37, 74, ... 222).
  EXPECT_EQ(rows(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  browse->Order("Author");  // authors B C D E A B
  EXPECT_EQ(rows(), (std::vector<int>{5, 1, 6, 2, 3, 4}));
  EXPECT_EQ(browse->positionText(), "1/6");
  browse->Order("Releve number");
  EXPECT_EQ(order(), "releve_nr");
  EXPECT_EQ(rows(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(Browse, FilterKeepsSelectedRelevesAcrossSorting)
{
  browse->OpenHab();
  browse->Order("Author");
  // Nothing selected: the alert, and the grid stays sorted as it was.
  browse->Filter();
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Nothing to filter, no releves have been selected"});
  EXPECT_FALSE(browse->filterOn());
  EXPECT_EQ(order(), "order");
  EXPECT_EQ(rows(), (std::vector<int>{5, 1, 6, 2, 3, 4}));

  select({2, 5, 6});
  browse->Filter();
  EXPECT_TRUE(browse->filterOn());
  EXPECT_TRUE(filterItem);
  EXPECT_EQ(rows(), (std::vector<int>{5, 6, 2}));
  EXPECT_EQ(browse->positionText(), "1/3");
  // Sorting on the first item keeps the filter, now in relevé-number order.
  browse->Order("Releve number");
  EXPECT_TRUE(browse->filterOn());
  EXPECT_EQ(order(), "filter");
  EXPECT_EQ(rows(), (std::vector<int>{2, 5, 6}));
  // Sorting again with the filter on keeps the selected relevés only, twice over.
  browse->Order("Author");
  browse->Order("Altitude");
  EXPECT_EQ(rows(), (std::vector<int>{2, 5, 6}));
  browse->Order("Author");
  EXPECT_EQ(rows(), (std::vector<int>{5, 6, 2}));
  // Filter off: every relevé, still sorted.
  browse->Filter();
  EXPECT_FALSE(browse->filterOn());
  EXPECT_FALSE(filterItem);
  EXPECT_EQ(rows(), (std::vector<int>{5, 1, 6, 2, 3, 4}));
}

// The filter shows what the marks show selected: a row of the same number
// for another database, folder or area is no selection of this database.
TEST_F(Browse, FilterTellsDatabasesApart)
{
  browse->OpenHab();
  const DbEntry open = global().aDbfSels.front();
  std::string folder = global().SetFolder(open);
  folder = folder.empty() ? folder : codepage::upper(folder.substr(0, 1)) + folder.substr(1);
  const std::string otherArea = open.area == "C" ? "P" : "C";
  struct Case
  {
    const char* what;
    bool network;  // the selection table knows areas only in a network installation
    std::string name, folder, area;
  };
  const Case cases[] = {{"another database", false, "Other", folder, open.area},
                        {"another folder", false, open.name, "Elsewhere", open.area},
                        {"another area", true, open.name, folder, otherArea}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.network && !access().lIsNetwork) {
      access().lIsNetwork = true;
      selection().CloseDbf();
      ASSERT_TRUE(selection().OpenDbf(true));
    }
    selection().Clear();
    select({2});
    for (const long n : {1L, 3L})
      selection().AddRow(n, c.name, c.folder, c.area);
    ASSERT_EQ(selection().count(), 3);
    browse->Filter();
    ASSERT_TRUE(browse->filterOn());
    EXPECT_EQ(rows(), (std::vector<int>{2}));
    browse->Filter();
    EXPECT_FALSE(browse->filterOn());
  }
}

TEST_F(Browse, DefaultOrderResetsKeepOrDropTheFilter)
{
  browse->OpenHab();
  select({3, 4});
  browse->Order("Author");
  browse->Filter();
  // The relevé the user stands on stays current: the commands that walk by
  // number start their range there and come back to it.
  for (hab().goTop(); !hab().eof() && hab().getDouble("RELEVE_NR") != 4; hab().skip()) {
  }
  ASSERT_FALSE(hab().eof());
  const uint32_t current = hab().recno();
  browse->SetDefOrder();
  EXPECT_EQ(browse->cOrder, "Releve number");
  EXPECT_TRUE(browse->filterOn());
  EXPECT_EQ(hab().recno(), current);
  EXPECT_EQ(rows(), (std::vector<int>{3, 4}));
  browse->SetDefOrdFilt();
  EXPECT_FALSE(browse->filterOn());
  EXPECT_EQ(order(), "releve_nr");
  EXPECT_EQ(rows(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(Browse, RestFilterAttachesTheIndexStillInUseAfterTheTablesAreReopened)
{
  browse->OpenHab();
  select({1, 6});
  browse->Filter();
  browse->Order("Author");
  ASSERT_TRUE(releve_fixture::openTables(env->folder));
  EXPECT_EQ(order(), "releve_nr");
  browse->RestFilter();
  EXPECT_EQ(order(), "order");
  EXPECT_EQ(rows(), (std::vector<int>{1, 6}));
  // The sort item is back on the first one: nothing applies, the filter item goes.
  browse->Filter();
  ASSERT_TRUE(releve_fixture::openTables(env->folder));
  browse->cOrder = "Releve number";
  browse->RestFilter();
  EXPECT_FALSE(browse->filterOn());
  EXPECT_EQ(order(), "releve_nr");
}

TEST_F(Browse, MarksFeedTheDeletionListAndTheSelection)
{
  browse->OpenHab();
  goToReleve(3);
  browse->MarkDel();
  EXPECT_TRUE(browse->isDeleted(3));
  EXPECT_EQ(hab().getDouble("RELEVE_NR"), 4);  // one row down
  goToReleve(3);
  browse->MarkDel();
  EXPECT_FALSE(browse->isDeleted(3));

  // A row of the same number from another database is replaced.
  goToReleve(5);
  global().aDbfSels.change(0, [&](DbEntry& e) { e.name = "Duin"; });
  browse->MarkSel();
  global().aDbfSels.change(0, [&](DbEntry& e) { e.name = "Heide"; });
  goToReleve(5);
  EXPECT_FALSE(browse->SeekSel());
  browse->MarkSel();
  EXPECT_EQ(selection().count(), 1);
  goToReleve(5);
  EXPECT_TRUE(browse->SeekSel());
  goToReleve(6);
  browse->MarkSel();
  EXPECT_EQ(selection().count(), 2);
  goToReleve(6);
  browse->MarkSel();  // unmarks
  EXPECT_EQ(selection().count(), 1);
  goToReleve(6);
  EXPECT_FALSE(browse->SeekSel());
  EXPECT_EQ(hab().getDouble("RELEVE_NR"), 6);

  // In the common area a user of level 4 may not mark.
  global().aDbfSels.change(0, [&](DbEntry& e) { e.area = "C"; });
  access().nLevel = 4;
  goToReleve(1);
  browse->MarkSel();
  EXPECT_EQ(selection().count(), 1);
}

TEST_F(Browse, CellTextsFollowTheFieldTypeAndPicture)
{
  WorkArea& h = hab();
  goToReleve(2);
  h.lockRecord();
  h.putString("AUTHOR", std::string("Mart\x82n"));  // OEM 850 e-acute
  h.putDate("DATE", XDate::fromDtos("20240305"));
  h.commit();
  h.unlock();
  goToReleve(2);
  const struct
  {
    int field;
    std::string text;
  } cases[] = {
      {1, "2"},
      {2, std::string("Mart\xe9n")},
      {3, "05/03/2024"},
      {4, "74"},
      {5, "3.0"},
      {36, "First part of the remarks, fifty-six characters long.. and the rest."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(HeaderField::of(h, c.field).text(h), c.text);
  }
  EXPECT_EQ(HeaderField::of(h, 1).caption, "Releve number");
  EXPECT_TRUE(HeaderField::of(h, 1).mandatory);
  EXPECT_EQ(HeaderField::of(h, 7).caption, "X7");
}

// The value line of a coded column: the stored code converted once from the
// table's code page, the list's description (program text as loaded) as it is.
TEST_F(Browse, ValueInformationConvertsEachTextOnce)
{
  browse->OpenHab();
  DictGroup& header = global().aDict[1];
  header[1][dict::kFieldList - 1] = XbValue::number(1);
  global().Compile();
  global().aHelpLst = {{{XbValue::text("Mart\x82n"), XbValue::text("T\xFCxen & Braun-Blanquet")}}};
  goToReleve(3);
  ASSERT_TRUE(hab().lockRecord().isOk());
  hab().putString("AUTHOR", "Mart\x82n");  // "Martén" as the table stores it
  hab().commit();
  hab().unlock();
  const auto column = std::find(browse->aColumns.begin(), browse->aColumns.end(), 2);
  ASSERT_NE(column, browse->aColumns.end());
  const ContextMenuState state = browse->contextState(static_cast<int>(column - browse->aColumns.begin()), "");
  EXPECT_EQ(state.valueInfo, state.caption + " Mart\xE9n =  T\xFCxen & Braun-Blanquet");
}

TEST_F(Browse, TableEditWritesUnderAFileLockAndUpdatesTheProvenance)
{
  browse->OpenHab();
  goToReleve(3);
  EXPECT_FALSE(browse->EditCell(2, "Nobody"));  // table editing is off
  ASSERT_TRUE(IniFile::write(access().cIniFile, "Browse", "TableEdit", "1"));
  browse->New();
  ASSERT_TRUE(browse->lTableEdit);
  EXPECT_FALSE(browse->cellEditable(1));
  EXPECT_FALSE(browse->cellEditable(36));
  // A field with a popup list or a validator is edited in the grid too.
  DictGroup& header = global().aDict[1];
  header[3][dict::kFieldList - 1] = XbValue::number(7);
  header[3][dict::kValidator - 1] = XbValue::text("CHECK_6()");
  global().Compile();
  EXPECT_TRUE(browse->cellEditable(4));

  TADMIN admin;
  ASSERT_TRUE(admin.Open(global().aDbfSels.front(), true, false));
  setOADMIN(&admin);
  goToReleve(3);
  ASSERT_TRUE(browse->EditCell(2, std::string("Mart\xe9n")));
  EXPECT_EQ(hab().getString("AUTHOR").substr(0, 6), std::string("Mart\x82n"));  // stored as OEM
  EXPECT_EQ(admin.cModify_user(), paths::userName());
  ASSERT_TRUE(browse->EditCell(3, "05/03/2024"));
  EXPECT_EQ(hab().getDate("DATE").dtos(), "20240305");
  // An edit ended with Esc writes nothing.
  EXPECT_FALSE(browse->EditCell(4, "555", BROWSE::kKeyEscape));
  EXPECT_EQ(hab().getDouble("ALTITUDE"), 111);

  // The lock was released: another handle takes it. While it holds it, a write is refused.
  auto other = holdFileLock();
  ASSERT_TRUE(other);
  goToReleve(3);
  EXPECT_FALSE(browse->EditCell(4, "999"));
  EXPECT_EQ(ui.texts("yesno"), std::vector<std::string>{"Can not lock file. Retry ?"});
  goToReleve(3);
  EXPECT_EQ(hab().getDouble("ALTITUDE"), 111);
  other->close();
  setOADMIN(nullptr);
  admin.Close();
}

namespace {

// A validator for the tests: CHECKTEST(n, limit) checks the entry control of
// field n (the compiler inserts n): numbers up to `limit` pass; a text is
// put back in upper case and passes when it is not empty.
void registerTestValidator()
{
  XbFunctionRegistry::global().add(
      "CHECKTEST", 2, 2,
      [](const XbCall& c, XbValue& out) {
        EditContext* context = EditContext::current();
        if (!context || context->field != static_cast<int>(c.number(0)))
          c.fail("no edit context of this field");
        XbValue& control = context->oRecord;
        if (control.isText()) {
          control = XbValue::text(codepage::upper(control.asText()));
          out.setLogical(!xbase_text::trim(control.asText()).empty());
        } else {
          out.setLogical(control.asNumber() <= c.number(1));
        }
      },
      true);
}

} // namespace

TEST_F(Browse, TableEditChecksTheValueWithTheFieldValidator)
{
  registerTestValidator();
  DictGroup& header = global().aDict[1];
  header[1][dict::kValidator - 1] = XbValue::text("CHECKTEST(0)");    // AUTHOR
  header[3][dict::kValidator - 1] = XbValue::text("CHECKTEST(500)");  // ALTITUDE
  header[4][dict::kValidator - 1] = XbValue::text("CHECK_BLOK()");   // SURFACE: not available
  header[6][dict::kValidator - 1] = XbValue::text(".F.");             // X7
  global().Compile();
  ASSERT_TRUE(global().aCompileErrors.empty());
  ASSERT_TRUE(IniFile::write(access().cIniFile, "Browse", "TableEdit", "1"));
  browse->New();
  browse->OpenHab();
  access().nLevel = 0;
  TADMIN admin;
  ASSERT_TRUE(admin.Open(global().aDbfSels.front(), true, false));
  setOADMIN(&admin);

  const struct
  {
    int releve;
    int field;
    const char* text;
    bool written;
    const char* stored;  // the field afterwards, trimmed
    const char* alert;
  } cases[] = {
      {1, 4, "499", true, "499", ""},
      {2, 4, "501", false, "74", ""},
      // The validator takes it, the field (N 4,0) cannot hold it.
      {2, 4, "-1234", false, "74", "Altitude: Value -1234 too wide for field ALTITUDE (N 4,0)"},
      {3, 2, "smith", true, "SMITH", ""},  // the value comes back from the entry control
      {4, 2, "  ", false, "Author E", ""},
      {5, 5, "9.5", false, "7.5", "Validator CHECK_BLOK is not available"},
      {6, 7, "Q", false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.releve);
    goToReleve(c.releve);
    ui.clear();
    EXPECT_EQ(browse->EditCell(c.field, c.text), c.written);
    goToReleve(c.releve);
    EXPECT_EQ(xbase_text::trim(HeaderField::of(hab(), c.field).text(hab())), c.stored);
    EXPECT_EQ(admin.lChanged(), c.written) << "the provenance follows a write only";
    EXPECT_EQ(ui.texts("alert"), *c.alert ? std::vector<std::string>{c.alert} : std::vector<std::string>{});
  }

  // A refused value gives the entry control the stored value back.
  goToReleve(2);
  XbValue value = XbValue::number(900);
  EXPECT_FALSE(browse->VALIDATE(4, BROWSE::kKeyReturn, value, 6));
  EXPECT_EQ(value.asNumber(), 74);
  value = XbValue::number(900);
  EXPECT_TRUE(browse->VALIDATE(4, BROWSE::kKeyEscape, value, 6)) << "an edit left with Esc is not checked";
  EXPECT_EQ(value.asNumber(), 900);
  EXPECT_EQ(EditContext::current(), nullptr);

  // With the file lock held elsewhere an accepted value is not written either.
  auto other = holdFileLock();
  ASSERT_TRUE(other);
  goToReleve(2);
  EXPECT_FALSE(browse->EditCell(4, "300"));
  goToReleve(2);
  EXPECT_EQ(hab().getDouble("ALTITUDE"), 74);
  EXPECT_FALSE(admin.lChanged());
  other->close();
  setOADMIN(nullptr);
  admin.Close();
}

TEST_F(Browse, QualityMarkFollowsTheProvenanceQuality)
{
  browse->OpenHab();
  EXPECT_EQ(browse->qualityMark(), 0);  // no provenance table
  access().nLevel = 0;  // only the manager sets the quality
  TADMIN admin;
  ASSERT_TRUE(admin.Open(global().aDbfSels.front(), true, false));
  setOADMIN(&admin);
  const char* const bitmaps[] = {"", "redpoint", "yellowpoint", "greenpoint", ""};
  for (int quality = 0; quality <= 4; ++quality) {
    SCOPED_TRACE(quality);
    goToReleve(quality + 1);
    admin.nNDFFQual(&quality);
  }
  for (int quality = 0; quality <= 4; ++quality) {
    SCOPED_TRACE(quality);
    goToReleve(quality + 1);
    EXPECT_EQ(BROWSE::qualityBitmap(browse->qualityMark()), bitmaps[quality]);
  }
  setOADMIN(nullptr);
  admin.Close();
}

namespace {

class RecordingCombo : public DictionaryCombo
{
public:
  void setItems(const std::vector<std::string>&) override {}
  void select(const std::string&) override {}
  void enable(bool on) override { calls.push_back(on); }
  std::vector<bool> calls;
};

} // namespace

TEST_F(Browse, TheDictionaryListIsOffWhileTheDatabaseIsOpen)
{
  RecordingCombo combo;
  global().oComboDict = &combo;
  int closed = 0;
  BROWSE::closeDatabase = [&closed] { ++closed; };
  browse->OpenHab();
  EXPECT_EQ(combo.calls, std::vector<bool>{false});
  browse->Close();
  EXPECT_EQ(combo.calls, (std::vector<bool>{false, true}));
  EXPECT_EQ(closed, 1);
  BROWSE::closeDatabase = nullptr;
  global().oComboDict = nullptr;
}

TEST_F(Browse, MultiViewListsTheReleveSpeciesAndSortsByLayerThenCover)
{
  browse->OpenHab();
  goToReleve(2);
  browse->rowChanged();
  const auto lines = MultiViewLine::collect(browse->oCover.get());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "101: code unknown");  // no species list holds them
  EXPECT_EQ(lines[2].layer, 0);

  std::vector<MultiViewLine> sample(4);
  const struct
  {
    const char* name;
    int layer;
    double cover;
  } rows[] = {{"Poa", 0, 50}, {"Carex", 2, 5}, {"Betula", 1, 20}, {"Abies", 2, 30}};
  for (size_t i = 0; i < sample.size(); ++i) {
    sample[i].record = static_cast<uint32_t>(i + 1);
    sample[i].name = rows[i].name;
    sample[i].layer = rows[i].layer;
    sample[i].cover = rows[i].cover;
  }
  const struct
  {
    int button;
    std::vector<std::string> names;
  } orders[] = {{103, {"Abies", "Betula", "Carex", "Poa"}},
                {104, {"Betula", "Abies", "Carex", "Poa"}},  // layer 0 last
                {102, {"Poa", "Carex", "Betula", "Abies"}}};
  for (const auto& o : orders) {
    SCOPED_TRACE(o.button);
    MultiViewLine::sort(sample, o.button);
    std::vector<std::string> names;
    for (const auto& l : sample)
      names.push_back(l.name);
    EXPECT_EQ(names, o.names);
  }
}
