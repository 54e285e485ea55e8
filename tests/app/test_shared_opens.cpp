// Two users on the demo database at once: the index files they share stay whole and in place.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "foundation/tables/index_def.h"
#include "foundation/tables/opendbase.h"
#include "foundation/tables/workspace.h"
#include "other_engine_open.h"
#include "platform/table/work_area.h"
#include "sample_copy.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

ino_t inodeOf(const std::string& path)
{
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A user in a process of its own, driven step by step over two pipes: each
// step runs when the test says "go" and answers whether it worked.
class OtherUser
{
public:
  using Step = std::function<bool()>;
  explicit OtherUser(std::vector<Step> steps)
  {
    int toChild[2], toParent[2];
    if (pipe(toChild) != 0 || pipe(toParent) != 0)
      return;
    m_pid = fork();
    if (m_pid == 0) {
      close(toChild[1]);
      close(toParent[0]);
      char c = 0;
      for (const Step& step : steps) {
        if (read(toChild[0], &c, 1) != 1)
          break;
        c = step() ? 'y' : 'n';
        if (write(toParent[1], &c, 1) != 1)
          break;
      }
      (void)!read(toChild[0], &c, 1);
      _exit(0);
    }
    close(toChild[0]);
    close(toParent[1]);
    m_to = toChild[1];
    m_from = toParent[0];
  }
  ~OtherUser()
  {
    if (m_pid <= 0)
      return;
    close(m_to);
    close(m_from);
    int status = 0;
    waitpid(m_pid, &status, 0);
  }
  OtherUser(const OtherUser&) = delete;
  OtherUser& operator=(const OtherUser&) = delete;

  // Runs the next step in the other process; whether it worked.
  bool next()
  {
    char c = 'g';
    return m_pid > 0 && write(m_to, &c, 1) == 1 && read(m_from, &c, 1) == 1 && c == 'y';
  }

private:
  pid_t m_pid = -1;
  int m_to = -1;
  int m_from = -1;
};

// Every record that passes a tag's condition is found in it by its key,
// and the tag holds no more keys than those.
void expectEveryKey(WorkArea& area, const std::vector<IndexDef>& defs)
{
  for (const IndexDef& def : defs) {
    SCOPED_TRACE(def.tag);
    TagBinding binding;
    char type = 0;
    int length = 0;
    std::string error;
    ASSERT_TRUE(bindTag(area, def, binding, type, length, error)) << error;
    std::vector<std::pair<std::string, uint32_t>> wanted;
    ASSERT_TRUE(area.setOrder(""));
    for (uint32_t r = 1; r <= area.recCount(); ++r) {
      ASSERT_TRUE(area.goTo(r));
      if (!binding.forCondition || binding.forCondition(area))
        wanted.emplace_back(binding.key(area), r);
    }
    ASSERT_TRUE(area.setOrder(def.tag));
    EXPECT_EQ(area.keyCount(), wanted.size());
    for (const auto& [key, recno] : wanted) {
      ASSERT_TRUE(area.seek(key));
      std::set<uint32_t> holders;
      for (; area.found() && !area.eof() && binding.key(area) == key; area.skip())
        holders.insert(area.recno());
      EXPECT_EQ(holders.count(recno), 1u) << "record " << recno << " lacks its key";
    }
  }
}

class SharedOpens : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string error;
    ASSERT_TRUE(copySampleInstallation(dir.path(), true, error)) << error;
    retryTiming() = {1, 1, 1, 1};
    table = dir.path() + "DATA/demo/qdabund";
    cdx = table + ".cdx";
    defs = releveIndexDefs("qdabund", table);
    ASSERT_TRUE(OPENDBASE(table, "abu", true, true, false, false, defs));
    Workspace::instance().close("abu");
    ASSERT_NE(inodeOf(cdx), 0u);
    ui.clear();
  }
  void TearDown() override
  {
    Workspace::instance().closeAll();
    retryTiming() = {};
  }

  TempDir dir;
  TestUi ui;
  std::string table;
  std::string cdx;
  std::vector<IndexDef> defs;
};

} // namespace

// User A opens the species table shared, changes a field that is in no key
// of record 3, commits and keeps the table open; user B then opens it. Both
// work on the one index file, which stays in place: A's later key writes
// reach the index B reads, and every key is there afterwards.
TEST_F(SharedOpens, AnEditOutsideTheKeysLeavesTheIndexToEveryUser)
{
  const ino_t before = inodeOf(cdx);
  Workspace& ws = Workspace::instance();
  OtherUser userA({
      [&] {
        if (!OPENDBASE(table, "abu", true, true, false, false, defs))
          return false;
        WorkArea* abu = ws.area("abu");
        abu->setOrder("");
        const std::string cover = abu->goTo(3).isOk() ? abu->getString("COVER_CODE") : "";
        return abu->lockRecord().isOk() && abu->putString("COVER_CODE", cover == "3 " ? "4" : "3").isOk() &&
               abu->unlock().isOk();
      },
      [&] {
        // A new species row of relevé 1 in layer 9: new keys in both tags.
        WorkArea* abu = ws.area("abu");
        return abu->appendBlank().isOk() && abu->putDouble("RELEVE_NR", 1).isOk() &&
               abu->putDouble("SPECIES_NR", 99999).isOk() && abu->putDouble("LAYER", 9).isOk() &&
               abu->putString("COVER_CODE", "1").isOk() && abu->unlock().isOk();
      },
  });
  ASSERT_TRUE(userA.next());
  ASSERT_TRUE(OPENDBASE(table, "abu", true, true, false, false, defs));
  EXPECT_EQ(inodeOf(cdx), before);
  EXPECT_TRUE(ui.texts("meter").empty());
  ASSERT_TRUE(userA.next());
  WorkArea* abu = ws.area("abu");
  ASSERT_TRUE(abu->setOrder("species_nr"));
  ASSERT_TRUE(abu->seek("999999"));
  EXPECT_TRUE(abu->found());
  expectEveryKey(*abu, defs);
  ws.close("abu");
  ASSERT_TRUE(OPENDBASE(table, "abu", true, true, false, true, defs));
  EXPECT_EQ(inodeOf(cdx), before);
  EXPECT_TRUE(ui.texts("meter").empty());
  expectEveryKey(*ws.area("abu"), defs);
}

// Another engine of the family has the table open (its lock on byte
// 0x7FFFFFFF) and has just written a record: the table is newer than its
// index. Our open takes the index as it is and never builds it anew under
// that engine, whose next keys go into the file it has open.
TEST_F(SharedOpens, AnotherEnginesOpenKeepsTheIndexInPlace)
{
  const ino_t before = inodeOf(cdx);
  OtherEngineOpen engine(table + ".dbf", false, true);
  ASSERT_TRUE(engine.granted());
  ASSERT_TRUE(RECENTER(table + ".dbf", cdx));
  ASSERT_TRUE(OPENDBASE(table, "abu", true, true, false, false, defs));
  EXPECT_EQ(inodeOf(cdx), before);
  EXPECT_TRUE(ui.texts("meter").empty());
  expectEveryKey(*Workspace::instance().area("abu"), defs);
}
