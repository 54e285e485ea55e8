#include "platform/table/lock_manager.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <thread>

#include "platform/table/open_mark.h"

bool LockManager::setLock(short type, int64_t start, int64_t length)
{
  struct flock fl = {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(start);
  fl.l_len = static_cast<off_t>(length);
  // F_OFD_SETLK never waits: a conflicting lock fails at once.
  while (fcntl(m_fd, F_OFD_SETLK, &fl) != 0) {
    if (errno != EINTR)
      return false;
  }
  return true;
}

TableStatus LockManager::busy(const std::string& what) const
{
  return {TableStatus::Locked, m_path + ": " + what + " is locked by another user"};
}

TableStatus LockManager::lockOpen(bool exclusive)
{
  if (TableStatus st = lockOpenByte(exclusive); !st)
    return st;
  // Beside our own byte the open takes the mark of the other engines of
  // the family, so that each side sees the other's opens.
  if (OpenMark::take(m_fd, exclusive))
    return {};
  const int error = errno;
  setLock(F_UNLCK, kOpenByte, 1);
  if (error == EAGAIN || error == EACCES)
    return {TableStatus::InUse, m_path + ": in use by another program"};
  return {TableStatus::Io, m_path + ": cannot lock (" + std::strerror(error) + ")"};
}

TableStatus LockManager::lockOpenByte(bool exclusive)
{
  if (setLock(exclusive ? F_WRLCK : F_RDLCK, kOpenByte, 1))
    return {};
  if (errno == EAGAIN || errno == EACCES)
    return {TableStatus::InUse, m_path + ": in use by another user"};
  // A read-only descriptor cannot take a write lock; such an exclusive open
  // still keeps exclusive opens of others out.
  if (exclusive && errno == EBADF && setLock(F_RDLCK, kOpenByte, 1))
    return {};
  return {TableStatus::Io, m_path + ": cannot lock (" + std::strerror(errno) + ")"};
}

bool LockManager::openElsewhere() const
{
  // Every open holds the open byte; only another handle's lock conflicts
  // with a write lock of this one. When that cannot be told, another
  // handle is assumed.
  struct flock fl = {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(kOpenByte);
  fl.l_len = 1;
  return fcntl(m_fd, F_OFD_GETLK, &fl) != 0 || fl.l_type != F_UNLCK || OpenMark::heldElsewhere(m_fd);
}

TableStatus LockManager::lockRecord(uint32_t recno)
{
  if (m_file || m_records.count(recno)) {
    m_records.insert(recno);
    return {};
  }
  if (!setLock(F_WRLCK, kRecordBase + recno, 1))
    return busy("record " + std::to_string(recno));
  m_records.insert(recno);
  return {};
}

TableStatus LockManager::unlockRecord(uint32_t recno)
{
  if (m_records.erase(recno) && !m_file)
    setLock(F_UNLCK, kRecordBase + recno, 1);
  return {};
}

TableStatus LockManager::lockFile()
{
  if (m_file)
    return {};
  if (!setLock(F_WRLCK, kFileStart, kFileLength))
    return busy("the table");
  m_file = true;
  return {};
}

void LockManager::unlockAll()
{
  if (m_file)
    setLock(F_UNLCK, kFileStart, kFileLength);
  else
    for (uint32_t r : m_records)
      setLock(F_UNLCK, kRecordBase + r, 1);
  m_file = false;
  m_records.clear();
}

void LockManager::unlockAllBut(uint32_t keep)
{
  if (m_file) {
    // Narrowing the file lock to one byte never lets another handle in there.
    setLock(F_WRLCK, kRecordBase + keep, 1);
    if (keep > 1)  // a length of 0 would mean "to the end of all offsets"
      setLock(F_UNLCK, kFileStart, keep - 1);
    setLock(F_UNLCK, kRecordBase + keep + 1, kFileStart + kFileLength - (kRecordBase + keep + 1));
    m_file = false;
  } else {
    for (uint32_t r : m_records)
      if (r != keep)
        setLock(F_UNLCK, kRecordBase + r, 1);
  }
  m_records.clear();
  m_records.insert(keep);
}

TableStatus LockManager::lockHeader()
{
  for (int attempt = 0; attempt < 200; ++attempt) {
    if (setLock(F_WRLCK, kRecordBase, 1))
      return {};
    if (errno != EAGAIN && errno != EACCES)
      break;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return busy("the header");
}

void LockManager::unlockHeader() { setLock(F_UNLCK, kRecordBase, 1); }
