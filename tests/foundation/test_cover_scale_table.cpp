/*
 * Checks the conversion of a cover scale table from pairs of fields to groups of four, and the
 * loading of popup rows into scale rows. The conversion rewrites the table under its own name, so
 * the test reopens it and inspects fields and values. A second run on the result must change
 * nothing.
 */
#include "foundation/dictionary/cover_scale_table.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "dictionary_fixture.h"
#include "platform/table/work_area.h"
#include "temp_dir.h"

namespace {

TEST(ConvertSchalen, PairLayoutBecomesTheFourFieldLayout)
{
  TempDir dir;
  std::vector<DbfField> fields = {{"SCALE", 'C', 2, 0}, {"NAME", 'C', 20, 0}, {"IDENT", 'C', 8, 0}};
  for (int n = 1; n <= 3; ++n) {
    fields.push_back({"SCH" + std::to_string(n), 'C', 2, 0});
    fields.push_back({"DEC" + std::to_string(n), 'N', 5, 1});
  }
  // After the three fixed fields the values go in pairs, so SCH2 is "1" with DEC2 10.
  writeTable(dir.file("scales.dbf"), fields, {{"03", "Londo", "L", ".1", "0.5", "1", "10", "2", "20"}});
  // An index of the old layout no longer fits the new table, so the conversion has to remove it.
  dir.write("scales.cdx", "stale");
  CONVERTSCHALEN(dir.file("scales"));
  EXPECT_FALSE(std::filesystem::exists(dir.file("scales__.dbf")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("scales.cdx")));
  TableStatus status;
  auto area = WorkArea::open(dir.file("scales.dbf"), "s", {true, true}, status);
  ASSERT_TRUE(area);
  // 160 fields are 40 groups of four, however few pairs the old table had; groups without a
  // source, such as SCH4, stay blank.
  ASSERT_EQ(area->fields().size(), 3u + 160u);
  EXPECT_EQ(area->fields()[5].name, "MIN1");
  EXPECT_EQ(area->fields()[5].type, 'N');
  area->goTop();
  EXPECT_EQ(area->getString("NAME"), "Londo               ");
  EXPECT_EQ(area->getString("SCH2"), "1 ");
  // The old DEC value becomes the MEAN of its group, while MIN, which has no source, reads as 0.
  EXPECT_DOUBLE_EQ(area->getDouble("MEAN2"), 10);
  EXPECT_DOUBLE_EQ(area->getDouble("MIN2"), 0);
  EXPECT_EQ(area->getString("SCH4"), "  ");
  // A table already in the four-field layout is left alone.
  area->close();
  const auto before = std::filesystem::last_write_time(dir.file("scales.dbf"));
  CONVERTSCHALEN(dir.file("scales"));
  // An unchanged write time shows that the file was not even rewritten with the same content.
  EXPECT_EQ(std::filesystem::last_write_time(dir.file("scales.dbf")), before);
}

TEST(ConvertSchalen, LoadedRowsKeepTextAndNumbers)
{
  const PopupList list = {{XbValue::text("01"), XbValue::text("BB"), XbValue(), XbValue::text("+ "),
                           XbValue::number(0.5)}};
  const CoverScaleList scales = coverScaleList(list);
  ASSERT_EQ(scales.size(), 1u);
  // Nil becomes an empty text, whereas the blank in "+ " is kept and the number stays a double.
  EXPECT_EQ(std::get<std::string>(scales[0][2]), "");
  EXPECT_EQ(std::get<std::string>(scales[0][3]), "+ ");
  EXPECT_EQ(std::get<double>(scales[0][4]), 0.5);
}

} // namespace
