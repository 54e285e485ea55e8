/*
 * Opens real DBF tables and their CDX indexes in a temporary folder and checks when an index is
 * built, reused, rebuilt or refused, how locks lead to a retry question, and that keys computed by
 * the fast path equal those of the evaluator. A test makes its table, opens it under an alias and
 * then looks at it through the Workspace, which is shared by the whole process and so must be
 * emptied after each test. Building an index shows as a "meter" text in the TestUi; tests clear
 * the texts before the open they study and count them after it. Two tests fork a child process,
 * one to die in the middle of a commit and one to hold a lock.
 */
#include "foundation/tables/compile.h"
#include "foundation/tables/opendbase.h"

#include <filesystem>
#include <csignal>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/files/run_log.h"
#include "foundation/tables/area_context.h"
#include "foundation/tables/workspace.h"
#include "platform/codepage/codepage.h"
#include "platform/table/table_io.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_expression.h"
#include "platform/table/record_key.h"
#include "platform/xbase/xb_key_shape.h"
#include "platform/xbase/xb_value.h"
#include "other_engine_open.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace fs = std::filesystem;

namespace {

// A header table of `count` relevés numbered 10, 20, 30, ...
std::string makeHeaderTable(const TempDir& dir, const std::string& name, int count)
{
  const std::string path = dir.file(name + ".dbf");
  EXPECT_TRUE(WorkArea::create(path, {{"RELEVE_NR", 'N', 6, 0}, {"LOCALITY", 'C', 30, 0}}).isOk());
  TableStatus status;
  auto area = WorkArea::open(path, "fill", {false, false}, status);
  EXPECT_TRUE(area) << status.message();
  // Records are added from the highest number down, so record order is the reverse of key order:
  // with a count of 3, record 1 holds 30 and "Plot 3", record 3 holds 10 and "Plot 1". A test can
  // therefore tell whether an index is really in use.
  for (int i = count; i >= 1; --i) {
    area->appendBlank();
    area->putDouble("RELEVE_NR", i * 10);
    area->putString("LOCALITY", "Plot " + std::to_string(i));
  }
  area->close();
  return path;
}

// Sets a file's modification time `seconds` from now.
void touch(const std::string& path, int seconds)
{
  struct timespec times[2];
  clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec += seconds;
  // utimensat takes the access time first and the modification time second; both get the same
  // value. A negative `seconds` makes the file look older.
  times[1] = times[0];
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Every test gets its own folder and message recorder, while the Workspace and the retry timing
// are process-wide and have to be put back by TearDown.
class OpenDbase : public ::testing::Test
{
protected:
  void SetUp() override
  {
    retryTiming() = {5, 1, 5, 1};
  }
  void TearDown() override
  {
    // TearDown runs before the members are destroyed, so the tables are closed while their folder
    // still exists.
    Workspace::instance().closeAll();
    retryTiming() = {};
  }
  // Gives the tag definitions of the qdhabita table, with the index file placed beside `table`
  // under the same name.
  std::vector<IndexDef> defs(const std::string& table) { return releveIndexDefs("qdhabita", dir.file(table)); }

  TempDir dir;
  TestUi ui;
};

} // namespace

TEST_F(OpenDbase, ReadOnlyOpenBuildsAMissingIndexFirstUnderAMeter)
{
  makeHeaderTable(dir, "qdhabita", 3);
  // The file on disk is qdhabita.dbf, yet the name is passed in capitals and without extension:
  // the open has to find it even where the file system tells case apart. The index must then
  // appear under the lower-case name.
  ASSERT_TRUE(OPENDBASE(dir.file("QDHABITA"), "hab", true, true, false, true, defs("qdhabita")));
  EXPECT_TRUE(fs::exists(dir.file("qdhabita.cdx")));
  EXPECT_EQ(ui.texts("meter"), (std::vector<std::string>{"Creating index..."}));
  WorkArea* hab = Workspace::instance().area("HAB");
  ASSERT_NE(hab, nullptr);
  EXPECT_TRUE(hab->readOnly());
  EXPECT_EQ(codepage::upper(hab->order()), "RELEVE_NR");
  // The value 10 lies in the last record, so reading it right after the open shows that the tag
  // orders the table; in record order the first value would be 30.
  EXPECT_DOUBLE_EQ(hab->getDouble("RELEVE_NR"), 10);  // tag 1 active, at the top
  // The key is the number as text, right-aligned in the six characters of the field: 30 becomes
  // four blanks and "30".
  EXPECT_TRUE(hab->seek("    30").isOk());
  EXPECT_TRUE(hab->found());
  EXPECT_EQ(hab->getString("LOCALITY").substr(0, 6), "Plot 3");
  // The index just built is current: opening again builds nothing.
  Workspace::instance().close("hab");
  ASSERT_TRUE(OPENDBASE(dir.file("qdhabita"), "hab", true, true, false, false, defs("qdhabita")));
  // The count is still the 1 of the first open, because the texts were not cleared in between.
  EXPECT_EQ(ui.texts("meter").size(), 1u);
}

TEST_F(OpenDbase, EmptyTableGetsItsTagsWithoutAMeter)
{
  makeHeaderTable(dir, "qdabund", 0);
  ASSERT_TRUE(WorkArea::create(dir.file("qdabund.dbf"), {{"RELEVE_NR", 'N', 6, 0},
                                                         {"SPECIES_NR", 'N', 5, 0},
                                                         {"COVER_CODE", 'C', 2, 0},
                                                         {"LAYER", 'N', 1, 0}})
                  .isOk());
  ASSERT_TRUE(OPENDBASE(dir.file("qdabund"), "abu", true, true, false, false,
                        releveIndexDefs("qdabund", dir.file("qdabund"))));
  // With no records there is nothing to show progress for, but both tags must still be made, or
  // records added later would have no index to go into.
  EXPECT_TRUE(ui.texts("meter").empty());
  EXPECT_EQ(Workspace::instance().area("abu")->tagNames().size(), 2u);
}

// A write that changes no key writes the table only, so an index older
// than its table is current as far as anyone can tell from the times: it is
// used as it is. An index file of length 0 is built anew.
TEST_F(OpenDbase, FileTimesAloneNeverRebuildAnIndexAnEmptyOneIsRebuilt)
{
  const std::string table = makeHeaderTable(dir, "qdhabita", 2);
  ASSERT_TRUE(OPENDBASE(table, "hab", true, true, false, false, defs("qdhabita")));
  Workspace::instance().close("hab");
  ui.clear();
  touch(dir.file("qdhabita.cdx"), -5);
  // Confirms the starting point: by its time the table is now newer than its index, which the open
  // must not take as a reason to rebuild.
  EXPECT_TRUE(RECENTER(table, dir.file("qdhabita.cdx")));
  // The bytes are kept and compared after the close, so an index written again with the same
  // content size, or touched on closing, would also be noticed.
  const std::string index = TempDir::read(dir.file("qdhabita.cdx"));
  ASSERT_TRUE(OPENDBASE(table, "hab", true, true, false, false, defs("qdhabita")));
  EXPECT_TRUE(ui.texts("meter").empty());
  EXPECT_EQ(Workspace::instance().area("hab")->keyCount(), 2u);
  Workspace::instance().close("hab");
  EXPECT_EQ(TempDir::read(dir.file("qdhabita.cdx")), index);
  // An index file of length 0 is rebuilt.
  std::ofstream(dir.file("qdhabita.cdx"), std::ios::trunc).close();
  // The table is made older than the emptied index, so the times give no reason to rebuild; only
  // the length of 0 does.
  touch(table, -5);
  ASSERT_TRUE(OPENDBASE(table, "hab", true, true, false, false, defs("qdhabita")));
  EXPECT_GT(fs::file_size(dir.file("qdhabita.cdx")), 0u);
  EXPECT_EQ(ui.texts("meter").size(), 1u);
  EXPECT_EQ(Workspace::instance().area("hab")->keyCount(), 2u);
}

// An index to be built anew (left behind its table by a writer that died,
// damaged, missing or empty) is never erased or rebuilt while another
// handle, ours or another engine's, has the table open: an index behind
// its table is used as it is, the others fail the open, and the run log
// says why. Once nobody else has the table, the next open builds the index
// aside and puts it in place.
TEST_F(OpenDbase, AnIndexDueForARebuildWaitsUntilNobodyElseHasTheTable)
{
  // One way to spoil an index, and whether the table still opens with it while somebody else has
  // the table open.
  struct Case
  {
    const char* name;
    std::function<void(const std::string& cdx)> spoil;
    bool opensAsItIs;
  };
  const Case cases[] = {
      {"behind its table",
       [](const std::string& cdx) {
         // The mark of unflushed writes: the last four bytes of the directory's second header page.
         std::fstream f(cdx, std::ios::in | std::ios::out | std::ios::binary);
         // The two header pages of 512 bytes end at offset 1024, so their last four bytes start at
         // 1020. Only the mark changes; the keys stay whole, which is why this index can still be
         // used.
         f.seekp(1020);
         f.write("QDUW", 4);
       },
       true},
      {"damaged",
       [](const std::string& cdx) {
         std::string bytes = TempDir::read(cdx);
         // Every third byte is overwritten and the length stays the same, so the damage can only
         // be found by reading the content.
         for (size_t i = 0; i < bytes.size(); i += 3)
           bytes[i] = static_cast<char>(0xA5);
         std::ofstream(cdx, std::ios::binary | std::ios::trunc) << bytes;
       },
       false},
      {"missing", [](const std::string& cdx) { fs::remove(cdx); }, false},
      {"empty", [](const std::string& cdx) { std::ofstream(cdx, std::ios::trunc).close(); }, false},
  };
  const std::string table = makeHeaderTable(dir, "qdhabita", 3);
  const std::string cdx = dir.file("qdhabita.cdx");
  for (const Case& c : cases)
    for (const bool otherEngine : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (otherEngine ? ", another engine has the table" : ", our other handle has it"));
      Workspace& ws = Workspace::instance();
      // Each round starts from a newly built index, so nothing of the previous case carries over.
      fs::remove(cdx);
      ASSERT_TRUE(OPENDBASE(table, "hab", true, true, false, false, defs("qdhabita")));
      ws.close("hab");
      c.spoil(cdx);
      // In the "missing" case there is no file to compare, and the check after the open is then
      // that none was made.
      const bool existed = fs::exists(cdx);
      const std::string spoilt = existed ? TempDir::read(cdx) : std::string();
      std::unique_ptr<OtherEngineOpen> engine;
      if (otherEngine) {
        // The other engine must really have been granted the table; otherwise the open below would
        // be alone with it and would rebuild the index.
        engine = std::make_unique<OtherEngineOpen>(table, false);
        ASSERT_TRUE(engine->granted());
      } else {
        // This open passes no index definitions, so it holds the table without asking for the
        // spoilt index to be built.
        ASSERT_TRUE(OPENDBASE_(table, "other", true, true, false));
      }
      EXPECT_TRUE(TABLEINUSE(table));
      ui.clear();
      clearRunLog();
      EXPECT_EQ(OPENDBASE(table, "hab", true, true, false, false, defs("qdhabita")), c.opensAsItIs);
      EXPECT_TRUE(ui.texts("meter").empty());
      EXPECT_EQ(runLogLines().size(), 1u);
      if (!runLogLines().empty()) {
        EXPECT_NE(runLogLines()[0].find(cdx), std::string::npos) << runLogLines()[0];
      }
      if (c.opensAsItIs) {
        ASSERT_NE(ws.area("hab"), nullptr);
        EXPECT_EQ(ws.area("hab")->keyCount(), 3u);
      }
      // Closed before the comparison, so that anything written on closing would show as a changed
      // byte.
      ws.close("hab");
      EXPECT_EQ(fs::exists(cdx), existed);
      if (existed) {
        EXPECT_EQ(TempDir::read(cdx), spoilt);
      }
      // Alone with the table, the next open builds the index anew.
      engine.reset();
      // Both possible holders are released here, whichever of them this round used. The open that
      // follows is then alone with the table.
      ws.close("other");
      ui.clear();
      ASSERT_TRUE(OPENDBASE(table, "hab", true, true, false, false, defs("qdhabita")));
      EXPECT_EQ(ui.texts("meter"), (std::vector<std::string>{"Creating index..."}));
      EXPECT_EQ(ws.area("hab")->keyCount(), 3u);
      EXPECT_TRUE(ws.area("hab")->seek("    20").isOk());
      EXPECT_TRUE(ws.area("hab")->found());
      ws.close("hab");
      // The index is built under this second name and then put in place, so after a successful
      // build the name must be gone.
      EXPECT_FALSE(fs::exists(cdx + ".new"));
    }
}

TEST_F(OpenDbase, DamagedIndexIsErasedAndRebuilt)
{
  const std::string table = makeHeaderTable(dir, "qdhabita", 3);
  ASSERT_TRUE(OPENDBASE(table, "hab", true, true, false, false, defs("qdhabita")));
  Workspace::instance().close("hab");
  // Garble the index pages but keep the file newer than the table.
  std::string bytes = TempDir::read(dir.file("qdhabita.cdx"));
  for (size_t i = 0; i < bytes.size(); i += 3)
    bytes[i] = static_cast<char>(0xA5);
  dir.write("qdhabita.cdx", bytes);
  ui.clear();
  // The damage is the same as in the test above, but nobody else has the table, so the open
  // rebuilds the index instead of failing.
  ASSERT_TRUE(OPENDBASE(table, "hab", true, true, false, false, defs("qdhabita")));
  EXPECT_EQ(ui.texts("meter").size(), 1u);
  WorkArea* hab = Workspace::instance().area("hab");
  EXPECT_TRUE(hab->seek("    20").isOk());
  EXPECT_TRUE(hab->found());
  EXPECT_EQ(hab->keyCount(), 3u);
}

namespace {

// Only the child installs the function that counts, and after the fork it has its own copy of the
// variable, so the parent's stays 0.
int gWrites = 0;

// Kills the process just before its third write from now.
ssize_t killAtThirdWrite(int fd, const void* buf, size_t count, off_t offset)
{
  // SIGKILL cannot be caught, so no destructor or buffered write runs afterwards: what the first
  // two writes put in the files is all that remains.
  if (++gWrites == 3)
    ::raise(SIGKILL);
  // Writes before the third are passed on to the system, so they reach the files as in a normal
  // run.
  return systemTableIo().pwrite(fd, buf, count, offset);
}

} // namespace

// A user's program dies after the changed record reached the table but
// before its key reached the index; table and index keep one modification
// time. The next open finds the index behind its table and rebuilds it.
TEST_F(OpenDbase, IndexBehindItsTableAfterAKilledWriteIsRebuilt)
{
  const std::string table = makeHeaderTable(dir, "qdhabita", 3);
  ASSERT_TRUE(OPENDBASE(table, "hab", true, true, false, false, defs("qdhabita")));
  Workspace::instance().close("hab");
  // The parent has closed the table before it forks, so the child opens it with handles of its own
  // and shares none with the parent.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    bool ok = OPENDBASE(table, "hab", true, true, false, false, defs("qdhabita"));
    WorkArea* hab = Workspace::instance().area("hab");
    // The child collects results in `ok` instead of using ASSERT, which would return from the test
    // body and let the child go on as a second test run.
    ok = ok && hab->appendBlank().isOk() && hab->putDouble("RELEVE_NR", 40).isOk();
    // Installed only after the record has been appended and filled, so the count of three starts
    // with the writes of the commit.
    tableIo().pwrite = killAtThirdWrite;
    if (ok)
      hab->commit();
    // Reached only if the preparation failed or the commit made fewer than three writes. _exit
    // skips the destructors, so the child does not clean up the folder the parent still needs, and
    // the signal check below then fails.
    _exit(3);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  ui.clear();
  ASSERT_TRUE(OPENDBASE(table, "hab", true, true, false, false, defs("qdhabita")));
  EXPECT_EQ(ui.texts("meter"), (std::vector<std::string>{"Creating index..."}));
  WorkArea* hab = Workspace::instance().area("hab");
  // Three old records and the one the child added: the rebuild takes its keys from the table,
  // where the new record had arrived.
  EXPECT_EQ(hab->keyCount(), 4u);
  EXPECT_TRUE(hab->seek("    40").isOk());
  EXPECT_TRUE(hab->found());
}

TEST_F(OpenDbase, MissingTableAndEmptyNameFail)
{
  EXPECT_FALSE(OPENDBASE("", "x"));
  EXPECT_FALSE(OPENDBASE(dir.file("nothing"), "x"));
  // Both failures are silent; telling the user is left to the caller.
  EXPECT_TRUE(ui.shown().empty());
}

TEST_F(OpenDbase, ExclusiveOpenFailsWhileAnotherHandleHasTheTable)
{
  const std::string table = makeHeaderTable(dir, "qdhabita", 1);
  // With only two arguments the table is opened shared, as the shared second open below succeeds.
  // A single other handle, even one in this process, is enough to refuse the exclusive open.
  ASSERT_TRUE(OPENDBASE(table, "first"));
  EXPECT_FALSE(OPENDBASE_(table, "second", true, false, false));
  EXPECT_TRUE(OPENDBASE_(table, "second", true, true, false));
}

TEST_F(OpenDbase, AnExclusiveOpenRemovesACrashedPacksCopyASharedOneLeavesIt)
{
  const std::string table = makeHeaderTable(dir, "qdhabita", 1);
  const std::string leftover = dir.write("qdhabita.pk$", "half a packed copy");
  ASSERT_TRUE(OPENDBASE(table, "hab", true, true));
  EXPECT_TRUE(fs::exists(leftover)) << "another process may be packing";
  // The alias "hab" is still open from above. Its shared handle has to be given up first, or it
  // would block this exclusive open.
  ASSERT_TRUE(OPENDBASE(table, "hab", true, false));
  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_TRUE(fs::exists(dir.file("qdhabita.dbf")));
}

TEST_F(OpenDbase, NetlockRecordLocksAndTheNetworkErrorQuestion)
{
  const std::string table = makeHeaderTable(dir, "qdhabita", 3);
  ASSERT_TRUE(OPENDBASE(table, "other"));
  // Opening selects the new area, so the NETLOCK calls below work on "hab" until "other" is
  // selected.
  ASSERT_TRUE(OPENDBASE(table, "hab"));
  WorkArea* hab = Workspace::instance().area("hab");
  // Mode 1 with release false keeps the lock on the first record.
  hab->goTo(1);
  ASSERT_TRUE(NETLOCK(1));
  hab->goTo(2);
  ASSERT_TRUE(NETLOCK(1, false));
  EXPECT_TRUE(hab->isLocked(1));
  EXPECT_TRUE(hab->isLocked(2));
  // Another handle cannot take record 2: it retries, then asks.
  Workspace::instance().select("other");
  Workspace::instance().current()->goTo(2);
  // Two answers are queued: Yes starts another round of tries and No ends it, which makes exactly
  // two questions.
  ui.answerYes();
  ui.answerNo();
  EXPECT_FALSE(NETLOCK(1));
  EXPECT_EQ(ui.texts("yesno"), (std::vector<std::string>(2, "Can not lock record. Retry ?")));
  EXPECT_EQ(ui.shown().back().title, "Network error");
  ui.answerNo();
  // Mode 2 asks for the whole file, and that fails as long as another handle holds even single
  // records; here "hab" still holds 1 and 2.
  EXPECT_FALSE(NETLOCK(2));
  EXPECT_EQ(ui.texts("yesno").back(), "Can not lock file. Retry ?");
  // Once released, the lock is taken without a question.
  hab->unlock();
  EXPECT_TRUE(NETLOCK(2));
  // Mode 3 appends one record.
  const uint32_t before = Workspace::instance().current()->recCount();
  EXPECT_TRUE(NETLOCK(3));
  EXPECT_EQ(Workspace::instance().current()->recCount(), before + 1);
}

TEST_F(OpenDbase, LockHeldByAnotherProcessLeadsToTheQuestion)
{
  const std::string table = makeHeaderTable(dir, "qdhabita", 3);
  // Two pipes keep the processes in step: on `ready` the child reports that it holds the lock, on
  // `done` the parent lets it go.
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  // The fork comes before the parent opens the table, so the two processes have no handle in
  // common and the lock really belongs to somebody else.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TableStatus status;
    auto area = WorkArea::open(table, "other", {true, false}, status);
    // The whole && chain is the condition, so "y" is sent only if the table was opened, record 2
    // reached and its lock taken. The read after it blocks and thereby keeps the lock held.
    char byte = area && area->goTo(2).isOk() && area->lockRecord().isOk() ? 'y' : 'n';
    (void)!write(ready[1], &byte, 1);
    (void)!read(done[0], &byte, 1);
    // Ends the child without destructors, so that it does not remove the parent's folder; the lock
    // goes with the process.
    _exit(0);
  }
  char byte = 0;
  // Waits for the child's answer; without it the parent might try record 2 before it is locked.
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  ASSERT_TRUE(OPENDBASE(table, "hab"));
  Workspace::instance().area("hab")->goTo(2);
  ui.answerNo();
  EXPECT_FALSE(NETLOCK(1));
  EXPECT_EQ(ui.texts("yesno"), (std::vector<std::string>{"Can not lock record. Retry ?"}));
  Workspace::instance().area("hab")->goTo(3);
  EXPECT_TRUE(NETLOCK(1));  // another record is free
  (void)!write(done[1], "x", 1);
  int status = 0;
  waitpid(child, &status, 0);
}

TEST_F(OpenDbase, IndexDefinitionArrayFormAndSecondDatabase)
{
  const IndexDef def{"species_nr", "str(species_nr, 5) + str(layer, 1)", "/db/qdabund", "! Deleted()", true, false};
  // A definition passes through the array form and back, and each of its six fields must arrive in
  // its own place. `unique` is true and `descending` false, so mixing up the two would show.
  const IndexDef back = IndexDef::fromArray(def.toArray());
  EXPECT_EQ(back.tag, def.tag);
  EXPECT_EQ(back.key, def.key);
  EXPECT_EQ(back.bag, def.bag);
  EXPECT_EQ(back.condition, def.condition);
  EXPECT_TRUE(back.unique);
  EXPECT_FALSE(back.descending);
  // The array has only two elements and the second is never set, so the definition must take
  // missing or empty elements as blank instead of reading past the end.
  XbValue shortArray = XbValue::newArray(2);
  (*shortArray.asArray())[0] = XbValue::text("t");
  EXPECT_EQ(IndexDef::fromArray(shortArray).tag, "t");
  EXPECT_TRUE(IndexDef::fromArray(shortArray).condition.empty());

  makeHeaderTable(dir, "qdhabita", 2);
  ASSERT_TRUE(WorkArea::create(dir.file("qdabund.dbf"), {{"RELEVE_NR", 'N', 6, 0},
                                                         {"SPECIES_NR", 'N', 5, 0},
                                                         {"LAYER", 'N', 1, 0}})
                  .isOk());
  ASSERT_TRUE(WorkArea::create(dir.file("remarks.dbf"), {{"RELEVE_NR", 'N', 6, 0}, {"REMARKS", 'C', 80, 0}}).isOk());
  std::string message;
  // The admin table does not exist yet, so the call fails and says which table was the reason. The
  // tables opened before it stay open under their aliases with an underscore, as the next two
  // checks show.
  EXPECT_FALSE(OPENSECOND(dir.path(), true, true, message));
  EXPECT_EQ(message, "Unable to open Admin table");
  EXPECT_TRUE(Workspace::instance().used("_hab"));
  EXPECT_TRUE(Workspace::instance().used("_rem"));
  ASSERT_TRUE(WorkArea::create(dir.file("QdAdmin.dbf"), {{"RELEVE_NR", 'N', 6, 0}}).isOk());
  message.clear();
  // Called again while the tables of the failed attempt are still open: it has to cope with that
  // and go on to the admin table, whose file name has mixed case.
  EXPECT_TRUE(OPENSECOND(dir.path(), true, true, message));
  EXPECT_TRUE(Workspace::instance().used("_admin01"));
  // With just the four tables made above in the folder, this open has to fail.
  EXPECT_FALSE(OPENASSOCIA(dir.path()));
}

TEST_F(OpenDbase, CompiledTextsReadTheSelectedAreaAndRefuseUnknownFunctions)
{
  const std::string table = makeHeaderTable(dir, "qdhabita", 3);
  ASSERT_TRUE(OPENDBASE(table, "hab"));
  const XbExpression key = COMPILE("str(releve_nr, 6) + '|' + trim(locality)");
  ASSERT_TRUE(key.isValid()) << key.error();
  // The expression was compiled before this move. It reads the fields only when its value is
  // taken, so it gives record 1, which holds 30 and "Plot 3".
  Workspace::instance().area("hab")->goTo(1);
  EXPECT_EQ(key.value().asText(), "    30|Plot 3");
  // An unknown function is refused when the text is compiled, with its name in the error, and not
  // only when a value is asked for.
  const XbExpression bad = COMPILE("FERASE('x')");
  EXPECT_FALSE(bad.isValid());
  EXPECT_NE(bad.error().find("FERASE"), std::string::npos);
}

// Keys of the common shapes are computed without the evaluator; they must be
// the evaluator's bytes for every record, rounding, overflow stars, blank
// fields and dates and letters above 127 included, both for the current
// record and in a tag build that computes them from blocks of records.
// Other texts keep the evaluator.
TEST_F(OpenDbase, CompiledKeyShapesGiveTheEvaluatorsBytes)
{
  const std::string path = dir.file("shapes.dbf");
  ASSERT_TRUE(WorkArea::create(path, {{"CODE", 'C', 10, 0}, {"NAME", 'C', 20, 0}, {"N1", 'N', 8, 0},
                                      {"N2", 'N', 7, 2}, {"D", 'D', 8, 0}, {"F", 'L', 1, 0}, {"N3", 'N', 12, 4}})
                  .isOk());
  TableStatus status;
  auto area = WorkArea::open(path, "shapes", {false, false}, status);
  ASSERT_TRUE(area) << status.message();
  // One record of test values. With `blankNumbers` set, the numeric fields stay as appended, blank
  // rather than 0, which STR has to treat in the evaluator's way.
  struct Row
  {
    const char* code;
    const char* name;  // table text (code page 850)
    double n1;
    double n2;
    XDate d;
    double n3;
    bool blankNumbers = false;
  };
  // The values lie at the edges: numbers halfway between two roundings, small negatives that round
  // to zero, 99999999 that just fills the eight characters of N1, 123456789012 that does not fit
  // them, an empty date, and letters above 127 that UPPER has to change by code page.
  const Row rows[] = {{"a1", "achillea \x82t\x87", 12, -0.125, XDate::fromYmd(2024, 2, 29), 0.00005},
                      {"", "", -24, 2.5, XDate(), -0.00005},
                      {"zz", "\x90\x9A\xE1 mixed Case", 99999999, 9999.995, XDate::fromYmd(1900, 1, 1), 1234567.12345},
                      {"b", "  lead", -1234567, -0.005, XDate::fromYmd(2099, 12, 31), -9999999.99995},
                      {"\x81" "ber", "\x81\xA4\x8A\x85\x94\xA0 \xB5\x99\x9A", 0.5, -999.995, XDate::fromYmd(1999, 12, 31), 2.5},
                      {"blank", "numbers", 0, 0, XDate::fromYmd(2000, 1, 1), 0, true},
                      {"neg", "-0", -0.4, -0.004, XDate::fromYmd(1, 1, 1), -0.00004},
                      {"big", "x", 123456789012.0, 1e9, XDate::fromYmd(2024, 1, 1), 1e12}};
  for (const Row& r : rows) {
    ASSERT_TRUE(area->appendBlank().isOk());
    area->putString("CODE", r.code);
    area->putString("NAME", r.name);
    if (!r.blankNumbers) {
      area->putDouble("N1", r.n1);
      area->putDouble("N2", r.n2);
      area->putDouble("N3", r.n3);
    }
    area->putDate("D", r.d);
  }
  ASSERT_TRUE(area->commit().isOk());
  // Enough copies of the rows for the build to compute keys on several threads.
  const char* const kFields[] = {"CODE", "NAME", "N1", "N2", "D", "N3"};
  std::vector<std::vector<std::string>> stored;
  // The fields are read back as text and later written as text, so each copy gets the same field
  // content, blanks and overflow included, without the numbers being rounded a second time.
  for (uint32_t r = 1; r <= std::size(rows); ++r) {
    ASSERT_TRUE(area->goTo(r).isOk());
    stored.emplace_back();
    for (const char* field : kFields)
      stored.back().push_back(area->getString(field));
  }
  // Eight rows copied 2000 times give 16000 more records, 16008 in all.
  for (int copy = 0; copy < 2000; ++copy)
    for (const std::vector<std::string>& values : stored) {
      ASSERT_TRUE(area->appendBlank().isOk());
      for (size_t f = 0; f < std::size(kFields); ++f)
        area->putString(kFields[f], values[f]);
    }
  ASSERT_TRUE(area->commit().isOk());
  ASSERT_TRUE(area->goTo(3).isOk());
  // One deleted record gives the !DELETED() condition something to leave out. It stays in the
  // table and keeps its number, so the loops below still visit it.
  ASSERT_TRUE(area->deleteRecord().isOk());
  // Texts with whether they get a fast form. The limits are tested on both sides: 15 decimals are
  // accepted and 16 are not, while a width of 0 or one that is a field goes to the evaluator. So
  // do other functions, constants, a bare number and DTOS of a character field.
  const struct
  {
    const char* text;
    bool compiled;
  } cases[] = {{"CODE", true},
               {"UPPER(NAME)+STR(N1,8)", true},
               {"upper( name ) + str(n1, 4)", true},
               {"Str(N2) + Str(N2, 5) + STR(N2, 9, 3)", true},
               {"DTOS(D)+CODE", true},
               {"STR(N1, 3, 1)", true},
               {"STR(N3) + STR(N3, 20, 6) + STR(N3, 6, 4) + STR(N3, 1)", true},
               {"STR(N2, 10, 15) + STR(N1, 25, 2)", true},
               {"UPPER(CODE) + NAME + DTOS(D) + STR(N2, 7, 1)", true},
               {"LOWER(NAME)", false},
               {"LEFT(NAME, 3)", false},
               {"CODE + 'x'", false},
               {"STR(N1, N1)", false},
               {"STR(N1, 0)", false},
               {"STR(N1, 5, 16)", false},
               {"N1", false},
               {"DTOS(CODE)", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(XbKeyShape::compile(c.text, *area) != nullptr, c.compiled);
    TagBinding binding;
    char type = 0;
    int length = 0;
    std::string error;
    // Every other case keeps the records not deleted only.
    const bool live = (&c - cases) % 2 == 1;
    // The binding provides the key and condition functions along with the type and length of the
    // key. It must succeed for the texts without a fast form too, since those are still valid
    // index keys.
    ASSERT_TRUE(bindTag(*area, {"T", c.text, "", live ? "!DELETED()" : ""}, binding, type, length, error)) << error;
    EXPECT_EQ(RecordKey::isNotDeleted(binding.forCondition), live);
    EXPECT_EQ(RecordKey::of(binding.key) != nullptr, c.compiled);
    // The evaluator is set up separately on the same area, so the expected keys do not come from
    // the code being tested.
    AreaContext context(area.get());
    XbCompileOptions options;
    options.context = &context;
    const XbExpression evaluator = XbExpression::compile(c.text, options);
    ASSERT_TRUE(evaluator.isValid()) << evaluator.error();
    std::vector<std::pair<std::string, uint32_t>> want;
    for (uint32_t r = 1; r <= area->recCount(); ++r) {
      ASSERT_TRUE(area->goTo(r).isOk());
      const XbValue v = evaluator.value();
      // The value is turned into index bytes according to the key type: text with the tag's
      // length, and numbers in their own form, with 0 for a value that is no number.
      const std::string key = type == 'C' ? cdxCharKey(v.asText(), length) : cdxNumberKey(v.isNumber() ? v.asNumber() : 0.0);
      // The direct comparison covers only the eight original records; the copies hold the same
      // texts and are covered by the comparison with the built index.
      if (r <= std::size(rows)) {
        EXPECT_EQ(binding.key(*area), key) << "record " << r;
      }
      if (!live || !area->deleted())
        want.emplace_back(key, r);
    }
    // The build's keys, read back in index order.
    CdxTagDef def;
    def.name = "T";
    def.keyExpr = c.text;
    def.keyType = type;
    def.keyLength = length;
    def.forExpr = live ? "!DELETED()" : "";
    // The functions go to the build as they were bound, so a tag with a fast form is built through
    // it and the others through the evaluator.
    ASSERT_TRUE(area->createTag(dir.file("shapes.cdx"), def, binding.key, binding.forCondition).isOk());
    ASSERT_TRUE(area->setOrder("T").isOk());
    std::vector<std::pair<std::string, uint32_t>> built;
    for (area->goTop(); !area->eof(); area->skip())
      built.emplace_back(binding.key(*area), area->recno());
    // Pairs sort by key first and then by record number, which is how records with equal keys are
    // expected to follow each other in the index. std::string compares its bytes as unsigned, so
    // letters above 127 come after the plain ones.
    std::sort(want.begin(), want.end());
    EXPECT_EQ(built.size(), want.size());
    EXPECT_TRUE(built == want);
    // Back to record order, so that tag T is not the active order when the next round builds it
    // again in the same file.
    ASSERT_TRUE(area->setOrder("").isOk());
  }
  // "! Deleted()" in its forms is read straight from the record.
  for (const char* text : {"! Deleted()", "!DELETED()", ".NOT. deleted ( )"})
    EXPECT_TRUE(XbKeyShape::isNotDeleted(text)) << text;
  // The fast test looks only at the deletion mark, so a condition with a further part must be
  // refused: for "! Deleted() .AND. F" the field F would be ignored.
  for (const char* text : {"Deleted()", "! Deleted() .AND. F", "!F"})
    EXPECT_FALSE(XbKeyShape::isNotDeleted(text)) << text;
}
