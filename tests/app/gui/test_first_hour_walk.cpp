// Every enabled menu entry, toolbar button and message-bar item of the main
// and browse windows answers when chosen: it shows something or changes state.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <QToolBar>

#include <set>
#include <sstream>

#include "first_hour_frame.h"
#include "releves/browse.h"
#include "releves/gui/browse_abu_window.h"
#include "foundation/tables/gui/work_area_model.h"
#include "releves/selection.h"

namespace {

class Walk : public FirstHour
{
protected:
  // What a user could see change: open databases, the browse and its row,
  // marks, the selection, the windows and their places, the settings of the
  // menu, the clipboard.
  std::string state() const
  {
    std::ostringstream s;
    const GLOBAL& g = *OGLOBAL();
    s << g.aDbfSels.size() << " " << static_cast<const void*>(OBROWSE()) << " mozaiek " << g.nMozaiek << " format "
      << g.nFormatLongLat << " clipboard " << QApplication::clipboard()->text().toStdString();
    if (OBROWSE())
      s << " edit " << OBROWSE()->lTableEdit << " deleted " << OBROWSE()->aDeleted.size();
    if (const SELECTION* selection = OSELECT())
      s << " selected " << selection->count();
    if (BrowseHabWindow* window = header()) {
      s << " rows " << window->model()->rowCount() << " at " << window->model()->currentRow();
      if (const QLabel* filter = window->findChild<QLabel*>("oFilter"))
        s << " filter " << filter->isVisible();
    }
    for (const QMdiSubWindow* sub : frame->mdiArea()->subWindowList())
      s << " [" << sub->geometry().x() << "," << sub->geometry().y() << "," << sub->width() << "," << sub->height()
        << "]";
    return s.str();
  }

  // Runs `choose`; dialogs it opens are counted and cancelled.
  void expectAnswer(const std::string& what, const std::function<void()>& choose)
  {
    SCOPED_TRACE(what);
    const std::string before = state();
    const size_t shown = ui.shown().size();
    int dialogs = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&dialogs] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal)
        modal = QApplication::activePopupWidget();
      if (modal && modal->isVisible()) {
        ++dialogs;
        modal->close();
      }
    });
    closer.start(5);
    choose();
    settle();
    closer.stop();
    const bool answered = dialogs > 0 || ui.shown().size() > shown || state() != before;
    EXPECT_TRUE(answered) << what << " did nothing";
  }

  // The enabled actions of the frame's menus, each menu brought up to date as when it is shown.
  std::vector<QAction*> enabledMenuEntries() const
  {
    std::vector<QAction*> entries;
    for (QMenu* menu : frame->menuBar()->findChildren<QMenu*>()) {
      emit menu->aboutToShow();
      for (QAction* a : menu->actions())
        if (!a->isSeparator() && !a->menu() && a->isEnabled())
          entries.push_back(a);
    }
    return entries;
  }

  static void click(QWidget* item)
  {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), item->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), item->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(item, &press);
    QApplication::sendEvent(item, &release);
  }

  void reopenDemoWhenClosed()
  {
    if (!header()) {
      ASSERT_NO_FATAL_FAILURE(open(demo));
    }
  }
};

TEST_F(Walk, EveryEnabledMenuEntryAnswers)
{
  ASSERT_NO_FATAL_FAILURE(open(demo));
  // Ending the program and closing the database are walked apart.
  const std::set<std::string> apart = {"TERMINATE", "BROWSE:End"};
  int walked = 0;
  for (QAction* entry : enabledMenuEntries()) {
    const std::string command = entry->objectName().toStdString();
    if (apart.count(command))
      continue;
    // A format choice that is already the current one shows its check mark.
    if (entry->isCheckable() && entry->isChecked())
      continue;
    const QPointer<QAction> alive(entry);
    expectAnswer(command + " (" + entry->text().toStdString() + ")", [&] { entry->trigger(); });
    ++walked;
    ASSERT_NO_FATAL_FAILURE(reopenDemoWhenClosed());
    ASSERT_TRUE(alive) << "the menu was rebuilt under the walk";
  }
  EXPECT_GT(walked, 20);
  for (QAction* entry : enabledMenuEntries())
    if (entry->objectName() == "BROWSE:End")
      expectAnswer("Database > Close", [&] { entry->trigger(); });
  EXPECT_EQ(header(), nullptr);
}

TEST_F(Walk, EveryEnabledToolbarButtonAndMessageItemAnswers)
{
  ASSERT_NO_FATAL_FAILURE(open(demo));
  // The frame's toolbar, less the end of the program.
  for (QAction* button : frame->toolBar()->actions()) {
    if (button->isSeparator() || !button->isEnabled() || button->objectName().isEmpty() ||
        button->objectName() == "TERMINATE")
      continue;
    expectAnswer("toolbar " + button->objectName().toStdString(), [&] { button->trigger(); });
    ASSERT_NO_FATAL_FAILURE(reopenDemoWhenClosed());
  }

  // The header and species windows' toolbars, each button from a relevé in the middle.
  for (const char* name : {"_gotop", "_prev", "_next", "_gobottom", "_del", "_filter", "_help", "_columns", "_edit",
                           "_new", "_browse", "_query", "_design", "_printer", "_copy", "_world"}) {
    BrowseHabWindow* window = header();
    window->goToRow(window->model()->rowCount() / 2);
    settle();
    QAction* button = nullptr;
    for (QAction* a : frame->findChildren<QAction*>(name))
      if (a->parent() && a->isEnabled())
        button = a;
    if (!button)
      continue;
    expectAnswer(std::string("browse button ") + name, [&] { button->trigger(); });
    ASSERT_NO_FATAL_FAILURE(reopenDemoWhenClosed());
  }

  // The message-bar items of the header window: each enabled one answers a click.
  int items = 0;
  for (const char* name : {"oRecordAdmin", "oRecordHab", "speciesList", "dictionary", "editMode"}) {
    QLabel* item = header()->findChild<QLabel*>(name);
    if (!item)
      continue;
    if (!item->isEnabled()) {
      EXPECT_EQ(std::string(name), "oRecordHab") << "only the relevé search waits for its command";
      continue;
    }
    ++items;
    expectAnswer(std::string("message item ") + name, [&] { click(item); });
    ASSERT_NO_FATAL_FAILURE(reopenDemoWhenClosed());
  }
  EXPECT_GE(items, 3);
}

} // namespace
