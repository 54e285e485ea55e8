/*
 * Checks the summary window that lists several databases opened together, and the dialog that
 * shows the progress of checking them. The fixture registers three databases, one of which fails
 * to open, and installs the hooks through which the browse reaches its windows. OpenMultipleDbfs
 * runs the check and leaves either a summary window or, after a cancel, nothing. Closed windows
 * are deleted only when deferred deletes are processed, so the tests flush those before they count
 * windows.
 */
#include "releves/gui/browse_multi_window.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include "foundation/ui/command_registry.h"
#include "foundation/settings/global.h"
#include "multi_databases.h"
#include "releves/browse.h"
#include "releves/gui/open_multiple_dialog.h"
#include "databases/opendatabase.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

// Holds three databases with 3, 0 and 4 relevés, the middle one marked as broken. The hooks on
// BROWSE are static, so TearDown clears them, after the closed windows have been deleted, and then
// resets the current browse.
class BrowseMulti : public ::testing::Test
{
protected:
  void SetUp() override
  {
    addThree();
    mdi.resize(900, 600);
    BrowseMultiWindow::install(&mdi);
    BROWSE::closeDatabase = [] { CLOSEDATABASE(); };
  }
  void TearDown() override
  {
    for (QMdiSubWindow* sub : mdi.subWindowList())
      sub->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    BROWSE::multipleCheckDialog = nullptr;
    BROWSE::openMultipleWindow = nullptr;
    BROWSE::closeDatabase = nullptr;
    OBROWSE(true);
  }
  void addThree()
  {
    dbs.add("Heide", {1, 2, 3});
    dbs.add("Kapot", {}, true);
    dbs.add("Duin", {10, 11, 12, 13});
  }
  // Runs the whole check before it returns. The result is null when the check was cancelled, as no
  // summary window is then made.
  BrowseMultiWindow* open()
  {
    BROWSE* browse = WBROWSE();
    browse->New();
    browse->OpenMultipleDbfs();
    return mdi.findChild<BrowseMultiWindow*>();
  }
  // Every cell of the row must have an item, since the text is read without a check for null.
  static QStringList row(const QTableWidget* grid, int r)
  {
    QStringList cells;
    for (int c = 0; c < grid->columnCount(); ++c)
      cells << grid->item(r, c)->text();
    return cells;
  }

  // The folder must stay declared before dbs, whose initializer uses its path.
  TempDir dir;
  TestUi ui;
  MultiDatabases dbs{dir.path()};
  QMdiArea mdi;
};

} // namespace

TEST_F(BrowseMulti, SummaryListsTheDatabasesAndClosingEmptiesTheOpenList)
{
  // Closed by its toolbar button, and by Database > Close through the browse.
  for (const bool byMenu : {false, true}) {
    SCOPED_TRACE(byMenu ? "Database > Close" : "toolbar");
    // The first pass empties the list of open databases, so the second has to register them again;
    // SetUp did it for the first.
    if (dbs.openNames().empty())
      addThree();
    BrowseMultiWindow* window = open();
    ASSERT_TRUE(window);
    // The broken database counts as a database but adds no relevés: 3 + 0 + 4 = 7.
    EXPECT_EQ(window->windowTitle(), "3 databases: 7 releves");
    QTableWidget* grid = window->grid();
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(row(grid, 0), (QStringList{"Heide", "3", "Oke"}));
    EXPECT_EQ(row(grid, 1), (QStringList{"Kapot", "0", "Open error"}));
    EXPECT_EQ(row(grid, 2), (QStringList{"Duin", "4", "Oke"}));
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "# of releves");
    EXPECT_EQ(grid->columnWidth(0), 80);
    EXPECT_EQ(grid->columnWidth(2), 100);
    bool queried = false;
    // The command refers to the local flag, so it is removed again right after the click.
    CommandRegistry::instance().add("_QUERY", [&queried] { queried = true; });
    window->findChild<QAction*>("_query")->trigger();
    CommandRegistry::instance().remove("_QUERY");
    EXPECT_TRUE(queried) << "Build query runs the query builder";
    EXPECT_FALSE(mdi.findChild<OpenMultipleDialog*>()) << "the check dialog ends with the check";
    // The check closes each table after counting, while the names stay on the open list until the
    // summary is closed.
    EXPECT_FALSE(dbs.anyTableOpen());
    EXPECT_EQ(dbs.openNames().size(), 3u);

    if (byMenu)
      OBROWSE()->Close();
    else
      window->findChild<QAction*>("_close")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(mdi.subWindowList().isEmpty());
    EXPECT_TRUE(dbs.openNames().empty());
    EXPECT_EQ(OBROWSE(), nullptr);
  }
}

TEST_F(BrowseMulti, CancelInTheDialogClosesEveryDatabase)
{
  // The click lands while the dialog lets pending events through before the first database.
  QTimer::singleShot(0, [this] {
    if (auto* dialog = mdi.findChild<OpenMultipleDialog*>())
      dialog->findChild<QPushButton*>("c2")->click();
  });
  EXPECT_FALSE(open());
  EXPECT_TRUE(dbs.openNames().empty());
  EXPECT_FALSE(dbs.anyTableOpen());
  EXPECT_EQ(OBROWSE(), nullptr);
}

TEST_F(BrowseMulti, DialogListsEachDatabaseWithTheRunningTotal)
{
  // Drives the dialog directly, without a browse. The second argument is the total so far, passed
  // in by the caller: it stays at 3 after the broken database and becomes 3 + 4 = 7.
  OpenMultipleDialog dialog(&mdi);
  EXPECT_FALSE(dialog.cancelled());
  dialog.checked({"Heide", 3, "Oke"}, 3);
  dialog.checked({"Kapot", 0, "Open error"}, 3);
  dialog.checked({"Duin", 4, "Oke"}, 7);
  ASSERT_EQ(dialog.list()->rowCount(), 3);
  EXPECT_EQ(row(dialog.list(), 1), (QStringList{"Kapot", "0", "Open error"}));
  EXPECT_EQ(dialog.total()->text(), "7");
  dialog.reject();  // Esc and the close box cancel too
  EXPECT_TRUE(dialog.cancelled());
  EXPECT_TRUE(dialog.isVisible()) << "the dialog stays until the check ends";
}

TEST_F(BrowseMulti, ANewBrowseClosesTheSummaryButNotTheDatabases)
{
  ASSERT_TRUE(open());
  // Starting another browse is enough to close the old summary. Unlike the close button, this must
  // not run the closing of the databases.
  WBROWSE();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(mdi.subWindowList().isEmpty());
  EXPECT_EQ(dbs.openNames().size(), 3u) << "the new browse's databases stay open";
}
