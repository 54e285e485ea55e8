// What the program tells and keeps after a command: the grids beside an export dialog, the message bar after a run, Search's value field, the pickers' starting folder.
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "first_hour_frame.h"
#include "foundation/tables/gui/work_area_model.h"
#include "foundation/tables/workspace.h"
#include "foundation/ui/command_registry.h"
#include "foundation/ui/gui/qt_ui.h"
#include "modal.h"
#include "platform/table/work_area.h"
#include "releves/selection.h"

namespace {

// A data column right of the frozen ones.
constexpr int kClickColumn = BrowseHabWindow::kFirstDataColumn + 2;

long currentReleve()
{
  const WorkArea* hab = Workspace::instance().area("hab");
  return hab ? static_cast<long>(hab->getDouble("RELEVE_NR")) : -1;
}

void clickRow(QTableView* view, int row)
{
  const QModelIndex cell = view->model()->index(row, kClickColumn);
  view->scrollTo(cell);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
}

void clickItem(QListWidget* list, int row, Qt::KeyboardModifiers modifiers = {})
{
  QListWidgetItem* item = list->item(row);
  list->scrollToItem(item);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualItemRect(item).center());
}

void run(const char* command)
{
  ASSERT_TRUE(CommandRegistry::instance().run(command)) << command;
  QCoreApplication::processEvents();
}

TEST_F(FirstHour, ExportDialogsKeepTheGridsAndTheReleveAndTellWhatTheyWrote)
{
  ASSERT_NO_FATAL_FAILURE(open(demo));
  ASSERT_NO_FATAL_FAILURE(run("SELECTION:SelectAll"));
  settle();
  const long selected = OSELECT()->count();
  ASSERT_GT(selected, 10);
  const std::string folder = dir.path() + "exports/";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
  OGLOBAL()->cExportDir = folder;
  clickRow(header()->view(), 9);
  settle();
  const long chosen = currentReleve();
  ASSERT_EQ(header()->view()->currentIndex().row(), 9);

  // While the dialog is open the grid shows the relevés; Cancel leaves the cursor where it was.
  int rowsWhileOpen = -1;
  QString cellWhileOpen;
  onModal<QDialog>([&](QDialog* d) {
    if (BrowseHabWindow* h = header()) {
      rowsWhileOpen = h->model()->rowCount();
      cellWhileOpen = h->model()->index(9, BrowseHabWindow::kFirstDataColumn).data().toString();
    }
    screenshot(frame.get(), "export-dialog-beside-the-grid");
    QTest::mouseClick(child<QPushButton>(d, "c1002"), Qt::LeftButton);
  });
  ASSERT_NO_FATAL_FAILURE(run("_EXPORT:4"));
  settle();
  EXPECT_EQ(rowsWhileOpen, selected);
  EXPECT_EQ(cellWhileOpen.trimmed(), QString::number(chosen));
  ASSERT_NE(header(), nullptr);
  EXPECT_EQ(currentReleve(), chosen);
  EXPECT_EQ(header()->view()->currentIndex().row(), 9);

  // An export that ran says in the message bar what it wrote, and the cursor stays too.
  onModal<QDialog>([&](QDialog* d) {
    auto* fields = child<QListWidget>(d, "c103");
    ASSERT_NE(fields, nullptr);
    for (int row = 0; row < 4 && row < fields->count(); ++row)
      clickItem(fields, row, row == 0 ? Qt::KeyboardModifiers{} : Qt::ControlModifier);
    QTest::mouseClick(child<QPushButton>(d, "c1001"), Qt::LeftButton);
  });
  ASSERT_NO_FATAL_FAILURE(run("_EXPORT:4"));
  settle();
  ASSERT_FALSE(ui.texts("status").empty());
  EXPECT_EQ(ui.texts("status").back(),
            "Written to " + folder + ": qdhabitx.xlsx (" + std::to_string(selected) + " selected releves)");
  EXPECT_EQ(currentReleve(), chosen);
  EXPECT_EQ(header()->view()->currentIndex().row(), 9);
  screenshot(frame.get(), "status-after-export");
  ASSERT_NO_FATAL_FAILURE(closeDatabase());
}

TEST_F(FirstHour, AddingIndicatorValuesEndsWithWhatWasAdded)
{
  ASSERT_NO_FATAL_FAILURE(open(demo));
  // Sorted on another column, a relevé chosen with the mouse: the range starts there.
  auto* sort = child<QComboBox>(header(), "oSort");
  ASSERT_NE(sort, nullptr);
  sort->setFocus();
  QTest::keyClick(sort, Qt::Key_Down);
  settle();
  ASSERT_NE(sort->currentIndex(), 0);
  clickRow(header()->view(), 9);
  settle();
  const long chosen = currentReleve();
  QString lowest;
  onModal<QDialog>([&](QDialog* d) {
    if (auto* from = child<QLineEdit>(d, "c106"))
      lowest = from->text().trimmed();
    auto* items = child<QListWidget>(d, "c116");
    ASSERT_NE(items, nullptr);
    ASSERT_GT(items->count(), 0);
    clickItem(items, 0);
    QTest::mouseClick(child<QPushButton>(d, "c1"), Qt::LeftButton);
  });
  ASSERT_NO_FATAL_FAILURE(run("ADDINDICATORVALUES"));
  settle();
  const std::vector<std::string> said = ui.texts("status");
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said.back().rfind("Indicator values added to ", 0), 0u) << said.back();
  EXPECT_EQ(said.back().find("Adding"), std::string::npos) << said.back();
  EXPECT_GT(std::atol(said.back().c_str() + std::string("Indicator values added to ").size()), 0) << said.back();
  EXPECT_EQ(lowest, QString::number(chosen));
  EXPECT_EQ(currentReleve(), chosen);
  ASSERT_NO_FATAL_FAILURE(closeDatabase());
}

TEST_F(FirstHour, SearchTakesWhatIsTypedAtOnceAndSaysWhenNothingIsFound)
{
  ASSERT_NO_FATAL_FAILURE(open(demo));
  clickRow(header()->view(), 12);
  const long wanted = currentReleve();
  clickRow(header()->view(), 0);
  ASSERT_GT(wanted, 0);
  ASSERT_NE(currentReleve(), wanted);

  QString focused;
  onModal<QDialog>([&](QDialog* d) {
    // The dialog takes the focus once it is active; keys never go to the window behind it.
    QDeadlineTimer activation(5000);
    while (!d->isAncestorOf(QApplication::focusWidget()) && !activation.hasExpired())
      QTest::qWait(10);
    QWidget* at = QApplication::focusWidget();
    if (at && !d->isAncestorOf(at))
      at = nullptr;
    focused = at ? at->objectName() : QString();
    QTest::keyClicks(at ? at : d, QString::number(wanted));
    QTest::keyClick(at ? at : d, Qt::Key_Return);
  });
  ASSERT_NO_FATAL_FAILURE(run("SEARCH"));
  settle();
  EXPECT_EQ(focused.toStdString(), "c102");
  EXPECT_EQ(currentReleve(), wanted);

  // Another item with a value no relevé holds: the cursor stays and the user is told.
  onModal<QDialog>([&](QDialog* d) {
    auto* item = child<QComboBox>(d, "c101");
    auto* value = child<QLineEdit>(d, "c102");
    // Down on the item box steps to the next field: on to a text field, whose value takes letters.
    QTest::keyClick(value, Qt::Key_Backtab);
    // Bounded: a box that does not move on Down fails the test instead of hanging it.
    for (int step = 0; step < item->count(); ++step) {
      QTest::keyClick(item, Qt::Key_Down);
      if (!value->validator() && value->maxLength() >= 2)
        break;
    }
    EXPECT_TRUE(!value->validator() && value->maxLength() >= 2) << "no text field reached with Down";
    QTest::keyClick(item, Qt::Key_Tab);
    QTest::keyClicks(value, "zz");
    QTest::keyClick(value, Qt::Key_Return);
  });
  ASSERT_NO_FATAL_FAILURE(run("SEARCH"));
  settle();
  EXPECT_EQ(currentReleve(), wanted);
  ASSERT_FALSE(ui.texts("alert").empty());
  const std::string alert = ui.texts("alert").back();
  EXPECT_EQ(alert.substr(alert.size() - std::string(" 'zz' not found").size()), " 'zz' not found") << alert;
  ASSERT_NO_FATAL_FAILURE(closeDatabase());
}

TEST_F(FirstHour, FilePickersOfImportsAndMapsStartInTheInstallation)
{
  ASSERT_NO_FATAL_FAILURE(open(demo));
  {
    QtUi qt;
    qt.setMainWindow(frame.get());
    for (const char* command : {"_IMPORT:4", "_IMPORT:12"}) {
      SCOPED_TRACE(command);
      QString start;
      onModal<QFileDialog>([&](QFileDialog* d) {
        start = d->directory().absolutePath();
        screenshot(d, std::string("picker-") + (command[8] == '4' ? "header-import" : "shapefile"));
        QTest::keyClick(d, Qt::Key_Escape);
      });
      ASSERT_NO_FATAL_FAILURE(run(command));
      settle();
      EXPECT_EQ(QDir(start).canonicalPath().toStdString(),
                QDir(QString::fromStdString(dir.path())).canonicalPath().toStdString());
    }
  }
  setUi(&ui);
  ASSERT_NO_FATAL_FAILURE(closeDatabase());
}

} // namespace
