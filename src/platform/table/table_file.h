#pragma once
// One open file of the table engine: positioned reads and writes through the swappable hooks.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/table/table_status.h"

class TableFile
{
public:
  TableFile() = default;
  ~TableFile();
  TableFile(const TableFile&) = delete;
  TableFile& operator=(const TableFile&) = delete;

  // Opens an existing file (`create` makes it when missing; the caller empties it).
  TableStatus open(const std::string& path, bool readOnly, bool create = false);
  void close();
  bool isOpen() const { return m_fd >= 0; }
  int fd() const { return m_fd; }
  const std::string& path() const { return m_path; }
  bool readOnly() const { return m_readOnly; }
  // The file now goes by `path` (renamed while open).
  void movedTo(std::string path) { m_path = std::move(path); }
  // Refuses writes from now on (the handle itself may stay writable for locks).
  void refuseWrites() { m_readOnly = true; }

  // Reads up to `count` bytes at `offset`; `got` is what the file held (less at its end).
  TableStatus readAt(uint64_t offset, void* buf, size_t count, size_t& got) const;
  // Reads exactly `count` bytes; a short read is a Corrupt status naming `what`.
  TableStatus readExact(uint64_t offset, void* buf, size_t count, std::string_view what) const;
  TableStatus writeAt(uint64_t offset, const void* buf, size_t count);
  TableStatus truncate(uint64_t length);
  // Makes the file hold exactly these bytes.
  TableStatus replaceWith(const void* buf, size_t count);
  // Current size in bytes, from the file system (another handle may have grown it).
  TableStatus size(uint64_t& bytes) const;

  // Modification time in nanoseconds since the epoch; 0 when the file is missing.
  static int64_t modifiedNs(const std::string& path);

private:
  TableStatus ioError(std::string_view action) const;

  int m_fd = -1;
  bool m_readOnly = false;
  std::string m_path;
};
