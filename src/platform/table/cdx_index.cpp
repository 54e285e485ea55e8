#include "platform/table/cdx_index.h"

#include <new>

#include "platform/table/cdx_error.h"
#include "platform/table/cdx_index_core.h"
#include "platform/table/cdx_index_impl.h"

namespace {

template <class F>
TableStatus guarded(const std::string& path, F f)
{
  try {
    f();
    return TableStatus::ok();
  } catch (const CdxError& e) {
    return e.status();
  } catch (const std::bad_alloc&) {
    return {TableStatus::Io, path + ": out of memory"};
  }
}

}  // namespace

CdxIndex::CdxIndex() : m_impl(std::make_unique<Impl>()) {}

CdxIndex::~CdxIndex()
{
  if (m_impl && m_impl->core)
    flush();
}

std::unique_ptr<CdxIndex> CdxIndex::create(const std::string& path, TableStatus& status)
{
  std::unique_ptr<CdxIndex> index(new CdxIndex());
  status = guarded(path, [&] { index->m_impl->core = CdxIndexCore::create(path); });
  return status ? std::move(index) : nullptr;
}

std::unique_ptr<CdxIndex> CdxIndex::open(const std::string& path, bool readOnly, TableStatus& status,
                                         bool acceptBehind)
{
  std::unique_ptr<CdxIndex> index(new CdxIndex());
  status = guarded(path, [&] { index->m_impl->core = CdxIndexCore::open(path, readOnly, acceptBehind); });
  return status ? std::move(index) : nullptr;
}

const std::string& CdxIndex::path() const
{
  return m_impl->core->file().path();
}

int CdxIndex::fd() const
{
  return m_impl->core->file().fd();
}

std::vector<CdxTagDef> CdxIndex::tags() const
{
  std::vector<CdxTagDef> out;
  for (const auto& t : m_impl->core->tags())
    out.push_back(t.def);
  return out;
}

int CdxIndex::tagIndex(std::string_view name) const
{
  return m_impl->core->tagIndex(name);
}

TableStatus CdxIndex::addTag(const CdxTagDef& def, std::vector<CdxEntry> entries)
{
  CdxIndexCore& core = *m_impl->core;
  return guarded(path(), [&] {
    core.file().trim();
    core.addTag(def, std::move(entries));
  });
}

TableStatus CdxIndex::checkTag(const CdxTagDef& def) const
{
  const CdxIndexCore& core = *m_impl->core;
  return guarded(path(), [&] { core.checkDefinition(def); });
}

TableStatus CdxIndex::addTag(const CdxTagDef& def, CdxKeyList keys)
{
  CdxIndexCore& core = *m_impl->core;
  return guarded(path(), [&] {
    core.file().trim();
    core.addTag(def, std::move(keys));
  });
}

TableStatus CdxIndex::removeTag(std::string_view name)
{
  CdxIndexCore& core = *m_impl->core;
  return guarded(path(), [&] { core.removeTag(name); });
}

TableStatus CdxIndex::setKeyType(int tag, char keyType)
{
  CdxIndexCore& core = *m_impl->core;
  return guarded(path(), [&] { core.setKeyType(tag, keyType); });
}

TableStatus CdxIndex::insertKey(int tag, std::string_view key, uint32_t recno)
{
  CdxIndexCore& core = *m_impl->core;
  return guarded(path(), [&] {
    core.file().trim();
    core.insertKey(tag, key, recno);
  });
}

TableStatus CdxIndex::deleteKey(int tag, std::string_view key, uint32_t recno)
{
  CdxIndexCore& core = *m_impl->core;
  return guarded(path(), [&] {
    core.file().trim();
    core.deleteKey(tag, key, recno);
  });
}

TableStatus CdxIndex::eraseKey(int tag, std::string_view key, uint32_t recno, bool& erased)
{
  CdxIndexCore& core = *m_impl->core;
  erased = false;
  return guarded(path(), [&] {
    core.file().trim();
    erased = core.eraseKey(tag, key, recno);
  });
}

TableStatus CdxIndex::check()
{
  CdxIndexCore& core = *m_impl->core;
  return guarded(path(), [&] { core.check(); });
}

TableStatus CdxIndex::refresh()
{
  CdxIndexCore& core = *m_impl->core;
  return guarded(path(), [&] { core.refresh(); });
}

TableStatus CdxIndex::lock(bool exclusive, bool behindWriters)
{
  CdxIndexCore& core = *m_impl->core;
  return guarded(path(), [&] { core.lock(exclusive, behindWriters); });
}

LockWaiters CdxIndex::waitersInKernel()
{
  return m_impl->core->file().waitersInKernel();
}

void CdxIndex::letWaitersIn(const LockWaiters& kernelWaiters)
{
  CdxIndexCore& core = *m_impl->core;
  guarded(path(), [&] { core.file().letWaitersIn(kernelWaiters); });
}

void CdxIndex::unlock()
{
  m_impl->core->file().unlock();
}

TableStatus CdxIndex::setUnflushed(bool on)
{
  CdxIndexCore& core = *m_impl->core;
  if (!on) {
    if (!m_impl->unflushed || m_impl->keepMark)
      return {};
    TableStatus st = guarded(path(), [&] { core.file().clearUnflushedMark(); });
    if (st)
      m_impl->unflushed = false;
    return st;
  }
  // A mark kept for damage is looked for again at every write: a handle
  // that rebuilt the tags since has taken it away.
  if (m_impl->unflushed && !m_impl->keepMark)
    return {};
  bool fresh = false;
  TableStatus st = guarded(path(), [&] { fresh = core.file().setUnflushedMark(); });
  if (!st)
    return st;
  if (!fresh && !m_impl->unflushed)
    m_impl->keepMark = true;  // a writer died with the index behind its table
  else if (fresh && m_impl->unflushed)
    m_impl->keepMark = false;  // rebuilt meanwhile
  m_impl->unflushed = true;
  return {};
}

bool CdxIndex::unflushed() const
{
  return m_impl->unflushed;
}

void CdxIndex::keepMark()
{
  m_impl->keepMark = true;
}

void CdxIndex::rebuilt()
{
  m_impl->keepMark = false;
}

TableStatus CdxIndex::lookup(int tag, std::string_view key, uint32_t recno, Presence& presence)
{
  CdxIndexCore& core = *m_impl->core;
  presence = Presence::Missing;
  return guarded(path(), [&] { presence = core.lookup(tag, key, recno); });
}

TableStatus CdxIndex::keepHeaderBytesOf(CdxIndex& other)
{
  CdxIndexCore& core = *m_impl->core;
  return guarded(path(), [&] { core.keepHeaderBytesOf(*other.m_impl->core); });
}

TableStatus CdxIndex::flush(bool settle)
{
  CdxIndexCore& core = *m_impl->core;
  const bool clear = settle && m_impl->unflushed && !m_impl->keepMark;
  TableStatus st = guarded(path(), [&] { core.file().flush(clear); });
  if (st && clear)
    m_impl->unflushed = false;
  return st;
}

std::unique_ptr<CdxCursor> CdxIndex::cursor(int tag)
{
  const auto& tags = m_impl->core->tags();
  if (tag < 0 || static_cast<size_t>(tag) >= tags.size())
    return nullptr;
  std::unique_ptr<CdxCursor> c(new CdxCursor());
  c->m_impl->core = m_impl->core;
  c->m_impl->header = tags[static_cast<size_t>(tag)].header;
  return c;
}
