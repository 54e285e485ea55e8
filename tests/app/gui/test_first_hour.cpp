// The first hour of a new user, on the program as plotdesk starts it: the
// real start-up path, the frame with its hooks, the sample installation.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>

#include <memory>

#include <gtest/gtest.h>

#include "app/gui/frame_hooks.h"
#include "app/gui/main_frame.h"
#include "app/main_module.h"
#include "databases/database_windows.h"
#include "databases/newdatabase.h"
#include "databases/opendatabase.h"
#include "foundation/settings/access.h"
#include "foundation/ui/command_registry.h"
#include "foundation/tables/db_settings.h"
#include "foundation/settings/global.h"
#include "foundation/ui/gui/help_window.h"
#include "foundation/ui/gui/qt_ui.h"
#include "foundation/dictionary/popup_dialogs.h"
#include "foundation/tables/workspace.h"
#include "platform/table/work_area.h"
#include "releves/header_field.h"
#include "make_sample/sample_demo.h"
#include "make_sample/sample_install.h"
#include "modal.h"
#include "releves/browse.h"
#include "releves/query.h"
#include "releves/gui/browse_abu_window.h"
#include "releves/gui/browse_hab_window.h"
#include "foundation/tables/gui/work_area_model.h"
#include "releves/selection.h"
#include "species/flora_dialogs.h"
#include "species/gui/qt_flora_dialogs.h"
#include "first_hour_frame.h"
#include "temp_dir.h"

namespace {

TEST_F(FirstHour, StartUpInstallsEveryHookTheCommandsNeed)
{
  const GLOBAL& g = *OGLOBAL();
  EXPECT_TRUE(g.floraNames && g.currentFlora && g.defFloraDialog && g.reloadPopups);
  EXPECT_TRUE(OACCESS()->dirDialog);
  EXPECT_TRUE(BROWSE::openHabWindow && BROWSE::openAbuWindow && BROWSE::multipleCheckDialog &&
              BROWSE::openMultipleWindow && BROWSE::closeDatabase && BROWSE::reopenDatabase);
  EXPECT_TRUE(newDatabaseDialog() && attributesDialog());
  EXPECT_TRUE(QUERY::builderDialog);
  EXPECT_TRUE(CommandRegistry::instance().has("_QUERY") && CommandRegistry::instance().has("SELECTION:Random"));
  const DatabaseWindows& windows = databaseWindows();
  EXPECT_TRUE(windows.select && windows.selectAction && windows.showBrowse && windows.endBrowse &&
              windows.openMultiple);
  const SpeciesListSeam& seam = speciesListSeam();
  EXPECT_TRUE(seam.set && seam.exists && seam.isLayer);
  EXPECT_NE(popupDialogs(), nullptr);
  EXPECT_NE(dynamic_cast<QtFloraDialogs*>(&floraDialogs()), nullptr);

  // The hooks answer with the installation's species list.
  EXPECT_EQ(g.floraNames(), std::vector<std::string>{"W_europe"});
  EXPECT_EQ(g.currentFlora(), "W_europe");
  EXPECT_TRUE(seam.exists("w_europe"));
  EXPECT_FALSE(seam.exists("Nowhere"));
  EXPECT_TRUE(ui.texts("alert").empty()) << ui.texts("alert").front();
}

// Database > New with the sample species list, then open the new database,
// add nothing and close it: it opens again as it was made.
TEST_F(FirstHour, ANewDatabaseOpensWithItsSpeciesList)
{
  QString offered;
  bool listEnabled = true;
  onModal<QDialog>([&](QDialog* d) {
    ASSERT_EQ(d->objectName(), "CreateNew32");
    auto* list = child<QComboBox>(d, "c108");
    ASSERT_NE(list, nullptr);
    offered = list->currentText();
    screenshot(d, "new-database-dialog");
    listEnabled = list->isEnabled();
    child<QLineEdit>(d, "c101")->setText("Heide");
    child<QLineEdit>(d, "c112")->setText("1");
    child<QLineEdit>(d, "c113")->setText("500");
    child<QPushButton>(d, "c1")->click();
  });
  ASSERT_TRUE(CommandRegistry::instance().run("NEWDATABASE"));
  settle();
  EXPECT_EQ(offered, "W_europe");
  EXPECT_FALSE(listEnabled) << "one species list leaves nothing to choose";
  EXPECT_EQ(openingFailures(), std::vector<std::string>{});
  ASSERT_EQ(OGLOBAL()->aDbfSels.size(), 1u);
  const DbEntry created = OGLOBAL()->aDbfSels.front();
  EXPECT_EQ(created.name, "Heide");
  DbSettings settings;
  ASSERT_TRUE(readDbSettings(created.folder, settings));
  EXPECT_EQ(settings.speciesList, "W_europe");
  ASSERT_NE(header(), nullptr);
  EXPECT_EQ(header()->model()->rowCount(), 0);

  ASSERT_NO_FATAL_FAILURE(closeDatabase());
  EXPECT_TRUE(OGLOBAL()->aDbfSels.empty());
  ASSERT_NO_FATAL_FAILURE(open(created));
  EXPECT_EQ(openingFailures(), std::vector<std::string>{});
  ASSERT_NO_FATAL_FAILURE(closeDatabase());
}

// Database > Modify attributes on the open demo: a new range is saved, the
// species list stays, and the demo opens again afterwards.
TEST_F(FirstHour, ModifiedAttributesKeepTheDemoOpenable)
{
  ASSERT_NO_FATAL_FAILURE(open(demo));
  QString shownList;
  onModal<QDialog>([&](QDialog* d) {
    ASSERT_EQ(d->objectName(), "Modify_Attributes");
    shownList = child<QComboBox>(d, "c102")->currentText();
    child<QLineEdit>(d, "c103")->setText("1");
    child<QLineEdit>(d, "c104")->setText("9000");
    child<QPushButton>(d, "c106")->click();
    child<QPushButton>(d, "c1")->click();
  });
  ASSERT_TRUE(CommandRegistry::instance().run("MODIATTR"));
  settle();
  EXPECT_EQ(shownList, "W_europe");
  EXPECT_EQ(openingFailures(), std::vector<std::string>{});
  DbSettings settings;
  ASSERT_TRUE(readDbSettings(demo.folder, settings));
  EXPECT_EQ(settings.speciesList, "W_europe");
  EXPECT_EQ(settings.rangeMax, 9000);
  ASSERT_NE(header(), nullptr) << "the saved attributes reopen the database";
  ASSERT_NO_FATAL_FAILURE(closeDatabase());
  ASSERT_NO_FATAL_FAILURE(open(demo));
  EXPECT_EQ(openingFailures(), std::vector<std::string>{});
  ASSERT_NO_FATAL_FAILURE(closeDatabase());
}

// The frozen columns show the same relevés as the data columns beside them,
// row for row, at the top, after "go to last" and after a filter.
TEST_F(FirstHour, FrozenColumnsStayOnTheRowsOfTheData)
{
  ASSERT_NO_FATAL_FAILURE(open(demo));
  BrowseHabWindow* window = header();
  QTableView* data = window->view();
  QTableView* frozen = window->frozenView();
  const int firstData = BrowseHabWindow::kFirstDataColumn;
  auto compare = [&](const char* when) {
    SCOPED_TRACE(when);
    settle();
    int compared = 0;
    for (int y = 2; y < data->viewport()->height(); y += data->verticalHeader()->defaultSectionSize()) {
      const int row = data->rowAt(y);
      if (row < 0)
        break;
      const QPoint there = frozen->viewport()->mapFromGlobal(data->viewport()->mapToGlobal(QPoint(2, y)));
      EXPECT_EQ(frozen->rowAt(there.y()), row) << "at y " << y;
      ++compared;
    }
    EXPECT_GT(compared, 3);
    // The frozen view ends where the scrolling columns begin.
    const int frozenRight = frozen->mapTo(data, QPoint(frozen->width(), 0)).x();
    const int nextColumn = data->viewport()->mapTo(data, QPoint(data->columnViewportPosition(firstData + 1), 0)).x();
    EXPECT_LE(frozenRight, nextColumn + 1) << "the frozen columns cover the next column";
    EXPECT_EQ(frozen->verticalScrollBar()->value(), data->verticalScrollBar()->value());
  };
  compare("at the top");
  window->findChild<QAction*>("_gobottom")->trigger();
  compare("after go to last");
  EXPECT_EQ(window->model()->currentRow(), window->model()->rowCount() - 1);

  // Select the first five relevés and filter on them: the row numbers
  // narrow from two digits to one, and the frozen view must follow.
  window->goToRow(0);
  for (int i = 0; i < 5; ++i)
    OBROWSE()->MarkSel();
  OBROWSE()->Filter();
  compare("after the filter");
  window->findChild<QAction*>("_gobottom")->trigger();
  compare("after the filter and go to last");
  OBROWSE()->Filter();
  window->findChild<QAction*>("_gobottom")->trigger();
  compare("after the filter is off again");
  ASSERT_NO_FATAL_FAILURE(closeDatabase());
}

// Window > Tile vertical, Cascade, Tile horizontal and Default on a laptop
// screen: the frame keeps its size and every window stays inside it.
TEST_F(FirstHour, WindowArrangementsKeepEveryWindowOnTheScreen)
{
  ASSERT_NO_FATAL_FAILURE(open(demo));
  QMdiArea* mdi = frame->mdiArea();
  const QSize frameSize = frame->size();
  const struct
  {
    const char* command;
    const char* name;
  } arrangements[] = {{"WINDOW:2", "tile-vertical"},
                      {"WINDOW:1", "cascade"},
                      {"WINDOW:3", "tile-horizontal"},
                      {"WINDOW:0", "default"}};
  for (const auto& a : arrangements) {
    SCOPED_TRACE(a.name);
    ASSERT_TRUE(CommandRegistry::instance().run(a.command));
    settle();
    EXPECT_EQ(frame->size(), frameSize) << "the frame grew";
    const QRect area(QPoint(0, 0), mdi->viewport()->size());
    ASSERT_EQ(mdi->subWindowList().size(), 3);
    for (const QMdiSubWindow* sub : mdi->subWindowList())
      EXPECT_TRUE(area.contains(sub->geometry()))
          << sub->widget()->objectName().toStdString() << " lies outside the frame";
    screenshot(frame.get(), a.name);
  }

  // Cascade leaves the header window as large as the area allows, not a few rows.
  ASSERT_TRUE(CommandRegistry::instance().run("WINDOW:1"));
  settle();
  const int rows = header()->view()->viewport()->height() / header()->view()->verticalHeader()->defaultSectionSize();
  EXPECT_GE(rows, 25);

  // At the default places no window lies over another's toolbar.
  ASSERT_TRUE(CommandRegistry::instance().run("WINDOW:0"));
  settle();
  for (const QMdiSubWindow* below : mdi->subWindowList())
    for (const QToolBar* bar : below->widget()->findChildren<QToolBar*>()) {
      const QRect barRect(bar->mapTo(mdi->viewport(), QPoint(0, 0)), bar->size());
      for (const QMdiSubWindow* other : mdi->subWindowList())
        if (other != below) {
          EXPECT_FALSE(other->geometry().intersects(barRect))
              << other->widget()->objectName().toStdString() << " covers the toolbar of "
              << below->widget()->objectName().toStdString();
        }
    }
  ASSERT_NO_FATAL_FAILURE(closeDatabase());
}

// The help of the header window: its own page, in the help window.
TEST_F(FirstHour, TheHeaderWindowHasItsOwnHelpPage)
{
  QtUi qt;
  qt.setMainWindow(frame.get());
  qt.setHelpFolder(QD_HELP_DIR);
  qt.showHelpTopic(75);
  ASSERT_NE(qt.helpWindow(), nullptr);
  EXPECT_EQ(qt.helpWindow()->browser()->source().fileName(), "75.html");
  EXPECT_TRUE(qt.helpWindow()->browser()->toPlainText().contains("Header data window"));
  screenshot(qt.helpWindow(), "help-header-window");
}

// Cells and captions fit: typing into a cell stops at the field's width, the
// species window shows its whole "Cover" caption, and the multi-column view
// shows every cover without scrolling sideways.
TEST_F(FirstHour, CellsCaptionsAndViewsFitTheirContent)
{
  ASSERT_NO_FATAL_FAILURE(open(demo));
  OBROWSE()->ChangeEditMode();
  settle();
  ASSERT_TRUE(OBROWSE() && OBROWSE()->lTableEdit);
  BrowseHabWindow* window = header();
  ASSERT_NE(window, nullptr);

  // A character field without a picture of its own, narrower than what is typed.
  const WorkArea* hab = Workspace::instance().area("hab");
  ASSERT_NE(hab, nullptr);
  int column = -1;
  HeaderField field;
  for (size_t i = 0; i < OBROWSE()->aColumns.size() && column < 0; ++i) {
    const HeaderField candidate = HeaderField::of(*hab, OBROWSE()->aColumns[i]);
    const int c = BrowseHabWindow::kFirstDataColumn + static_cast<int>(i);
    if (candidate.type == 'C' && candidate.length >= 4 && candidate.length < 26 && candidate.picture.empty() &&
        candidate.list == 0 && OBROWSE()->cellEditable(OBROWSE()->aColumns[i])) {
      column = c;
      field = candidate;
    }
  }
  ASSERT_GE(column, 0) << "the demo has a short character field";
  QTableView* data = window->view();
  data->edit(window->model()->index(0, column));
  auto* editor = data->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->clear();
  QTest::keyClicks(editor, QString(26, 'x'));
  EXPECT_EQ(editor->text().size(), field.length) << "typing goes on past the field's width";

  QTableView* species = frame->findChild<BrowseAbuWindow*>()->findChild<QTableView*>("oBrwAbu");
  ASSERT_NE(species, nullptr);
  for (int c = 0; c < species->model()->columnCount(); ++c) {
    const QString caption = species->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_GE(species->columnWidth(c), species->horizontalHeader()->fontMetrics().horizontalAdvance(caption))
        << caption.toStdString() << " is cut";
  }

  int scroll = -1;
  onModal<QDialog>([&](QDialog* d) {
    auto* list = d->findChild<QListWidget*>("c101");
    ASSERT_NE(list, nullptr);
    d->show();
    settle();
    scroll = list->horizontalScrollBar()->maximum();
    screenshot(d, "multi-column-view");
    d->reject();
  });
  frame->findChild<BrowseAbuWindow*>()->findChild<QAction*>("_columns")->trigger();
  EXPECT_EQ(scroll, 0) << "the covers lie beyond the right edge";
  ASSERT_NO_FATAL_FAILURE(closeDatabase());
}

// The menus follow what happens, with no timer: opening a database enables
// the Import menu and closing it disables it again, at once.
TEST_F(FirstHour, MenusFollowOpeningAndClosingAtOnce)
{
  auto importMenu = [this]() -> QAction* {
    for (QAction* a : frame->menuBar()->actions())
      if (a->text() == "&Import")
        return a;
    return nullptr;
  };
  ASSERT_NE(importMenu(), nullptr);
  EXPECT_FALSE(importMenu()->isEnabled());
  databaseWindows().select = [this](bool, const std::string&, int) { return std::vector<DbEntry>{demo}; };
  ASSERT_TRUE(CommandRegistry::instance().run("OPENDATABASE:toolbar"));
  EXPECT_TRUE(importMenu()->isEnabled());
  ASSERT_TRUE(CommandRegistry::instance().run("BROWSE:End"));
  EXPECT_FALSE(importMenu()->isEnabled());
  settle();
}

} // namespace
