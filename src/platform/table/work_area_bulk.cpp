#include "platform/table/work_area.h"

#include "platform/table/dbf_file.h"
#include "platform/table/lock_manager.h"
#include "platform/table/tag_set.h"

TableStatus WorkArea::beginBulk()
{
  if (m_bulk)
    return {TableStatus::Invalid, path() + ": a bulk update is running already"};
  if (m_options.readOnly)
    return {TableStatus::ReadOnly, path() + ": opened read-only"};
  if (m_options.shared && !m_locks->holdsFile())
    return {TableStatus::Locked, path() + ": a bulk update needs the file lock"};
  if (TableStatus st = commit(); !st)
    return st;
  // Marked from now on: a shared table takes the index lock of every file
  // (held until endBulk) and marks it; an exclusive one marks its files.
  if (TableStatus st = m_tags->beginWrite(); !st)
    return st;
  m_bulkOrder = m_tags->active();
  m_tags->setActive(-1);
  m_bulk = true;
  m_dbf->gatherWrites(true);
  return {};
}

TableStatus WorkArea::endBulk()
{
  if (!m_bulk)
    return {};
  TableStatus st = commit();
  m_bulk = false;
  const uint32_t here = m_eof ? 0 : m_recno;
  if (TableStatus written = m_dbf->gatherWrites(false); st)
    st = written;
  if (st)
    st = m_dbf->flush();
  // The records are on disk before the tags are rebuilt from them. Other
  // handles of a shared table keep their index files open, so those are
  // rebuilt in place; the rebuild clears the mark once every page is written.
  if (st && m_tags->count() > 0)
    st = rebuildTags(m_options.shared);
  if (!st && !m_options.shared) {
    // The tags stay behind the records and marked so; close keeps the
    // mark, and the next open rebuilds them.
    m_bulk = true;
    return st;
  }
  if (m_options.shared)
    if (TableStatus end = m_tags->endWrite(st.isOk()); st)
      st = end;
  m_tags->setActive(m_bulkOrder);
  m_bulkOrder = -1;
  if (here && here <= m_dbf->recordCount())
    loadRecord(here);
  else
    loadPhantom();
  m_tags->invalidate();
  return st;
}

bool WorkArea::openElsewhere() const { return m_locks && m_locks->openElsewhere(); }
