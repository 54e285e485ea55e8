#include "platform/table/cdx_index.h"

#include <cstring>
#include <new>

#include "platform/table/cdx_error.h"
#include "platform/table/cdx_index_core.h"
#include "platform/table/cdx_index_impl.h"

// Trees hold keys ascending; a descending tag is the same tree walked
// backwards, so each move below maps to the opposite ascending step.

namespace {

using Tag = CdxIndexCore::Tag;
using Bound = CdxTree::Bound;

bool startsWith(const CdxSpot& s, const std::string& prefix)
{
  return s.valid() && std::memcmp(s.key(), prefix.data(), prefix.size()) == 0;
}

bool sameEntry(const CdxSpot& s, const std::string& key, uint32_t recno)
{
  return startsWith(s, key) && s.recno() == recno;
}

// The last entry before `after`, or the last of all when `after` is past the end.
CdxSpot before(CdxTree& t, const CdxSpot& after)
{
  return after.valid() ? t.prev(after) : t.last();
}

}  // namespace

CdxCursor::CdxCursor() : m_impl(std::make_unique<Impl>()) {}

CdxCursor::~CdxCursor() = default;

template <class F>
static bool runOn(CdxCursorState& c, F f)
{
  c.status = TableStatus::ok();
  auto core = c.core.lock();
  Tag* tag = core ? core->tagAtHeader(c.header) : nullptr;
  if (!tag) {
    c.spot = {};
    c.status = {TableStatus::Invalid, "index tag no longer open"};
    return false;
  }
  try {
    core->file().trim();
    CdxTree tree = core->tree(*tag);
    return f(tree, *tag);
  } catch (const CdxError& e) {
    c.status = e.status();
  } catch (const std::bad_alloc&) {
    c.status = {TableStatus::Io, core->file().path() + ": out of memory"};
  }
  c.spot = {};
  return false;
}

static bool place(CdxCursorState& c, const Tag& tag, CdxSpot spot)
{
  c.spot = std::move(spot);
  c.generation = tag.generation;
  if (!c.spot.valid())
    return false;
  c.key.assign(reinterpret_cast<const char*>(c.spot.key()), static_cast<size_t>(tag.def.keyLength));
  c.recno = c.spot.recno();
  return true;
}

// One ascending step from the current entry; after the tree changed, from
// where that entry is (or would be) now.
static CdxSpot step(CdxCursorState& c, CdxTree& t, const Tag& tag, bool forward)
{
  if (c.generation == tag.generation)
    return forward ? t.next(c.spot) : t.prev(c.spot);
  const CdxSpot s = t.find(Bound::Entry, reinterpret_cast<const uint8_t*>(c.key.data()), c.key.size(), c.recno);
  if (forward)
    return sameEntry(s, c.key, c.recno) ? t.next(s) : s;
  return before(t, s);
}

bool CdxCursor::first()
{
  return runOn(*m_impl, [&](CdxTree& t, const Tag& tag) { return place(*m_impl, tag, tag.def.descending ? t.last() : t.first()); });
}

bool CdxCursor::last()
{
  return runOn(*m_impl, [&](CdxTree& t, const Tag& tag) { return place(*m_impl, tag, tag.def.descending ? t.first() : t.last()); });
}

bool CdxCursor::next()
{
  if (!m_impl->spot.valid())
    return false;
  return runOn(*m_impl, [&](CdxTree& t, const Tag& tag) { return place(*m_impl, tag, step(*m_impl, t, tag, !tag.def.descending)); });
}

bool CdxCursor::prev()
{
  if (!m_impl->spot.valid())
    return false;
  return runOn(*m_impl, [&](CdxTree& t, const Tag& tag) { return place(*m_impl, tag, step(*m_impl, t, tag, tag.def.descending)); });
}

bool CdxCursor::seek(std::string_view key, bool last)
{
  return runOn(*m_impl, [&](CdxTree& t, const Tag& tag) {
    const std::string prefix(key.substr(0, static_cast<size_t>(tag.def.keyLength)));
    const auto* p = reinterpret_cast<const uint8_t*>(prefix.data());
    // In ascending order: the first entry at or after the prefix, and the
    // last entry at or before it.
    auto atOrAfter = [&] { return t.find(Bound::PrefixAtOrAfter, p, prefix.size(), 0); };
    auto atOrBefore = [&] { return before(t, t.find(Bound::PrefixAfter, p, prefix.size(), 0)); };
    CdxSpot s;
    if (tag.def.descending) {
      s = last ? atOrAfter() : atOrBefore();
      if (last && !startsWith(s, prefix))
        s = atOrBefore();
    } else {
      s = last ? atOrBefore() : atOrAfter();
      if (last && !startsWith(s, prefix))
        s = atOrAfter();
    }
    const bool hit = startsWith(s, prefix);
    place(*m_impl, tag, std::move(s));
    return hit;
  });
}

bool CdxCursor::gotoEntry(std::string_view key, uint32_t recno)
{
  return runOn(*m_impl, [&](CdxTree& t, const Tag& tag) {
    const std::string k(key);
    if (k.size() != static_cast<size_t>(tag.def.keyLength))
      return place(*m_impl, tag, {});
    const CdxSpot s = t.find(Bound::Entry, reinterpret_cast<const uint8_t*>(k.data()), k.size(), recno);
    return place(*m_impl, tag, sameEntry(s, k, recno) ? s : CdxSpot());
  });
}

bool CdxCursor::valid() const
{
  return m_impl->spot.valid();
}

const TableStatus& CdxCursor::status() const
{
  return m_impl->status;
}

std::string CdxCursor::key() const
{
  return valid() ? m_impl->key : std::string();
}

uint32_t CdxCursor::recno() const
{
  return valid() ? m_impl->recno : 0;
}

uint32_t CdxCursor::keyCount()
{
  uint32_t count = 0;
  runOn(*m_impl, [&](CdxTree& t, Tag& tag) {
    count = static_cast<uint32_t>(t.count(tag.counts));
    return true;
  });
  return count;
}

uint32_t CdxCursor::keyPosition()
{
  if (!valid())
    return 0;
  uint32_t position = 0;
  runOn(*m_impl, [&](CdxTree& t, Tag& tag) {
    CdxSpot s = m_impl->spot;
    if (m_impl->generation != tag.generation) {
      s = t.find(Bound::Entry, reinterpret_cast<const uint8_t*>(m_impl->key.data()), m_impl->key.size(), m_impl->recno);
      place(*m_impl, tag, s);
      if (!s.valid())
        return false;
    }
    const uint64_t total = t.count(tag.counts);
    const uint64_t ascending = t.position(s, tag.counts);
    position = static_cast<uint32_t>(tag.def.descending ? total - ascending + 1 : ascending);
    return true;
  });
  return position;
}

bool CdxCursor::gotoPosition(uint32_t position)
{
  return runOn(*m_impl, [&](CdxTree& t, Tag& tag) {
    const uint64_t total = t.count(tag.counts);
    if (position < 1 || position > total)
      return false;
    const uint64_t ascending = tag.def.descending ? total - position + 1 : position;
    return place(*m_impl, tag, t.atPosition(ascending, tag.counts));
  });
}
