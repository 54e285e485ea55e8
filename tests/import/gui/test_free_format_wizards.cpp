/*
 * Drives the import wizards and dialogs for free-format species tables, header tables and SORT
 * exports without a user. Each test writes a small file, loads it into SPECTABLE, HEADTABLE or
 * TSORT, and puts the matching dialog on top of that object. Clicks and signals move the dialog
 * forward, and the checks look at titles, browse headers, the loaded object or the stored species
 * records. Questions are answered through the test UI or through replaceable callbacks, which must
 * be set before the step that asks. Pictures are saved along the way when a screenshot folder is
 * set.
 */
#include <algorithm>
#include <cstdlib>

#include <QTimer>
#include <QTest>
#include <QAbstractItemView>
#include <QKeyEvent>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "foundation/dictionary/tcover.h"
#include "foundation/settings/global.h"
#include "dialog_test_support.h"
#include "free_format_fixture.h"
#include "import/gui/scanned_header_wizard.h"
#include "import/gui/scanned_species_wizard.h"
#include "import/gui/sort_import_dialog.h"
#include "import/scanned_text.h"

namespace {

class FreeFormatWizards : public FreeFormatTest
{
protected:
  // The cover question is a callback shared by the whole process, so an answer installed by one
  // test is removed before the next. The base TearDown has to be called explicitly because this
  // override replaces it.
  void TearDown() override
  {
    spectable::coverQuestion() = {};
    FreeFormatTest::TearDown();
  }
};

TEST_F(FreeFormatWizards, SpeciesWizardWalksItsFourSteps)
{
  // The rows cover a species with a layer, one without a layer, and a name that is not in the
  // species list. The empty R1 and R2 cells stand for a species that is absent from that relevé.
  const std::string file = write("table.csv", "Species,Layer,R1,R2\r\nCalluna vulgaris,hl,3,\r\nErica tetralix,,,2\r\n"
                                              "Planta ignota,,1,1\r\n");
  SPECTABLE t;
  ASSERT_TRUE(t.Load(file));
  ScannedSpeciesWizard wizard(t);
  EXPECT_EQ(wizard.windowTitle(), "Import Ascii species data table - Step 1/4");
  auto* format = control<QComboBox>(wizard, "c103");
  auto* browse = control<QTableView>(wizard, "c101");
  EXPECT_TRUE(format->isEnabled());
  EXPECT_FALSE(control<QPushButton>(wizard, "c1003")->isEnabled());
  format->setCurrentIndex(1);
  emit format->activated(1);
  EXPECT_EQ(browse->model()->headerData(0, Qt::Horizontal).toString(), "*");
  // "Calluna vulgaris" is the longest entry of the first column with 16 characters. Counted from 0
  // it fills positions 0 to 15, so the next column starts at 16 and carries the star.
  EXPECT_EQ(browse->model()->headerData(16, Qt::Horizontal).toString(), "*");
  shot(wizard, "species-step1");

  control<QPushButton>(wizard, "c1002")->click();
  EXPECT_EQ(wizard.windowTitle(), "Import Ascii species data table - Step 2/4");
  EXPECT_FALSE(format->isEnabled());
  // These numbers name columns of the file counted from 1: the species names are in column 1 and
  // the layers in column 2.
  control<QSpinBox>(wizard, "c107")->setValue(1);
  control<QSpinBox>(wizard, "c110")->setValue(2);
  // Headers of the relevé columns R1 and R2 (after species number and layer).
  emit browse->horizontalHeader()->sectionClicked(4);
  emit browse->horizontalHeader()->sectionClicked(5);
  EXPECT_EQ(browse->model()->headerData(4, Qt::Horizontal).toString(), "*");
  EXPECT_EQ(browse->model()->headerData(2, Qt::Horizontal).toString(), "1");
  shot(wizard, "species-step2");

  control<QPushButton>(wizard, "c1002")->click();
  EXPECT_EQ(wizard.windowTitle(), "Import Ascii species data table - Step 3/4");
  // Browse row 0 is the header line of the file, so row 1 is Calluna with species number 55. Row 3
  // is the unknown Planta ignota, which is marked by a background colour.
  EXPECT_EQ(browse->model()->data(browse->model()->index(1, 0)).toString(), "55");
  EXPECT_EQ(browse->model()->data(browse->model()->index(3, 0), Qt::BackgroundRole).isValid(), true);
  auto* scale = control<QComboBox>(wizard, "c102");
  // The scale is looked up by its code, so the test does not depend on the order of the entries in
  // the box.
  for (int i = 0; i < scale->count(); ++i)
    if (t.scaleCodeOf(i) == "01")
      scale->setCurrentIndex(i);
  shot(wizard, "species-step3");

  // Answering with the code that was asked about keeps each cover code as it is. The callback must
  // be in place before the click that leads to step 4.
  spectable::coverQuestion() = [](const std::string& code, const TCOVER&) -> CoverAnswer { return code; };
  control<QPushButton>(wizard, "c1002")->click();
  EXPECT_EQ(wizard.windowTitle(), "Import Ascii species data table - Step 4/4");
  EXPECT_TRUE(control<QPushButton>(wizard, "c1003")->isEnabled());
  shot(wizard, "species-step4");
  control<QPushButton>(wizard, "c1003")->click();
  EXPECT_EQ(wizard.result(), QDialog::Accepted);
  // Calluna has a 3 in R1 with layer "hl", stored as layer 6. Erica has a 2 in R2 and no layer,
  // stored as 0. Empty cells give no record, and neither does Planta ignota, although it has
  // covers in both relevés.
  EXPECT_EQ(speciesRecords(), (std::multiset<SpeciesRecord>{{1, 55, "3", 6}, {2, 56, "2", 0}}));
}

// In step 3 a cell right of the species column is typed into in place, in
// the browse itself: no window comes up.
TEST_F(FreeFormatWizards, CoverCellsAreEditedInPlace)
{
  const std::string file = write("table.csv", "Species,R1\r\nCalluna vulgaris,3\r\n");
  SPECTABLE t;
  ASSERT_TRUE(t.Load(file));
  ScannedSpeciesWizard wizard(t);
  wizard.show();
  auto* format = control<QComboBox>(wizard, "c103");
  auto* browse = control<QTableView>(wizard, "c101");
  format->setCurrentIndex(1);
  emit format->activated(1);
  control<QPushButton>(wizard, "c1002")->click();
  control<QSpinBox>(wizard, "c107")->setValue(1);
  emit browse->horizontalHeader()->sectionClicked(3);
  control<QPushButton>(wizard, "c1002")->click();
  ASSERT_EQ(t.nWizard, 3);
  // Row 2 is Calluna; column 3 is R1 (after species number, layer and the species column).
  const QModelIndex cell = browse->model()->index(1, 3);
  ASSERT_EQ(browse->model()->data(cell).toString(), "3");
  EXPECT_FALSE(browse->model()->flags(browse->model()->index(1, 2)) & Qt::ItemIsEditable);
  int windows = 0;
  // The timer fires as soon as events are processed, also inside the event loop of a modal dialog.
  // If the double click opened one, it would be counted and closed here instead of blocking the
  // test.
  QTimer::singleShot(0, [&windows] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      ++windows;
      modal->close();
    }
  });
  emit browse->doubleClicked(cell);
  QApplication::processEvents();
  EXPECT_EQ(windows, 0);
  // An editor that is a child of the browse shows that the cell itself is being edited.
  auto* editor = browse->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setText("4");
  shot(wizard, "species-edit-in-place");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(editor, &enter);
  QApplication::processEvents();  // the view commits the typed text queued
  // The source counts only the columns of the file, so browse column 3 is source column 1, after
  // the two added columns and the species column at 0. Rows are the same in both.
  EXPECT_EQ(t.source.cell(1, 1), "4");
  EXPECT_EQ(browse->model()->data(cell).toString(), "4");
}

TEST_F(FreeFormatWizards, CoverQuestionAnswersOnceForTheWholeTable)
{
  TCOVER scale(OGLOBAL()->aCoverScales);
  scale.Set("01");
  // The three ways out must stay distinct: a chosen code, an empty string, and no answer at all
  // (nullopt). An empty string is an answer, so it must not be treated like nullopt.
  const struct
  {
    const char* button;
    CoverAnswer answer;
  } cases[] = {{"c103", std::string("+")}, {"c105", std::string()}, {"c2", std::nullopt}};
  for (const auto& c : cases) {
    ScannedCoverDialog dialog("+", scale);
    EXPECT_EQ(dialog.windowTitle(), "Replace cover code '+' with...");
    EXPECT_FALSE(control<QPushButton>(dialog, "c102")->isEnabled());
    EXPECT_FALSE(control<QPushButton>(dialog, "c104")->isEnabled());
    EXPECT_EQ(control<QListWidget>(dialog, "c101")->currentItem()->text().trimmed(), "+");
    if (std::string(c.button) == "c103")
      shot(dialog, "species-cover");
    control<QPushButton>(dialog, c.button)->click();
    EXPECT_EQ(dialog.answer(), c.answer) << c.button;
  }
}

TEST_F(FreeFormatWizards, HeaderWizardMapsColumnsThroughTheFieldDialog)
{
  const std::string file = write("header.txt", "releve_nr  altitude\r\n1          12\r\n");
  HEADTABLE t;
  ASSERT_TRUE(t.Load(file));
  ScannedHeaderWizard wizard(t);
  EXPECT_EQ(wizard.windowTitle(), "Import Ascii header data table - Step 1/2");
  auto* browse = control<QTableView>(wizard, "c101");
  // "releve_nr" and two spaces take 11 characters, so "altitude" starts at position 11 counted
  // from 0. In the second line "1" and ten spaces bring 12 to the same position.
  emit browse->horizontalHeader()->sectionClicked(11);
  EXPECT_TRUE(t.source.isStart(11));
  control<QSpinBox>(wizard, "c104")->setValue(1);
  shot(wizard, "header-step1");
  control<QPushButton>(wizard, "c1002")->click();
  EXPECT_EQ(wizard.windowTitle(), "Import Ascii header data table - Step 2/2");
  EXPECT_EQ(browse->model()->headerData(1, Qt::Horizontal).toString(), "altitude");
  shot(wizard, "header-step2");

  ScannedFieldsDialog fields(t, 0, &wizard);
  EXPECT_EQ(fields.windowTitle(), "Select or enter field name");
  EXPECT_EQ(control<QLineEdit>(fields, "c102")->text(), "RELEVE_NR");
  EXPECT_FALSE(control<QComboBox>(fields, "c106")->isEnabled());
  control<QCheckBox>(fields, "c104")->setChecked(true);
  EXPECT_FALSE(control<QLineEdit>(fields, "c105")->isEnabled());
  shot(fields, "header-fields");
  static_cast<QDialog&>(fields).accept();
  // Accepting with the box ticked stores the file's own name with a star in front, not the
  // "RELEVE_NR" that was proposed.
  EXPECT_EQ(t.aColumns[0].header, "*releve_nr");
  // Closing any other way than Complete or Cancel asks first.
  int finished = 0;
  QObject::connect(&wizard, &QDialog::finished, [&] { ++finished; });
  ui.answerNo();
  static_cast<QDialog&>(wizard).reject();
  EXPECT_EQ(ui.texts("yesno").back(), "Abort import?");
  EXPECT_EQ(finished, 0);
  ui.answerYes();
  static_cast<QDialog&>(wizard).reject();
  EXPECT_EQ(finished, 1);
}

TEST_F(FreeFormatWizards, SortDialogsShowTheMappings)
{
  const std::string file = write("table.tab", "Tabulator Tabelle\r\n\r\nSORT 4.0\r\nAufnahmen\t2\r\n----------\r\n"
                                              "Aufnahme-Nr\t\t1\t2\r\nBoden\t\tsand\tpeat\r\n"
                                              "Calluna vulgaris^hl\t\t3\t.\r\nPlanta ignota\t\t1\t+\r\n");
  TSORT sort(file);
  ASSERT_TRUE(sort.lCorrectFile);
  tsort::scanDialog() = [](const TSORT& s) {
    SortScanDialog scan(s);
    EXPECT_EQ(scan.windowTitle(), "SORT export file scan");
    auto* rows = scan.findChild<QTableWidget*>();
    EXPECT_EQ(rows->rowCount(), 4);
    rows->setCurrentCell(2, 0);
    shot(scan, "sort-scan");
    return scan.chosenLine();
  };
  ASSERT_TRUE(sort.Scan());
  // Neither TearDown resets this callback, so it is cleared as soon as the scan is done.
  tsort::scanDialog() = {};
  EXPECT_EQ(sort.nStartLineSpecies, 8);
  // Fields and species are loaded only after the scan has set the line where the species start,
  // and before the dialog shows them.
  sort.LoadFields();
  sort.LoadSpecies();
  SortImportDialog dialog(sort);
  EXPECT_EQ(dialog.windowTitle(), "Import SORT table");
  auto* tabs = dialog.findChild<QTabWidget*>();
  ASSERT_EQ(tabs->count(), 3);
  // Qt reads a single ampersand in a tab text as a shortcut mark, so the doubled one is displayed
  // as one "&".
  EXPECT_EQ(tabs->tabText(2), "Layer && Cover data");
  for (int i = 0; i < 3; ++i) {
    tabs->setCurrentIndex(i);
    shot(dialog, "sort-tab" + std::to_string(i + 1));
  }
  // The "QD field name" box lists the dictionary's field descriptions: its
  // open list shows them whole, however narrow the column.
  tabs->setCurrentIndex(0);
  dialog.show();
  auto* fields = control<QWidget>(dialog, "IMPORT_SORT_1")->findChild<QTableWidget*>();
  auto* target = qobject_cast<QComboBox*>(fields->cellWidget(0, 1));
  ASSERT_NE(target, nullptr);
  ASSERT_GT(target->count(), 1);
  // Five pixels from the right edge lies on the arrow of the box. A real mouse click is used so
  // that the list opens as it does for a user.
  QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(target->width() - 5, target->height() / 2));
  QAbstractItemView* list = target->view();
  ASSERT_TRUE(list->isVisible()) << "a click on the arrow opens the list";
  int widest = 0;
  for (int i = 0; i < target->count(); ++i)
    widest = std::max(widest, list->fontMetrics().horizontalAdvance(target->itemText(i)));
  // Unless some description is wider than the column, the next check would prove nothing about the
  // list being widened.
  EXPECT_GT(widest, fields->columnWidth(1)) << "the fixture's descriptions are wider than the column";
  EXPECT_GT(list->viewport()->width(), widest);
  if (const char* folder = std::getenv("QD_SCREENSHOT_DIR"))
    list->window()->grab().save(QString(folder) + "/sort-field-list.png");
  // The open list is a popup, so it is closed before the test goes on to the buttons.
  QTest::keyClick(list, Qt::Key_Escape);
  EXPECT_FALSE(list->isVisible());

  ui.answerNo();
  control<QPushButton>(dialog, "c1001")->click();
  EXPECT_FALSE(dialog.importChosen());
  ui.answerYes();
  control<QPushButton>(dialog, "c1001")->click();
  EXPECT_TRUE(dialog.importChosen());
  // The answers were not cleared in between, so both questions are recorded: the one refused and
  // the one confirmed.
  EXPECT_EQ(ui.texts("yesno"), (std::vector<std::string>{"Do you want to start the import?", "Do you want to start the import?"}));
}

} // namespace
