#pragma once
// A tag key computed from a record's stored bytes alone, which a tag build computes for many records at once.

#include <cstddef>
#include <memory>

#include "platform/table/work_area.h"

class RecordKey
{
public:
  virtual ~RecordKey() = default;

  // Bytes of every key.
  virtual size_t length() const = 0;
  // Writes the key of `record` (its stored bytes, the deletion mark first)
  // to `out`, length() bytes. Called from several threads at once.
  virtual void write(const char* record, char* out) const = 0;

  // The callback of a tag keyed by `key`: the key of the area's current
  // record, like any other AreaKey, which tag builds recognise and compute
  // straight from the records.
  static AreaKey bind(std::shared_ptr<const RecordKey> key);
  // The record key behind `key`; null for any other callback.
  static const RecordKey* of(const AreaKey& key);
  // The FOR condition "not deleted", recognised by tag builds the same way.
  static AreaCondition notDeleted();
  static bool isNotDeleted(const AreaCondition& condition);
};
