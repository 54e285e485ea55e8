/*
 * Adds and deletes field definitions with ADDITEM and DELITEM and checks both places where they
 * must show: the file dbasedic.dbf and the dictionary held in memory. The fixture counts in
 * `reloads` how often the dictionary is loaded again, so a refused change can be told from one
 * that was carried out. Further tests cover the popup list that comes with a field, the blank
 * entries and the right to open the dialog. The parameterised test at the end adds a definition
 * with one editor and reads and edits it with the popup editor, for two column layouts.
 */
#include "databases/dictionary_editor.h"

#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "databases/modistruct.h"
#include "databases/popup_editor.h"
#include "foundation/tables/opendbase.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "popup_fixture.h"

namespace fs = std::filesystem;


TEST_F(DictionaryEditing, ADefinitionIsAddedAndDeletedWithTheDictionaryLoadedAgain)
{
  // A line is the name, a tab, the type, and then length and decimals padded on the left, so 10
  // and 0 read "  10 0" and 6 and 1 read "   6 1".
  EXPECT_EQ(dictionaryLines(), std::vector<std::string>{"EXTRA1\tC  10 0"});
  // Given in lower case; the definition is stored and found as AREA.
  DictionaryItem area = item("area", "N", 6, 1);
  area.longCaption = "Plot area (m2)";
  area.shortCaption = "Area";
  ASSERT_TRUE(ADDITEM(area));
  EXPECT_EQ(reloads, 1);
  ASSERT_NE(header("AREA"), nullptr);
  EXPECT_EQ(dict::at(*header("AREA"), dict::kCaption).asText(), "Plot area (m2)");
  // 0 means that no popup list is connected to the field.
  EXPECT_EQ(dict::at(*header("AREA"), dict::kFieldList).asNumber(), 0);
  EXPECT_EQ(dictionaryLines(), (std::vector<std::string>{"EXTRA1\tC  10 0", "AREA\tN   6 1"}));

  ui.answerNo();
  EXPECT_FALSE(DELITEM(1));
  EXPECT_NE(header("AREA"), nullptr);
  ui.answerYes();
  // The position counts from 0: EXTRA1 is 0 and the added AREA is 1.
  ASSERT_TRUE(DELITEM(1));
  EXPECT_EQ(ui.texts("yesno"), std::vector<std::string>(2, "Remove AREA (Plot area (m2)) from the dictionary ?"));
  // One reload for the addition and one for the deletion; the deletion answered with no adds none.
  EXPECT_EQ(reloads, 2);
  EXPECT_EQ(header("AREA"), nullptr);
  EXPECT_EQ(dictionaryLines(), std::vector<std::string>{"EXTRA1\tC  10 0"});
}

TEST_F(DictionaryEditing, AConnectedPopupListIsMadeWithItsDefinitions)
{
  DictionaryItem soil = item("SOIL", "C", 3, 0);
  soil.zeros = true;
  soil.popup = true;
  soil.fileName = "Soils";
  soil.fileTitle = "SOIL TYPES";
  soil.sort = 3;
  ASSERT_TRUE(ADDITEM(soil));
  ASSERT_NE(header("SOIL"), nullptr);
  // The field refers to its list by the list's array position, which is 1 as checked below, and
  // not by its file number 5.
  EXPECT_EQ(dict::at(*header("SOIL"), dict::kFieldList).asNumber(), 1);
  ASSERT_GE(env.global.aFiles.size(), 5u);
  const PopupRow& list = env.global.aFiles[4];
  EXPECT_EQ(dict::at(list, 1).asNumber(), 5);
  // The name was entered as "Soils" and is stored in lower case, behind a folder that fileName()
  // takes off.
  EXPECT_EQ(paths::fileName(dict::at(list, 2).asText()), "soils");
  EXPECT_EQ(dict::at(list, dict::kFileTitle).asText(), "SOIL TYPES");
  EXPECT_EQ(dict::at(list, dict::kFileOrder).asNumber(), 2);
  EXPECT_EQ(dict::at(list, dict::kArrayPos).asNumber(), 1);
  ASSERT_EQ(env.global.aDict.size(), 5u);
  EXPECT_EQ(env.global.aDict[4].size(), 2u) << "the list's code and description";
  TableStatus status;
  auto dic = WorkArea::open(popup + "dbasedic.dbf", "look", {true, true}, status);
  // The end of the table is tested before the name is read, and the name is trimmed because the
  // column pads it to its full width.
  for (dic->goTop(); !dic->eof() && xbase_text::trim(dic->getString("FIELD_NAME")) != "SOIL"; dic->skip())
    ;
  // The 1 in the validation is the same array position as in the field list.
  EXPECT_EQ(xbase_text::trim(dic->getString("FIELD_VALI")), "CHECK_2(1, .T.)");

  // A second field on the same file name takes that list.
  DictionaryItem other = item("SOIL2", "C", 3, 0);
  other.popup = true;
  // Differs from "Soils" only in case, so it must match the existing list: aFiles stays at 5
  // entries and SOIL2 gets list 1 as well.
  other.fileName = "SOILS";
  ASSERT_TRUE(ADDITEM(other));
  EXPECT_EQ(env.global.aFiles.size(), 5u);
  EXPECT_EQ(dict::at(*header("SOIL2"), dict::kFieldList).asNumber(), 1);
}

TEST_F(DictionaryEditing, RefusedEntriesAndARefusedLockWriteNothing)
{
  // The whole file is compared at the end, so even a record that was added and then deleted again
  // would show.
  const std::string before = TempDir::read(popup + "dbasedic.dbf");
  DictionaryItem taken = item("EXTRA1", "C", 10, 0);
  EXPECT_FALSE(ADDITEM(taken));
  DictionaryItem badFile = item("SOIL", "C", 3, 0);
  badFile.popup = true;
  badFile.fileName = "../soil";
  EXPECT_FALSE(ADDITEM(badFile));
  // Two decimals and the decimal point take up 3 positions, so a length of 3 leaves no digit
  // before the point.
  EXPECT_FALSE(ADDITEM(item("PH", "N", 3, 2)));
  EXPECT_EQ(ui.texts("alert"), (std::vector<std::string>{"Fieldname EXTRA1 already in use",
                                                         "Illegal file name (../soil)", "Field length must be > 3"}));
  ui.clear();
  {
    TableStatus status;
    auto other = WorkArea::open(popup + "dbasedic.dbf", "other", {true, false}, status);
    ASSERT_TRUE(other && other->lockFile().isOk());
    ui.answerNo();
    EXPECT_FALSE(ADDITEM(item("AREA", "N", 6, 1)));
    // DELITEM needs two answers: yes to removing the definition, then no to trying the lock again.
    // ADDITEM above asked only about the lock.
    ui.answerYes();
    ui.answerNo();
    EXPECT_FALSE(DELITEM(0));
  }
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>(2, "Unable to lock " + codepage::upper(popup + "dbasedic")));
  EXPECT_EQ(TempDir::read(popup + "dbasedic.dbf"), before);
  EXPECT_EQ(reloads, 0);
  // The editor's own area must be closed after a refused lock too.
  EXPECT_EQ(Workspace::instance().area("__dic"), nullptr);
}

TEST_F(DictionaryEditing, ClearGivesTheStartingEntriesAndTheDialogNeedsTheRight)
{
  DictionaryItem i = item("AREA", "N", 6, 1);
  i.zeros = i.popup = true;
  i.sort = 3;
  CLEAR(i);
  // Blank entries are spaces to the full width of the entry, not empty strings; the sizes below
  // check the same for the captions and file names.
  EXPECT_EQ(i.name, std::string(10, ' '));
  EXPECT_EQ(i.type, "C");
  EXPECT_EQ(i.length, 10);
  EXPECT_FALSE(i.zeros || i.popup);
  EXPECT_EQ(i.longCaption.size(), 30u);
  EXPECT_EQ(i.shortCaption.size(), 14u);
  EXPECT_EQ(i.fileName.size(), 8u);
  EXPECT_EQ(i.fileTitle.size(), 15u);
  EXPECT_EQ(i.sort, 1);

  int shown = 0;
  // The counter takes the place of the real dialog. Of the three calls only the first may reach
  // it: the second has nLevel 1, and the third has nLevel back at 0 but lVmhVersion set, so each
  // condition refuses on its own.
  dictionaryDialog() = [&shown] { ++shown; };
  MODIDICTIONARY();
  env.access.nLevel = 1;
  MODIDICTIONARY();
  env.access.nLevel = 0;
  env.global.lVmhVersion = true;
  MODIDICTIONARY();
  EXPECT_EQ(shown, 1);
}

namespace {

// Dictionary layouts that both editors must read alike: the short captions
// in FIELD_MENU at position 13 (as the sample writes them), and in FIELD_SHRT
// at position 14 behind an empty FIELD_HELP (as earlier samples wrote them).
struct DictionaryLayout
{
  // Also becomes the last part of the test's name, where GoogleTest allows only letters, digits
  // and underscores.
  const char* name;
  std::vector<DbfField> fields;
  const char* shortColumn;
};

const std::vector<DbfField> kFirstTwelve = {
    {"FILE_NR", 'N', 2, 0},     {"FIELD_NAME", 'C', 10, 0}, {"FIELD_TYPE", 'C', 1, 0},  {"FIELD_LEN", 'N', 3, 0},
    {"FIELD_DEC", 'N', 2, 0},   {"FIELD_PICT", 'C', 20, 0}, {"FIELD_DPIC", 'C', 20, 0}, {"FIELD_VALI", 'C', 80, 0},
    {"FIELD_WHEN", 'C', 60, 0}, {"FIELD_DEF", 'C', 60, 0},  {"FIELD_CALC", 'C', 60, 0}, {"FIELD_DESC", 'C', 40, 0}};
const std::vector<DbfField> kLastFour = {
    {"FIELD_LIST", 'N', 2, 0}, {"FIELD_OBLI", 'L', 1, 0}, {"FIELD_FORM", 'N', 3, 0}, {"FIELD_HIDE", 'L', 1, 0}};

// The columns in `middle` start at position 13, right behind the first twelve. Two of them put the
// last four at 15 to 18 in both layouts.
std::vector<DbfField> layout(std::vector<DbfField> middle)
{
  std::vector<DbfField> fields = kFirstTwelve;
  fields.insert(fields.end(), middle.begin(), middle.end());
  fields.insert(fields.end(), kLastFour.begin(), kLastFour.end());
  return fields;
}

// GoogleTest finds this by its name and argument type, so it has to stay in the namespace of
// DictionaryLayout.
void PrintTo(const DictionaryLayout& l, std::ostream* os) { *os << l.name; }

class ShortCaptions : public DictionaryEditing, public ::testing::WithParamInterface<DictionaryLayout>
{
};

// The popup editor's dictionary shows each definition's short caption, and a
// definition added by the dictionary editor carries its short caption there too.
TEST_P(ShortCaptions, BothEditorsUseTheSameColumn)
{
  const DictionaryLayout& l = GetParam();
  writeDictionary(l.fields, l.shortColumn);
  // The new file has to be loaded before ADDITEM, which would otherwise meet the dictionary of the
  // old layout in memory.
  env.global.reloadPopups();
  DictionaryItem area = item("AREA", "N", 6, 1);
  area.longCaption = "Plot area (m2)";
  area.shortCaption = "Area";
  ASSERT_TRUE(ADDITEM(area));
  auto editor = PopupEditor::open("Database dictionary");
  ASSERT_TRUE(editor);
  ASSERT_EQ(editor->columns()[1].caption, "Short description");
  // The editor reads its cells from the current record of this area, so moving the area here moves
  // the row that cellText() and writeCell() work on.
  WorkArea* pop = Workspace::instance().area("pop");
  std::map<std::string, std::string> shown;
  for (pop->goTop(); !pop->eof(); pop->skip())
    shown[editor->cellText(0)] = editor->cellText(1);
  EXPECT_EQ(shown["Caption EXTRA1"], "S EXTRA1");
  EXPECT_EQ(shown["Plot area (m2)"], "Area");
  // An edit of the column lands in the short caption's field.
  for (pop->goTop(); !pop->eof() && editor->cellText(0) != "Caption EXTRA1"; pop->skip()) {
  }
  ASSERT_TRUE(editor->writeCell(1, "Extra"));
  EXPECT_EQ(xbase_text::trim(pop->getString(l.shortColumn)), "Extra");
  editor->close();
  TableStatus status;
  auto dic = WorkArea::open(popup + "dbasedic.dbf", "look", {true, true}, status);
  // FIELD_HELP stands at 14 in one layout and at 13 in the other, where the first has its
  // captions. A caption written by a fixed position would land in it, so it must exist and stay
  // empty.
  ASSERT_GE(dic->fieldIndex("FIELD_HELP"), 0);
  for (dic->goTop(); !dic->eof(); dic->skip())
    EXPECT_EQ(xbase_text::trim(dic->getString("FIELD_HELP")), "") << dic->getString("FIELD_NAME");
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ShortCaptions,
    ::testing::Values(DictionaryLayout{"MenuAtThirteen", layout({{"FIELD_MENU", 'C', 14, 0}, {"FIELD_HELP", 'C', 60, 0}}),
                                       "FIELD_MENU"},
                      DictionaryLayout{"ShortAtFourteen", layout({{"FIELD_HELP", 'C', 60, 0}, {"FIELD_SHRT", 'C', 10, 0}}),
                                       "FIELD_SHRT"}),
    [](const ::testing::TestParamInfo<DictionaryLayout>& info) { return std::string(info.param.name); });

} // namespace
