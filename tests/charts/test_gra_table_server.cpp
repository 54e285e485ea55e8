#include "charts/gra_table_server.h"

#include <gtest/gtest.h>

#include "charts/gra_column.h"
#include "foundation/tables/opendbase.h"
#include "foundation/tables/workspace.h"
#include "platform/table/work_area.h"
#include "temp_dir.h"

namespace {

class TableSource : public ::testing::Test
{
protected:
  void SetUp() override
  {
    const std::string path = dir.file("cover.dbf");
    ASSERT_TRUE(WorkArea::create(path, {{"LAYER", 'C', 10, 0}, {"COVER", 'N', 5, 1}, {"SEEN", 'D', 8, 0}}).isOk());
    TableStatus status;
    auto fill = WorkArea::open(path, "fill", {false, false}, status);
    const char* layers[] = {"Tree", "Shrub", "Herb"};
    for (int i = 0; i < 3; ++i) {
      fill->appendBlank();
      fill->putString(0, layers[i]);
      fill->putDouble(1, 10.5 * (i + 1));
      fill->putDate(2, XDate::fromYmd(2024, 6, i + 1));
    }
    fill->close();
    ASSERT_TRUE(OPENDBASE(path, "graph"));
  }
  void TearDown() override { Workspace::instance().closeAll(); }

  TempDir dir;
};

} // namespace

TEST_F(TableSource, FieldsOfTheCurrentRecord)
{
  GraTableServer source("graph");
  EXPECT_EQ(source.FCount(), 3);
  EXPECT_EQ(source.FieldName(2), "COVER");
  EXPECT_EQ(source.FieldName(4), "");
  source.GoTop();
  EXPECT_EQ(std::get<std::string>(source.FieldGet(1)).substr(0, 4), "Tree");
  EXPECT_DOUBLE_EQ(std::get<double>(source.FieldGet(2)), 10.5);
  EXPECT_EQ(std::get<XDate>(source.FieldGet(3)), XDate::fromYmd(2024, 6, 1));
  // A series reads its field of each row the way an array row is read.
  GraColumn series({}, "Cover", 0, {}, 2);
  source.GoBottom();
  EXPECT_DOUBLE_EQ(series.readValue(source), 31.5);
}

TEST_F(TableSource, NavigationStopsAtTheEnds)
{
  GraTableServer source("graph");
  EXPECT_EQ(source.RecCount(), 3);
  EXPECT_FALSE(source.GoTo(0));
  EXPECT_EQ(source.RecNo(), 1);
  EXPECT_FALSE(source.GoTo(9));
  EXPECT_EQ(source.RecNo(), 3);
  EXPECT_TRUE(source.GoTo(2));
  EXPECT_EQ(source.Skipper(5), 1);  // to the last record, not past it
  EXPECT_EQ(source.RecNo(), 3);
  EXPECT_EQ(source.Skipper(-5), -2);
  EXPECT_EQ(source.RecNo(), 1);
  EXPECT_EQ(source.Skipper(0), 0);
  // From the end of the file backwards the last record counts one.
  Workspace::instance().area("graph")->goTo(4);
  EXPECT_EQ(source.Skipper(-1), -1);
  EXPECT_EQ(source.RecNo(), 3);
  // A closed area reads as an empty source.
  Workspace::instance().close("graph");
  EXPECT_EQ(source.FCount(), 0);
  EXPECT_EQ(source.Skipper(1), 0);
  EXPECT_FALSE(source.GoTo(1));
}
