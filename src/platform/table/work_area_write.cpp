#include "platform/table/work_area.h"

#include <cstdio>
#include <cstring>

#include "platform/paths/paths.h"
#include "platform/table/dbf_value.h"
#include "platform/table/fpt_file.h"
#include "platform/table/lock_manager.h"
#include "platform/table/record_key.h"
#include "platform/table/table_log.h"
#include "platform/table/tag_set.h"

// ---- field access ----

int WorkArea::fieldOf(FieldRef field, std::string_view types) const
{
  const int index = field.resolve(*m_dbf);
  if (index < 0 || index >= static_cast<int>(m_dbf->fields().size()))
    return -1;
  if (types.empty())
    return index;
  const char type = m_dbf->fields()[size_t(index)].type;
  for (char t : types)
    if (t == type)
      return index;
  return -1;
}

TableStatus WorkArea::fieldFor(FieldRef field, std::string_view types, int& index) const
{
  index = fieldOf(field, types);
  if (index >= 0)
    return {};
  const int any = fieldOf(field, {});
  if (any < 0)
    return {TableStatus::Invalid, path() + ": no such field"};
  const DbfField& f = m_dbf->fields()[size_t(any)];
  return {TableStatus::Invalid, path() + ": field " + f.name + " has type " + f.type};
}

std::string WorkArea::getString(FieldRef field) const
{
  const int i = fieldOf(field, {});
  if (i < 0)
    return {};
  const DbfField& f = m_dbf->fields()[size_t(i)];
  return m_record.substr(size_t(f.offset), size_t(f.length));
}

bool WorkArea::isBlank(FieldRef field) const
{
  const int i = fieldOf(field, {});
  if (i < 0)
    return true;
  const DbfField& f = m_dbf->fields()[size_t(i)];
  return m_record.size() < size_t(f.offset + f.length) || dbfvalue::isBlank(m_record.data() + f.offset, f.length);
}

bool WorkArea::holdsNoValue(FieldRef field) const
{
  return fieldOf(field, "NFD") >= 0 && isBlank(field);
}

double WorkArea::getDouble(FieldRef field) const
{
  const int i = fieldOf(field, "NFC");
  if (i < 0)
    return 0.0;
  const DbfField& f = m_dbf->fields()[size_t(i)];
  return dbfvalue::parseNumber(m_record.data() + f.offset, f.length);
}

std::string WorkArea::keyOf(const RecordKey& key) const
{
  std::string out(key.length(), ' ');
  if (m_record.size() == size_t(m_dbf->recordLength()))
    key.write(m_record.data(), out.data());
  else
    key.write(std::string(size_t(m_dbf->recordLength()), ' ').data(), out.data());
  return out;
}

XDate WorkArea::getDate(FieldRef field) const
{
  const int i = fieldOf(field, "D");
  if (i < 0)
    return {};
  const DbfField& f = m_dbf->fields()[size_t(i)];
  return XDate::fromDtos(std::string_view(m_record).substr(size_t(f.offset), 8));
}

bool WorkArea::getBool(FieldRef field) const
{
  const int i = fieldOf(field, "L");
  if (i < 0)
    return false;
  return dbfvalue::parseLogical(m_record[size_t(m_dbf->fields()[size_t(i)].offset)]);
}

TableStatus WorkArea::getMemo(FieldRef field, std::string& text) const
{
  text.clear();
  int i = 0;
  if (TableStatus st = fieldFor(field, "M", i); !st)
    return st;
  const DbfField& f = m_dbf->fields()[size_t(i)];
  return m_fpt->read(dbfvalue::parseMemoBlock(m_record.data() + f.offset, f.length), text);
}

TableStatus WorkArea::canWrite() const
{
  if (m_options.readOnly)
    return {TableStatus::ReadOnly, path() + ": opened read-only"};
  if (m_eof)
    return {TableStatus::Invalid, path() + ": no current record"};
  if (m_options.shared && !m_locks->holdsRecord(m_recno))
    return {TableStatus::Locked, path() + ": record " + std::to_string(m_recno) + " is not locked"};
  return {};
}

TableStatus WorkArea::prepare(FieldRef field, std::string_view types, int& index)
{
  if (TableStatus st = canWrite(); !st)
    return st;
  if (TableStatus st = fieldFor(field, types, index); !st)
    return st;
  if (!m_dirty) {
    m_original = m_record;
    m_dirty = true;
  }
  return {};
}

TableStatus WorkArea::putString(FieldRef field, std::string_view text)
{
  int i = 0;
  if (TableStatus st = fieldFor(field, {}, i); !st)
    return st;
  const DbfField& f = m_dbf->fields()[size_t(i)];
  switch (f.type) {
  case 'N':
  case 'F':
    // A blank text is no value, not 0.
    if (text.find_first_not_of(' ') == std::string_view::npos)
      return putBlank(i);
    return putDouble(i, dbfvalue::parseNumber(text.data(), static_cast<int>(text.size())));
  case 'D': return putDate(i, XDate::fromDtos(text));
  case 'L': {
    const size_t first = text.find_first_not_of(' ');
    return putBool(i, first != std::string_view::npos && dbfvalue::parseLogical(text[first]));
  }
  case 'M': return putMemo(i, text);
  default: break;
  }
  if (TableStatus st = prepare(i, {}, i); !st)
    return st;
  const size_t n = std::min(text.size(), size_t(f.length));
  std::memcpy(m_record.data() + f.offset, text.data(), n);
  std::memset(m_record.data() + f.offset + n, ' ', size_t(f.length) - n);
  return {};
}

TableStatus WorkArea::putBlank(FieldRef field)
{
  int i = 0;
  if (TableStatus st = prepare(field, "CNFDL", i); !st)
    return st;
  const DbfField& f = m_dbf->fields()[size_t(i)];
  std::memset(m_record.data() + f.offset, ' ', size_t(f.length));
  return {};
}

// A number its field cannot hold is refused and the field keeps what it
// held: asterisks would read back as 0.
TableStatus WorkArea::putDouble(FieldRef field, double value)
{
  int i = 0;
  if (TableStatus st = canWrite(); !st)
    return st;
  if (TableStatus st = fieldFor(field, "NF", i); !st)
    return st;
  const DbfField& f = m_dbf->fields()[size_t(i)];
  if (!dbfvalue::numberFits(value, f.length, f.decimals))
    return {TableStatus::TooWide, dbfvalue::numberTooWide(f.name, f.type, f.length, f.decimals, value)};
  if (TableStatus st = prepare(i, "NF", i); !st)
    return st;
  dbfvalue::formatNumber(value, f.length, f.decimals, m_record.data() + f.offset);
  return {};
}

TableStatus WorkArea::putDate(FieldRef field, const XDate& date)
{
  int i = 0;
  if (TableStatus st = prepare(field, "D", i); !st)
    return st;
  std::memcpy(m_record.data() + m_dbf->fields()[size_t(i)].offset, date.dtos().data(), 8);
  return {};
}

TableStatus WorkArea::putBool(FieldRef field, bool value)
{
  int i = 0;
  if (TableStatus st = prepare(field, "L", i); !st)
    return st;
  m_record[size_t(m_dbf->fields()[size_t(i)].offset)] = value ? 'T' : 'F';
  return {};
}

TableStatus WorkArea::putMemo(FieldRef field, std::string_view text)
{
  int i = 0;
  if (TableStatus st = prepare(field, "M", i); !st)
    return st;
  const DbfField& f = m_dbf->fields()[size_t(i)];
  char* p = m_record.data() + f.offset;
  // The memo the stored record points at stays as it is: a changed memo
  // goes to new blocks and becomes the record's memo only when the record
  // is written, so a crash in between leaves old fields with the old memo.
  // Blocks this edit took already (not yet in any stored record) are
  // written over.
  const uint32_t current = dbfvalue::parseMemoBlock(p, f.length);
  const bool ours = current != 0 && (m_appended || current != dbfvalue::parseMemoBlock(m_original.data() + f.offset, f.length));
  uint32_t block = 0;
  if (TableStatus st = m_fpt->write(current, text, m_options.shared, ours, block); !st)
    return st;
  dbfvalue::formatMemoBlock(block, f.length, p);
  return {};
}

// ---- writes ----

std::vector<std::optional<std::string>> WorkArea::currentKeys()
{
  std::vector<std::optional<std::string>> keys(size_t(m_tags->count()));
  for (int i = 0; i < m_tags->count(); ++i) {
    const TagSet::Tag& t = m_tags->tag(i);
    if (!t.forCondition || t.forCondition(*this))
      keys[size_t(i)] = t.key(*this);
  }
  return keys;
}

TableStatus WorkArea::commit()
{
  if (!m_dirty)
    return {};
  if (m_tags->count() == 0 || m_bulk) {
    m_dirty = m_appended = false;
    return m_dbf->writeRecord(m_recno, m_record.data());
  }
  std::vector<std::optional<std::string>> before(size_t(m_tags->count()));
  if (!m_appended) {
    std::swap(m_record, m_original);
    before = currentKeys();
    std::swap(m_record, m_original);
  }
  const std::vector<std::optional<std::string>> after = currentKeys();
  if (before == after) {
    m_dirty = m_appended = false;
    return m_dbf->writeRecord(m_recno, m_record.data());
  }
  // Record and keys change as one step: a shared table holds the index
  // lock of every file through both, and each file carries the mark of
  // unflushed writes from before the record is written until its keys are.
  // While another user keeps the index locked the change stays to commit.
  TableStatus st = m_tags->beginWrite();
  if (!st)
    return st;
  // Every tag's change is worked out before the record is written: a key a
  // tag cannot hold fails the commit with nothing written, and a tag that
  // lacks the old entry is known for its rebuild.
  TagSet::Plan plan;
  if (st = m_tags->removeOld(m_recno, before, after, plan); !st) {
    m_tags->endWrite(!plan.changed);
    return st;
  }
  m_dirty = m_appended = false;
  st = m_dbf->writeRecord(m_recno, m_record.data());
  if (st)
    st = m_tags->addNew(m_recno, after, plan);
  if (st && !plan.rebuild.empty())
    st = rebuildLacking(plan.rebuild);
  TableStatus end = m_tags->endWrite(st.isOk());
  return st ? end : st;
}

// Tags that lack the record's old entry were written by an engine that
// computes some keys otherwise (its own folding of accented letters), or
// are damaged: each is built anew from the table, which holds the record
// as just written, so the edit goes through.
TableStatus WorkArea::rebuildLacking(const std::vector<size_t>& tags)
{
  std::vector<TagRequest> requests;
  for (size_t i : tags) {
    const TagSet::Tag& t = m_tags->tag(int(i));
    requests.push_back({t.def, t.key, t.forCondition});
  }
  const uint32_t here = m_recno;
  TableStatus st;
  std::vector<CdxKeyList> keys = collectKeys(requests, {}, st);
  for (size_t k = 0; k < tags.size() && st; ++k) {
    const TagSet::Tag t = m_tags->tag(int(tags[k]));
    st = m_tags->add(t.index, t.def, t.key, t.forCondition, std::move(keys[k]));
    if (st)
      logTableRepair(t.index->path() + ": tag " + t.def.name + " lacked the key of record " + std::to_string(here) +
                     "; it was rebuilt from the table");
  }
  if (TableStatus back = loadRecord(here); st)
    st = back;
  return st;
}

TableStatus WorkArea::flush()
{
  if (m_bulk)
    return endBulk();
  TableStatus st = commit();
  // What was written goes to the files even when the buffer cannot be
  // committed: a commit that failed before writing left the tags agreeing
  // with the table, and one that failed part-way left their mark kept.
  TableStatus written = m_dbf->flush();
  if (written)
    written = m_options.shared ? m_tags->flush() : m_tags->settle();
  return st ? written : st;
}

TableStatus WorkArea::appendShared(const char* blank)
{
  TableStatus st = m_locks->lockHeader();
  if (!st)
    return st;
  // Under the header lock: read the count another handle may have raised,
  // lock the new record, write it, then the count. Its keys (those of a
  // blank record) go in at once, inside the same index write.
  st = m_dbf->reloadHeader();
  if (st)
    st = m_locks->lockRecord(m_dbf->recordCount() + 1);
  const bool indexed = st && m_tags->count() > 0 && !m_bulk;
  if (indexed)
    st = m_tags->beginWrite();
  if (st)
    st = m_dbf->appendRecord(blank);
  if (st && indexed) {
    m_recno = m_dbf->recordCount();
    m_eof = false;
    const TagSet::Keys none(size_t(m_tags->count()));
    const TagSet::Keys keys = currentKeys();
    TagSet::Plan plan;
    st = m_tags->removeOld(m_recno, none, keys, plan);
    if (st)
      st = m_tags->addNew(m_recno, keys, plan);
  }
  if (indexed) {
    TableStatus end = m_tags->endWrite(st.isOk());
    if (st)
      st = end;
  }
  m_locks->unlockHeader();
  return st;
}

TableStatus WorkArea::appendBlank()
{
  if (TableStatus st = commit(); !st)
    return st;
  if (m_options.readOnly)
    return {TableStatus::ReadOnly, path() + ": opened read-only"};
  m_record.assign(size_t(m_dbf->recordLength()), ' ');
  TableStatus st;
  if (m_options.shared)
    st = appendShared(m_record.data());
  else if (m_tags->count() > 0 && !(st = m_tags->markUnflushed()))
    return st;
  else
    st = m_dbf->appendRecord(m_record.data());
  if (!st) {
    // Back to the record the area stood on.
    if (m_eof || m_recno > m_dbf->recordCount() || !loadRecord(m_recno))
      loadPhantom();
    return st;
  }
  m_recno = m_dbf->recordCount();
  m_eof = m_bof = m_found = false;
  // A shared append wrote the blank record and its keys; an exclusive one
  // keeps the record to write and its keys to add at commit.
  m_dirty = m_appended = !m_options.shared || m_tags->count() == 0;
  m_tags->invalidate();
  return afterMove({});
}

TableStatus WorkArea::setDeletedFlag(char flag)
{
  if (TableStatus st = canWrite(); !st)
    return st;
  if (m_record[0] == flag)
    return {};
  if (!m_dirty) {
    m_original = m_record;
    m_dirty = true;
  }
  m_record[0] = flag;
  return commit();
}

TableStatus WorkArea::deleteRecord() { return setDeletedFlag(DbfFile::kDeleted); }

TableStatus WorkArea::recall() { return setDeletedFlag(' '); }

// ---- locks ----

TableStatus WorkArea::afterLock()
{
  if (TableStatus st = m_dbf->reloadHeader(); !st)
    return st;
  if (!m_eof && m_recno <= m_dbf->recordCount())
    return loadRecord(m_recno);
  return {};
}

TableStatus WorkArea::lockRecord(bool releaseOthers)
{
  if (!m_options.shared)
    return {};
  if (m_options.readOnly)
    return {TableStatus::ReadOnly, path() + ": opened read-only"};
  if (TableStatus st = commit(); !st)
    return st;
  if (m_eof)
    return {TableStatus::Invalid, path() + ": no current record to lock"};
  if (TableStatus st = m_locks->lockRecord(m_recno); !st)
    return st;
  if (releaseOthers)
    m_locks->unlockAllBut(m_recno);
  return afterLock();
}

TableStatus WorkArea::lockFile()
{
  if (!m_options.shared)
    return {};
  if (m_options.readOnly)
    return {TableStatus::ReadOnly, path() + ": opened read-only"};
  if (TableStatus st = commit(); !st)
    return st;
  if (TableStatus st = m_locks->lockFile(); !st)
    return st;
  return afterLock();
}

TableStatus WorkArea::unlock()
{
  TableStatus st = flush();
  m_locks->unlockAll();
  return st;
}

bool WorkArea::isLocked(uint32_t recno) const { return !m_options.shared || m_locks->holdsRecord(recno); }

// ---- rewrites of the whole table ----

TableStatus WorkArea::needExclusive(const char* what) const
{
  if (m_options.shared || m_options.readOnly)
    return {TableStatus::Invalid, path() + ": " + what + " needs the table opened exclusively"};
  return {};
}

TableStatus WorkArea::rebuildTags(bool inPlace)
{
  std::vector<TagRequest> tags;
  for (int i = 0; i < m_tags->count(); ++i) {
    const TagSet::Tag& t = m_tags->tag(i);
    tags.push_back({t.def, t.key, t.forCondition});
  }
  TableStatus st;
  std::vector<CdxKeyList> keys = collectKeys(tags, {}, st);
  if (st)
    st = m_tags->rebuild(std::move(keys), inPlace);
  return st ? m_tags->settle() : st;
}
