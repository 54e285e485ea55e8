/*
 * Takes, drops and tests a lock on one byte of a file, each time by filling a flock for that byte
 * and handing it to fcntl, which answers without waiting.
 */
#include "platform/table/open_mark.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

struct flock markRegion(short type)
{
  struct flock fl = {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(OpenMark::kByte);
  fl.l_len = 1;
  return fl;
}

bool setMark(int fd, short type)
{
  struct flock fl = markRegion(type);
  // F_OFD_SETLK never waits: a conflicting mark fails at once.
  while (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
    if (errno != EINTR)
      return false;
  }
  return true;
}

} // namespace

bool OpenMark::take(int fd, bool exclusive)
{
  if (setMark(fd, exclusive ? F_WRLCK : F_RDLCK))
    return true;
  return exclusive && errno == EBADF && setMark(fd, F_RDLCK);
}

void OpenMark::release(int fd) { setMark(fd, F_UNLCK); }

bool OpenMark::heldElsewhere(int fd)
{
  // F_OFD_GETLK takes no lock: it leaves F_UNLCK in l_type when a write lock could be had, and
  // this handle's own mark does not conflict.
  struct flock fl = markRegion(F_WRLCK);
  return ::fcntl(fd, F_OFD_GETLK, &fl) != 0 || fl.l_type != F_UNLCK;
}

bool OpenMark::heldElsewhere(const std::string& path)
{
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // A failure other than a missing file counts as held.
  if (fd < 0)
    return errno != ENOENT;
  const bool held = heldElsewhere(fd);
  ::close(fd);
  return held;
}
