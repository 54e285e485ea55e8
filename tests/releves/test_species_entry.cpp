/*
 * Checks the entry of species for one relevé: Releve loads the rows of the relevé on which "hab"
 * stands, AddButton and ValidCover test what is typed, and result hands the rows to
 * writeSpeciesRows. The fixture builds a small database in a temporary directory and stands on
 * relevé 2, so that record position decides what an entry loads. A helper widens the species table
 * to try extra fields, and the last test parses typed values with no tables at all.
 */
#include "releves/species_entry.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "foundation/settings/global.h"
#include "foundation/tables/workspace.h"
#include "platform/table/work_area.h"
#include "releves/releve_editor.h"
#include "releve_fixture.h"
#include "species/flora.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

using S = std::string;

class SpeciesEntryTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    env = std::make_unique<releve_fixture::Environment>(dir.path(), 3, 3);
    // After its code and names, a scale row lists pairs of cover code and value: "1 " is 1.0, "2 "
    // is 15.0 and "+ " is 0.5. Scale 99 has no pairs.
    env->global.aCoverScales = {CoverScaleRow{S("01"), S("Three codes"), S("TC"), S("1 "), 1.0, S("2 "), 15.0,
                                              S("+ "), 0.5},
                                CoverScaleRow{S("99"), S("Numbers (< 24000)"), S("Numbers (< 24000)")}};
    flora.lIsLayer = true;
    setOFLORA(&flora);
    Workspace::instance().area("hab")->goTo(2);
  }
  void TearDown() override
  {
    // The global pointer is withdrawn before the fixture's own FLORA is destroyed.
    setOFLORA(nullptr);
    env.reset();
  }

  // Adds `field` after the species table's own fields, blank in every record,
  // and stands on relevé 2 again.
  void addSpeciesField(const DbfField& field)
  {
    // The species table must be closed before its file is replaced. An ASSERT in here leaves this
    // helper, not the test that called it.
    Workspace::instance().close("abu");
    const S table = env->folder + "qdabund.dbf";
    {
      // The inner block closes both handles before the rename below.
      TableStatus status;
      auto old = WorkArea::open(table, "old", {false, true}, status);
      std::vector<DbfField> fields = old->fields();
      fields.push_back(field);
      ASSERT_TRUE(WorkArea::create(env->folder + "wider.dbf", fields).isOk());
      auto fresh = WorkArea::open(env->folder + "wider.dbf", "wider", {false, false}, status);
      // The new field is the last one, so field i has the same place in both tables and its text
      // can be copied as it stands. The added field keeps the blank from appendBlank.
      for (old->goTop(); !old->eof(); old->skip()) {
        ASSERT_TRUE(fresh->appendBlank().isOk());
        for (size_t i = 0; i < old->fields().size(); ++i)
          fresh->putString(static_cast<int>(i), old->getString(static_cast<int>(i)));
      }
      ASSERT_TRUE(fresh->close().isOk());
    }
    std::filesystem::rename(env->folder + "wider.dbf", table);
    // The index belonged to the file just replaced, so it is removed before openTables opens the
    // new one.
    std::filesystem::remove(env->folder + "qdabund.cdx");
    ASSERT_TRUE(releve_fixture::openTables(env->folder));
    // Opening the tables again loses the record position that Releve depends on.
    Workspace::instance().area("hab")->goTo(2);
  }

  TempDir dir;
  TestUi ui;
  std::unique_ptr<releve_fixture::Environment> env;
  FLORA flora;
};

TEST_F(SpeciesEntryTest, RowsLoadWithoutAListAndDuplicatesAreRefusedPerLayer)
{
  SpeciesEntry entry;
  // With false the stored rows are loaded; with true, as in the cover test further down, the entry
  // starts empty.
  ASSERT_TRUE(entry.Releve(false));
  EXPECT_EQ(entry.caption(), "Edit species data releve 2     [Cover scale = Three codes]");
  ASSERT_EQ(entry.aSpecies.size(), 3u) << "species missing from the list still load";
  EXPECT_EQ(entry.aSpecies[0].name, "");
  EXPECT_EQ(entry.aSpecies[0].layer, "1");
  EXPECT_FALSE(entry.changed());
  // Same species in another layer is fine; the same layer is refused.
  EXPECT_TRUE(entry.AddButton(101, "a", 6, "1", {}));
  // Number 101 in layer 6 was added just above, so a different cover code does not make this a new
  // row.
  EXPECT_FALSE(entry.AddButton(101, "a", 6, "2", {}));
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Species already selected"});
  // Replacing a row does not count it as its own duplicate.
  EXPECT_TRUE(entry.AddButton(101, "a", 6, "2", {}, 3));
  // Index 3 is the row added after the three loaded ones; the last argument made AddButton
  // overwrite it, so its cover went from "1" to "2".
  EXPECT_EQ(entry.aSpecies[3].cover, "2");
  EXPECT_FALSE(entry.AddButton(500, "b", 0, "  ", {}));
  EXPECT_EQ(ui.texts("alert").back(), "Empty cover value");
  EXPECT_TRUE(entry.AddButton(500, "b", 0, "=", {}));
  // "=" is accepted as another way to type "+", and the row holds the code without padding.
  EXPECT_EQ(entry.aSpecies.back().cover, "+");
  EXPECT_TRUE(entry.changed());
  entry.aSpecies.clear();
  ASSERT_EQ(entry.result().size(), 1u);
  EXPECT_EQ(entry.result().front().number, 0) << "the row of a relevé without species";
}

// An extra number its species-table field cannot hold refuses the row with
// the field and the value.
TEST_F(SpeciesEntryTest, AnExtraNumberTheFieldCannotHoldRefusesTheRow)
{
  // The species table gets a sixth field, HEIGHT N 3,1.
  addSpeciesField({"HEIGHT", 'N', 3, 1});
  SpeciesEntry entry;
  ASSERT_TRUE(entry.Releve(false));
  const size_t rows = entry.aSpecies.size();
  // The values follow the order of the extra fields: the text is for the fifth field, the number
  // for HEIGHT. 12.5 takes four characters and the field has three, while 2.5 just fits.
  const std::vector<XbValue> wide = {XbValue::text(""), XbValue::number(12.5)};
  EXPECT_FALSE(entry.AddButton(101, "a", 6, "1", wide));
  EXPECT_EQ(ui.texts("alert"), std::vector<S>{"Value 12.5 too wide for field HEIGHT (N 3,1)"});
  // The width is tested before the row is added, so a refusal leaves the list as it was.
  EXPECT_EQ(entry.aSpecies.size(), rows);
  EXPECT_TRUE(entry.AddButton(101, "a", 6, "1", {XbValue::text(""), XbValue::number(2.5)}));
  EXPECT_EQ(entry.aSpecies.size(), rows + 1);
}

// An extra number left empty is stored empty, a typed 0 as 0, and clearing
// a stored number empties its field; an empty one loads and shows as empty.
TEST_F(SpeciesEntryTest, AnEmptyExtraNumberStaysEmptyAndClearingOneEmptiesIt)
{
  addSpeciesField({"HEIGHT", 'N', 4, 1});
  // The typed HEIGHT of species 101, 102 and 103 in two saves, and what each stores.
  const struct
  {
    const char* typed[3];
    // Stored text has the field's full width of 4: 0 becomes " 0.0" and an empty number four
    // blanks. In the second save 103 goes from 2.5 to empty.
    const char* stored[3];
  } saves[] = {{{"0", "", "2.5"}, {" 0.0", "    ", " 2.5"}}, {{"0.0", "", ""}, {" 0.0", "    ", "    "}}};
  // Built by hand with the type, width and decimals of the field added above, so parse treats the
  // text as it would for that field.
  SpeciesEntry::ExtraField height;
  height.type = 'N';
  height.width = 4;
  height.decimals = 1;
  for (const auto& save : saves) {
    SCOPED_TRACE(save.typed[2]);
    // A new entry in each round loads what the round before has stored, so the second save starts
    // from 0, empty and 2.5.
    SpeciesEntry entry;
    ASSERT_TRUE(entry.Releve(false));
    ASSERT_EQ(entry.aSpecies.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      ASSERT_EQ(entry.aSpecies[i].extra.size(), 2u);
      entry.aSpecies[i].extra[1] = height.parse(save.typed[i]);
    }
    ASSERT_TRUE(writeSpeciesRows(entry.result(), false));
    WorkArea& abu = *Workspace::instance().area("abu");
    // Without a scope the walk covers the whole table; relevé 2 and undeleted records are then
    // picked out one by one.
    abu.clearScope();
    std::vector<S> stored;
    for (abu.goTop(); !abu.eof(); abu.skip())
      if (!abu.deleted() && abu.getDouble("RELEVE_NR") == 2)
        stored.push_back(abu.getString("HEIGHT"));
    EXPECT_EQ(stored, (std::vector<S>(std::begin(save.stored), std::end(save.stored))));
  }
  SpeciesEntry entry;
  ASSERT_TRUE(entry.Releve(false));
  EXPECT_TRUE(entry.aSpecies[1].extra[1].isNil()) << "an empty number loads as no value";
}

TEST_F(SpeciesEntryTest, CoverAndDummyNameChecks)
{
  SpeciesEntry entry;
  ASSERT_TRUE(entry.Releve(true));
  EXPECT_TRUE(entry.aSpecies.empty());
  std::string cover = " = ";
  EXPECT_TRUE(entry.ValidCover(cover));
  // The argument is changed in place: blanks around the sign are dropped and the code is padded to
  // two characters.
  EXPECT_EQ(cover, "+ ");
  cover = "7";
  ui.answerChoice(1);
  EXPECT_TRUE(entry.ValidCover(cover)) << "an unknown code is chosen from the scale";
  // The answer is an index from 0 into the scale's codes, so 1 means the second code.
  EXPECT_EQ(cover, entry.oCover.aCode().at(1));
  const struct
  {
    const char* name;
    // An empty text stands for a name that is accepted.
    const char* alert;
  } cases[] = {
      {"", ""},
      {"Drosera", "The name of the dummy species must have at least two parts (genus & epitheton)"},
      {"Dr   rotundifolia", "The 'genus' name must have at least 3 characters"},
      {"Drosera  sp", "The second part of the dummy species name must have at least 3 characters"},
      {"  Drosera   nova  ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui.clear();
    // The pointer is tested for an empty text: no expected alert means the name must be valid.
    // Runs of blanks count as one separator, so "Drosera  sp" fails on its two-letter second part
    // and not on the gap.
    EXPECT_EQ(SpeciesEntry::ValidDummySpecies(c.name), !*c.alert);
    EXPECT_EQ(ui.texts("alert"), *c.alert ? std::vector<std::string>{c.alert} : std::vector<std::string>{});
  }
}

TEST_F(SpeciesEntryTest, AnUnknownScaleEndsTheEntryAndRemarksSaveAtOnce)
{
  WorkArea& hab = *Workspace::instance().area("hab");
  SpeciesEntry entry;
  ASSERT_TRUE(entry.Releve(false));
  EXPECT_TRUE(entry.RemarksSave("  caf\xe9 au lait"));
  // The text is 14 characters long with its two leading blanks, which must be kept; what follows
  // it in the field is not compared.
  EXPECT_EQ(entry.Remarks().substr(0, 14), "  caf\xe9 au lait");
  ASSERT_TRUE(hab.lockRecord().isOk());
  // Code 42 is in neither scale row of the fixture.
  hab.putString("COVERSCALE", "42");
  hab.commit();
  hab.unlock();
  // The scale is looked up when a relevé is loaded, so a second entry is needed to meet the
  // changed code.
  SpeciesEntry unknown;
  EXPECT_FALSE(unknown.Releve(false));
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Unknow cover scale [42]"});
}

} // namespace

// Values typed into the extra fields are taken as the field's type: a date
// and a logical reach the table as such instead of as text that the write skips.
TEST(SpeciesEntryExtra, TypedValuesTakeTheFieldsType)
{
  const struct
  {
    char type;
    const char* typed;
    XbValue expected;
  } cases[] = {
      {'D', "15/06/2005", XbValue::date(XDate::fromDtos("20050615"))},
      {'L', "T", XbValue::logical(true)},
      {'L', "j", XbValue::logical(true)},
      {'L', "n", XbValue::logical(false)},
      {'N', "12.5", XbValue::number(12.5)},
      {'C', "wet", XbValue::text("wet")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.type) + " " + c.typed);
    SpeciesEntry::ExtraField field;
    field.type = c.type;
    field.width = 8;
    const XbValue value = field.parse(c.typed);
    // The type is compared first, because each accessor below suits one type.
    EXPECT_EQ(value.type(), c.expected.type());
    if (c.expected.isDate())
      EXPECT_EQ(value.asDate().dtos(), c.expected.asDate().dtos());
    else if (c.expected.isNumber())
      EXPECT_DOUBLE_EQ(value.asNumber(), c.expected.asNumber());
    else if (c.expected.isLogical())
      EXPECT_EQ(value.asLogical(), c.expected.asLogical());
    else
      EXPECT_EQ(value.asText(), c.expected.asText());
  }
}
