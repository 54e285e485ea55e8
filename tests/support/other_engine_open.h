#pragma once
// Another engine of the dBASE/FoxPro family holding a file open, as it marks that on Linux: a child process with a classic fcntl lock on byte 0x7FFFFFFF.

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The child opens the file and locks the byte shared for a shared open,
// exclusive for an exclusive one (with `touch` it also sets the file's
// modification time, as a write of a record does), then keeps the lock until
// the object goes, as that engine keeps it until it closes the file.
// A classic lock belongs to its process, so a process of its own holds it.
class OtherEngineOpen
{
public:
  static constexpr off_t kOpenByte = 0x7FFFFFFF;

  OtherEngineOpen(const std::string& path, bool exclusive, bool touch = false)
  {
    int toChild[2], toParent[2];
    if (pipe(toChild) != 0 || pipe(toParent) != 0)
      return;
    m_pid = fork();
    if (m_pid == 0) {
      const int fd = ::open(path.c_str(), O_RDWR);
      struct flock fl = {};
      fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
      fl.l_whence = SEEK_SET;
      fl.l_start = kOpenByte;
      fl.l_len = 1;
      bool ok = fd >= 0 && ::fcntl(fd, F_SETLK, &fl) == 0;
      if (ok && touch)
        ok = ::futimens(fd, nullptr) == 0;
      char answer = ok ? 'y' : 'n';
      (void)!write(toParent[1], &answer, 1);
      (void)!read(toChild[0], &answer, 1);
      _exit(0);
    }
    ::close(toChild[0]);
    ::close(toParent[1]);
    m_quit = toChild[1];
    char answer = 'n';
    m_granted = m_pid > 0 && read(toParent[0], &answer, 1) == 1 && answer == 'y';
    ::close(toParent[0]);
  }
  ~OtherEngineOpen() { close(); }
  OtherEngineOpen(const OtherEngineOpen&) = delete;
  OtherEngineOpen& operator=(const OtherEngineOpen&) = delete;

  // Whether that engine got its open (its lock was granted).
  bool granted() const { return m_granted; }
  // That engine closes the file.
  void close()
  {
    if (m_pid <= 0)
      return;
    (void)!write(m_quit, "q", 1);
    ::close(m_quit);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
  }

private:
  pid_t m_pid = -1;
  int m_quit = -1;
  bool m_granted = false;
};
