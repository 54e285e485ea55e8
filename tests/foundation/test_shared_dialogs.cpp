/*
 * Checks the shared dialog functions against TestUi, which is given its answers in advance and
 * records each box shown. A test sets the answer, calls the function, then looks at the result and
 * at the recorded texts. The cases centre on what cancel, empty input and refused input give back,
 * since callers must be able to tell these from a real choice. File names, filters and help pages
 * are checked for the text rules that complete them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ui/get_file.h"
#include "foundation/ui/help_topics.h"
#include "foundation/ui/shared_dialogs.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

using Items = std::vector<std::string>;

TEST(Msgrun, RunsTheActionUnderTheWaitMessage)
{
  TestUi ui;
  int runs = 0;
  MSGRUN([&](WaitMessage& w) {
    w.setText("busy");
    ++runs;
  });
  // This overload takes message and title; the first one fills in its own message and leaves the
  // title empty.
  MSGRUN("Reading", "Import", [&](WaitMessage&) { ++runs; });
  EXPECT_EQ(runs, 2);
  ASSERT_EQ(ui.shown().size(), 2u);
  // The record keeps the text the box opened with, so the later setText("busy") does not show
  // here.
  EXPECT_EQ(ui.shown()[0].text, "Please, wait...");
  EXPECT_EQ(ui.shown()[0].title, "");
  EXPECT_EQ(ui.shown()[1].title, "Import");
}

TEST(Mymsgmeter, DrivesTheMeterAndConvertsTheMessage)
{
  TestUi ui;
  // The loop tests cancelled() before each step, so three set calls are made and steps ends at 3
  // out of 10. MYMSGMETER still returns true.
  ui.cancelMeterAfter(3);
  long steps = 0;
  EXPECT_TRUE(MYMSGMETER(
      [&](Meter& m) {
        m.setTotal(10);
        for (long i = 1; i <= 10 && !m.cancelled(); ++i, ++steps)
          m.set(i);
      },
      "Bezig \xe9"));
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(ui.meterTotal(), 10);
  EXPECT_EQ(ui.shown().at(0).text, "Bezig \xe9") << "program text is shown as it is, not converted again";
  EXPECT_EQ(ui.shown().at(0).title, "Please, wait");
}

TEST(Msgget, StoresTheValueOnOkOnly)
{
  TestUi ui;
  std::string value = "old";
  ui.answerText("new");
  EXPECT_TRUE(MSGGET("Title", "Label", value));
  EXPECT_EQ(value, "new");
  ui.answerCancel();
  // The variable holds "new" from the accepted answer, and cancel must leave it alone.
  EXPECT_FALSE(MSGGET("Title", "Label", value));
  EXPECT_EQ(value, "new");
}

TEST(Msglist, EmptyListGivesTheStopBoxAndNothing)
{
  TestUi ui;
  // An empty list is a caller's mistake and gives nullopt; cancel on a proper list gives an empty
  // string instead.
  EXPECT_EQ(MSGLIST({}), std::nullopt);
  EXPECT_EQ(ui.texts("stop"), Items{"Incorrect parameter passed to function MsgList"});
}

TEST(Msglist, ChosenElementOrEmptyAfterCancel)
{
  TestUi ui;
  // Choices count from 0, so 1 is "b".
  ui.answerChoice(1);
  EXPECT_EQ(MSGLIST({"a", "b", "c"}), "b");
  EXPECT_EQ(ui.shown().back().title, "Array list");
  ui.answerCancel();
  EXPECT_EQ(MSGLIST({"a"}, "Pick"), "");
}

TEST(ItemRange, UpperBelowLowerIsRefused)
{
  // Limits are compared by type, not as text. For N, 9 is below 10 although "9" sorts after "10".
  // For D, 02/01/2000 is 2 January and lies before 01/02/2000, 1 February.
  struct
  {
    char type;
    Items answer;
    bool refused;
  } cases[] = {
      {'N', {"10", "5"}, true}, {'N', {"5", "10"}, false}, {'N', {"9", "10"}, false},
      {'C', {"b", "a"}, true},  {'C', {"a", "b"}, false},  {'D', {"02/01/2000", "01/02/2000"}, false},
      {'D', {"01/02/2000", "02/01/2000"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer[0] + ".." + c.answer[1]);
    TestUi ui;
    ui.answerRange(c.answer);
    // Differs from each answer, so a refused range can be recognised by the old limits coming
    // back.
    const Items passed = {"1", "2"};
    const Items result = ITEM_RANGE(passed, c.type, "");
    EXPECT_EQ(result, c.refused ? passed : c.answer);
    EXPECT_EQ(ui.texts("alert"), c.refused ? Items{"Upper limit value is smaller than lower limit"} : Items{});
  }
}

// Records the range the dialog starts with.
class RangeUi : public TestUi
{
public:
  bool editRange(std::vector<std::string>& range, const std::string&, bool) override
  {
    started = range;
    // False means cancel, so ITEM_RANGE returns what it was passed while started keeps the limits
    // it had filled in.
    return false;
  }
  Items started;
};

TEST(ItemRange, MissingLimitsStartAsZeroOrBlanks)
{
  RangeUi ui;
  EXPECT_EQ(ITEM_RANGE({}, 'N', ""), Items{});
  EXPECT_EQ(ui.started, (Items{"0", "0"}));
  ITEM_RANGE({"abc"}, 'C', "");
  // A given lower limit is kept; only the absent upper one is filled, for type C with 30 blanks.
  EXPECT_EQ(ui.started, (Items{"abc", std::string(30, ' ')}));
}

TEST(ItemList, NumbersForTypeNAndTheOldListAfterCancel)
{
  TestUi ui;
  ui.answerList({"12", " 3.50", "x"});
  // Entries are turned into numbers and written again: " 3.50" loses its blank and its last zero,
  // and "x" becomes 0.
  EXPECT_EQ(ITEM_LIST({}, 'N', "999"), (Items{"12", "3.5", "0"}));
  ui.answerList({"b", "a"});
  EXPECT_EQ(ITEM_LIST({"z"}, 'C', ""), (Items{"b", "a"}));
  ui.answerCancel();
  EXPECT_EQ(ITEM_LIST({"z"}, 'C', ""), Items{"z"});
}

TEST(Getfile, SaveOrOpenAndTheExtensionRule)
{
  // The title decides between saving and opening, in English or Dutch. Only when saving is an
  // extension added, taken from the chosen filter, counted from 0. Filter 1 is the appended All
  // files pair and adds none. A dot in a folder name, as in /d.x/report, does not count as an
  // extension.
  struct
  {
    const char* title;
    const char* typed;
    int filter;
    bool save;
    const char* result;
  } cases[] = {
      {"Save as..", "/d/report", 0, true, "/d/report.txt"},
      {"Save as..", "/d/report.csv", 0, true, "/d/report.csv"},
      {"Opslaan als..", "/d/report", 0, true, "/d/report.txt"},
      {"Save as..", "/d/report", 1, true, "/d/report"},
      {"Save as..", "/d.x/report", 0, true, "/d.x/report.txt"},
      {"Open", "/d/report", 0, false, "/d/report"},
      {"", "/d/report", 0, false, "/d/report"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.title) + " " + c.typed);
    TestUi ui;
    ui.setChosenFilter(c.filter);
    ui.answerText(c.typed);
    EXPECT_EQ(GETFILE("Text files (*.txt) |*.txt|", c.title), c.result);
    EXPECT_EQ(ui.lastFileDialogWasSave(), c.save);
    EXPECT_EQ(ui.shown().back().text, "Text files (*.txt) |*.txt|All files (*.*) |*.*|");
  }
}

TEST(Getfile, AllFilesAddedOnlyWhenMissingAndCancelGivesEmpty)
{
  TestUi ui;
  ui.answerCancel();
  EXPECT_EQ(GETFILE("Any (*.*)|*.*|", "Save as.."), "");
  // The filter already offers *.*, so no second All files pair is appended.
  EXPECT_EQ(ui.shown().back().text, "Any (*.*)|*.*|");
  ui.setChosenFilter(0);
  ui.answerText("/d/t");
  // With several patterns in a pair the first one supplies the extension.
  EXPECT_EQ(GETFILE("Tables|*.dbf;*.DBF|", "Save as.."), "/d/t.dbf");
}

TEST(Getfile, FilterPairs)
{
  // Fields between bars are taken two at a time, and the closing bar starts no further pair.
  const std::vector<FilterPair> pairs = filterPairs("A (*.a)|*.a|B|*.b;*.c|");
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[1].description, "B");
  EXPECT_EQ(pairs[1].pattern, "*.b;*.c");
}

TEST(Getdir, BareBackslashIsNoChoice)
{
  TestUi ui;
  ui.answerText("\\");
  EXPECT_EQ(GETDIR(), "");
  ui.answerText("/data/");
  EXPECT_EQ(GETDIR(), "/data/");
}

TEST(Help, TopicPageOrTheIndex)
{
  TempDir dir;
  dir.write("index.html", "i");
  dir.write("51.html", "t");
  EXPECT_EQ(helpPage(51, dir.path()), dir.path() + "51.html");
  // There is no page 52 in the folder, so the index is given instead.
  EXPECT_EQ(helpPage(52, dir.path()), dir.path() + "index.html");
  TestUi ui;
  MYHELPTOPIC(91);
  EXPECT_EQ(ui.texts("help"), Items{"91"});
}

} // namespace
