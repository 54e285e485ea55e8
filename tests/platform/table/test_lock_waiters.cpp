#include "platform/table/lock_waiters.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "child_process.h"
#include "temp_dir.h"

namespace {

bool setLock(int fd, int command, short type, off_t start, off_t length)
{
  struct flock fl = {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = length;
  return ::fcntl(fd, command, &fl) == 0;
}

// Whether the system lists a lock request of process `pid` that waits:
// "12: -> POSIX  ADVISORY  READ <pid> ...".
bool listedAsWaiting(pid_t pid)
{
  std::ifstream list("/proc/locks");
  for (std::string line; std::getline(list, line);) {
    const size_t at = line.find("-> ");
    std::istringstream fields(at == std::string::npos ? std::string() : line.substr(at + 3));
    std::string kind, mode, access;
    pid_t owner = 0;
    if (fields >> kind >> mode >> access >> owner && owner == pid)
      return true;
  }
  return false;
}

// Until process `pid` waits for a lock, or two seconds passed.
bool untilWaiting(pid_t pid)
{
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!listedAsWaiting(pid))
    if (std::chrono::steady_clock::now() > until)
      return false;
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

} // namespace

// A process that waits in the kernel (F_SETLKW) for a lock that this handle
// holds is seen when its request starts within the range asked about, and
// counts as run once it had the lock and went on.
TEST(LockWaiters, SeesTheRequestsThatWaitInTheKernelForARange)
{
  const struct
  {
    const char* name;
    off_t start, length;  // the request; a length of 0 runs to the end of all offsets
    bool seen;            // by a question about bytes 100 to 109
  } cases[] = {
      {"the same range", 100, 10, true},
      {"its last byte", 109, 1, true},
      {"from within it to the end", 105, 0, true},
      {"from before it to the end", 90, 0, false},
      {"just before it", 50, 50, false},
      {"just after it", 110, 40, false},
  };
  TempDir dir;
  const std::string path = dir.file("locked");
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(LockWaiters::of(fd, 100, 10).any());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(setLock(fd, F_OFD_SETLK, F_WRLCK, 0, 0));
    Child waiter([&] {
      const int own = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
      return own >= 0 && setLock(own, F_SETLKW, F_RDLCK, c.start, c.length);
    });
    ASSERT_TRUE(untilWaiting(waiter.pid()));
    const LockWaiters waiters = LockWaiters::of(fd, 100, 10);
    EXPECT_EQ(waiters.any(), c.seen);
    EXPECT_FALSE(c.seen && waiters.allRan()) << "a process still waiting ran";
    ASSERT_TRUE(setLock(fd, F_OFD_SETLK, F_UNLCK, 0, 0));
    EXPECT_EQ(waiter.wait(), 0);
    EXPECT_TRUE(waiters.allRan());
  }
  ::close(fd);
}
