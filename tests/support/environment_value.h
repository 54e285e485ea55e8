#pragma once
// An environment variable set for the life of a test object, its old value put back at the end.

#include <cstdlib>
#include <optional>
#include <string>

class EnvironmentValue
{
public:
  EnvironmentValue(const char* name, const std::string& value) : m_name(name)
  {
    if (const char* old = std::getenv(name))
      m_old = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~EnvironmentValue()
  {
    if (m_old)
      ::setenv(m_name, m_old->c_str(), 1);
    else
      ::unsetenv(m_name);
  }
  EnvironmentValue(const EnvironmentValue&) = delete;
  EnvironmentValue& operator=(const EnvironmentValue&) = delete;

private:
  const char* m_name;
  std::optional<std::string> m_old;
};
