#pragma once
// A work area: one open table under an alias, with its record buffer, index order, scope, filter, relations and locks.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/table/cdx_index.h"
#include "platform/table/dbf_file.h"
#include "platform/table/table_status.h"
#include "platform/table/xdate.h"

class FptFile;
class LockManager;
class RecordKey;
class TagSet;
class WorkArea;

// Callbacks that stand for an index's key and FOR expressions. The key gives
// the key bytes of the area's current record (build them with cdxCharKey,
// cdxNumberKey or cdxDateKey); the FOR condition says whether the record
// belongs in the tag (none: every record does).
using AreaKey = std::function<std::string(WorkArea&)>;
using AreaCondition = std::function<bool(WorkArea&)>;
// Progress of a long run: records done of total; returning false cancels.
using AreaProgress = std::function<bool(uint32_t done, uint32_t total)>;

struct OpenOptions
{
  bool shared = true;     // false: exclusive, no other handle may open the table
  bool readOnly = false;
};

// The callbacks of one tag of an index file, matched to the tag by name.
struct TagBinding
{
  std::string tag;
  AreaKey key;
  AreaCondition forCondition;
  // The key's type ('C', 'N' or 'D') as its expression gives it; 0 leaves
  // the file's guess (files do not record whether an 8-byte key is text).
  char keyType = 0;
};

// One tag for a build: its definition with the callbacks of its key and FOR condition.
struct TagRequest
{
  CdxTagDef def;
  AreaKey key;
  AreaCondition forCondition;
};

// A field given by position (0-based) or by name (any case).
class FieldRef
{
public:
  FieldRef(int index) : m_index(index) {}
  FieldRef(std::string_view name) : m_name(name) {}
  FieldRef(const char* name) : m_name(name) {}
  FieldRef(const std::string& name) : m_name(name) {}
  int resolve(const DbfFile& dbf) const { return m_index >= 0 ? m_index : dbf.fieldIndex(m_name); }

private:
  int m_index = -1;
  std::string_view m_name;
};

// Every call that can fail returns a TableStatus whose message names the file
// and the fault; the navigation state (recno, eof, bof, found) is valid after
// any call. Conventions, as in xBase:
// - Records are numbered from 1. Past the last record the area stands on the
//   "phantom" record recCount() + 1, a blank record with eof() true.
// - Moving the record pointer commits a changed record first.
// - With an active order, navigation follows the tag (and its scope);
//   otherwise it follows record numbers. Hidden deleted records and records the
//   filter refuses are stepped over by goTop, goBottom, skip and seek (not by goTo).
// - Shared tables: a write needs the record lock (or the file lock); appendBlank
//   locks its new record itself. Each commit and unlock goes to the file at once.
//   goTop, goBottom, goTo and seek read the record count and the index pages
//   again, so they see other handles' appends; skip does not. Appends and index
//   changes hold the header lock for a moment (retried for up to 0.1 s, then
//   Locked).
// - Exclusive tables gather appends in memory and write them at flush, unlock
//   or close; reads come from a mapping of the file.
// - After a crash the table holds whole records only: a record is written
//   before the count that includes it.
class WorkArea
{
public:
  // Creates an empty table, with an empty .fpt beside it when it has memo fields.
  static TableStatus create(const std::string& path, const std::vector<DbfField>& fields);
  // Opens a table; its file name is found without regard to case. A rebuild
  // of the table that a crash interrupted is first finished or undone. A shared
  // open fails with InUse while another handle holds the table exclusively,
  // and an exclusive open fails with InUse while any other handle has it open;
  // handles of other engines of the family count, as they count ours.
  static std::unique_ptr<WorkArea> open(const std::string& path, const std::string& alias,
                                        const OpenOptions& options, TableStatus& status);
  ~WorkArea();
  WorkArea(const WorkArea&) = delete;
  WorkArea& operator=(const WorkArea&) = delete;

  // Commits, writes everything gathered, releases locks, erases temporary indexes.
  TableStatus close();
  const std::string& alias() const { return m_alias; }
  const std::string& path() const;
  bool shared() const { return m_options.shared; }
  bool readOnly() const { return m_options.readOnly; }
  // Modification time of a file in nanoseconds (0 when missing): an index
  // older than its table is stale.
  static int64_t modifiedNs(const std::string& path);

  // Structure.
  const std::vector<DbfField>& fields() const;
  int fieldIndex(std::string_view name) const;  // -1 when missing
  // The code page the table's header declares for its text (850, 1252, ...;
  // 0 when it declares none). Field values come as the file holds them: a
  // reader of another program's table decodes them with
  // codepage::tableTextToAnsi.
  int codePage() const;
  // Creates an empty table with this table's fields.
  TableStatus copyStructure(const std::string& path) const;

  // Settings.
  void setHideDeleted(bool hide) { m_hideDeleted = hide; }
  void setFilter(AreaCondition filter) { m_filter = std::move(filter); }
  // Whether moves may step over records of the table: a filter is set, or
  // deleted records are hidden and the table holds one (its deletion marks
  // are read to tell). A table that cannot be read counts as hiding some.
  bool hidesRecords();

  // Navigation.
  TableStatus goTop();
  TableStatus goBottom();
  TableStatus skip(long count = 1);
  TableStatus goTo(uint32_t recno);
  // Seeks `key` in the active order (a shorter key matches as a prefix).
  // found() tells whether it was found. Not found: a soft seek stands on the
  // next key (eof when none), otherwise the area is at eof. `last` stands on
  // the last matching key instead of the first.
  TableStatus seek(std::string_view key, bool soft = false, bool last = false);
  bool eof() const { return m_eof; }
  bool bof() const { return m_bof; }
  bool found() const { return m_found; }
  uint32_t recno() const { return m_recno; }
  uint32_t recCount() const;
  bool deleted() const { return !m_record.empty() && m_record[0] == DbfFile::kDeleted; }

  // Indexes. openIndex attaches an existing index file; every binding must
  // name a tag in it. A file marked as behind its table (a writer died
  // between the record and its keys) gives Corrupt, so that it is built
  // anew; with `acceptBehind` it is attached as it is and keeps its mark,
  // for a handle that may not rebuild it while others have it open. createTag builds a tag from every record that passes its
  // FOR condition into the index file `cdxPath` (created when missing) and
  // keeps it open. createTags builds several tags into one file with a
  // single pass over the records. createTempTag builds a tag into a new file
  // in `tempFolder`, erased at close. None changes the active order.
  TableStatus openIndex(const std::string& cdxPath, const std::vector<TagBinding>& tags, bool acceptBehind = false);
  TableStatus createTag(const std::string& cdxPath, const CdxTagDef& def, AreaKey key,
                        AreaCondition forCondition = {}, AreaProgress progress = {});
  TableStatus createTags(const std::string& cdxPath, std::vector<TagRequest> tags, AreaProgress progress = {});
  TableStatus createTempTag(const std::string& tempFolder, const CdxTagDef& def, AreaKey key,
                            AreaCondition forCondition = {});
  void closeIndexes();
  std::vector<std::string> tagNames() const;
  // Makes a tag the active order (found without regard to case); an empty
  // name gives record-number order. The record pointer stays.
  TableStatus setOrder(std::string_view tag);
  std::string order() const;  // empty in record-number order
  // Limits the active order to keys from `top` to `bottom` (prefix compare);
  // nullopt leaves that end open.
  void setScope(std::optional<std::string> top, std::optional<std::string> bottom);
  void clearScope() { setScope(std::nullopt, std::nullopt); }
  // Keys in the active order and scope, and the position of the current record
  // among them ("k of n"); record count and number in record-number order.
  uint32_t keyCount();
  uint32_t keyPosition();
  // Gives each key of the active order that starts with `prefix` to `visit`,
  // in index order, from the index alone: no record is read and the record
  // pointer stays. The scope and filter are not applied.
  TableStatus scanKeys(std::string_view prefix, const std::function<void(std::string_view key)>& visit);
  TableStatus goToKeyPosition(uint32_t position);

  // After every move of this area the child seeks the key computed here.
  void setRelation(WorkArea& child, AreaKey key);
  void clearRelations();
  void clearRelationsTo(const WorkArea& child);

  // Record buffer. Getters read the current record (blank at eof): getString
  // gives the stored bytes of any field (padded); getDouble reads N, F and the
  // number in a C field; getDate reads D; getBool reads L.
  std::string getString(FieldRef field) const;
  double getDouble(FieldRef field) const;
  XDate getDate(FieldRef field) const;
  bool getBool(FieldRef field) const;
  TableStatus getMemo(FieldRef field, std::string& text) const;
  // A field holding only blanks: an empty number or date holds no value,
  // though getDouble reads it as 0. True for a field the table lacks.
  bool isBlank(FieldRef field) const;
  // A number or date field holding only blanks: it holds no value (shown
  // empty, copied as empty, never 0). False for a field the table lacks.
  bool holdsNoValue(FieldRef field) const;
  // The key `key` gives for the current record.
  std::string keyOf(const RecordKey& key) const;
  // Setters change the buffer; commit (or a move) writes it. putString takes a
  // field's text form for any type (C padded or cut, N and F read as a number,
  // a blank text leaving them blank, D as yyyymmdd, L as T/F/Y/N); putDouble fills N and F. A number too wide
  // for its field is refused (TooWide, the message naming field and value)
  // and the field keeps what it held.
  TableStatus putString(FieldRef field, std::string_view text);
  TableStatus putDouble(FieldRef field, double value);
  TableStatus putDate(FieldRef field, const XDate& date);
  TableStatus putBool(FieldRef field, bool value);
  TableStatus putMemo(FieldRef field, std::string_view text);
  // Fills a field of any type but memo with blanks, as BLANK leaves it (an empty number or date).
  TableStatus putBlank(FieldRef field);
  // Adds a blank record and stands on it (locked, in a shared table).
  TableStatus appendBlank();
  TableStatus deleteRecord();
  TableStatus recall();
  TableStatus commit();
  // Writes gathered appends and index pages.
  TableStatus flush();
  // Exclusive only. Pack keeps the records not deleted and the memos they
  // point at (the table and its memo file built aside, then swapped in
  // together) and rebuilds the open tags; zap removes every record.
  TableStatus pack();
  TableStatus zap();
  // A bulk update of a table this handle holds alone (opened exclusively, or
  // under its file lock): until endBulk a commit writes the record only, and
  // endBulk rebuilds every open tag in one pass. The index files carry the
  // mark of unflushed writes throughout, so after a crash in between the
  // next open rebuilds them; a shared table also keeps its index locked, so
  // other handles wait rather than read keys that no longer match. Meanwhile
  // the area moves in record-number order only (setOrder refuses a tag), and
  // flush, unlock and close end the bulk first.
  TableStatus beginBulk();
  TableStatus endBulk();
  bool inBulk() const { return m_bulk; }
  // Whether another handle, of this process or another, ours or another
  // engine's, has the table open (a bulk update of a shared table keeps
  // such handles waiting for its index).
  bool openElsewhere() const;

  // What ReadRun and WriteRun share: the area they run on, which forgets
  // them when it closes first (the run ends with it).
  class RunHolder
  {
  public:
    RunHolder(const RunHolder&) = delete;
    RunHolder& operator=(const RunHolder&) = delete;

  protected:
    RunHolder(WorkArea& area, bool write);
    ~RunHolder();
    WorkArea* m_area;
    bool m_held = false;
    friend class WorkArea;
  };
  // A run of reads of a shared area (a scan, a query, an export, a page of
  // a browse): while one lives, the area holds the index lock (shared) and
  // reads the record count once instead of taking the lock and reading
  // the count at every move. Every kRunSliceNs it gives the lock back at
  // its next move, lets a writer that waits go first, and takes it again
  // with the count read anew; its cursor then goes on from the key it stood
  // on. So no writer of another process waits longer than a slice, and
  // within a slice the run sees the table as it stood when the slice began.
  // The children of the area's relations read in runs of their own while
  // it lasts. A run inside a run adds nothing. Writes meanwhile take the
  // lock for writing and keep it until the slice ends. Without an index
  // lock to be had, the moves lock one by one as usual. Opening, building
  // or closing an index, and closing the area, end the run.
  class ReadRun : public RunHolder
  {
  public:
    explicit ReadRun(WorkArea& area);
    ~ReadRun();
  };
  // A run of writes of a shared area (a batch of updates under the file
  // lock): it holds the index lock for writing, with every index file
  // marked as behind its table, from its start to its end; each commit
  // within it changes the tags in memory only, and neighbouring records
  // are written together. Every kRunSliceNs, at the next move, and at its
  // end it writes its records and then its pages, clears the mark and
  // gives the lock back; between two slices whoever waits for it (readers
  // of ours, and readers and writers of other engines that wait in the
  // kernel) has it before the run takes it again. Moves within
  // it neither lock nor read the record count. A commit in it may fail
  // with nothing written as outside one; one that fails part-way keeps the
  // mark until the tags are rebuilt. A run inside a run (of either kind)
  // adds nothing, and a bulk update takes none.
  class WriteRun : public RunHolder
  {
  public:
    explicit WriteRun(WorkArea& area);
    ~WriteRun();
    // Commits the buffer, writes the records and pages and gives the lock
    // back now; the first failure of the run's end.
    TableStatus end();
  };
  // How long a run holds the index lock before it gives it back: 4 ms.
  static constexpr int64_t kRunSliceNs = 4000000;

  // Locks (lock scheme 2). Taking a lock reads the record count and the
  // current record again; the index pages are read again, as at every use
  // of a shared index, when its own lock is taken next. Locked is
  // retryable; nothing waits.
  TableStatus lockRecord(bool releaseOthers = true);
  TableStatus lockFile();
  TableStatus unlock();
  bool isLocked(uint32_t recno) const;

private:
  WorkArea() = default;
  TableStatus openFiles(const std::string& path);
  TableStatus loadRecord(uint32_t recno);
  void loadPhantom();
  bool visible();
  bool nextCandidate(bool forward, uint32_t& recno);
  TableStatus walk(bool forward, bool have, uint32_t recno, bool& atEnd);
  void syncCursor();
  TableStatus refreshShared();
  bool startRun(bool write, const void* owner);
  TableStatus holdRun(bool write, const void* owner);
  // With `handOver` (between two slices) whoever waits for the index lock
  // gets it before this returns.
  TableStatus releaseRun(bool handOver = false);
  // Ends the run that `owner` (a ReadRun or WriteRun) started here, and
  // those it started in relation children; endRun ends every one.
  void endRunOf(const void* owner);
  void runInChild(WorkArea& child);
  void endChildRuns(const void* owner);  // null: all of them
  void forgetRunHolders();
  TableStatus endRun();
  // Commits the buffer before a move; a run gives its lock back and takes
  // it again once its slice is over.
  TableStatus beforeMove();
  TableStatus runTurn();
  TableStatus goEnd(bool top);
  TableStatus afterMove(TableStatus status);
  int fieldOf(FieldRef field, std::string_view types) const;  // -1: missing or of another type
  TableStatus fieldFor(FieldRef field, std::string_view types, int& index) const;
  TableStatus canWrite() const;
  TableStatus prepare(FieldRef field, std::string_view types, int& index);
  std::vector<std::optional<std::string>> currentKeys();
  TableStatus setDeletedFlag(char flag);
  TableStatus afterLock();
  TableStatus appendShared(const char* blank);
  TableStatus needExclusive(const char* what) const;
  TableStatus buildInto(const std::string& cdxPath, bool temporary, std::vector<TagRequest> tags,
                        const AreaProgress& progress);
  TableStatus rebuildTags(bool inPlace = false);
  TableStatus rebuildLacking(const std::vector<size_t>& tags);
  TableStatus packInto(const std::string& built);
  TableStatus copyMemos(char* record, FptFile& into) const;
  std::vector<CdxKeyList> collectKeys(const std::vector<TagRequest>& tags, const AreaProgress& progress,
                                      TableStatus& status);
  bool keyInto(const TagRequest& tag, uint32_t recno, CdxKeyList& keys, TableStatus& status);

  struct Relation
  {
    WorkArea* child;
    AreaKey key;
  };

  std::string m_alias;
  OpenOptions m_options;
  std::unique_ptr<DbfFile> m_dbf;
  std::unique_ptr<FptFile> m_fpt;
  std::unique_ptr<LockManager> m_locks;
  std::unique_ptr<TagSet> m_tags;
  std::string m_record;
  std::string m_original;  // the record as read, while the buffer holds changes
  bool m_dirty = false;
  bool m_appended = false;  // the buffer is a new record whose keys are not yet in the tags
  bool m_bulk = false;      // between beginBulk and endBulk: the tags are behind the records
  int m_bulkOrder = -1;     // the active tag when the bulk began
  uint32_t m_recno = 0;
  bool m_eof = true;
  bool m_bof = true;
  bool m_found = false;
  bool m_hideDeleted = false;
  // The run (ReadRun or WriteRun) holding the index lock, if any: moves
  // then neither lock nor read the record count.
  struct Run
  {
    bool held = false;
    bool write = false;
    int64_t since = 0;  // when the lock was taken, by tableClock()
    const void* owner = nullptr;  // the ReadRun or WriteRun that took it
  };
  Run m_run;
  // Relation children reading in runs that this area's runs started.
  struct ChildRun
  {
    WorkArea* child;
    const void* owner;
  };
  std::vector<ChildRun> m_runChildren;
  std::vector<RunHolder*> m_runHolders;  // the ReadRun and WriteRun objects on this area
  AreaCondition m_filter;
  std::vector<Relation> m_relations;
};
