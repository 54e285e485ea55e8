#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <filesystem>

#include "../species_fixture.h"
#include "foundation/tables/workspace.h"
#include "platform/table/work_area.h"
#include "species/gui/species_edit_dialog.h"
#include "species/gui/species_pick_dialog.h"
#include "species/gui/species_select_dialog.h"

namespace {

class SpeciesDialogs : public SpeciesFixture
{
protected:
  void SetUp() override
  {
    access.cIniFile = dir.path() + "qdmain.ini";
    makeList("Meadow", meadowRows(), true, false, true);
    ASSERT_TRUE(flora.Set("Meadow"));
    flora.lIsLayer = true;
  }
};

TEST_F(SpeciesDialogs, PickSearchesTheListAndReturnsSpeciesAndLayer)
{
  SPECIES species;
  species.SetFlora();
  SpeciesPickDialog dialog(species, "Pick one", std::pair<long, int>{1, 6});
  EXPECT_EQ(dialog.windowTitle(), "Pick one");
  auto* list = dialog.findChild<QTableView*>("c101");
  auto* key = dialog.findChild<QLabel*>("c1010");
  auto* layer = dialog.findChild<QComboBox*>("c102");
  ASSERT_TRUE(list && key && layer);
  EXPECT_TRUE(layer->isEnabled());
  EXPECT_EQ(layer->currentIndex(), 6);
  QTest::keyClicks(list, "fesr");
  EXPECT_EQ(key->text(), "FES-R..");
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(key->text(), "4 - Festuca rubra");
  QTest::keyClick(layer, Qt::Key_9);
  dialog.findChild<QPushButton*>("c1")->click();
  ASSERT_TRUE(dialog.picked());
  EXPECT_EQ(dialog.picked()->number, 4);
  EXPECT_EQ(dialog.picked()->layer, 9);
  EXPECT_EQ(dialog.picked()->name, "Festuca rubra -ml");
  species.ResetFlora();
}

TEST_F(SpeciesDialogs, SelectionKeepsChosenRowsOnlyWhenSavedOrConfirmed)
{
  SPECIES species;
  species.SetFlora();
  std::vector<SelectRow> rows;
  {
    SpeciesSelectDialog dialog(species, rows, false, true);
    QTest::keyClicks(dialog.findChild<QTableView*>("c101"), "ach");
    QTest::keyClick(dialog.findChild<QTableView*>("c101"), Qt::Key_Return);
    dialog.findChild<QPushButton*>("c105")->click();
    EXPECT_EQ(dialog.findChild<QTableWidget*>("c102")->rowCount(), 1);
    EXPECT_EQ(dialog.findChild<QLabel*>("c1011")->text(), "1");
    testUi.answerNo();
    dialog.findChild<QPushButton*>("c109")->click();
    EXPECT_FALSE(dialog.kept()) << "Cancel with chosen rows and No keeps nothing";
  }
  EXPECT_EQ(testUi.texts("yesno"), std::vector<std::string>{"Save changings ?"});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].number, 1);
  species.ResetFlora();
}

// The chosen rows show their obligatory mark as a bitmap in a narrow column,
// the name takes the room, and a double click on the mark turns it over.
TEST_F(SpeciesDialogs, ChosenRowsShowTheirMarkNarrowAndTheNameWide)
{
  SPECIES species;
  species.SetFlora();
  std::vector<SelectRow> rows = {{1, 0, "    0", "  100", "Achillea millefolium", "", false, 1, false}};
  SpeciesSelectDialog dialog(species, rows, false, true);
  dialog.show();
  auto* chosen = dialog.findChild<QTableWidget*>("c102");
  ASSERT_TRUE(chosen);
  EXPECT_LE(chosen->columnWidth(0), 30);
  EXPECT_GE(chosen->columnWidth(1), chosen->fontMetrics().horizontalAdvance("Species name"));
  EXPECT_EQ(chosen->item(0, 0)->text(), "") << "a bitmap, not a word";
  EXPECT_EQ(chosen->item(0, 0)->data(Qt::AccessibleTextRole).toString(), "Off_2");
  EXPECT_FALSE(chosen->item(0, 0)->icon().isNull());
  emit chosen->cellDoubleClicked(0, 0);
  EXPECT_EQ(chosen->item(0, 0)->data(Qt::AccessibleTextRole).toString(), "On_2");
  species.ResetFlora();
}

} // namespace

// The list editor reaches the ecological side table: "&Create" makes it,
// after which "&Configure" is offered; a user who is not the manager gets neither.
TEST_F(SpeciesDialogs, ListEditorCreatesAndConfiguresTheSideTable)
{
  SPECIES species;
  species.SetFlora();
  {
    SpeciesEditDialog visitor(species, "Meadow", false);
    EXPECT_FALSE(visitor.findChild<QPushButton*>("c109")->isEnabled());
    EXPECT_FALSE(visitor.findChild<QPushButton*>("c106")->isEnabled());
  }
  const std::string side = flora.listFolder("Meadow") + "zudidedo.dbf";
  ASSERT_FALSE(std::filesystem::exists(side));
  SpeciesEditDialog dialog(species, "Meadow", true);
  auto* create = dialog.findChild<QPushButton*>("c109");
  auto* configure = dialog.findChild<QPushButton*>("c106");
  EXPECT_EQ(create->text(), "&Create");
  EXPECT_EQ(create->toolTip(), "Create an ecological database");
  EXPECT_FALSE(configure->isEnabled());
  create->click();
  EXPECT_TRUE(std::filesystem::exists(side));
  EXPECT_TRUE(configure->isEnabled());
  species.ResetFlora();
}

// Accented letters typed into the incremental search find the species whose
// name holds them (the list stores names in its own code page): typed on a
// key of their own, or composed with a dead key, which arrives as input
// method text.
TEST_F(SpeciesDialogs, AccentedLettersCanBeTypedIntoTheSearch)
{
  std::vector<TaxonRow> rows = meadowRows();
  rows.push_back({7, "CREPCAP", "Cr\xE9pis capillaris", "Cr\xE9pis capillaris", false, 7, "", 1});
  makeList("Accents", rows, true, false, true);
  ASSERT_TRUE(flora.Set("Accents"));
  const auto pressed = [](QWidget* to, QChar c) {
    QKeyEvent press(QEvent::KeyPress, static_cast<int>(c.toUpper().unicode()), Qt::NoModifier, QString(c));
    QApplication::sendEvent(to, &press);
  };
  const auto composed = [](QWidget* to, QChar c) {
    QInputMethodEvent compose;
    compose.setCommitString(QString(c));
    QApplication::sendEvent(to, &compose);
  };
  for (const bool deadKey : {false, true}) {
    SCOPED_TRACE(deadKey ? "dead key" : "key of its own");
    SPECIES species;
    species.SetFlora();
    SpeciesPickDialog dialog(species, "Pick one", std::pair<long, int>{1, 0});
    auto* list = dialog.findChild<QTableView*>("c101");
    auto* key = dialog.findChild<QLabel*>("c1010");
    ASSERT_TRUE(list && key);
    QTest::keyClicks(list, "cr");
    (deadKey ? composed : pressed)(list, QChar(0xE9));
    EXPECT_EQ(key->text(), QString::fromUtf8("CR\u00c9-..."));
    QTest::keyClicks(list, "cap");
    EXPECT_EQ(key->text(), QString::fromUtf8("CR\u00c9-CAP"));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(key->text(), QString::fromUtf8("7 - Cr\u00e9pis capillaris"));
    species.ResetFlora();
  }
}
