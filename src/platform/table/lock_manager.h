#pragma once
// The locks one open table holds: lock scheme 2 byte ranges taken with open-file-description locks.

#include <cstdint>
#include <set>
#include <string>

#include "platform/table/table_status.h"

class LockManager
{
public:
  // Lock scheme 2: a record lock is the byte at kRecordBase + record number
  // (record 0, the byte at kRecordBase itself, guards the header while a
  // record is appended); a file lock covers kFileLength bytes from kFileStart.
  static constexpr int64_t kRecordBase = 1000000000;
  static constexpr int64_t kFileStart = 1000000001;
  static constexpr int64_t kFileLength = 1000000000;
  // Beyond both ranges: every open holds this byte, shared opens with a read
  // lock and exclusive opens with a write lock, so they exclude each other.
  static constexpr int64_t kOpenByte = 2000000001;

  LockManager(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {}

  // The open lock, and the mark of an open that other engines of the
  // family take (see OpenMark); InUse when another handle's open conflicts.
  TableStatus lockOpen(bool exclusive);
  TableStatus lockRecord(uint32_t recno);
  TableStatus unlockRecord(uint32_t recno);
  TableStatus lockFile();
  // Releases every record lock and the file lock (the open lock stays).
  void unlockAll();
  // Releases every lock but the one on record `keep`.
  void unlockAllBut(uint32_t keep);
  // The header lock, held for the moments of an append; retried briefly.
  TableStatus lockHeader();
  void unlockHeader();

  // Whether another handle (of this process or another, ours or another
  // engine's) has the table open.
  bool openElsewhere() const;
  bool holdsFile() const { return m_file; }
  bool holdsRecord(uint32_t recno) const { return m_file || m_records.count(recno) != 0; }
  bool holdsAny() const { return m_file || !m_records.empty(); }

private:
  bool setLock(short type, int64_t start, int64_t length);
  TableStatus lockOpenByte(bool exclusive);
  TableStatus busy(const std::string& what) const;

  int m_fd;
  std::string m_path;
  bool m_file = false;
  std::set<uint32_t> m_records;
};
