#include "platform/table/lock_waiters.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every lock of the system, one a line; a request that waits follows the
// lock it waits for, marked "->":
//   "12: -> POSIX  ADVISORY  READ 4711 fe:00:10953734 4294902016 4294902016"
// with the process (-1 for an open-file-description lock, 0 for one of
// another pid namespace) and the range's first and last byte ("EOF" for a
// range to the end). The device is left aside: some file systems name
// another one there than stat() does.
constexpr const char* kLockList = "/proc/locks";
constexpr const char* kWaitMark = "-> ";

std::string readProcFile(const std::string& path)
{
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return text;
  char buffer[16384];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
    if (n > 0)
      text.append(buffer, static_cast<size_t>(n));
    else if (errno != EINTR)
      break;
  }
  ::close(fd);
  return text;
}

// The process of the request on `line` (past its "->") when it is a byte
// range lock (not a whole-file lock or a lease) that waits for the inode
// from a byte in [first, last]; -1 when it is not.
int waiterOf(const std::string& line, uint64_t inode, int64_t first, int64_t last)
{
  char kind[16] = {};
  int pid = 0;
  unsigned long long lineInode = 0;
  long long from = 0;
  if (std::sscanf(line.c_str(), "%15s %*s %*s %d %*x:%*x:%llu %lld", kind, &pid, &lineInode, &from) != 4)
    return -1;
  if (std::strcmp(kind, "POSIX") != 0 && std::strcmp(kind, "OFDLCK") != 0)
    return -1;
  if (lineInode != inode || from < first || from > last)
    return -1;
  return pid > 0 ? pid : 0;
}

// Nanoseconds the process has run on a processor (the first figure of its
// schedstat); -1 when it is gone.
int64_t runTimeOf(int pid)
{
  const std::string text = readProcFile("/proc/" + std::to_string(pid) + "/schedstat");
  return text.empty() ? -1 : std::strtoll(text.c_str(), nullptr, 10);
}

}  // namespace

LockWaiters LockWaiters::of(int fd, off_t start, off_t length)
{
  LockWaiters waiters;
  struct stat st;
  if (::fstat(fd, &st) != 0)
    return waiters;
  const std::string text = readProcFile(kLockList);
  const int64_t last = static_cast<int64_t>(start) + static_cast<int64_t>(length) - 1;
  for (size_t at = text.find(kWaitMark); at != std::string::npos; at = text.find(kWaitMark, at + 1)) {
    const size_t from = at + std::strlen(kWaitMark);
    const size_t end = text.find('\n', from);
    const int pid = waiterOf(text.substr(from, end == std::string::npos ? end : end - from), st.st_ino, start, last);
    const int64_t runTime = pid > 0 ? runTimeOf(pid) : -1;
    if (pid >= 0)
      waiters.m_processes.push_back({runTime < 0 ? 0 : pid, runTime});
  }
  return waiters;
}

bool LockWaiters::allRan() const
{
  for (const Process& p : m_processes)
    if (p.pid == 0 || runTimeOf(p.pid) == p.runTime)
      return false;
  return true;
}
