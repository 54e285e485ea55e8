/*
 * Wraps a record key and the not-deleted test in callbacks of private types, so that a callback's
 * target type later tells them from others.
 */
#include "platform/table/record_key.h"

namespace {

struct BoundKey
{
  std::shared_ptr<const RecordKey> key;
  std::string operator()(WorkArea& area) const { return area.keyOf(*key); }
};

struct NotDeleted
{
  bool operator()(WorkArea& area) const { return !area.deleted(); }
};

}  // namespace

AreaKey RecordKey::bind(std::shared_ptr<const RecordKey> key) { return BoundKey{std::move(key)}; }

const RecordKey* RecordKey::of(const AreaKey& key)
{
  const BoundKey* bound = key.target<BoundKey>();
  // Borrowed: the callback's shared pointer keeps the key alive.
  return bound ? bound->key.get() : nullptr;
}

AreaCondition RecordKey::notDeleted() { return NotDeleted{}; }

bool RecordKey::isNotDeleted(const AreaCondition& condition) { return condition.target<NotDeleted>() != nullptr; }
