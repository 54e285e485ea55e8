#pragma once
// Child processes and one-way signals for the tests that run a table beside another process.

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

// A one-way signal between two processes.
class Signal
{
public:
  Signal() { EXPECT_EQ(::pipe(m_fds), 0); }
  ~Signal()
  {
    ::close(m_fds[0]);
    ::close(m_fds[1]);
  }
  void send() { EXPECT_EQ(::write(m_fds[1], "x", 1), 1); }
  bool wait()
  {
    char c = 0;
    return ::read(m_fds[0], &c, 1) == 1;
  }

private:
  int m_fds[2] = {-1, -1};
};

// A child process running `body`, which exits with 0 when it returns true;
// a test that ends early kills it.
class Child
{
public:
  explicit Child(const std::function<bool()>& body) : m_pid(::fork())
  {
    if (m_pid == 0)
      ::_exit(body() ? 0 : 1);
  }
  ~Child()
  {
    if (running()) {
      ::kill(m_pid, SIGKILL);
      wait();
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return m_pid; }

  bool running()
  {
    if (m_status != -2)
      return false;
    int status = 0;
    if (::waitpid(m_pid, &status, WNOHANG) == 0)
      return true;
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return false;
  }
  // The exit code (-1 when killed by a signal).
  int wait()
  {
    if (m_status == -2) {
      int status = 0;
      ::waitpid(m_pid, &status, 0);
      m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return m_status;
  }

private:
  pid_t m_pid;
  int m_status = -2;  // -2 while running
};
