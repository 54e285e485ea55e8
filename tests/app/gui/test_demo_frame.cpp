#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTableWidget>
#include <QRegularExpression>
#include <QtTest/QTest>
#include <QToolBar>
#include <QWidgetAction>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/tables/workspace.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini_file.h"
#include "foundation/text/xbase_text.h"
#include "releves/browse.h"
#include "releves/gui/browse_abu_window.h"
#include "releves/gui/browse_hab_window.h"
#include "foundation/tables/gui/work_area_model.h"
#include "releves/gui/browse_multi_window.h"
#include "releves/gui/query_dialog.h"
#include "releves/gui/selection_window.h"
#include "releves/gui/species_entry_dialog.h"
#include "releves/species_entry.h"
#include "releves/selection.h"
#include "releves/gui/add_table_dialog.h"
#include "releves/gui/add_table_window.h"
#include "releves/table_entry.h"
#include "species/flora.h"
#include "species/species.h"
#include <QComboBox>
#include <QSpinBox>
#include <QTest>
#include "platform/table/work_area.h"
#include "foundation/ui/command_registry.h"
#include "app/database_commands.h"
#include "app/gui/main_frame.h"
#include "databases/checkstruct.h"
#include "export_front/export.h"
#include "export_front/export_writers.h"
#include "export_front/gui/quadrell_copy_dialog.h"
#include <QLineEdit>
#include "app/main_module.h"
#include "demo_frame_test.h"
#include "sample_copy.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

class DemoFrame : public DemoFrameTest
{
protected:
  // Ends the browse as Database > Close does.
  void closeDatabase()
  {
    ASSERT_TRUE(CommandRegistry::instance().run("BROWSE:End"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

} // namespace

// The whole path of the Open command with two databases chosen: the check,
// the summary window in the frame, and Database > Close ending it.
TEST_F(DemoFrame, OpeningTwoDatabasesShowsTheSummaryAndDatabaseCloseEndsIt)
{
  BrowseMultiWindow::install(frame->mdiArea());
  DbEntry copy = demo;
  copy.name = "Tweede";
  copy.folder = OACCESS()->cLocQdDir + "tweede/";
  std::filesystem::copy(demo.folder, copy.folder, std::filesystem::copy_options::recursive);
  ui.answerYes();  // the copy's relevé numbers are those of the sample

  ASSERT_NO_FATAL_FAILURE(openChosen({demo, copy}));
  EXPECT_EQ(ui.texts("yesno"),
            std::vector<std::string>{"Releve numbers of " + codepage::upper(demo.name) +
                                     " and TWEEDE are possibly overlapping. Continue ?"});
  const QList<QMdiSubWindow*> children = frame->mdiArea()->subWindowList();
  ASSERT_EQ(children.size(), 1);
  auto* summary = qobject_cast<BrowseMultiWindow*>(children.front()->widget());
  ASSERT_TRUE(summary);
  const int each = summary->grid()->item(0, 1)->text().toInt();
  EXPECT_GT(each, 0);
  EXPECT_EQ(summary->windowTitle(), QString("2 databases: %1 releves").arg(2 * each));
  EXPECT_FALSE(Workspace::instance().used("hab"));
  EXPECT_EQ(OGLOBAL()->aDbfSels.size(), 2u);

  ASSERT_NO_FATAL_FAILURE(closeDatabase());
  EXPECT_TRUE(frame->mdiArea()->subWindowList().isEmpty());
  EXPECT_TRUE(OGLOBAL()->aDbfSels.empty());
  EXPECT_EQ(OBROWSE(), nullptr);
}

// Every toolbar button of the main window and of the browse windows shows a
// picture from the installed icon theme: a name the theme lacks leaves a
// button with a bare caption.
TEST_F(DemoFrame, EveryToolbarButtonHasAnIcon)
{
  BrowseHabWindow::install(frame->mdiArea());
  ASSERT_NO_FATAL_FAILURE(openChosen({demo}));
  ASSERT_NE(OBROWSE(), nullptr);

  const QList<QToolBar*> bars = frame->findChildren<QToolBar*>();
  ASSERT_GE(bars.size(), 3);  // the main window's, the header window's, the species window's
  int buttons = 0;
  for (QToolBar* bar : bars)
    for (QAction* action : bar->actions()) {
      if (action->isSeparator() || action->text().isEmpty() || bar->widgetForAction(action) == nullptr)
        continue;
      if (qobject_cast<QWidgetAction*>(action))
        continue;  // the dictionary box, the sort list
      ++buttons;
      EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
    }
  EXPECT_GT(buttons, 20);
  ASSERT_NO_FATAL_FAILURE(closeDatabase());
}

// Switching to table editing reopens the database; the new species window
// follows the current relevé as the first one did.
TEST_F(DemoFrame, TheReopenedBrowseKeepsTheSpeciesWindowOnTheCurrentRelevé)
{
  BrowseHabWindow::install(frame->mdiArea());
  ASSERT_NO_FATAL_FAILURE(openChosen({demo}));
  auto speciesPosition = [this] {
    auto* species = frame->findChild<BrowseAbuWindow*>();
    return species ? std::to_string(species->model()->rowCount()) + " " +
                         species->findChild<QLabel*>("oRecordAbu")->text().toStdString()
                   : std::string("no species window");
  };
  const std::string first = speciesPosition();
  EXPECT_EQ(first, "8 Rec: 1/8");
  ASSERT_NE(OBROWSE(), nullptr);
  OBROWSE()->ChangeEditMode();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_NE(OBROWSE(), nullptr);
  EXPECT_TRUE(OBROWSE()->lTableEdit);
  EXPECT_EQ(frame->findChildren<BrowseAbuWindow*>().size(), 1);
  EXPECT_EQ(speciesPosition(), first);
  ASSERT_NO_FATAL_FAILURE(closeDatabase());
}

// The query builder over the demo database: a header criterion and a
// species, run into the selection window. The pictures of the builder and of
// the frame afterwards go to QD_SCREENSHOT_QUERY(.png and -frame.png) when set.
TEST_F(DemoFrame, TheQueryBuilderFillsTheSelectionWindow)
{
  const char* named = std::getenv("QD_SCREENSHOT_QUERY");
  const std::string base = named ? named : dir.file("query");
  frame->resize(1280, 800);
  frame->createSelectionWindow();
  installQueryDialog();
  ASSERT_NO_FATAL_FAILURE(openChosen({demo}));
  WorkArea* abu = Workspace::instance().area("abu");
  ASSERT_NE(abu, nullptr);
  abu->goTop();
  const long species = static_cast<long>(abu->getDouble("SPECIES_NR"));
  // What the query must find, counted here by walking the species table.
  std::set<long> expected;
  abu->clearScope();
  abu->setOrder("");
  for (abu->goTop(); !abu->eof(); abu->skip())
    if (static_cast<long>(abu->getDouble("SPECIES_NR")) == species && abu->getDouble("RELEVE_NR") >= 10)
      expected.insert(static_cast<long>(abu->getDouble("RELEVE_NR")));
  ASSERT_FALSE(expected.empty());
  OBROWSE()->RefreshAbu();

  QueryDialog::pickSpecies = [species](std::vector<QuerySpecies>& rows, bool) {
    QuerySpecies s;
    s.number = species;
    s.name = "the first species";
    rows = {s};
    return true;
  };
  bool shown = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QueryDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    shown = true;
    dialog->findChild<QPlainTextEdit*>("c104")->setPlainText("(hab->RELEVE_NR>=10)");
    dialog->findChild<QPushButton*>("c111")->click();
    EXPECT_EQ(dialog->findChild<QLabel*>("c11")->text(), "1");
    dialog->grab().save(QString::fromLocal8Bit((base + ".png").c_str()));
    dialog->execute();
  });
  ASSERT_TRUE(CommandRegistry::instance().run("_QUERY"));
  QueryDialog::pickSpecies = nullptr;
  ASSERT_TRUE(shown);
  const std::vector<long> rows = OSELECT()->ReleveNumbers();
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{});
  EXPECT_EQ(std::set<long>(rows.begin(), rows.end()), expected);
  auto* window = frame->findChild<SelectionWindow*>();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle().toStdString(), "Selected releves: " + std::to_string(expected.size()));
  EXPECT_TRUE(frame->grab().save(QString::fromLocal8Bit((base + "-frame.png").c_str())));
}

// The demo selection copied into a new database through the export's own
// dialog; the new database is known afterwards, opens in the frame and
// passes its structure checks. The frame's picture goes to
// QD_SCREENSHOT_DIR/demo_copy_frame.png when set.
TEST_F(DemoFrame, TheDemoSelectionCopiedIntoANewDatabaseOpens)
{
  std::vector<long> numbers;
  for (long n = demo.firstReleve; n <= demo.lastReleve; ++n)
    numbers.push_back(n);
  OSELECT()->AddRows(numbers, demo.name, OGLOBAL()->SetFolder(demo), demo.area);
  export_writers::installDialog("Dialog_Export_Quadrell", [](EXPORT& exporter, const ExportWriterEntry& entry) {
    QuadrellCopyDialog dialog(exporter);
    dialog.findChild<QLineEdit*>("c101")->setText("Democopy");
    dialog.setWriter([&exporter, &entry](Meter& progress) { entry.run(exporter, progress); });
    return dialog.exportNow();
  });
  ASSERT_TRUE(CommandRegistry::instance().run("_EXPORT:1"));
  for (const char* kind : {"stop", "alert", "info"})
    EXPECT_TRUE(ui.texts(kind).empty()) << kind << ": " << ui.texts(kind).front();
  const std::vector<DbEntry>& known = OGLOBAL()->aDbfNames;
  ASSERT_EQ(known.size(), 2u);
  const auto copy = std::find_if(known.begin(), known.end(), [](const DbEntry& e) { return e.name == "Democopy"; });
  ASSERT_NE(copy, known.end());
  EXPECT_EQ(copy->firstReleve, demo.firstReleve);
  EXPECT_EQ(copy->lastReleve, demo.lastReleve);
  EXPECT_EQ(copy->speciesList, demo.speciesList);
  frame->resize(1280, 800);
  frame->show();
  BrowseHabWindow::install(frame->mdiArea());
  ASSERT_NO_FATAL_FAILURE(openChosen({*copy}));
  EXPECT_EQ(frame->findChildren<BrowseAbuWindow*>().size(), 1);
  WorkArea* hab = Workspace::instance().area("hab");
  ASSERT_NE(hab, nullptr);
  EXPECT_EQ(hab->recCount(), static_cast<uint32_t>(numbers.size()));
  EXPECT_NE(CHECKSTRUCT("hab", OGLOBAL()->aDict[dict::kHeaderGroup - 1], checkstruct::kHeaderCore), checkstruct::kAlien);
  EXPECT_NE(CHECKSTRUCT("abu", OGLOBAL()->aDict[dict::kSpeciesGroup - 1], checkstruct::kSpeciesCore), checkstruct::kAlien);
  EXPECT_NE(CHECKSTRUCT("rem", OGLOBAL()->aDict[dict::kRemarksGroup - 1], checkstruct::kRemarksCore), checkstruct::kAlien);
  if (const char* folder = std::getenv("QD_SCREENSHOT_DIR")) {
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame->grab().save(QString::fromLocal8Bit(folder) + "/demo_copy_frame.png"));
  }
  closeDatabase();
}

// A value typed into a header cell and not yet committed is stored when the
// main window closes, as leaving the cell would store it.
TEST_F(DemoFrame, ClosingTheWindowStoresTheCellBeingTyped)
{
  IniFile::write(OACCESS()->cIniFile, "Browse", "TableEdit", "1");
  BrowseHabWindow::install(frame->mdiArea());
  ASSERT_NO_FATAL_FAILURE(openChosen({demo}));
  auto* header = frame->findChild<BrowseHabWindow*>();
  ASSERT_TRUE(header);
  QTableView* view = header->view();
  BROWSE* browse = OBROWSE();
  ASSERT_TRUE(browse && browse->lTableEdit);
  // The column of the table number, a text field without a check.
  int column = -1;
  for (size_t i = 0; i < browse->aColumns.size(); ++i)
    if (Workspace::instance().area("hab")->fields()[static_cast<size_t>(browse->aColumns[i] - 1)].name == "TABLE_NR")
      column = static_cast<int>(i) + BrowseHabWindow::kFirstDataColumn;
  ASSERT_GE(column, 0);
  frame->show();
  QApplication::setActiveWindow(frame.get());
  const QModelIndex cell = view->model()->index(0, column);
  view->setCurrentIndex(cell);
  view->edit(cell);
  auto* editor = view->viewport()->findChild<QLineEdit*>();
  ASSERT_TRUE(editor) << "the cell editor is open";
  editor->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), editor);
  editor->setText("T 42");
  const long releve = static_cast<long>(Workspace::instance().area("hab")->getDouble("RELEVE_NR"));
  const std::string folder = demo.folder;
  EXPECT_TRUE(frame->close());
  frame.reset();
  TableStatus status;
  auto hab = WorkArea::open(folder + "qdhabita.dbf", "check", {true, true}, status);
  ASSERT_TRUE(hab);
  bool found = false;
  for (hab->goTop(); !hab->eof(); hab->skip())
    if (static_cast<long>(hab->getDouble("RELEVE_NR")) == releve) {
      EXPECT_EQ(hab->getString("TABLE_NR"), "T 42    ");
      found = true;
    }
  EXPECT_TRUE(found);
}

// The species entry of a demo relevé: in the VH edition a species chosen in
// the list is added at once with cover "1 "; a letter typed on a row button
// starts a new search in the list.
TEST_F(DemoFrame, SpeciesEntryAddsAtOnceInTheVhEditionAndLettersRestartTheSearch)
{
  BrowseHabWindow::install(frame->mdiArea());
  ASSERT_NO_FATAL_FAILURE(openChosen({demo}));
  OGLOBAL()->lVhVersion = true;
  SpeciesEntry entry;
  ASSERT_TRUE(entry.Releve(false));
  const size_t before = entry.aSpecies.size();
  SpeciesEntryDialog dialog(entry);
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  auto* list = dialog.findChild<QTableView*>("c101");
  auto* key = dialog.findChild<QLabel*>("c1010");
  ASSERT_TRUE(list && key);
  const QString emptyKey = key->text();
  list->setFocus();
  QTest::keyClicks(list, "agr");
  QTest::keyClick(list, Qt::Key_Return);
  ASSERT_EQ(entry.aSpecies.size(), before + 1) << "added without asking for a cover";
  const auto added = std::find_if(entry.aSpecies.begin(), entry.aSpecies.end(),
                                  [](const SpeciesRow& r) { return r.name.rfind("Agr", 0) == 0; });
  ASSERT_NE(added, entry.aSpecies.end());
  EXPECT_EQ(added->cover, "1 ");
  EXPECT_TRUE(QRegularExpression("^\\.{3}-\\.+$").match(key->text()).hasMatch())
      << "the search starts anew: " << key->text().toStdString() << " after " << emptyKey.toStdString();
  // A letter on the Modify button goes to the list's search.
  auto* modify = dialog.findChild<QPushButton*>("c104");
  ASSERT_TRUE(modify);
  modify->setFocus();
  QTest::keyClick(modify, Qt::Key_F);
  EXPECT_TRUE(list->hasFocus() || list->viewport()->hasFocus());
  OGLOBAL()->lVhVersion = false;
}

// A user types three relevés as a table into the demo database: the set-up,
// two species with covers in the first and last column, and Save. The
// window's picture goes to QD_SCREENSHOT_DIR/add_table_demo.png when set.
TEST_F(DemoFrame, ThreeRelevesTypedAsATableJoinTheDemoDatabase)
{
  frame->resize(1280, 800);
  AddTableDialog::install();
  AddTableWindow::install();
  ASSERT_NO_FATAL_FAILURE(openChosen({demo}));
  WorkArea* hab = Workspace::instance().area("hab");
  ASSERT_NE(hab, nullptr);
  const uint32_t before = hab->recCount();
  std::vector<TableRow> picked;
  for (const int number : {1, 2})
    picked.push_back({number, 0, xbase_text::trim(OFLORA()->GetSpeciesName(number))});
  TableEntry::pickSpecies = [picked] { return std::optional<std::vector<TableRow>>(picked); };
  bool setUp = false, entered = false;
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->objectName(), "Add_Table_Dialog");
    setUp = true;
    dialog->findChild<QSpinBox*>("c101")->setValue(3);
    auto* scale = dialog->findChild<QComboBox*>("c102");
    scale->setCurrentIndex(scale->findData("02"));
    QTimer::singleShot(0, [&] {
      auto* window = qobject_cast<AddTableWindow*>(QApplication::activeModalWidget());
      ASSERT_NE(window, nullptr);
      entered = true;
      window->findChild<QPushButton*>("c101")->click();
      AddTableGrid* grid = window->grid();
      grid->setFocus();
      const auto typeAt = [grid](int row, int column, const char* code) {
        grid->setCurrentIndex(grid->model()->index(row, column));
        QTest::keyClick(grid, Qt::Key_Return);
        auto* editor = grid->findChild<QLineEdit*>("cell");
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, code);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      };
      typeAt(0, 1, "2a");
      typeAt(1, 1, "r");
      typeAt(1, 3, "=");
      if (const char* folder = std::getenv("QD_SCREENSHOT_DIR"))
        window->grab().save(QString::fromLocal8Bit(folder) + "/add_table_demo.png");
      ui.answerYes();
      window->findChild<QPushButton*>("c103")->click();
    });
    dialog->findChild<QPushButton*>("c1")->click();
  });
  ASSERT_TRUE(CommandRegistry::instance().run("ADDTABLE"));
  TableEntry::pickSpecies = nullptr;
  ASSERT_TRUE(setUp);
  ASSERT_TRUE(entered);
  EXPECT_TRUE(ui.texts("stop").empty());
  EXPECT_TRUE(ui.texts("alert").empty());
  ASSERT_EQ(hab->recCount(), before + 3);
  // The new relevés follow the highest, in column order; the middle one has no species.
  const long highest = static_cast<long>(before);
  std::map<long, std::vector<std::string>> covers;
  WorkArea* abu = Workspace::instance().area("abu");
  abu->clearScope();
  abu->setOrder("");
  for (abu->goTop(); !abu->eof(); abu->skip())
    if (abu->getDouble("RELEVE_NR") > highest)
      covers[static_cast<long>(abu->getDouble("RELEVE_NR"))].push_back(xbase_text::trim(abu->getString("COVER_CODE")));
  EXPECT_EQ(covers, (std::map<long, std::vector<std::string>>{{highest + 1, {"2a", "r"}}, {highest + 3, {"+"}}}));
  for (hab->goTop(); !hab->eof(); hab->skip())
    if (hab->getDouble("RELEVE_NR") > highest) {
      EXPECT_EQ(hab->getString("COVERSCALE"), "02");
    }
}
