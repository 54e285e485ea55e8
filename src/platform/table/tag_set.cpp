#include "platform/table/tag_set.h"

#include <cstdio>
#include <strings.h>

#include "platform/table/open_mark.h"

TagSet::~TagSet() { closeAll(); }

TableStatus TagSet::markOpen(const CdxIndex& index) const
{
  if (OpenMark::take(index.fd(), !m_shared))
    return {};
  return {TableStatus::InUse, index.path() + ": in use by another program"};
}

TableStatus TagSet::fileFor(const std::string& path, bool temporary, CdxIndex*& index)
{
  for (File& f : m_files)
    if (f.index->path() == path) {
      index = f.index.get();
      return {};
    }
  TableStatus st;
  std::unique_ptr<CdxIndex> cdx = temporary ? nullptr : CdxIndex::open(path, false, st);
  if (!cdx && (temporary || st.code() == TableStatus::NotFound))
    cdx = CdxIndex::create(path, st);
  if (!cdx)
    return st;
  if (!temporary)
    if (st = markOpen(*cdx); !st)
      return st;
  index = cdx.get();
  m_files.push_back({std::move(cdx), temporary});
  return {};
}

TableStatus TagSet::open(const std::string& path, bool readOnly, const std::vector<TagBinding>& bindings,
                         bool acceptBehind)
{
  TableStatus st;
  std::unique_ptr<CdxIndex> cdx = CdxIndex::open(path, readOnly, st, acceptBehind);
  if (!cdx)
    return st;
  for (const TagBinding& b : bindings)
    if (cdx->tagIndex(b.tag) < 0)
      return {TableStatus::Corrupt, path + ": has no tag " + b.tag};
  if (st = markOpen(*cdx); !st)
    return st;
  std::vector<Tag> added;
  for (const TagBinding& b : bindings) {
    const int n = cdx->tagIndex(b.tag);
    if (b.keyType && cdx->tags()[static_cast<size_t>(n)].keyType != b.keyType)
      if (TableStatus typed = cdx->setKeyType(n, b.keyType); !typed)
        return typed;
  }
  const std::vector<CdxTagDef> defs = cdx->tags();
  for (const TagBinding& b : bindings) {
    const int n = cdx->tagIndex(b.tag);
    added.push_back({cdx.get(), n, defs[static_cast<size_t>(n)], b.key, b.forCondition});
  }
  m_tags.insert(m_tags.end(), added.begin(), added.end());
  m_files.push_back({std::move(cdx), false});
  return {};
}

TableStatus TagSet::add(CdxIndex* index, const CdxTagDef& def, AreaKey key, AreaCondition forCondition,
                        CdxKeyList keys)
{
  if (TableStatus st = index->addTag(def, std::move(keys)); !st)
    return st;
  const int number = index->tagIndex(def.name);
  const std::vector<CdxTagDef> defs = index->tags();
  if (number < 0)
    return {TableStatus::Corrupt, index->path() + ": tag " + def.name + " missing after its build"};
  Tag tag{index, number, defs[static_cast<size_t>(number)], std::move(key), std::move(forCondition)};
  // Tags after a replaced one may have moved in the file's directory.
  for (Tag& t : m_tags)
    if (t.index == index)
      t.number = index->tagIndex(t.def.name);
  for (Tag& t : m_tags)
    if (t.index == index && t.number == number) {
      t = std::move(tag);
      m_placed = false;
      return {};
    }
  m_tags.push_back(std::move(tag));
  return {};
}

void TagSet::closeAll()
{
  m_cursor.reset();
  m_tags.clear();
  m_active = -1;
  for (File& f : m_files) {
    f.index->flush();
    const std::string path = f.index->path();
    f.index.reset();
    if (f.temporary)
      std::remove(path.c_str());
  }
  m_files.clear();
  m_writeDepth = 0;
}

int TagSet::find(std::string_view name) const
{
  for (size_t i = 0; i < m_tags.size(); ++i) {
    const std::string& n = m_tags[i].def.name;
    if (n.size() == name.size() && strncasecmp(n.data(), name.data(), n.size()) == 0)
      return static_cast<int>(i);
  }
  return -1;
}

std::vector<std::string> TagSet::names() const
{
  std::vector<std::string> out;
  for (const Tag& t : m_tags)
    out.push_back(t.def.name);
  return out;
}

void TagSet::setActive(int tag)
{
  m_active = tag;
  m_cursor = tag >= 0 ? m_tags[size_t(tag)].index->cursor(m_tags[size_t(tag)].number) : nullptr;
  m_placed = false;
}

void TagSet::setScope(std::optional<std::string> top, std::optional<std::string> bottom)
{
  m_top = std::move(top);
  m_bottom = std::move(bottom);
}

int TagSet::order(std::string_view a, std::string_view b) const
{
  const int c = a.compare(b);
  const int sign = c < 0 ? -1 : (c > 0 ? 1 : 0);
  return m_tags[size_t(m_active)].def.descending ? -sign : sign;
}

bool TagSet::inScope(const CdxCursor& cursor, bool checkTop, bool checkBottom) const
{
  if (!(checkTop && m_top) && !(checkBottom && m_bottom))
    return true;
  const std::string key = cursor.key();
  const std::string_view k(key);
  if (checkTop && m_top && order(k.substr(0, m_top->size()), *m_top) < 0)
    return false;
  if (checkBottom && m_bottom && order(k.substr(0, m_bottom->size()), *m_bottom) > 0)
    return false;
  return true;
}

bool TagSet::scopedFirst(CdxCursor& c)
{
  const bool on = m_top ? (c.seek(*m_top), c.valid()) : c.first();
  return on && inScope(c, false, true);
}

bool TagSet::scopedLast(CdxCursor& c)
{
  bool on = false;
  if (!m_bottom)
    on = c.last();
  else if (c.seek(*m_bottom, true))
    on = true;
  else
    on = c.valid() ? c.prev() : c.last();
  return on && inScope(c, true, false);
}

bool TagSet::first(uint32_t& recno)
{
  m_placed = scopedFirst(*m_cursor);
  recno = m_placed ? m_cursor->recno() : 0;
  return m_placed;
}

bool TagSet::last(uint32_t& recno)
{
  m_placed = scopedLast(*m_cursor);
  recno = m_placed ? m_cursor->recno() : 0;
  return m_placed;
}

bool TagSet::next(uint32_t& recno)
{
  if (!m_cursor->next() || !inScope(*m_cursor, false, true))
    return m_placed = false;
  recno = m_cursor->recno();
  return true;
}

bool TagSet::prev(uint32_t& recno)
{
  if (!m_cursor->prev() || !inScope(*m_cursor, true, false))
    return m_placed = false;
  recno = m_cursor->recno();
  return true;
}

bool TagSet::seek(std::string_view key, bool lastMatch, bool& found, uint32_t& recno)
{
  found = m_cursor->seek(key, lastMatch);
  m_placed = m_cursor->valid() && inScope(*m_cursor, true, true);
  if (!m_placed)
    found = false;
  recno = m_placed ? m_cursor->recno() : 0;
  return m_placed;
}

void TagSet::place(std::string_view key, uint32_t recno)
{
  if (!m_cursor->gotoEntry(key, recno))
    m_cursor->seek(key);
  m_placed = m_cursor->valid();
}

uint32_t TagSet::keyCount()
{
  if (!m_top && !m_bottom)
    return m_cursor->keyCount();
  std::unique_ptr<CdxCursor> c = m_tags[size_t(m_active)].index->cursor(m_tags[size_t(m_active)].number);
  if (!scopedFirst(*c))
    return 0;
  const uint32_t from = c->keyPosition();
  if (!scopedLast(*c) || c->keyPosition() < from)
    return 0;
  return c->keyPosition() - from + 1;
}

uint32_t TagSet::keyPosition()
{
  if (!m_placed || !m_cursor->valid())
    return 0;
  uint32_t from = 1;
  if (m_top) {
    std::unique_ptr<CdxCursor> c = m_tags[size_t(m_active)].index->cursor(m_tags[size_t(m_active)].number);
    if (!scopedFirst(*c))
      return 0;
    from = c->keyPosition();
  }
  const uint32_t here = m_cursor->keyPosition();
  return here >= from ? here - from + 1 : 0;
}

bool TagSet::gotoPosition(uint32_t position, uint32_t& recno)
{
  uint32_t from = 1;
  if (m_top) {
    if (!scopedFirst(*m_cursor))
      return m_placed = false;
    from = m_cursor->keyPosition();
  }
  m_placed = position >= 1 && m_cursor->gotoPosition(from + position - 1) && inScope(*m_cursor, true, true);
  recno = m_placed ? m_cursor->recno() : 0;
  return m_placed;
}

TableStatus TagSet::removeOld(uint32_t recno, const Keys& before, const Keys& after, Plan& plan)
{
  plan = {};
  for (size_t i = 0; i < m_tags.size(); ++i) {
    const Tag& t = m_tags[i];
    if (before[i] != after[i] && after[i] && after[i]->size() != size_t(t.def.keyLength))
      return {TableStatus::Invalid, t.index->path() + ": tag " + t.def.name + ": a key is " +
                                        std::to_string(after[i]->size()) + " bytes, not " + std::to_string(t.def.keyLength)};
  }
  for (size_t i = 0; i < m_tags.size(); ++i) {
    if (before[i] == after[i])
      continue;
    const Tag& t = m_tags[i];
    if (before[i]) {
      plan.changed = true;
      m_placed = false;
      bool erased = false;
      const TableStatus st = t.index->eraseKey(t.number, *before[i], recno, erased);
      if (!st && st.code() != TableStatus::Corrupt)
        return st;
      // A unique tag holds one entry per key, that of the record that had
      // the key first; the others are not in it, and once that record
      // changes its key none is: a missing entry there is the tag's
      // ordinary state.
      if (!st || (!erased && !t.def.unique)) {
        plan.rebuild.push_back(i);
        continue;
      }
    }
    plan.add.push_back(i);
  }
  return {};
}

TableStatus TagSet::addNew(uint32_t recno, const Keys& after, const Plan& plan)
{
  for (size_t i : plan.add) {
    const Tag& t = m_tags[i];
    m_placed = false;
    if (after[i])
      if (TableStatus st = t.index->insertKey(t.number, *after[i], recno); !st)
        return st;
  }
  return {};
}

TableStatus TagSet::flush()
{
  for (File& f : m_files)
    if (TableStatus st = f.index->flush(); !st)
      return st;
  return {};
}

TableStatus TagSet::beginRead(bool behindWriters)
{
  if (!m_shared)
    return {};
  for (size_t i = 0; i < m_files.size(); ++i) {
    if (TableStatus st = m_files[i].index->lock(false, behindWriters); !st) {
      while (i-- > 0)
        m_files[i].index->unlock();
      return st;
    }
  }
  return {};
}

void TagSet::endRead()
{
  if (!m_shared)
    return;
  for (File& f : m_files)
    f.index->unlock();
}

TableStatus TagSet::beginWrite()
{
  if (!m_shared)
    return markUnflushed();
  if (m_writeDepth > 0) {
    ++m_writeDepth;
    m_placed = false;
    return {};
  }
  for (size_t i = 0; i < m_files.size(); ++i) {
    CdxIndex& index = *m_files[i].index;
    TableStatus st = index.lock(true);
    size_t held = i;
    if (st) {
      held = i + 1;
      st = index.setUnflushed(true);
    }
    if (!st) {
      while (held-- > 0)
        m_files[held].index->unlock();
      return st;
    }
  }
  m_writeDepth = 1;
  m_placed = false;
  return {};
}

TableStatus TagSet::endWrite(bool agreed, bool handOver)
{
  if (!agreed)
    for (File& f : m_files)
      f.index->keepMark();
  if (!m_shared || m_writeDepth == 0)
    return {};
  if (--m_writeDepth > 0)
    return {};
  TableStatus result;
  // Who waits in the kernel is seen while the lock is held: once it goes,
  // a request the kernel woke shows nowhere until it holds the lock.
  std::vector<LockWaiters> waiters;
  for (File& f : m_files) {
    TableStatus st = f.index->flush(agreed);
    if (handOver)
      waiters.push_back(f.index->waitersInKernel());
    f.index->unlock();
    if (result && !st)
      result = st;
  }
  for (size_t i = 0; i < waiters.size(); ++i)
    m_files[i].index->letWaitersIn(waiters[i]);
  return result;
}

TableStatus TagSet::markUnflushed()
{
  for (File& f : m_files)
    if (TableStatus st = f.index->setUnflushed(true); !st)
      return st;
  return {};
}

TableStatus TagSet::settle()
{
  for (File& f : m_files) {
    TableStatus st = f.index->flush(true);
    if (!st)
      return st;
  }
  return {};
}

TableStatus TagSet::rebuild(std::vector<CdxKeyList> keys, bool inPlace)
{
  for (File& f : m_files) {
    if (TableStatus st = rebuildFile(f, keys, inPlace); !st)
      return st;
  }
  for (Tag& t : m_tags)
    t.number = t.index->tagIndex(t.def.name);
  m_placed = false;
  if (m_active >= 0)
    setActive(m_active);
  return {};
}

TableStatus TagSet::rebuildFile(File& file, std::vector<CdxKeyList>& keys, bool inPlace)
{
  CdxIndex* old = file.index.get();
  std::vector<int> order;  // bound tags in the file's own order
  bool whole = !file.temporary && !inPlace;
  for (const CdxTagDef& def : old->tags()) {
    const int bound = find(def.name);
    if (bound >= 0 && m_tags[size_t(bound)].index == old)
      order.push_back(bound);
    else
      whole = false;
  }
  if (!whole) {
    // Tags this area cannot compute stay as they are; the bound ones are
    // rebuilt in place.
    for (Tag& t : m_tags)
      if (t.index == old)
        if (TableStatus st = add(old, t.def, t.key, t.forCondition, std::move(keys[size_t(&t - m_tags.data())])); !st)
          return st;
    old->rebuilt();
    return old->flush();
  }
  // Every tag is known: the file is written anew aside and renamed over the
  // old one, so it lands whole and holds no dead pages.
  const std::string path = old->path();
  const std::string aside = path + ".new";
  TableStatus st;
  std::unique_ptr<CdxIndex> fresh = CdxIndex::create(aside, st);
  for (size_t i = 0; fresh && st && i < order.size(); ++i)
    st = fresh->addTag(m_tags[size_t(order[i])].def, std::move(keys[size_t(order[i])]));
  if (st && fresh)
    st = fresh->keepHeaderBytesOf(*old);
  if (st && fresh)
    st = fresh->flush();
  fresh.reset();
  if (st && std::rename(aside.c_str(), path.c_str()) != 0)
    st = {TableStatus::Io, path + ": cannot replace the index by its rebuilt copy"};
  if (!st) {
    std::remove(aside.c_str());
    return st;
  }
  // The new file holds the keys of the table as written: the mark of the old one goes.
  old->rebuilt();
  if (st = old->setUnflushed(false); !st)
    return st;
  m_cursor.reset();
  file.index.reset();
  file.index = CdxIndex::open(path, false, st);
  if (!file.index)
    return st;
  if (st = markOpen(*file.index); !st)
    return st;
  for (Tag& t : m_tags)
    if (t.index == old) {
      t.index = file.index.get();
      const int n = t.index->tagIndex(t.def.name);
      if (t.def.keyType != t.index->tags()[size_t(n)].keyType)
        if (TableStatus typed = t.index->setKeyType(n, t.def.keyType); !typed)
          return typed;
    }
  return {};
}
