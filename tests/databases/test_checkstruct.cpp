/*
 * Tests how a table's layout is compared with the dictionary and how a list of definitions is then
 * made for the table. Each test creates a DBF from a field list, opens it under an alias and
 * passes that alias to the functions, which look at the open table. CHECKSTRUCT gives a result
 * code, and ADJUSTSTRUCT takes such a code to decide which dictionary definitions to keep and
 * which to generate. The last test calls the generators directly, without a table.
 */
#include "databases/checkstruct.h"

#include <gtest/gtest.h>

#include "db_builder.h"
#include "foundation/tables/opendbase.h"
#include "foundation/tables/workspace.h"
#include "platform/table/work_area.h"
#include "temp_dir.h"

namespace {

class Structure : public ::testing::Test
{
protected:
  void TearDown() override { Workspace::instance().closeAll(); }
  // Creates a table with `fields` and opens it under `alias`.
  void openTable(const std::vector<DbfField>& fields, const std::string& alias = "hab")
  {
    // A failed ASSERT returns from this helper only, not from the test that called it.
    ASSERT_TRUE(WorkArea::create(dir.file(alias + ".dbf"), fields).isOk());
    ASSERT_TRUE(OPENDBASE(dir.file(alias + ".dbf"), alias, true, true, false, true));
  }
  TempDir dir;
};

// The first list is taken by value, so the caller's core list stays unchanged and can be used for
// the next case.
std::vector<DbfField> withFields(std::vector<DbfField> fields, const std::vector<DbfField>& more)
{
  fields.insert(fields.end(), more.begin(), more.end());
  return fields;
}

TEST_F(Structure, CheckGivesEachResultForItsLayout)
{
  const std::vector<DbfField> core = fieldsOf(testDictionary().header);
  std::vector<DbfField> changedCore = core;
  // Changes the fifth field, well within the core, where a difference makes the table alien.
  changedCore[4].length = 10;
  const DbfField extra1{"EXTRA1", 'C', 10, 0};
  const DbfField wideExtra1{"EXTRA1", 'C', 12, 0};
  const DbfField user{"USERF", 'N', 4, 0};
  struct Case
  {
    const char* what;
    std::vector<DbfField> table;
    int dictExtra;
    int expected;
  };
  // The dictionary has 36 core definitions plus dictExtra. A table of 36 fields is therefore kCore
  // against 36 definitions but alien against 40, as it lacks the last four.
  const Case cases[] = {
      {"core only, dictionary of 40", core, 4, checkstruct::kAlien},
      {"core only, dictionary of 36", core, 0, checkstruct::kCore},
      {"core and the dictionary's extra", withFields(core, {extra1}), 1, checkstruct::kExact},
      {"core, extra and a user field", withFields(core, {extra1, user}), 1, checkstruct::kExtraFields},
      {"extra field of another width", withFields(core, {wideExtra1, user}), 1, checkstruct::kLaterDiffers},
      {"a core field of another width", withFields(changedCore, {extra1}), 1, checkstruct::kAlien},
      {"35 fields", std::vector<DbfField>(core.begin(), core.end() - 1), 0, checkstruct::kAlien},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    openTable(c.table);
    EXPECT_EQ(CHECKSTRUCT("hab", testDictionary(c.dictExtra).header, checkstruct::kHeaderCore), c.expected);
    // The next case creates hab.dbf again under the same alias, so this one has to be closed
    // first.
    Workspace::instance().close("hab");
  }
  // The loop has closed its last table, so the alias is unknown here and counts as alien.
  EXPECT_EQ(CHECKSTRUCT("hab", testDictionary().header, 36), checkstruct::kAlien) << "no table open";
}

TEST_F(Structure, SpeciesTableWithoutLayerPassesWithThreeCoreFields)
{
  openTable({{"RELEVE_NR", 'N', 6, 0}, {"SPECIES_NR", 'N', 5, 0}, {"COVER_CODE", 'C', 2, 0}, {"COVER_PERC", 'N', 3, 0}},
            "abu");
  const DictGroup species = testDictionary().species;
  // The fourth field, COVER_PERC, differs from the dictionary's fourth definition. With a core of
  // 3 that is a later difference; with a core of 4 it falls within the core and the table is
  // alien.
  EXPECT_EQ(CHECKSTRUCT("abu", species, 3), checkstruct::kLaterDiffers);
  EXPECT_EQ(CHECKSTRUCT("abu", species, 4), checkstruct::kAlien);
  // The three core definitions are kept and the fourth is generated from the table's own field.
  const DictGroup used = ADJUSTSTRUCT("abu", checkstruct::kLaterDiffers, species, 3);
  ASSERT_EQ(used.size(), 4u);
  EXPECT_EQ(dict::at(used[3], dict::kFieldName).asText(), "COVER_PERC");
  EXPECT_EQ(used[3].size(), 15u) << "species definitions have 15 positions";
  EXPECT_EQ(dict::at(used[3], dict::kFileNr).asNumber(), 3);
}

TEST_F(Structure, AdjustKeepsAgreeingDefinitionsAndGeneratesTheRest)
{
  const DictGroup dict37 = testDictionary(1).header;
  const std::vector<DbfField> core = fieldsOf(testDictionary().header);
  openTable(withFields(core, {{"EXTRA1", 'C', 10, 0}, {"USERF", 'N', 6, 2}}));
  DictGroup used = ADJUSTSTRUCT("hab", checkstruct::kExtraFields, dict37, 36);
  // 36 core fields, EXTRA1 and USERF make 38, so index 36 is EXTRA1 and index 37 is USERF.
  ASSERT_EQ(used.size(), 38u);
  EXPECT_EQ(used[36], dict37[36]) << "the dictionary's own definition is kept";
  EXPECT_EQ(dict::at(used[37], dict::kFieldName).asText(), "USERF");
  // Length 6 with 2 decimals gives three digits, the point and two decimals, six characters in
  // all.
  EXPECT_EQ(dict::at(used[37], dict::kPicture).asText(), "@Z 999.99");
  Workspace::instance().close("hab");

  openTable(withFields(core, {{"EXTRA1", 'C', 12, 0}}));
  used = ADJUSTSTRUCT("hab", checkstruct::kLaterDiffers, dict37, 36);
  ASSERT_EQ(used.size(), 37u);
  EXPECT_EQ(dict::at(used[36], dict::kFieldLen).asNumber(), 12) << "generated from the table, not the dictionary";
  EXPECT_EQ(used[36].size(), 16u);

  // The same table of 37 fields is open for both calls; the result code passed in decides whether
  // 36 or 37 definitions come back.
  EXPECT_EQ(ADJUSTSTRUCT("hab", checkstruct::kCore, dict37, 36).size(), 36u);
  EXPECT_EQ(ADJUSTSTRUCT("hab", checkstruct::kExact, dict37, 36).size(), 37u);
}

TEST(ExtendDefinitions, PicturesCaptionsAndKinds)
{
  struct Case
  {
    DbfField field;
    std::string habPicture, abuPicture;
    int kind;
  };
  // A text of 37 is shown in full as 37 X's, while one of 40 gets a scrolling picture whose width
  // differs by table: 56 or 37. A date gets eight X's, and its kind is 3, as for numbers; text has
  // kind 2.
  const Case cases[] = {
      {{"USER_FLD", 'N', 6, 2}, "@Z 999.99", "@Z 999.99", 3},
      {{"COUNT", 'N', 3, 0}, "@Z 999", "@Z 999", 3},
      {{"NOTE", 'C', 40, 0}, "@S56", "@S37", 2},
      {{"NOTE", 'C', 37, 0}, "@ " + std::string(37, 'X'), "@ " + std::string(37, 'X'), 2},
      {{"SEEN", 'D', 8, 0}, "@ XXXXXXXX", "@ XXXXXXXX", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field.name + " " + std::to_string(c.field.length));
    const DictEntry hab = EXTENDHABDEF(c.field);
    const DictEntry abu = EXTENDABUDEF(c.field);
    ASSERT_EQ(hab.size(), 16u);
    ASSERT_EQ(abu.size(), 15u);
    EXPECT_EQ(dict::at(hab, dict::kFileNr).asNumber(), 2);
    EXPECT_EQ(dict::at(hab, dict::kPicture).asText(), c.habPicture);
    EXPECT_EQ(dict::at(abu, dict::kPicture).asText(), c.abuPicture);
    EXPECT_EQ(dict::at(hab, 14).asNumber(), c.kind);
    EXPECT_EQ(dict::at(hab, dict::kFieldLen).asNumber(), c.field.length);
    EXPECT_EQ(dict::at(hab, dict::kFieldDec).asNumber(), c.field.decimals);
    EXPECT_EQ(dict::at(hab, dict::kFieldList).asNumber(), 0);
    EXPECT_FALSE(dict::at(hab, dict::kMandatory).asLogical());
    // Positions 7 to 11 must hold empty text rather than no value, as asText is called on each of
    // them.
    for (int p = 7; p <= 11; ++p)
      EXPECT_EQ(dict::at(hab, p).asText(), "");
  }
  const DictEntry def = EXTENDHABDEF({"USER_FLD", 'C', 5, 0});
  // Both captions come from the field name: the first letter stays a capital, the rest becomes
  // lower case and the underscore is kept.
  EXPECT_EQ(dict::at(def, 12).asText(), "User_fld");
  EXPECT_EQ(dict::at(def, 13).asText(), "User_fld");
}

} // namespace
