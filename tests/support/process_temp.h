#pragma once
// A temporary folder of the test process's own: TMPDIR points into it while the tests run, so the
// program's private temporary folder (message log, work tables) is never shared by tests that
// ctest runs at the same time.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

class ProcessTemp
{
public:
  ProcessTemp()
  {
    const char* base = std::getenv("TMPDIR");
    m_dir = std::string(base && *base ? base : "/tmp") + "/qdtest-" + std::to_string(::getpid());
    std::filesystem::create_directories(m_dir);
    setenv("TMPDIR", m_dir.c_str(), 1);
    unsetenv("TMP");
    unsetenv("TEMP");
  }
  ~ProcessTemp()
  {
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }
  ProcessTemp(const ProcessTemp&) = delete;
  ProcessTemp& operator=(const ProcessTemp&) = delete;

private:
  std::string m_dir;
};
