#pragma once
// The lock requests that wait in the kernel for a range of a file, seen by the holder before it gives the range back.

#include <cstdint>
#include <vector>

#include <sys/types.h>

class LockWaiters
{
public:
  LockWaiters() = default;
  // The requests of other processes and handles that wait now (F_SETLKW,
  // F_OFD_SETLKW) for a range that starts within `length` bytes from
  // `start` of the file open as `fd`, as the system lists them; none where
  // it lists none. (A lock region's own requests all start within it; a
  // whole-file request does not count.) A request for such a range of a
  // file of the same inode number on another file system counts too: the
  // list names the device of some file systems otherwise than stat() does.
  static LockWaiters of(int fd, off_t start, off_t length);

  bool any() const { return !m_processes.empty(); }
  // Whether every process that waited has run since it was seen. Once the
  // range is given back, one that ran had the lock it waited for (unless
  // another handle took it first). A request whose process the list does
  // not name (an open-file-description lock) never counts as run.
  bool allRan() const;

private:
  struct Process
  {
    int pid;  // 0: not named
    int64_t runTime;  // nanoseconds on a processor when seen
  };
  std::vector<Process> m_processes;
};
