/*
 * Checks the settings dialogs for species list, dictionary and map, for the delimiter and decimal
 * sign, and for the percentage bounds, along with the functions that open them. The fixture
 * registers its own GLOBAL and ACCESS, so functions called without arguments, such as
 * runDefFormat() and runPerc2Ord(), work on them and on an ini file belonging to the test. Some
 * tests build a dialog directly and read its controls. Others let the function open it and answer
 * through onModal(), then compare the values in memory with those in the ini file.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/settings/gui/define_format_dialog.h"
#include "foundation/settings/gui/define_species_list_dialog.h"
#include "foundation/settings/gui/global_dialogs.h"
#include "foundation/settings/gui/percentages_to_ordinal_dialog.h"
#include "platform/ini/ini_file.h"
#include "modal.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

// Registers the fixture's objects for one test and withdraws them in TearDown(), before the
// members are destroyed, so that no registered pointer outlives its object.
class GlobalDialogs : public ::testing::Test
{
protected:
  void SetUp() override
  {
    setOGLOBAL(&global);
    setOACCESS(&access);
  }
  void TearDown() override
  {
    setOACCESS(nullptr);
    setOGLOBAL(nullptr);
  }
  // Reads the file and not GLOBAL, so a test can tell what was stored from what is only in memory.
  // A key that was never written is expected to come back empty.
  std::string ini(const char* section, const char* key) const { return IniFile::read(access.cIniFile, section, key); }

  TempDir dir;
  TestUi ui;
  GLOBAL global;
  // Declared after dir because its initializer uses the folder's path; members are built in the
  // order of declaration.
  ACCESS access{dir.path()};
};

QStringList items(QComboBox* box)
{
  QStringList out;
  for (int i = 0; i < box->count(); ++i)
    out << box->itemText(i);
  return out;
}

TEST_F(GlobalDialogs, SpeciesListBoxesAndTheirEnabling)
{
  struct Case
  {
    std::vector<std::string> lists, dictionaries, maps;
    bool listsOn, dictionariesOn, mapsOn;
  };
  // The second case gives no choices at all: each box is then disabled, though the dictionary box
  // still holds its "Default dictionary" entry.
  const Case cases[] = {
      {{"Floraned", "Heukels"}, {"Duin"}, {"Nl"}, true, true, true},
      {{}, {}, {}, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lists.size());
    DefineSpeciesListDialog dialog("Heide", c.lists, "Heukels", c.dictionaries, c.maps);
    EXPECT_EQ(dialog.windowTitle(), "HEIDE: define species list, dbase dictionary and distribution map");
    auto* lists = child<QComboBox>(&dialog, "c101");
    auto* dictionaries = child<QComboBox>(&dialog, "c103");
    auto* maps = child<QComboBox>(&dialog, "c102");
    ASSERT_TRUE(lists && dictionaries && maps && child<QPushButton>(&dialog, "c1"));
    EXPECT_EQ(lists->isEnabled(), c.listsOn);
    EXPECT_EQ(dictionaries->isEnabled(), c.dictionariesOn);
    EXPECT_EQ(maps->isEnabled(), c.mapsOn);
    EXPECT_EQ(dictionaries->itemText(0), "Default dictionary");
    EXPECT_EQ(dictionaries->currentIndex(), 0);
    if (c.listsOn) {
      EXPECT_EQ(lists->currentText(), "Heukels");
    }
    child<QPushButton>(&dialog, "c998")->click();
  }
  // The Help button c998 is clicked once in each of the two cases, and each click asks for topic
  // 111.
  EXPECT_EQ(ui.texts("help"), std::vector<std::string>(2, "111"));
}

TEST_F(GlobalDialogs, DefFloraAsksThroughTheInstalledDialog)
{
  global.floraNames = [] { return std::vector<std::string>{"Floraned", "Heukels"}; };
  // The empty name stands for the default dictionary. It is listed as "Default dictionary" at
  // index 0, and choosing it gives the empty name back; index 2 gives "Heide".
  global.aDictDirs = {"", "Duin", "Heide"};
  global.aMaps = {"Be", "Nl"};
  // Connects the dialogs to this GLOBAL, so that DefFlora() below opens one.
  installGlobalDialogs(global);
  struct Case
  {
    int dictionary;
    const char* map;
    const char* wantDictionary;
  };
  for (const Case& c : {Case{2, "Nl", "Heide"}, Case{0, "Be", ""}}) {
    SCOPED_TRACE(c.wantDictionary);
    // The callback runs while DefFlora() is waiting, so its references to the loop's case are
    // still valid.
    onModal<DefineSpeciesListDialog>([&](DefineSpeciesListDialog* d) {
      EXPECT_EQ(items(child<QComboBox>(d, "c103")), (QStringList{"Default dictionary", "Duin", "Heide"}));
      EXPECT_EQ(child<QComboBox>(d, "c102")->currentText(), "Be") << "the first map";
      child<QComboBox>(d, "c101")->setCurrentText("Floraned");
      child<QComboBox>(d, "c103")->setCurrentIndex(c.dictionary);
      child<QComboBox>(d, "c102")->setCurrentText(c.map);
      child<QPushButton>(d, "c1")->click();
    });
    // Starting from "old" shows that the empty dictionary name of the second case was really
    // written and not just left over.
    std::string list = "Heukels", dictionary = "old", map = "old";
    ASSERT_TRUE(global.DefFlora("heide", list, dictionary, map));
    EXPECT_EQ(list, "Floraned");
    EXPECT_EQ(dictionary, c.wantDictionary);
    EXPECT_EQ(map, c.map);
  }
}

TEST_F(GlobalDialogs, FormatChoicesNeverClash)
{
  // Both values must be in the file before StoredFormat() reads them. The tab then checks c102 and
  // the decimal comma c107.
  IniFile(access.cIniFile).set("Format", "Delimiter", "\t");
  IniFile(access.cIniFile).set("Format", "Decimal", ",");
  DefineFormatDialog dialog(global.StoredFormat());
  auto checked = [&](const char* name) { return child<QRadioButton>(&dialog, name)->isChecked(); };
  EXPECT_TRUE(checked("c102") && checked("c107"));
  EXPECT_EQ(child<QRadioButton>(&dialog, "c101")->text(), "Comma");
  // Comma while "123,456" is chosen turns the decimal sign into the point ...
  child<QRadioButton>(&dialog, "c101")->click();
  EXPECT_TRUE(checked("c101") && checked("c106"));
  // ... and the comma decimal sign while the comma delimits turns the delimiter into ";".
  child<QRadioButton>(&dialog, "c107")->click();
  EXPECT_TRUE(checked("c103") && checked("c107"));
  EXPECT_EQ(dialog.format().delimiter, ";");
  // A space does not clash with the decimal comma, so this time only the delimiter changes.
  child<QRadioButton>(&dialog, "c104")->click();
  EXPECT_EQ(dialog.format().delimiter, " ");
  EXPECT_EQ(dialog.format().decimal, ",");
}

TEST_F(GlobalDialogs, FormatIsStoredOnOkOnly)
{
  // Cancel comes first, while the ini file has no delimiter yet: an empty value afterwards shows
  // that nothing was written. The second round presses OK and stores ";".
  for (const bool ok : {false, true}) {
    onModal<DefineFormatDialog>([ok](DefineFormatDialog* d) {
      child<QRadioButton>(d, "c103")->click();
      child<QPushButton>(d, ok ? "c1" : "c2")->click();
    });
    EXPECT_EQ(runDefFormat(), ok);
    EXPECT_EQ(ini("Format", "Delimiter"), ok ? ";" : "");
  }
  EXPECT_EQ(global.cDelimiter, ";");
  // The decimal sign was not touched in the dialog, yet OK stores it together with the delimiter.
  EXPECT_EQ(ini("Format", "Decimal"), ".");
}

TEST_F(GlobalDialogs, PercentageBoundsSavedOrKeptOnCancel)
{
  // Built straight from the bounds in memory, before anything is stored. The ten fields are c101
  // to c110, and c102 alone takes nine characters instead of eight.
  PercentagesToOrdinalDialog check(global.aPerc2Ord);
  for (int n = 101; n <= 110; ++n) {
    auto* edit = child<QLineEdit>(&check, ("c" + std::to_string(n)).c_str());
    ASSERT_NE(edit, nullptr) << n;
    EXPECT_EQ(edit->maxLength(), n == 102 ? 9 : 8) << n;
  }
  EXPECT_EQ(child<QLineEdit>(&check, "c101")->text(), "0.01");

  // Goes to the file only; GLOBAL still has 0.01 as its first bound. Seeing "0.50" in the dialog
  // therefore shows that runPerc2Ord() reads the stored table before opening it.
  IniFile(access.cIniFile).set("Cover", "Perc2Ord", "0.5,1,2,3,6,12,25,50,75,100");
  onModal<PercentagesToOrdinalDialog>([](PercentagesToOrdinalDialog* d) {
    EXPECT_EQ(child<QLineEdit>(d, "c101")->text(), "0.50") << "the stored table is shown";
    // A decimal comma is accepted: "99,5" becomes 99.5 in memory and "99.50" in the file, where
    // each bound gets two decimals.
    child<QLineEdit>(d, "c110")->setText("99,5");
    child<QPushButton>(d, "c1")->click();
  });
  EXPECT_TRUE(runPerc2Ord());
  EXPECT_EQ(ini("Cover", "Perc2Ord"), "0.50,1.00,2.00,3.00,6.00,12.00,25.00,50.00,75.00,99.50");

  onModal<PercentagesToOrdinalDialog>([](PercentagesToOrdinalDialog* d) {
    child<QLineEdit>(d, "c110")->setText("80");
    child<QPushButton>(d, "c2")->click();
  });
  // These values are exact in binary floating point, so comparing the vectors with == is reliable.
  const std::vector<double> saved = {0.5, 1, 2, 3, 6, 12, 25, 50, 75, 99.5};
  EXPECT_EQ(global.aPerc2Ord, saved);
  // The callback typed 80 and then pressed Cancel, so both memory and file must still end in 99.5.
  EXPECT_FALSE(runPerc2Ord());
  EXPECT_EQ(global.aPerc2Ord, saved) << "Cancel keeps the bounds later exports use";
  EXPECT_EQ(ini("Cover", "Perc2Ord"), "0.50,1.00,2.00,3.00,6.00,12.00,25.00,50.00,75.00,99.50");
}

} // namespace
