/*
 * Exercises popup code lookups and pickers without a screen. The fixture fills in-memory lists and
 * registers its members through global setters, so the functions under test reach FakeDialogs,
 * which records what it was asked and returns the answer set beforehand. Positive list numbers
 * select an in-memory list, counted from 1, and -1 picks from the reference table in the popup
 * folder. The type-ahead search is tried on a list of its own, and the last case works on a real
 * table and index file.
 */
#include "foundation/dictionary/popup_functions.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dictionary_fixture.h"
#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/dictionary/pick_list_search.h"
#include "foundation/dictionary/popup_dialogs.h"
#include "foundation/tables/opendbase.h"
#include "foundation/tables/workspace.h"
#include "platform/table/work_area.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

// The third cell is added only when it is not nil, so rows have two or three cells and a lookup
// for the extra text meets both kinds.
PopupRow row(const std::string& code, const std::string& description, const XbValue& third = {})
{
  PopupRow r = {XbValue::text(code), XbValue::text(description)};
  if (!third.isNil())
    r.push_back(third);
  return r;
}

// Records what the pickers were asked and answers as told.
class FakeDialogs : public PopupDialogs
{
public:
  // The answer is a row index counted from 0, with -1 for cancel: answer 3 on list 2 yields its
  // fourth row, C.
  int pickList(const std::string& t, const PopupList& list, int hidden, int start) override
  {
    title = t;
    firstHidden = hidden;
    startRow = start;
    rows = list.size();
    return answer;
  }
  bool pickReference(WorkArea& ref) override
  {
    // Order and position are noted before goTo, because the move would lose the start position the
    // caller chose.
    referenceOrder = ref.order();
    referenceAt = ref.getString(0);
    if (moveTo > 0)
      ref.goTo(static_cast<uint32_t>(moveTo));
    return answer >= 0;
  }
  std::string title;
  int firstHidden = 0, startRow = -1, answer = -1, moveTo = 0;
  size_t rows = 0;
  std::string referenceOrder, referenceAt;
};

class Popups : public ::testing::Test
{
protected:
  void SetUp() override
  {
    access.cPopUpDir = dir.path();
    // The setters receive addresses of fixture members, so TearDown has to clear them before those
    // members are destroyed.
    setOACCESS(&access);
    setOGLOBAL(&global);
    setPopupDialogs(&dialogs);
    // The last cell ties a row to a help list: the row ending in 1 gives the title for list 1, the
    // row ending in 2 that for list 2. Byte 0x87 is a small c cedilla in the DOS code page and is
    // expected in the title as 0xC7, the Windows capital.
    global.aFiles = {{}, {}, {}, {}, {},
                     {XbValue::number(6), XbValue::text("qdscale"), XbValue::text("cover scales"), XbValue(),
                      XbValue(), XbValue::number(1)},
                     {XbValue::number(7), XbValue::text("x"), XbValue::text("\x87odes"), XbValue(), XbValue(),
                      XbValue::number(2)}};
    // Row order counts: a lookup takes the first row that begins with the code, so "A" finds AB
    // and not ABC.
    global.aHelpLst = {{row("01", "Braun"), row("02", "Londo")},
                       {row("AB", "alpha beta", XbValue::text(" extra ")), row("ABC", "abacus"),
                        row("B", "beta", XbValue::number(3)), row("C", "alphabet"), row("D  ", "alpine")},
                       {}};
  }
  void TearDown() override
  {
    // Tables are closed while the temporary folder that holds them still exists.
    Workspace::instance().closeAll();
    setPopupDialogs(nullptr);
    setOGLOBAL(nullptr);
    setOACCESS(nullptr);
  }
  TempDir dir;
  TestUi testUi;
  ACCESS access{"/nonexistent"};
  GLOBAL global;
  FakeDialogs dialogs;
};

TEST_F(Popups, AgetstringFindsTheFirstRowTheCodeBegins)
{
  // For a code without a row, such as Z, AGETSTRING hands the code back and AGETSTRINGEX gives an
  // empty string. A code of blanks comes back unchanged from both.
  struct Case
  {
    std::string code, plain, ex, extra;
  } cases[] = {
      {"AB", "alpha beta", "alpha beta", "extra"},  // exact code, text third column
      {"A  ", "alpha beta", "alpha beta", "extra"}, // a prefix, trimmed on the right
      {"ABC", "abacus", "abacus", ""},
      {"B", "beta", "beta", ""},                    // a number third column is not taken
      {"Z", "Z", "", ""},                           // no row: unchanged, or empty
      {"", "", "", ""},
      {"  ", "  ", "  ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.code + "'");
    std::string extra, extraEx;
    EXPECT_EQ(AGETSTRING(2, c.code, &extra), c.plain);
    EXPECT_EQ(AGETSTRINGEX(2, c.code, &extraEx), c.ex);
    EXPECT_EQ(extra, c.extra);
    EXPECT_EQ(extraEx, c.extra);
  }
}

TEST_F(Popups, PopupStartsOnTheCurrentCodeOrOnTheSecondRow)
{
  // A matching code starts on its own row, counted from 0. An empty code starts on row 1, a code
  // without a match on row 0.
  struct Case
  {
    int list;
    std::string current;
    int start, hidden;
  } cases[] = {{2, "B ", 2, 5}, {2, "D", 4, 5}, {2, "", 1, 5}, {2, "none", 0, 5}, {1, "", 1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current);
    // Index 3 is row C of list 2. List 1 has only two rows, so the result is compared for list 2
    // alone.
    dialogs.answer = 3;
    const auto chosen = POPUP(c.list, c.current);
    EXPECT_EQ(dialogs.startRow, c.start);
    EXPECT_EQ(dialogs.firstHidden, c.hidden);
    if (c.list == 2) {
      EXPECT_EQ(chosen, "C");
    }
  }
  // This title was left by the last case of the loop, which used list 1.
  EXPECT_EQ(dialogs.title, "Popup list for Cover scales");
  POPUP(2, "");
  EXPECT_EQ(dialogs.title, "Popup list for \xc7odes");
  dialogs.answer = -1;
  EXPECT_EQ(POPUP(2, "AB"), std::nullopt);
}

TEST_F(Popups, EmptyListAndButtonsWithoutAList)
{
  // An empty list gives the current value back trimmed, whereas a cancelled picker gives nullopt.
  EXPECT_EQ(POPUP(3, " x "), "x");
  EXPECT_TRUE(testUi.sawText("Popup list is empty"));
  EXPECT_EQ(BUTTONCLICK(0, "x"), std::nullopt);
  EXPECT_TRUE(testUi.sawText("No popup list available"));
  // Cleared so that the next check sees only what button -2 shows, which is nothing, unlike button
  // 0 with its message.
  testUi.clear();
  EXPECT_EQ(BUTTONCLICK(-2, "x"), std::nullopt);
  EXPECT_TRUE(testUi.shown().empty());
  dialogs.answer = 0;
  EXPECT_EQ(BUTTONCLICK(2, ""), "AB");
}

TEST_F(Popups, ReferencePickerSeeksTheCurrentCodeAndShowsTheSecondOrder)
{
  makeDictionary(dir.path());
  struct Case
  {
    std::string current, at;
  } cases[] = {{"R0002", "R0002 "}, {"R0004", "R0001 "}, {"", "R0003 "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current);
    dialogs.answer = 0;
    // Record 2 holds R0001, so getting that code back proves it is read after the picker has
    // moved, not from the start position.
    dialogs.moveTo = 2;
    EXPECT_EQ(BUTTONCLICK(-1, c.current), "R0001");
    EXPECT_EQ(dialogs.referenceOrder, "AUTHOR");
    EXPECT_EQ(dialogs.referenceAt, c.at);
    // The table must be closed after each pick, or the alias would still be taken in the next
    // round.
    EXPECT_FALSE(Workspace::instance().used("ref"));
  }
}

TEST(PickListSearchTest, TypedTextMovesToTheFirstMatchingDescription)
{
  const PopupList list = {row("1", "Alpha"), row("2", "beta"), row("3", "Alpine"), row("4", "alps"), row("5", "Beech")};
  PickListSearch search(list);
  EXPECT_EQ(search.display(), "..........");
  EXPECT_EQ(search.space(), -1);
  EXPECT_EQ(search.type('A'), 0);
  EXPECT_EQ(search.type('l'), 0);
  EXPECT_EQ(search.display(), "al........ (Press Space bar to jump to the next matching item)");
  EXPECT_EQ(search.type('x'), -1);  // nothing continues "alx": the character is dropped
  EXPECT_EQ(search.text(), "al");
  // Space walks on through the matches of "al", rows 0, 2 and 3, then gives -1 and does not wrap
  // around.
  EXPECT_EQ(search.space(), 2);
  EXPECT_EQ(search.space(), 3);
  EXPECT_EQ(search.space(), -1);
  // Typing searches from the top again: "alp" fits Alpha in row 0, although the last jump was to
  // row 3.
  EXPECT_EQ(search.type('p'), 0);
  EXPECT_EQ(search.text(), "alp");
  EXPECT_EQ(search.backspace(), -1);
  EXPECT_EQ(search.text(), "al");
  search.reset();
  EXPECT_EQ(search.type('b'), 1);
  EXPECT_EQ(search.type('e'), 1);
  // "be" still fits beta in row 1; the second e makes "bee", which only Beech in row 4 continues.
  EXPECT_EQ(search.type('e'), 4);
}

} // namespace

// A popup table whose index was made for an older layout (one tag) gets its
// second tag by a rebuild beside it, and only while nobody else has the
// table open; under another handle the old index stays as it is.
TEST_F(Popups, AnIndexOfAnOlderLayoutIsRebuiltOnlyWhileTheTableIsHeldAlone)
{
  const std::string base = dir.file("qdcountr");
  const std::string table = base + ".dbf";
  ASSERT_TRUE(WorkArea::create(table, {{"CODE", 'C', 4, 0}, {"NAME", 'C', 30, 0}}).isOk());
  {
    TableStatus status;
    auto area = WorkArea::open(table, "fill", {false, false}, status);
    ASSERT_TRUE(area) << status.message();
    for (const auto& [code, name] : {std::pair{"NL", "Netherlands"}, {"AT", "Austria"}, {"BE", "Belgium"}}) {
      area->appendBlank();
      area->putString("CODE", code);
      area->putString("NAME", name);
    }
    area->close();
  }
  Workspace& ws = Workspace::instance();
  // Opening with a single index definition leaves an index file with one tag, the older layout
  // needed here.
  ASSERT_TRUE(OPENDBASE(base, "one", true, true, false, true, {{"code", "code", base}}));
  ws.close("one");
  const std::string cdx = base + ".cdx";
  const std::string oneTag = TempDir::read(cdx);
  ASSERT_FALSE(oneTag.empty());

  ASSERT_TRUE(OPENDBASE_(table, "other", true, true, true));
  EXPECT_FALSE(openPopupTable(base, "ref"));
  // Compared inside EXPECT_TRUE so that a failure prints the message and not the bytes of both
  // index files.
  EXPECT_TRUE(TempDir::read(cdx) == oneTag) << "the index was changed under another handle";
  ws.close("other");

  ASSERT_TRUE(openPopupTable(base, "ref"));
  WorkArea* ref = ws.area("ref");
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->keyCount(), 3u);
  ref->setOrder("name");
  ref->goTop();
  // Austria was appended second, so finding it on top shows that the name order is really in use.
  EXPECT_EQ(ref->getString("NAME").substr(0, 7), "Austria");
  ws.close("ref");
  // The side file of the rebuild must not stay behind once the new index is in place.
  EXPECT_FALSE(std::filesystem::exists(cdx + ".new"));
}
