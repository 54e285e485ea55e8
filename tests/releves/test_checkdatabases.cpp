/*
 * Builds small relevé databases in a temporary folder and checks what CHECKDATABASES reports, asks
 * and leaves open. A table of cases gives the relevé numbers and the Yes or No answers;
 * RecordingProgress notes the reports and can cancel, while TestUi supplies the answers and keeps
 * the questions. Further tests cover the number range of one database and the route through
 * BROWSE::OpenMultipleDbfs. Databases and answers must be in place before the check starts,
 * because it uses both during the call.
 */
#include "releves/checkdatabases.h"

#include <gtest/gtest.h>

#include "foundation/settings/global.h"
#include "multi_databases.h"
#include "releves/browse.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

// Records each report as "name count status total"; cancels once `cancelAfter` databases were reported.
class RecordingProgress : public CheckProgress
{
public:
  void checked(const CheckedDatabase& d, long total) override
  {
    lines.push_back(d.name + " " + std::to_string(d.releves) + " " + d.status + " " + std::to_string(total));
  }
  // With cancelAfter 1 this turns true as soon as one line is recorded; the default -1 never
  // cancels, and 0 would cancel at the first look.
  bool cancelled() override { return cancelAfter >= 0 && static_cast<int>(lines.size()) >= cancelAfter; }

  std::vector<std::string> lines;
  int cancelAfter = -1;
};

struct Db
{
  const char* name;
  std::vector<long> numbers;
  bool broken = false;
};

struct CheckCase
{
  const char* title;
  std::vector<Db> databases;
  std::vector<bool> answers;             // to the overlap questions, in order
  std::vector<std::string> questions;
  std::vector<std::string> lines;        // the reports of the progress
  bool completed;
  int cancelAfter = -1;
};

std::string question(const char* a, const char* b)
{
  return std::string("Releve numbers of ") + a + " and " + b + " are possibly overlapping. Continue ?";
}

// In the first case Bos 5-6 fits between Heide 1-3 and Duin 10-14, so no question comes and the
// running totals are 3, 8 and 10. Heide 1-5 and Duin 5-9 share only number 5, and that already
// counts as overlap. In the fourth case Bos 15-25 is clear of Heide 1-10 but meets Duin 5-20,
// hence the second question names Duin.
const CheckCase kCases[] = {
    {"ranges wholly below or above pass without a question",
     {{"Heide", {3, 1, 2}}, {"Duin", {10, 14, 12, 11, 13}}, {"Bos", {5, 6}}},
     {},
     {},
     {"Heide 3 Oke 3", "Duin 5 Oke 8", "Bos 2 Oke 10"},
     true},
    {"an overlap answered Yes goes on",
     {{"Heide", {1, 5}}, {"Duin", {3, 4}}},
     {true},
     {question("HEIDE", "DUIN")},
     {"Heide 2 Oke 2", "Duin 2 Oke 4"},
     true},
    {"an overlap answered No stops and closes everything",
     {{"Heide", {1, 5}}, {"Duin", {5, 9}}, {"Bos", {20}}},
     {false},
     {question("HEIDE", "DUIN")},
     {"Heide 2 Oke 2"},
     false},
    {"an accepted overlapping range is compared with later ones",
     {{"Heide", {1, 10}}, {"Duin", {5, 20}}, {"Bos", {15, 25}}},
     {true, true},
     {question("HEIDE", "DUIN"), question("DUIN", "BOS")},
     {"Heide 2 Oke 2", "Duin 2 Oke 4", "Bos 2 Oke 6"},
     true},
    {"a database that cannot be opened is listed with Open error",
     {{"Heide", {1, 2, 3}}, {"Kapot", {}, true}, {"Duin", {2}}},
     {true},
     {question("HEIDE", "DUIN")},
     {"Heide 3 Oke 3", "Kapot 0 Open error 3", "Duin 1 Oke 4"},
     true},
    {"an empty database has no range",
     {{"Heide", {1, 2}}, {"Leeg", {}}, {"Duin", {3}}},
     {},
     {},
     {"Heide 2 Oke 2", "Leeg 0 Oke 2", "Duin 1 Oke 3"},
     true},
    {"cancel after the first database closes everything",
     {{"Heide", {1}}, {"Duin", {2}}, {"Bos", {3}}},
     {},
     {},
     {"Heide 1 Oke 1"},
     false,
     1},
};

} // namespace

TEST(CheckDatabases, RangesCountsAndStops)
{
  for (const CheckCase& c : kCases) {
    SCOPED_TRACE(c.title);
    TempDir dir;
    TestUi ui;
    MultiDatabases dbs(dir.path());
    std::vector<std::string> chosen;
    for (const Db& db : c.databases) {
      dbs.add(db.name, db.numbers, db.broken);
      chosen.push_back(db.name);
    }
    for (bool yes : c.answers)
      yes ? ui.answerYes() : ui.answerNo();
    RecordingProgress progress;
    progress.cancelAfter = c.cancelAfter;

    const CheckResult result = CHECKDATABASES(progress);

    EXPECT_EQ(result.completed, c.completed);
    EXPECT_EQ(ui.texts("yesno"), c.questions);
    EXPECT_TRUE(ui.allAnswersUsed());
    EXPECT_EQ(progress.lines, c.lines);
    EXPECT_FALSE(dbs.anyTableOpen());
    // The chosen names include a broken database, so after a completed check Kapot must still be
    // among the open names; a stopped check must leave none.
    EXPECT_EQ(dbs.openNames(), c.completed ? chosen : std::vector<std::string>());
    long total = 0;
    for (const CheckedDatabase& d : result.databases)
      total += d.releves;
    EXPECT_EQ(result.total, total);
  }
}

// The first and last records hold 40 and 12, so taking the range from the record order would give
// the wrong bounds.
TEST(CheckDatabases, RangeComesFromTheIndexNotTheRecordOrder)
{
  TempDir dir;
  TestUi ui;
  MultiDatabases dbs(dir.path());
  dbs.add("Heide", {40, 7, 93, 12});
  RecordingProgress progress;
  const CheckResult result = CHECKDATABASES(progress);
  ASSERT_EQ(result.databases.size(), 1u);
  EXPECT_EQ(result.databases[0].lowest, 7);
  EXPECT_EQ(result.databases[0].highest, 93);
  EXPECT_EQ(result.databases[0].releves, 4);
}

TEST(CheckDatabases, OpenMultipleDbfsShowsTheSummaryOrForgetsTheBrowse)
{
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "completed");
    TempDir dir;
    TestUi ui;
    MultiDatabases dbs(dir.path());
    dbs.add("Heide", {1, 2, 3});
    dbs.add("Duin", {10, 11, 12, 13});
    // Only compared with null later: the unique_ptr handed to the caller owns the object, which
    // may be gone by then.
    RecordingProgress* dialog = nullptr;
    BROWSE::multipleCheckDialog = [&]() -> std::unique_ptr<CheckProgress> {
      auto progress = std::make_unique<RecordingProgress>();
      progress->cancelAfter = cancel ? 1 : -1;
      dialog = progress.get();
      return progress;
    };
    std::string shown;
    BROWSE::openMultipleWindow = [&](BROWSE& b) { shown = b.multipleTitle(); };

    BROWSE* browse = WBROWSE();
    browse->New();
    EXPECT_EQ(browse->OpenMultipleDbfs(), !cancel);

    EXPECT_NE(dialog, nullptr);
    // 3 and 4 relevés make 7; after a cancel the window hook has not run and the title stays
    // empty.
    EXPECT_EQ(shown, cancel ? "" : "2 databases: 7 releves");
    EXPECT_EQ(OBROWSE(), cancel ? nullptr : browse);
    EXPECT_EQ(dbs.openNames().size(), cancel ? 0u : 2u);
    // The hooks outlive this round and capture its local variables by reference, so they are
    // cleared before those go out of scope.
    BROWSE::multipleCheckDialog = nullptr;
    BROWSE::openMultipleWindow = nullptr;
    OBROWSE(true);
  }
}
