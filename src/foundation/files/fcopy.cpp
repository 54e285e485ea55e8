#include "foundation/files/fcopy.h"

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "foundation/ui/shared_dialogs.h"
#include "foundation/ui/ui.h"
#include "platform/paths/paths.h"

namespace {

constexpr size_t kBlock = 1024;
// Wrong-medium messages before the user is offered to stop.
constexpr int kWrongMediumAsks = 2;

DiskProbe& probe()
{
  static DiskProbe installed;
  return installed;
}

int64_t systemFreeBytes(const std::string& folder)
{
  struct statvfs vfs;
  if (::statvfs(folder.empty() ? "." : folder.c_str(), &vfs) != 0)
    return 0;
  return static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize);
}

// The block device's "removable" flag in sysfs; a partition takes its disk's.
bool systemRemovable(const std::string& folder)
{
  struct stat st;
  if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0)
    return false;
  const std::string dev = "/sys/dev/block/" + std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
  for (const char* flag : {"/removable", "/../removable"}) {
    std::ifstream in(dev + flag);
    char c = 0;
    if (in >> c)
      return c == '1';
  }
  return false;
}

int64_t freeBytes(const std::string& folder)
{
  return probe().freeBytes ? probe().freeBytes(folder) : systemFreeBytes(folder);
}

bool removable(const std::string& folder)
{
  return probe().removable ? probe().removable(folder) : systemRemovable(folder);
}

bool writeAll(int fd, const char* data, size_t size)
{
  while (size > 0) {
    const ssize_t put = ::write(fd, data, size);
    if (put <= 0)
      return false;
    data += put;
    size -= static_cast<size_t>(put);
  }
  return true;
}

void keepTimes(int fd, const struct stat& source)
{
  const struct timespec times[2] = {source.st_atim, source.st_mtim};
  ::futimens(fd, times);
}

// One copy run: the source open, the meter driving it.
class Copy
{
public:
  Copy(int source, const struct stat& st, std::string target) : m_source(source), m_st(st), m_target(std::move(target))
  {
  }
  bool plain(int mode);
  bool parts(const std::string& extension);

private:
  // Copies blocks into `fd` until the source ends, the meter is cancelled, a
  // block fails or (with `folder`) the free space drops below one block.
  bool blocks(Meter& meter, int fd, const std::string* folder);
  std::string partName(int part) const;
  bool insertMedium(int part);

  int m_source;
  struct stat m_st;
  std::string m_target;
  std::string m_extension;
  int64_t m_copied = 0;
  bool m_failed = false;
};

bool Copy::blocks(Meter& meter, int fd, const std::string* folder)
{
  char block[kBlock];
  while (m_copied < m_st.st_size && !meter.cancelled()) {
    if (folder && freeBytes(*folder) < static_cast<int64_t>(kBlock))
      return true;
    const ssize_t got = ::pread(m_source, block, kBlock, m_copied);
    if (got <= 0 || !writeAll(fd, block, static_cast<size_t>(got))) {
      m_failed = true;
      return false;
    }
    m_copied += got;
    meter.set(static_cast<long>(m_copied));
    ui().processEvents();
  }
  return !meter.cancelled();
}

bool Copy::plain(int mode)
{
  const bool append = mode > 1;
  const bool existed = paths::isFile(m_target);
  const int flags = O_CREAT | O_WRONLY | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  const int fd = ::open(m_target.c_str(), flags, 0666);
  if (fd < 0)
    return false;
  struct stat before;
  ::fstat(fd, &before);
  bool done = false;
  MYMSGMETER(
      [&](Meter& meter) {
        meter.setTotal(static_cast<long>(m_st.st_size));
        done = blocks(meter, fd, nullptr) && m_copied == m_st.st_size;
      },
      "Processing...", "Copying...");
  if (done)
    keepTimes(fd, m_st);
  // Appending never loses what the target held before.
  if (!done && append && existed)
    (void)::ftruncate(fd, before.st_size);
  done = ::close(fd) == 0 && done;
  if (!done && !(append && existed))
    ::unlink(m_target.c_str());
  return done;
}

std::string Copy::partName(int part) const
{
  char number[16];
  std::snprintf(number, sizeof number, "%02d", part);
  return m_target + "." + m_extension + number;
}

// The medium prompts of a removable target: insert, and refuse a medium that
// still holds the previous part.
bool Copy::insertMedium(int part)
{
  const std::string folder = paths::folderOf(m_target);
  if (!removable(folder))
    return true;
  ui().info("Insert diskette #" + std::to_string(part));
  for (int wrong = 1; part > 1 && paths::isFile(partName(part - 1)); ++wrong) {
    ui().info("Wrong diskette. Insert diskette #" + std::to_string(part));
    if (wrong >= kWrongMediumAsks && ui().yesNo("Abort operation ?"))
      return false;
  }
  return true;
}

bool Copy::parts(const std::string& extension)
{
  m_extension = extension;
  const std::string folder = paths::folderOf(m_target);
  bool done = false;
  MYMSGMETER(
      [&](Meter& meter) {
        meter.setTotal(static_cast<long>(m_st.st_size));
        for (int part = 1; !m_failed && !meter.cancelled(); ++part) {
          if (!insertMedium(part))
            return;
          const std::string name = partName(part);
          const int fd = ::open(name.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0666);
          if (fd < 0)
            return;
          const int64_t start = m_copied;
          const bool ok = blocks(meter, fd, &folder);
          // A part that took nothing means no medium has room: stop rather than loop.
          const bool whole = ok && m_copied == m_st.st_size;
          const bool stuck = ok && !whole && m_copied == start;
          if (whole)
            keepTimes(fd, m_st);
          if (::close(fd) != 0 || !ok || stuck) {
            ::unlink(name.c_str());
            return;
          }
          if (whole) {
            done = true;
            return;
          }
        }
      },
      "Processing...", "Copying...");
  return done;
}

} // namespace

void setDiskProbe(DiskProbe installed) { probe() = std::move(installed); }

std::string mountPointOf(const std::string& folder)
{
  char* real = ::realpath(folder.empty() ? "." : folder.c_str(), nullptr);
  std::string path = real ? real : "/";
  std::free(real);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0)
    return "/";
  while (path != "/") {
    const std::string parent = path.substr(0, std::max<size_t>(path.rfind('/'), 1));
    struct stat up;
    if (::stat(parent.c_str(), &up) != 0 || up.st_dev != st.st_dev)
      break;
    path = parent;
  }
  return path;
}

bool FCOPY(const std::string& source, const std::string& target, int mode, const std::string& extension)
{
  const std::string from = paths::resolve(paths::fromDos(source));
  const std::string to = paths::resolve(paths::fromDos(target));
  const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  struct stat st;
  struct stat existing;
  bool done = false;
  // Copying a file onto itself would erase it before the first block.
  const bool sameFile = ::stat(to.c_str(), &existing) == 0 && ::fstat(fd, &st) == 0 &&
                        existing.st_dev == st.st_dev && existing.st_ino == st.st_ino;
  const std::string folder = paths::folderOf(to);
  if (!folder.empty() && !paths::isDir(folder)) {
    // A missing folder has no free space either; say what is really wrong.
    ui().stop("The folder " + paths::withoutSlash(folder) + " does not exist: unable to copy " + target);
  } else if (!sameFile && ::fstat(fd, &st) == 0) {
    if (mode <= 1)
      ::unlink(to.c_str());
    Copy copy(fd, st, to);
    if (mode == 1) {
      done = copy.parts(extension);
    } else if (mode == 0 && freeBytes(paths::folderOf(to)) < static_cast<int64_t>(st.st_size)) {
      ui().stop("Not enough space on disk " + mountPointOf(paths::folderOf(to)) + " to copy " + target);
    } else {
      done = copy.plain(mode);
    }
  }
  ::close(fd);
  return done;
}
