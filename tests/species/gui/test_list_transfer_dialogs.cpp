#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include "../../foundation/gui/modal.h"
#include "../species_fixture.h"
#include "db_builder.h"
#include "foundation/tables/workspace.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "species/gui/export_species_list_dialog.h"
#include "species/gui/import_species_list_dialog.h"
#include "species/gui/qt_flora_dialogs.h"

namespace {

// Saves a dialog's picture where QD_SCREENSHOT_DIR says, for looking at.
void keepPicture(QWidget* dialog, const char* name)
{
  if (const char* folder = std::getenv("QD_SCREENSHOT_DIR"))
    dialog->grab().save(QString::fromLocal8Bit(folder) + "/" + name);
}

class ListTransferDialogs : public SpeciesFixture
{
protected:
  ListTransferDialogs() { setFloraDialogs(&dialogs); }
  ~ListTransferDialogs() override { setFloraDialogs(nullptr); }

  // A source table of names, synonym flags and Dutch names.
  std::string source()
  {
    const std::string path = dir.file("Heide.dbf");
    EXPECT_TRUE(WorkArea::create(path, {{"TAXON", 'C', 40, 0}, {"SYN", 'L', 1, 0}, {"DUTCH", 'C', 30, 0}}).isOk());
    TableStatus status;
    auto area = WorkArea::open(path, "fill", {false, false}, status);
    for (const auto& [name, synonym, dutch] : {std::tuple<const char*, bool, const char*>{"Calluna vulgaris", false, "Struikhei"},
                                               {"Erica vulgaris", true, ""},
                                               {"Erica tetralix", false, "Dopheide"}}) {
      area->appendBlank();
      area->putString("TAXON", name);
      area->putBool("SYN", synonym);
      area->putString("DUTCH", dutch);
    }
    area->close();
    return path;
  }

  QtFloraDialogs dialogs;
};

QPushButton* button(QWidget* d, const char* name) { return child<QPushButton>(d, name); }

} // namespace

TEST_F(ListTransferDialogs, TheImportDialogGathersTheChoiceShowsTheSourceAndImports)
{
  const std::string file = source();
  testUi.answerText(file);
  onModal<ImportSpeciesListDialog>([this](ImportSpeciesListDialog* d) {
    EXPECT_EQ(d->windowTitle().toStdString(), "Import species list " + codepage::lower(dir.path()) + "heide");
    auto* preview = child<QTableView>(d, "c31");
    EXPECT_EQ(preview->model()->rowCount(), 3);
    EXPECT_EQ(preview->model()->columnCount(), 3);
    EXPECT_EQ(preview->model()->index(0, 2).data().toString(), "Struikhei");
    auto* synonymField = child<QComboBox>(d, "c17");
    EXPECT_FALSE(synonymField->isEnabled());
    child<QCheckBox>(d, "c16")->setChecked(true);
    EXPECT_TRUE(synonymField->isEnabled());
    EXPECT_EQ(synonymField->currentText(), "TAXON") << "the first field, once switched on";
    synonymField->setCurrentText("SYN");
    child<QCheckBox>(d, "c20")->setChecked(true);
    child<QComboBox>(d, "c23")->setCurrentText("DUTCH");
    child<QCheckBox>(d, "c27")->setChecked(true);
    EXPECT_EQ(child<QCheckBox>(d, "c32")->text(), "Create protected  list");
    QTest::keyClicks(child<QLineEdit>(d, "c24"), "Heide");
    keepPicture(d, "import_species_list.png");
    button(d, "c1")->click();
  });
  ASSERT_TRUE(flora.ImportDlg());
  EXPECT_EQ(flora.aFloras, std::vector<std::string>{"Heide"});
  EXPECT_EQ(numbers("Heide"), (std::vector<std::vector<int>>{{1, 1, 0}, {50001, 1, 1}, {2, 2, 0}}));
}

// A source written in Windows-1252, as its header says: the preview shows its
// letters and the list stores them in the tables' page.
TEST_F(ListTransferDialogs, ASourceInAnotherCodePageIsShownAndImportedAsItsHeaderSays)
{
  const std::string path = dir.file("Ansi.dbf");
  ASSERT_TRUE(WorkArea::create(path, {{"TAXON", 'C', 40, 0}, {"DUTCH", 'C', 30, 0}}).isOk());
  {
    TableStatus status;
    auto area = WorkArea::open(path, "fill", {false, false}, status);
    area->appendBlank();
    area->putString("TAXON", "Erica tetralix");
    area->putString("DUTCH", "Gewone dophei\xEB");
    area->close();
  }
  ASSERT_TRUE(markLanguageDriver(path, 0x03));
  testUi.answerText(path);
  onModal<ImportSpeciesListDialog>([](ImportSpeciesListDialog* d) {
    auto* preview = child<QTableView>(d, "c31");
    EXPECT_EQ(preview->model()->index(0, 1).data().toString(), QString::fromUtf8("Gewone dophei\xC3\xAB"));
    QTest::mouseClick(child<QCheckBox>(d, "c20"), Qt::LeftButton);
    auto* common = child<QComboBox>(d, "c23");
    common->setFocus();
    QTest::keyClicks(common, "DUTCH");
    EXPECT_EQ(common->currentText(), "DUTCH");
    QTest::keyClicks(child<QLineEdit>(d, "c24"), "Ansi");
    keepPicture(d, "import_species_list_ansi.png");
    QTest::mouseClick(button(d, "c1"), Qt::LeftButton);
  });
  ASSERT_TRUE(flora.ImportDlg());
  TableStatus status;
  auto list = WorkArea::open(paths::resolve(table("Ansi")), "peek", {true, true}, status);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->getString("NATIVENAME").substr(0, 14), codepage::ansiToOem("Gewone dophei\xEB"));
}

TEST_F(ListTransferDialogs, AnImportRefusedForItsFieldsKeepsTheDialogOpen)
{
  const std::string file = source();
  testUi.answerText(file);
  onModal<ImportSpeciesListDialog>([this](ImportSpeciesListDialog* d) {
    child<QLineEdit>(d, "c24")->setText("Heide");
    child<QComboBox>(d, "c30")->setCurrentText("SYN");
    button(d, "c1")->click();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(testUi.texts("alert"), std::vector<std::string>{"Field 'SYN' can not hold species names!"});
    button(d, "c2")->click();
  });
  EXPECT_FALSE(flora.ImportDlg());
  EXPECT_FALSE(testUi.sawText("Finishing...")) << "nothing ran";
  EXPECT_FALSE(paths::isFile(table("Heide")));
}

// A number the list cannot hold is refused by its row, whatever the dialog
// was given; no list is made.
TEST_F(ListTransferDialogs, ANumberOutsideTheListsRangeIsRefusedNamingItsRow)
{
  makeList("Meadow", meadowRows());
  const std::string file = dir.file("Heide.dbf");
  ASSERT_TRUE(WorkArea::create(file, {{"TAXON", 'C', 40, 0}, {"NR", 'N', 6, 0}}).isOk());
  {
    TableStatus status;
    auto area = WorkArea::open(file, "fill", {false, false}, status);
    for (const auto& [name, number] : {std::pair<const char*, int>{"Calluna vulgaris", 12}, {"Erica tetralix", -7}}) {
      area->appendBlank();
      area->putString("TAXON", name);
      area->putDouble("NR", number);
    }
    area->close();
  }
  testUi.answerText(file);
  onModal<ImportSpeciesListDialog>([](ImportSpeciesListDialog* d) {
    QTest::keyClicks(child<QLineEdit>(d, "c24"), "Heide");
    auto* numbers = child<QCheckBox>(d, "c18");
    QTest::mouseClick(numbers, Qt::LeftButton, {}, QPoint(8, numbers->height() / 2));
    ASSERT_TRUE(numbers->isChecked());
    auto* numberField = child<QComboBox>(d, "c21");
    ASSERT_EQ(numberField->currentText(), "TAXON");
    QTest::keyClick(numberField, Qt::Key_Down);
    ASSERT_EQ(numberField->currentText(), "NR");
    QTest::mouseClick(button(d, "c1"), Qt::LeftButton);
  });
  EXPECT_FALSE(flora.ImportDlg());
  EXPECT_EQ(testUi.texts("stop"), std::vector<std::string>{"Species number < 0 is not accepted!\r\nRow 2: -7"});
  EXPECT_FALSE(paths::isFile(table("Heide")));
  EXPECT_EQ(flora.aFloras, std::vector<std::string>{"Meadow"});
}

TEST_F(ListTransferDialogs, TheExportDialogOffersTheThreeLayouts)
{
  for (const int start : {1, 3}) {
    onModal<ExportSpeciesListDialog>([start](ExportSpeciesListDialog* d) {
      EXPECT_TRUE(child<QRadioButton>(d, start == 1 ? "c101" : "c103")->isChecked());
      EXPECT_EQ(child<QRadioButton>(d, "c102")->text(), "Limited list for JUICE");
      child<QRadioButton>(d, "c102")->setChecked(true);
      if (start == 1)
        keepPicture(d, "export_species_list.png");
      button(d, "c1")->click();
    });
    int layout = start;
    ASSERT_TRUE(dialogs.exportLayout(layout));
    EXPECT_EQ(layout, 2);
  }
  onModal<ExportSpeciesListDialog>([](ExportSpeciesListDialog* d) { button(d, "c2")->click(); });
  int layout = 1;
  EXPECT_FALSE(dialogs.exportLayout(layout));
}
