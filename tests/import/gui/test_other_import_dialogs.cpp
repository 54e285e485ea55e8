/*
 * Tests four further import dialogs, for occurrence lists, Kavlo databases, delimited header data
 * and forest reserve data, plus the small dialog that asks for the delimiter. They run on the
 * free-format fixture, so an empty target database is open and imported records can be read back.
 * The occurrence list test goes the whole way from file to stored records. The others check how
 * the dialogs guard their start: a missing table or reserve gives an alert and leaves the dialog
 * open, and a missing file keeps the import button disabled.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "dialog_test_support.h"
#include "foundation/settings/global.h"
#include "free_format_fixture.h"
#include "import/gui/ascii_import_dialog.h"
#include "import/gui/bosdynam_dialog.h"
#include "import/gui/delimiter_dialog.h"
#include "import/gui/kavlo_dialog.h"
#include "import/gui/speciesdb_dialog.h"
#include "species/species.h"

namespace {

using OtherImportDialogs = FreeFormatTest;

TEST_F(OtherImportDialogs, OccurrenceListDialogMapsNamesLayersAndCovers)
{
  SpeciesDB db;
  // Each line holds relevé, species name, layer and cover. Planta ignota is not in the species
  // list and "x" is not a code of the scale chosen later, so both have to be mapped by hand.
  db.New(write("list.txt", "1;Calluna vulgaris;hl;3\r\n1;Planta ignota;hl;+\r\n2;Erica tetralix;k;x\r\n"));
  ASSERT_TRUE(db.ScanFile());
  db.TransSpecies();
  SpeciesDbDialog dialog(db);
  EXPECT_EQ(dialog.windowTitle(), "Import species database table");
  auto* species = control<QTableWidget>(dialog, "c101");
  auto* layers = control<QTableWidget>(dialog, "c102");
  auto* covers = control<QTableWidget>(dialog, "c103");
  auto* scale = control<QComboBox>(dialog, "c104");
  ASSERT_EQ(species->rowCount(), 3);
  EXPECT_EQ(species->horizontalHeaderItem(2)->text(), "Name Quadrell");
  EXPECT_EQ(species->item(0, 0)->text(), "55");
  EXPECT_EQ(species->item(1, 0)->text(), "0");
  // Unmatched rows stand out.
  EXPECT_NE(species->item(1, 1)->background(), species->item(0, 1)->background());
  EXPECT_TRUE(scale->itemText(2).startsWith("01 - "));
  shot(dialog, "occurrence-list-start");

  // Stands in for the species picker and gives Carex nigra, number 127, whatever is asked. The
  // fixture's TearDown removes it.
  SPECIES::pickDialog = [](SPECIES&, const std::string&, std::optional<std::pair<long, int>>) {
    return std::optional<PickedSpecies>(PickedSpecies{127, 0, "Carex nigra"});
  };
  dialog.activateSpecies(1);
  EXPECT_EQ(species->item(1, 2)->text(), "Carex nigra");
  EXPECT_EQ(species->item(1, 1)->background(), species->item(0, 1)->background());

  // Column 0 holds the value from the file and only column 1 its translation, so activating column
  // 0 must be refused.
  dialog.activateLayer(0, 0);
  EXPECT_EQ(ui.texts("alert").back(), "Column not editable");
  ui.answerChoice(6);
  dialog.activateLayer(0, 1);  // "hl"
  EXPECT_EQ(layers->item(0, 1)->text(), "6 - Herb layer (hl)");

  scale->setCurrentIndex(2);
  emit scale->activated(2);
  // The covers are listed as "+", "3", "x", not in the order of the file, where 3 comes first. The
  // first two are codes of scale "01" and translate to themselves, while "x" stays empty.
  EXPECT_EQ(covers->item(0, 1)->text(), "+");
  EXPECT_EQ(covers->item(1, 1)->text(), "3");
  EXPECT_EQ(covers->item(2, 1)->text().trimmed(), "");
  shot(dialog, "occurrence-list");
  // "x" is no code of the scale: Complete refuses until it is mapped.
  control<QPushButton>(dialog, "c1001")->click();
  EXPECT_EQ(ui.texts("alert").back(), "Empty cover values found");
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  ui.answerChoice(0);  // the scale's first code, "r"
  dialog.activateCover(2, 1);
  EXPECT_EQ(covers->item(2, 1)->text(), "r");
  control<QPushButton>(dialog, "c1001")->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // Planta ignota is stored as 127 by the picked species, "hl" as layer 6 and "x" as "r". Layer
  // "k" was not mapped and is stored as 0.
  EXPECT_EQ(speciesRecords(), (std::multiset<SpeciesRecord>{{1, 55, "3", 6}, {1, 127, "+", 6}, {2, 56, "r", 0}}));
}

TEST_F(OtherImportDialogs, LiteDatabaseDialogStaysOpenWithoutItsTables)
{
  KavloDialog dialog;
  EXPECT_EQ(dialog.windowTitle(), "Import Kavlo database");
  // The result is not needed: the helper itself fails the test when the control is missing.
  control<QProgressBar>(dialog, "c101");
  auto* folder = control<QLineEdit>(dialog, "c102");
  EXPECT_EQ(control<QPushButton>(dialog, "c103")->text(), "Select a directory");
  control<QPushButton>(dialog, "c998");
  // This folder is never created, so the import cannot find its first table.
  folder->setText(QString::fromStdString(dir.path() + "Lite"));
  shot(dialog, "kavlo");
  control<QPushButton>(dialog, "c1")->click();
  ASSERT_EQ(ui.texts("alert").size(), 1u);
  // Only the end of the path is compared, because the temporary folder in front of it varies. The
  // name typed as "Lite" appears in capitals in the message.
  EXPECT_NE(ui.texts("alert").front().find("/LITE/KVHABITA.DBF not found"), std::string::npos);
  EXPECT_EQ(dialog.result(), 0);
  EXPECT_TRUE(releveNumbers().empty());
}

TEST_F(OtherImportDialogs, HeaderDataDialogsAskFileAndDelimiter)
{
  AsciiImportDialog dialog;
  EXPECT_EQ(dialog.windowTitle(), "Import header data");
  auto* import = control<QPushButton>(dialog, "c1");
  auto* file = control<QLineEdit>(dialog, "c101");
  EXPECT_EQ(control<QPushButton>(dialog, "c102")->text(), "Select file");
  EXPECT_EQ(control<QCheckBox>(dialog, "c104")->text(), "Add unknown fields automatically");
  control<QProgressBar>(dialog, "c103");
  EXPECT_FALSE(import->isEnabled());
  // A path alone is not enough: the button stays disabled for a file that does not exist and is
  // enabled once the named file is there.
  file->setText(QString::fromStdString(dir.path() + "none.txt"));
  EXPECT_FALSE(import->isEnabled());
  file->setText(QString::fromStdString(write("header.txt", "RELEVE_NR;ALTITUDE\r\n1;12\r\n")));
  EXPECT_TRUE(import->isEnabled());
  shot(dialog, "ascii-header");

  DelimiterDialog delimiter;
  EXPECT_EQ(delimiter.windowTitle(), "Select delimiter used");
  EXPECT_TRUE(control<QRadioButton>(delimiter, "c101")->isChecked());
  EXPECT_EQ(delimiter.choice(), 0);
  control<QRadioButton>(delimiter, "c103")->setChecked(true);
  EXPECT_EQ(control<QRadioButton>(delimiter, "c103")->text(), "Semicolon");
  // Choices count from 0, so the third button, "c103", gives 2.
  EXPECT_EQ(delimiter.choice(), 2);
  shot(delimiter, "ascii-delimiter");
}

TEST_F(OtherImportDialogs, ForestDynamicsDialogRequiresAReserve)
{
  GLOBAL& g = *OGLOBAL();
  // Slot 6 is filled next, so the list needs at least 7 entries. Taking the larger size means that
  // a longer list is not cut short.
  g.aHelpLst.resize(std::max<size_t>(g.aHelpLst.size(), 7));
  g.aHelpLst[6] = {{XbValue::text("7"), XbValue::text("Hollandse Hout")}, {XbValue::text("12"), XbValue::text("Pijpebrandje")}};
  BosdynamDialog dialog;
  EXPECT_EQ(dialog.windowTitle(), "Import 'Bosdynamiek' data");
  auto* reserve = control<QComboBox>(dialog, "c101");
  auto* year = control<QLineEdit>(dialog, "c102");
  // Two reserves make three entries, because the first one stands for no choice. Pressing import
  // while it is selected gives the alert, and index 2 is the second reserve, with code "12".
  ASSERT_EQ(reserve->count(), 3);
  EXPECT_EQ(reserve->itemText(1), "7 - Hollandse Hout");
  control<QPushButton>(dialog, "c1")->click();
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Reservaatcode is verplicht"});
  EXPECT_EQ(dialog.result(), 0);
  reserve->setCurrentIndex(2);
  EXPECT_FALSE(year->validator() == nullptr);
  year->setText("1990");
  shot(dialog, "bosdynamiek");
  control<QPushButton>(dialog, "c1")->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.choice().reserve, "12");
  EXPECT_EQ(dialog.choice().year, 1990);
}

} // namespace
