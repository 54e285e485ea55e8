/*
 * Joins a table file, its memo file and its index tags into one cursor with a current record. A
 * walking move takes a candidate from the record numbers or the active tag, loads it into
 * m_record, steps on while the record is hidden, and then lets related child areas follow. When no
 * candidate is left, the area stands on a blank phantom one past the last record. Key, filter and
 * condition callbacks read whatever record the area holds, so loading comes before calling them.
 */
#include "platform/table/work_area.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <future>
#include <unistd.h>

#include "platform/codepage/dbase_code_page.h"
#include "platform/paths/paths.h"
#include "platform/table/cdx_entry_sorter.h"
#include "platform/table/fpt_file.h"
#include "platform/table/lock_manager.h"
#include "platform/table/open_mark.h"
#include "platform/table/record_key_scan.h"
#include "platform/table/table_swap.h"
#include "platform/table/tag_set.h"

// An existing file of the same name in another case is replaced, not joined by a second one.
TableStatus WorkArea::create(const std::string& path, const std::vector<DbfField>& fields)
{
  const std::string table = paths::resolve(path);
  if (TableStatus st = DbfFile::create(table, fields); !st)
    return st;
  // One memo file serves all memo fields of the table, so the first such field ends the loop.
  for (const DbfField& f : fields)
    if (f.type == 'M' || f.type == 'm')
      return FptFile::create(paths::resolve(paths::replaceExtension(table, ".fpt")));
  return {};
}

std::unique_ptr<WorkArea> WorkArea::open(const std::string& path, const std::string& alias,
                                         const OpenOptions& options, TableStatus& status)
{
  const std::string table = paths::resolve(path);
  // A rebuild's journal lies beside the table only while a swap is under way
  // or after a crash in one; a plain look for it keeps ordinary opens cheap.
  if (::access(paths::replaceExtension(table, ".swap").c_str(), F_OK) == 0)
    recoverTableSwap(table, false);
  // The area must hold a record or the phantom before a caller sees it, hence the goTop once the
  // files are open. On failure the result is null and `status` carries the reason.
  std::unique_ptr<WorkArea> area(new WorkArea);
  area->m_alias = alias;
  area->m_options = options;
  status = area->openFiles(table);
  if (status)
    status = area->goTop();
  return status ? std::move(area) : nullptr;
}

TableStatus WorkArea::openFiles(const std::string& path)
{
  TableStatus st;
  // Made before m_dbf is set: close() takes a set m_dbf as the sign that the tags are there to be
  // closed.
  m_tags = std::make_unique<TagSet>();
  m_dbf = DbfFile::open(path, m_options.readOnly, !m_options.shared, st);
  if (!m_dbf)
    return st;
  m_tags->setShared(m_options.shared);
  m_locks = std::make_unique<LockManager>(m_dbf->fd(), path);
  if (st = m_locks->lockOpen(!m_options.shared); !st)
    return st;
  if (m_dbf->hasMemo()) {
    const std::string memo = paths::resolve(paths::replaceExtension(path, ".fpt"));
    m_fpt = FptFile::open(memo, m_options.readOnly, !m_options.shared, st);
    // A missing memo file is reported under the table's name, since the caller asked for the
    // table; other failures pass through unchanged.
    if (!m_fpt)
      return st.code() == TableStatus::NotFound ? TableStatus(TableStatus::NotFound, path + ": memo file missing") : st;
    if (!OpenMark::take(m_fpt->fd(), !m_options.shared))
      return {TableStatus::InUse, memo + ": in use by another program"};
  }
  return {};
}

WorkArea::~WorkArea()
{
  close();
  forgetRunHolders();
}

// Keeps the first failure but carries on with the later steps, so that everything is released
// either way. A second call finds m_dbf empty and returns success, which lets the destructor call
// it unconditionally.
TableStatus WorkArea::close()
{
  if (!m_dbf)
    return {};
  // A run still open ends here, its pages written.
  TableStatus st = endRun();
  forgetRunHolders();
  if (TableStatus f = flush(); st)
    st = f;
  m_relations.clear();
  m_tags->closeAll();
  m_locks->unlockAll();
  if (TableStatus f = m_dbf->flush(); st)
    st = f;
  m_fpt.reset();
  // The lock manager works on the table's descriptor, so it goes before the table file does.
  m_locks.reset();
  m_dbf.reset();
  return st;
}

const std::string& WorkArea::path() const { return m_dbf->path(); }

int64_t WorkArea::modifiedNs(const std::string& path) { return TableFile::modifiedNs(paths::resolve(path)); }

const std::vector<DbfField>& WorkArea::fields() const { return m_dbf->fields(); }

int WorkArea::fieldIndex(std::string_view name) const { return m_dbf->fieldIndex(name); }

int WorkArea::codePage() const { return codepage::dbaseCodePage(m_dbf->languageDriver()); }

TableStatus WorkArea::copyStructure(const std::string& path) const
{
  const std::string table = paths::resolve(path);
  if (TableStatus st = DbfFile::createLike(*m_dbf, table); !st)
    return st;
  return m_fpt ? FptFile::create(paths::resolve(paths::replaceExtension(table, ".fpt"))) : TableStatus{};
}

uint32_t WorkArea::recCount() const { return m_dbf->recordCount(); }

// ---- navigation ----

TableStatus WorkArea::loadRecord(uint32_t recno)
{
  m_record.resize(size_t(m_dbf->recordLength()));
  // A failed read leaves the phantom instead of a half-filled buffer under the old record number.
  if (TableStatus st = m_dbf->readRecord(recno, m_record.data()); !st) {
    loadPhantom();
    return st;
  }
  m_recno = recno;
  m_eof = false;
  return {};
}

void WorkArea::loadPhantom()
{
  // Blanks also cover the deletion byte, so the phantom does not count as deleted. In a table of
  // 10 records it bears number 11.
  m_record.assign(size_t(m_dbf->recordLength()), ' ');
  m_recno = m_dbf->recordCount() + 1;
  m_eof = true;
  if (m_tags)
    m_tags->invalidate();
}

bool WorkArea::visible()
{
  if (m_hideDeleted && deleted())
    return false;
  return !m_filter || m_filter(*this);
}

// Tells whether a move could pass over some record. It leans towards true: a filter counts without
// being tried, and so does a block that cannot be read. The current record is tested first because
// a hit there saves the scan.
bool WorkArea::hidesRecords()
{
  if (m_filter)
    return true;
  if (!m_hideDeleted)
    return false;
  if (deleted())
    return true;
  // The deletion mark is each record's first byte; records come a block at a time.
  constexpr size_t kScanBytes = size_t(1) << 20;
  const uint32_t count = m_dbf->recordCount();
  const size_t length = size_t(m_dbf->recordLength());
  // Records of 100 bytes come 10485 to a block; one longer than the block size still comes singly.
  // The buffer below is cut to the record count for small tables, but has room for one record even
  // when the table is empty.
  const uint32_t perBlock = uint32_t(std::max<size_t>(1, kScanBytes / length));
  std::vector<char> block(size_t(std::min(perBlock, std::max<uint32_t>(count, 1))) * length);
  for (uint32_t first = 1; first <= count; first += perBlock) {
    const uint32_t n = std::min(perBlock, count - first + 1);
    if (!m_dbf->readRecords(first, n, block.data()))
      return true;
    for (uint32_t i = 0; i < n; ++i)
      if (block[size_t(i) * length] == DbfFile::kDeleted)
        return true;
  }
  return false;
}

// Gives the neighbour in the active order without loading it or asking whether it is visible;
// walk() does both.
bool WorkArea::nextCandidate(bool forward, uint32_t& recno)
{
  if (m_tags->active() < 0) {
    // Stepping back from record 1 gives 0 and stepping on from the last gives count + 1; the range
    // test turns both into "none".
    recno = forward ? m_recno + 1 : m_recno - 1;
    return recno >= 1 && recno <= m_dbf->recordCount();
  }
  // Moves such as goTo only invalidate the tag cursor, so it is put back on the current record
  // here, when a step needs it.
  if (!m_tags->placed())
    syncCursor();
  return forward ? m_tags->next(recno) : m_tags->prev(recno);
}

// Loads candidates until one is visible. `atEnd` is set only when the candidates run out, not when
// a read fails, and the buffer then still holds the last hidden record: the caller has to load the
// phantom or move elsewhere.
TableStatus WorkArea::walk(bool forward, bool have, uint32_t recno, bool& atEnd)
{
  atEnd = false;
  while (have) {
    if (TableStatus st = loadRecord(recno); !st)
      return st;
    if (visible())
      return {};
    have = nextCandidate(forward, recno);
  }
  atEnd = true;
  return {};
}

void WorkArea::syncCursor()
{
  // The key is computed from the loaded record; the phantom has no entry in a tag, so at the end
  // the cursor stays unplaced.
  if (m_tags->active() >= 0 && !m_eof)
    m_tags->place(m_tags->tag(m_tags->active()).key(*this), m_recno);
}

TableStatus WorkArea::refreshShared()
{
  // Records appended through other handles show up in the count only after the header is read
  // again. While a run is held the header is left as it is.
  if (!m_options.shared || m_run.held)
    return {};
  return m_dbf->reloadHeader();
}

namespace {

// The index lock held shared for one move of a shared area; taking it drops
// the index pages another handle changed.
class ReadSection
{
public:
  // Inside a read run the run holds the lock already.
  ReadSection(TagSet& tags, bool inRun) : m_tags(tags)
  {
    // m_held is set only when the lock was really taken, so the destructor never releases one it
    // does not own. For an exclusive table or inside a run the status stays successful.
    if (tags.shared() && !inRun)
      m_held = (m_status = tags.beginRead()).isOk();
  }
  ~ReadSection()
  {
    if (m_held)
      m_tags.endRead();
  }
  const TableStatus& status() const { return m_status; }

private:
  TagSet& m_tags;
  TableStatus m_status;
  bool m_held = false;
};

} // namespace

TableStatus WorkArea::goEnd(bool top)
{
  if (TableStatus st = beforeMove(); !st)
    return st;
  if (TableStatus st = refreshShared(); !st)
    return st;
  ReadSection section(*m_tags, m_run.held);
  if (!section.status())
    return section.status();
  uint32_t r = top ? 1 : m_dbf->recordCount();
  // In an empty table r is 1 or 0, neither within 1..0, so there is no candidate and the walk ends
  // at once.
  bool have = m_tags->active() < 0 ? r >= 1 && r <= m_dbf->recordCount() : (top ? m_tags->first(r) : m_tags->last(r));
  bool atEnd = false;
  TableStatus st = walk(top, have, r, atEnd);
  if (atEnd)
    loadPhantom();
  // With no visible record at all, both the beginning and the end flag are set.
  m_bof = atEnd;
  m_found = false;
  return afterMove(st);
}

TableStatus WorkArea::goTop() { return goEnd(true); }

TableStatus WorkArea::goBottom() { return goEnd(false); }

TableStatus WorkArea::skip(long count)
{
  if (TableStatus st = beforeMove(); !st)
    return st;
  // A skip of 0 reads the current record afresh and lets the child areas follow it again; at the
  // end only the latter happens.
  if (count == 0)
    return afterMove(m_eof ? TableStatus{} : loadRecord(m_recno));
  const bool forward = count > 0;
  ReadSection section(*m_tags, m_run.held);
  if (!section.status())
    return section.status();
  TableStatus st;
  m_bof = false;
  for (long i = 0; i < std::labs(count) && st; ++i) {
    if (forward && m_eof)
      break;
    uint32_t r = 0;
    bool atEnd = false;
    // This counts as one step: from the end of 10 visible records in number order, a skip of -3
    // stands on 10, then 9, then 8.
    if (m_eof) {
      // A step back from the end stands on the last record.
      st = goEnd(false);
      continue;
    }
    const bool have = nextCandidate(forward, r);
    st = walk(forward, have, r, atEnd);
    if (st && atEnd && forward) {
      loadPhantom();
    } else if (st && atEnd) {
      // The walk ran off the front, perhaps over hidden records, so the area returns to the first
      // visible one. m_bof is set afterwards because goEnd clears it when it finds a record. From
      // record 2, a skip of -5 ends on record 1 with m_bof set.
      st = goEnd(true);
      m_bof = true;
      break;
    }
  }
  return afterMove(st);
}

// Goes straight to a record, hidden or not. Number 0 or one past the count leads to the phantom
// and is no error; afterMove uses 0 to send children there.
TableStatus WorkArea::goTo(uint32_t recno)
{
  if (TableStatus st = beforeMove(); !st)
    return st;
  if (TableStatus st = refreshShared(); !st)
    return st;
  m_bof = false;
  m_found = false;
  if (m_tags)
    m_tags->invalidate();
  if (recno == 0 || recno > m_dbf->recordCount()) {
    loadPhantom();
    return afterMove({});
  }
  return afterMove(loadRecord(recno));
}

// `key` may be shorter than the tag's keys and then matches as a prefix. Without `soft` a miss
// ends on the phantom; with it the area stays on the visible record reached, and m_found is false.
TableStatus WorkArea::seek(std::string_view key, bool soft, bool last)
{
  if (TableStatus st = beforeMove(); !st)
    return st;
  if (m_tags->active() < 0)
    return {TableStatus::Invalid, path() + ": seek without an active order"};
  if (TableStatus st = refreshShared(); !st)
    return st;
  ReadSection section(*m_tags, m_run.held);
  if (!section.status())
    return section.status();
  m_bof = false;
  uint32_t r = 0;
  bool found = false;
  const bool have = m_tags->seek(key, last, found, r);
  bool atEnd = !have;
  TableStatus st = have ? loadRecord(r) : TableStatus{};
  if (st && have && !visible()) {
    // When the last match was asked for and found, earlier matches lie behind it, so hidden
    // records are passed backwards; otherwise the walk goes forward.
    const bool forward = !last || !found;
    const bool more = nextCandidate(forward, r);
    st = walk(forward, more, r, atEnd);
    if (st && !atEnd && found) {
      // The visible record reached may lie past the matching keys.
      const std::string k = m_tags->tag(m_tags->active()).key(*this);
      // Seeking "AB" may pass hidden "AB" records and stop on "AC", which is no longer a match.
      found = k.compare(0, key.size(), key) == 0;
    }
  }
  m_found = st && !atEnd && found;
  if (!atEnd && !m_found && !soft)
    atEnd = true;
  if (atEnd)
    loadPhantom();
  return afterMove(st);
}

// Each child seeks the key computed from this area's record, and its own afterMove carries the
// move down to its children. A failing child does not hold up the others; the first failure is the
// one returned.
TableStatus WorkArea::afterMove(TableStatus status)
{
  for (Relation& rel : m_relations) {
    WorkArea& child = *rel.child;
    if (m_eof) {
      child.goTo(0);
      continue;
    }
    if (TableStatus st = child.seek(rel.key(*this)); !st && status)
      status = st;
  }
  return status;
}

// ---- indexes ----

TableStatus WorkArea::openIndex(const std::string& cdxPath, const std::vector<TagBinding>& tags, bool acceptBehind)
{
  // A run holds the locks of the files it began with: it ends here.
  if (TableStatus st = endRun(); !st)
    return st;
  return m_tags->open(paths::resolve(cdxPath), m_options.readOnly, tags, acceptBehind);
}

// A record the condition leaves out counts as success. False means a key of the wrong length, and
// ends the whole pass.
bool WorkArea::keyInto(const TagRequest& tag, uint32_t recno, CdxKeyList& keys, TableStatus& status)
{
  if (tag.forCondition && !tag.forCondition(*this))
    return true;
  const std::string key = tag.key(*this);
  if (keys.add(key, recno))
    return true;
  status = {TableStatus::Invalid, path() + ": tag " + tag.def.name + ": a key is " + std::to_string(key.size()) +
                                      " bytes, not " + std::to_string(tag.def.keyLength)};
  return false;
}

// One pass over the records gathers the keys of every tag: each record is
// read once however many tags are built.
std::vector<CdxKeyList> WorkArea::collectKeys(const std::vector<TagRequest>& tags, const AreaProgress& progress,
                                             TableStatus& status)
{
  const uint32_t total = m_dbf->recordCount();
  // Progress is reported about as many times as the root of the record count: 10000 records give a
  // call every 100. The lower bound of 1 keeps the modulo below from dividing by zero.
  const uint32_t every = std::max<uint32_t>(1, static_cast<uint32_t>(std::lround(std::sqrt(double(total)))));
  std::vector<CdxKeyList> lists;
  // When all tags suit it, the scan works from the table file alone; otherwise the callbacks need
  // each record loaded into this area in turn.
  if (RecordKeyScan::suits(tags)) {
    status = RecordKeyScan::run(*m_dbf, tags, every, progress, lists);
    return lists;
  }
  for (const TagRequest& t : tags) {
    lists.emplace_back(t.def.keyLength);
    lists.back().reserve(total);
  }
  // This pass overwrites the area's current record, so buildInto notes the position first and
  // restores it afterwards. The lists returned are complete only if `status` is still good.
  m_record.resize(size_t(m_dbf->recordLength()));
  m_eof = false;
  for (uint32_t r = 1; r <= total; ++r) {
    if (TableStatus st = m_dbf->readRecord(r, m_record.data()); !st) {
      status = st;
      break;
    }
    m_recno = r;
    for (size_t i = 0; i < tags.size(); ++i)
      if (!keyInto(tags[i], r, lists[i], status))
        return lists;
    if (progress && r % every == 0 && !progress(r, total)) {
      status = {TableStatus::Invalid, path() + ": index build cancelled"};
      break;
    }
  }
  return lists;
}

TableStatus WorkArea::buildInto(const std::string& cdxPath, bool temporary, std::vector<TagRequest> tags,
                                const AreaProgress& progress)
{
  if (TableStatus st = endRun(); !st)
    return st;
  if (TableStatus st = commit(); !st)
    return st;
  if (m_bulk)
    return {TableStatus::Invalid, path() + ": no index build during a bulk update"};
  if (m_options.readOnly && !temporary)
    return {TableStatus::ReadOnly, path() + ": opened read-only"};
  // 0 stands for the end, as no record has that number.
  const uint32_t here = m_eof ? 0 : m_recno;
  CdxIndex* index = nullptr;
  TableStatus st = m_tags->fileFor(cdxPath, temporary, index);
  // All definitions are checked before the write section begins, so a bad one fails without any
  // file being marked as behind.
  for (size_t i = 0; i < tags.size() && st; ++i)
    st = index->checkTag(tags[i].def);
  // The build writes under the index lock of a shared table; the tag is
  // marked as behind the table until it is whole.
  const bool writing = st && (st = m_tags->beginWrite());
  std::vector<CdxKeyList> keys;
  if (st)
    keys = collectKeys(tags, progress, st);
  // Each tag's entries are put in order on other threads while the tag
  // before it is written; the file gets the tags one after the other.
  std::future<void> next;
  for (size_t i = 0; i < tags.size() && st; ++i) {
    // The sort started in the previous round was for this tag. Only the first tag is sorted on
    // this thread; get() also passes on an exception thrown by a sort.
    if (next.valid())
      next.get();
    else
      CdxEntrySorter::order(keys[i]);
    if (i + 1 < tags.size())
      next = std::async(std::launch::async, [&keys, i] { CdxEntrySorter::order(keys[i + 1]); });
    TagRequest& t = tags[i];
    st = m_tags->add(index, t.def, std::move(t.key), std::move(t.forCondition), std::move(keys[i]));
  }
  // If a tag failed to be written, the sort for the following one may still be running on `keys`;
  // it is waited for before the section ends.
  if (next.valid())
    next.wait();
  // The section is closed after a failure too, but as not agreed. An earlier error takes
  // precedence over one from closing.
  if (writing)
    if (TableStatus end = m_tags->endWrite(st.isOk()); st)
      st = end;
  here ? (void)loadRecord(here) : loadPhantom();
  m_tags->invalidate();
  return st;
}

TableStatus WorkArea::createTag(const std::string& cdxPath, const CdxTagDef& def, AreaKey key,
                                AreaCondition forCondition, AreaProgress progress)
{
  std::vector<TagRequest> tags;
  tags.push_back({def, std::move(key), std::move(forCondition)});
  return buildInto(paths::resolve(cdxPath), false, std::move(tags), progress);
}

TableStatus WorkArea::createTags(const std::string& cdxPath, std::vector<TagRequest> tags, AreaProgress progress)
{
  return buildInto(paths::resolve(cdxPath), false, std::move(tags), progress);
}

TableStatus WorkArea::createTempTag(const std::string& tempFolder, const CdxTagDef& def, AreaKey key,
                                    AreaCondition forCondition)
{
  std::string name = paths::join(tempFolder, "qdXXXXXX.cdx");
  // The 4 is the length of ".cdx", which stays behind the replaced X's. The call creates the file
  // itself, so the name is taken from then on.
  const int fd = ::mkstemps(name.data(), 4);
  if (fd < 0)
    return {TableStatus::Io, name + ": cannot create a temporary index"};
  ::close(fd);
  std::vector<TagRequest> tags;
  tags.push_back({def, std::move(key), std::move(forCondition)});
  // Passing true for `temporary` is what lets a table opened read-only have such a tag.
  return buildInto(name, true, std::move(tags), {});
}

void WorkArea::closeIndexes()
{
  endRun();
  endBulk();
  commit();
  // An exclusive table writes what it gathered first, so that its index
  // files close without the mark of unflushed writes; files a failed bulk
  // update left behind keep it.
  if (!m_options.shared && !m_bulk && m_dbf->flush())
    m_tags->settle();
  m_tags->closeAll();
  // Cleared last because the test above still needs it; with no tags left, there is nothing to be
  // out of step with the records.
  m_bulk = false;
}

std::vector<std::string> WorkArea::tagNames() const { return m_tags->names(); }

TableStatus WorkArea::setOrder(std::string_view tag)
{
  if (TableStatus st = commit(); !st)
    return st;
  // An empty name keeps -1, which selects record-number order and is the one choice allowed during
  // a bulk update.
  int n = -1;
  if (m_bulk && !tag.empty())
    return {TableStatus::Invalid, path() + ": the tags follow the records again after the bulk update"};
  if (!tag.empty() && (n = m_tags->find(tag)) < 0)
    return {TableStatus::Invalid, path() + ": no open tag " + std::string(tag)};
  m_tags->setActive(n);
  return {};
}

std::string WorkArea::order() const
{
  return m_tags->active() < 0 ? std::string() : m_tags->tag(m_tags->active()).def.name;
}

void WorkArea::setScope(std::optional<std::string> top, std::optional<std::string> bottom)
{
  m_tags->setScope(std::move(top), std::move(bottom));
}

// Without an active tag this is the plain record count, hidden records included. A 0 may also mean
// that the index lock was not obtained.
uint32_t WorkArea::keyCount()
{
  if (m_tags->active() < 0)
    return m_dbf->recordCount();
  ReadSection section(*m_tags, m_run.held);
  return section.status() ? m_tags->keyCount() : 0;
}

TableStatus WorkArea::scanKeys(std::string_view prefix, const std::function<void(std::string_view key)>& visit)
{
  if (TableStatus st = beforeMove(); !st)
    return st;
  const int active = m_tags->active();
  if (active < 0)
    return {TableStatus::Invalid, path() + ": key scan without an active order"};
  if (TableStatus st = refreshShared(); !st)
    return st;
  ReadSection section(*m_tags, m_run.held);
  if (!section.status())
    return section.status();
  const TagSet::Tag& tag = m_tags->tag(active);
  // A cursor of its own leaves the area's place in the tag alone. It also bypasses the scope, the
  // filter and the deletion marks, so keys of hidden records are visited too.
  const std::unique_ptr<CdxCursor> cursor = tag.index->cursor(tag.number);
  // With prefix "AB" the keys "AB1" and "AB2" are visited and "AC" ends the loop; an empty prefix
  // runs through the whole tag. `visit` runs within the read section, and its view is valid only
  // during the call.
  for (bool on = cursor->seek(prefix); on && cursor->valid(); on = cursor->next()) {
    const std::string key = cursor->key();
    if (key.compare(0, prefix.size(), prefix) != 0)
      break;
    visit(key);
  }
  // Tells a scan that ended on a read failure from one that ran out of keys.
  return cursor->status();
}

uint32_t WorkArea::keyPosition()
{
  if (m_tags->active() < 0)
    return m_eof ? 0 : m_recno;
  ReadSection section(*m_tags, m_run.held);
  if (!section.status())
    return 0;
  if (!m_tags->placed())
    syncCursor();
  // At the end the cursor was not placed, so 0 is returned without asking the tag.
  return m_eof ? 0 : m_tags->keyPosition();
}

TableStatus WorkArea::goToKeyPosition(uint32_t position)
{
  if (m_tags->active() < 0)
    return goTo(position);
  if (TableStatus st = beforeMove(); !st)
    return st;
  ReadSection section(*m_tags, m_run.held);
  if (!section.status())
    return section.status();
  uint32_t r = 0;
  m_bof = false;
  // A position the tag does not have leads to the phantom with a good status, as an unknown record
  // number does in goTo.
  if (!m_tags->gotoPosition(position, r)) {
    loadPhantom();
    return afterMove({});
  }
  return afterMove(loadRecord(r));
}
