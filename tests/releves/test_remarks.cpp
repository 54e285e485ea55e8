#include "releves/remarks.h"

#include <gtest/gtest.h>

#include "foundation/tables/opendbase.h"
#include "foundation/tables/workspace.h"
#include "platform/table/work_area.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

// A text of `length` characters whose pieces are told apart by their letters.
std::string textOf(size_t length)
{
  std::string s;
  for (size_t i = 0; i < length; ++i)
    s += static_cast<char>('a' + (i / 7) % 26);
  return s;
}

class Remarks : public ::testing::Test
{
protected:
  void SetUp() override
  {
    retryTiming() = {1, 1, 1, 1};
    openDatabase(dir);
  }
  void TearDown() override
  {
    Workspace::instance().closeAll();
    retryTiming() = {};
  }

  // Header table with relevés 1 and 2, empty remarks table; both opened as hab and rem.
  static void openDatabase(const TempDir& where)
  {
    ASSERT_TRUE(WorkArea::create(where.file("qdhabita.dbf"), {{"RELEVE_NR", 'N', 6, 0}, {"REMARKS", 'C', 56, 0}}).isOk());
    ASSERT_TRUE(WorkArea::create(where.file("remarks.dbf"), {{"RELEVE_NR", 'N', 6, 0}, {"REMARKS", 'C', 25, 0}}).isOk());
    ASSERT_TRUE(OPENDBASE(where.file("qdhabita"), "hab", true, true, false, false,
                          releveIndexDefs("qdhabita", where.file("qdhabita"))));
    ASSERT_TRUE(OPENDBASE(where.file("remarks"), "rem", true, true, false, false,
                          releveIndexDefs("remarks", where.file("remarks"))));
    WorkArea* hab = Workspace::instance().area("hab");
    for (int n : {1, 2}) {
      hab->appendBlank();
      hab->putDouble("RELEVE_NR", n);
      hab->commit();
      hab->unlock();
    }
  }

  // Stores remarks as the editor does: the header field, then the continuation rows.
  void store(long releve, const std::string& text)
  {
    WorkArea* hab = Workspace::instance().area("hab");
    hab->seek("     " + std::to_string(releve));
    ASSERT_TRUE(hab->found());
    ASSERT_TRUE(hab->lockRecord().isOk());
    hab->putString("REMARKS", text);
    hab->commit();
    hab->unlock();
    SAVEREMARKS(releve, codepage::OemText::stored(text));
  }
  std::string read(long releve)
  {
    Workspace::instance().area("hab")->seek("     " + std::to_string(releve));
    return GETREMARKS();
  }
  // Live continuation rows of a relevé, and all record numbers the table holds.
  int rows(long releve)
  {
    WorkArea* rem = Workspace::instance().area("rem");
    int n = 0;
    for (rem->seek("     " + std::to_string(releve)); rem->found() && !rem->eof() &&
                                                        static_cast<long>(rem->getDouble("RELEVE_NR")) == releve;
         rem->skip())
      ++n;
    return n;
  }

  TempDir dir;
  TestUi ui;
};

} // namespace

TEST_F(Remarks, LengthsRoundTripWithTheRightNumberOfRows)
{
  struct Case
  {
    size_t length;
    int rows;
  };
  const Case cases[] = {{0, 0}, {30, 0}, {56, 0}, {57, 1}, {81, 1}, {82, 2}, {56 + 25 * 4, 4}, {2000, 78}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string text = textOf(c.length);
    store(1, text);
    EXPECT_EQ(read(1), text);
    EXPECT_EQ(rows(1), c.rows);
    EXPECT_EQ(read(2), "");  // the other relevé is untouched
  }
}

TEST_F(Remarks, RowsAreReusedInPlaceWhenTheLengthChanges)
{
  store(1, textOf(56 + 25 * 2));
  store(2, textOf(60));  // a row of another relevé in between
  WorkArea* rem = Workspace::instance().area("rem");
  const uint32_t before = rem->recCount();
  store(1, textOf(56 + 25 * 4));
  EXPECT_EQ(rem->recCount(), before + 2);  // two rewritten, two appended
  EXPECT_EQ(read(1), textOf(56 + 25 * 4));
  store(1, textOf(56 + 25 * 2 - 3));
  EXPECT_EQ(rem->recCount(), before + 2);  // shortened: rows deleted, none appended
  EXPECT_EQ(rows(1), 2);
  EXPECT_EQ(read(1), textOf(56 + 25 * 2 - 3));
  EXPECT_EQ(read(2), textOf(60));
}

TEST_F(Remarks, BlanksAtPieceBoundariesAndOemBytesSurvive)
{
  std::string text = textOf(50) + "      " + "\x81\x94\xE1 heide" + std::string(20, ' ') + "end";
  store(1, text);
  EXPECT_EQ(read(1), text);
  store(1, "  leading and trailing  ");
  EXPECT_EQ(read(1), "  leading and trailing") << "leading blanks are part of the remark";
}

TEST_F(Remarks, TheCacheServesOnlyTheSameReleveOfTheSameDatabase)
{
  store(1, textOf(90));
  store(2, textOf(70));
  Workspace::instance().area("hab")->seek("     1");
  EXPECT_EQ(GETREMARKS(true), textOf(90));
  // Changed behind the reader's back: the cached call does not see it, a plain call does.
  WorkArea* rem = Workspace::instance().area("rem");
  rem->seek("     1");
  ASSERT_TRUE(rem->lockRecord().isOk());
  rem->putString("REMARKS", std::string(25, 'z'));
  rem->commit();
  rem->unlock();
  EXPECT_EQ(GETREMARKS(true), textOf(90));
  EXPECT_EQ(GETREMARKS(), textOf(56) + std::string(25, 'z') + textOf(90).substr(81));
  // Opening or closing a database forgets the cache.
  EXPECT_EQ(GETREMARKS(true), textOf(56) + std::string(25, 'z') + textOf(90).substr(81));
  clearRemarksCache();
  rem->seek("     1");
  ASSERT_TRUE(rem->lockRecord().isOk());
  rem->putString("REMARKS", std::string(25, 'y'));
  rem->commit();
  rem->unlock();
  clearRemarksCache();
  EXPECT_EQ(GETREMARKS(true), textOf(56) + std::string(25, 'y') + textOf(90).substr(81));
  // Relevé 1 of another database is not served from the cache.
  TempDir other;
  Workspace::instance().closeAll();
  openDatabase(other);
  Workspace::instance().area("hab")->seek("     1");
  EXPECT_EQ(GETREMARKS(true), "");
}
